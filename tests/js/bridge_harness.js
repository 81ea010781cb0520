// A small fake window in which the desktop bridge script runs, as it would at the start of a
// document. The build's generated script is used when ctest names it; otherwise the source, with
// a test domain written in the way the build writes it.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const DOMAIN = process.env.ORVEL_PLATFORM_DOMAIN || "orvel.test";

function bridgeSource() {
  if (process.env.ORVEL_DESKTOP_BRIDGE_JS) {
    return fs.readFileSync(process.env.ORVEL_DESKTOP_BRIDGE_JS, "utf8");
  }
  const template = fs.readFileSync(
      path.join(__dirname, "..", "..", "src", "desktop_bridge.js"), "utf8");
  return template.replace("@ORVEL_PLATFORM_DOMAIN_JSON@", JSON.stringify(DOMAIN));
}

const SOURCE = bridgeSource();
const SCRIPT = new vm.Script(SOURCE, {filename: "desktop_bridge.js"});

function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return {promise, resolve, reject};
}

// Lets every pending promise reaction run (the vm context shares this microtask queue).
function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Objects made inside the context have that realm's prototypes; a copy compares deeply here.
function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

// A window that records what is posted to it.
function fakeSource() {
  const posted = [];
  return {posted, postMessage: (message, targetOrigin) => posted.push({message: plain(message), targetOrigin})};
}

// A session storage backed by a Map; `mode` "missing", "refused" (reading the property throws)
// or "readonly" (writes throw).
function fakeStorage(mode, initial) {
  const items = new Map(Object.entries(initial || {}));
  return {
    items,
    mode,
    api: mode === "missing" ? undefined : {
      getItem: (key) => (items.has(key) ? items.get(key) : null),
      setItem: (key, value) => {
        if (mode === "readonly") throw new Error("QuotaExceededError");
        items.set(key, String(value));
      },
    },
  };
}

// options: href, origin (defaults to the href's origin), referrer (a text, or a function that
// throws), panelUrl, top ("self" or another object), storage (from fakeStorage), now (ms),
// invoke (function (cmd, args) -> reply; omit for a page without the command bridge),
// noApi (leave __DESKVIEW__ undefined).
function createWindow(options) {
  const opts = Object.assign({href: `https://app.${DOMAIN}/app/tarnel`}, options);
  const listeners = [];
  const replaced = [];
  const invokes = [];
  const ownPosted = [];
  const storage = opts.storage || fakeStorage();
  const win = {
    URL,
    URLSearchParams,
    addEventListener: (type, listener) => {
      if (type === "message") listeners.push(listener);
    },
    postMessage: (message, targetOrigin) => ownPosted.push({message: plain(message), targetOrigin}),
    location: {
      href: opts.href,
      origin: opts.origin !== undefined ? opts.origin : new URL(opts.href).origin,
      replace: (address) => replaced.push(address),
    },
    document: {},
  };
  win.window = win;
  win.parent = win;
  win.top = opts.top === undefined ? win : opts.top;
  Object.defineProperty(win.document, "referrer", {
    get: typeof opts.referrer === "function" ? opts.referrer : () => opts.referrer || "",
  });
  Object.defineProperty(win, "sessionStorage", {
    get: () => {
      if (storage.mode === "refused") throw new Error("SecurityError");
      return storage.api;
    },
  });
  if (opts.panelUrl !== undefined) win.__OV_PANEL_URL = opts.panelUrl;
  if (opts.invoke) {
    win.__DESKVIEW__ = {
      core: {
        invoke: (cmd, args) => {
          invokes.push({cmd, args: plain(args)});
          return opts.invoke(cmd, args);
        },
      },
    };
  }
  const context = vm.createContext(win);
  const now = {value: opts.now === undefined ? 1700000000000 : opts.now};
  context.__testNow = () => now.value;
  vm.runInContext("Date.now = function () { return __testNow(); };", context);

  return {
    win,
    context,
    listeners,
    replaced,
    invokes,
    ownPosted,
    storage,
    now,
    run: () => SCRIPT.runInContext(context),
    // Delivers a message event as the engine does: data, origin and source are the engine's.
    post: (data, origin, source) => {
      const event = {data, origin, source: source === undefined ? null : source};
      for (const listener of listeners) listener(event);
    },
  };
}

module.exports = {DOMAIN, SOURCE, createWindow, deferred, fakeSource, fakeStorage, settle};
