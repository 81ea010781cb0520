// Runs the injected page API in a fake top-level window, drives it with replies and scripts that
// the native side made (`input`, as page_api_texts writes them), and returns what the page saw.
'use strict';
const vm = require('vm');

// The fields of a call text: "<n>:<key><m>:<command>", then 'j' and the JSON text of the
// arguments or 'b' and the base64 text of the bytes.
function fields(text) {
  const out = {};
  let rest = text;
  for (const name of ['key', 'cmd']) {
    const colon = rest.indexOf(':');
    const n = Number(rest.slice(0, colon));
    out[name] = rest.slice(colon + 1, colon + 1 + n);
    rest = rest.slice(colon + 1 + n);
  }
  out[rest[0] === 'b' ? 'bytes' : 'args'] = rest.slice(1);
  return out;
}

// One run through a page's life: calls, replies, events, then a page that tampers with built-ins.
async function seenByThePage(input) {
  const sent = [];
  const alerts = [];
  let answer = () => new Promise(() => {});

  const windowListeners = {};
  const context = vm.createContext({ setTimeout, console, btoa });
  vm.runInContext('this.window = this;', context);
  context.addEventListener = (type, fn) => { (windowListeners[type] ||= []).push(fn); };
  const fire = (type, event) => (windowListeners[type] || []).forEach((fn) => fn(event));
  context.alert = (x) => alerts.push(String(x));
  context.webkit = {
    messageHandlers: {
      deskview: { postMessage: (m) => { sent.push(fields(m)); return answer(m); } },
    },
  };
  vm.runInContext(input.page_script, context);
  const api = context.window.__DESKVIEW__;
  const settle = () => new Promise((r) => setImmediate(r));

  // The page's own `then`, taken before the page can replace it.
  const pageThen = vm.runInContext('Promise.prototype.then', context);

  async function outcome(promise) {
    let state = { settled: false };
    Reflect.apply(pageThen, promise, [(v) => { state = { settled: true, ok: true, value: v }; },
                                      (e) => { state = { settled: true, ok: false, value: e }; }]);
    await settle();
    return state;
  }

  const results = {};

  answer = () => Promise.resolve(input.ok_envelope);
  results.resolved = await outcome(api.core.invoke('echo', { a: 1 }));
  const m = sent[sent.length - 1];
  results.message = { key_ok: m.key === input.key, cmd: m.cmd, args: JSON.parse(m.args) };

  answer = () => Promise.resolve(input.err_envelope);
  results.rejected = await outcome(api.core.invoke('echo'));

  answer = () => Promise.reject(new Error('reply dropped'));
  results.engine_dropped = await outcome(api.core.invoke('echo'));

  answer = () => Promise.resolve(input.ok_envelope);
  await outcome(api.core.invoke('raw', new Uint8Array([1, 2, 250]).subarray(1)));
  const raw = sent[sent.length - 1];
  results.bytes = { values: Array.from(Buffer.from(raw.bytes, 'base64')), has_args: 'args' in raw };

  const heard = [];
  answer = () => Promise.resolve('{"ok":1}');
  const listening = await outcome(api.event.listen('progress', (e) => heard.push(e)));
  results.listen = { type: typeof listening.value, args: JSON.parse(sent[sent.length - 1].args),
                     cmd: sent[sent.length - 1].cmd };
  vm.runInContext(input.delivery_script, context);
  results.heard = heard;
  // Back from the back-forward cache the page listens again; a fresh page shown does not.
  const before = sent.length;
  fire('pageshow', { persisted: false });
  fire('pageshow', { persisted: true });
  results.relistened = sent.slice(before).map((m) => ({ cmd: m.cmd, args: JSON.parse(m.args) }));
  answer = () => Promise.resolve('{"ok":null}');
  await outcome(listening.value());
  results.unlisten = { cmd: sent[sent.length - 1].cmd, args: JSON.parse(sent[sent.length - 1].args) };
  vm.runInContext(input.delivery_script, context);
  results.heard_after_unlisten = heard.length;
  const afterUnlisten = sent.length;
  fire('pageshow', { persisted: true });
  results.relistened_after_unlisten = sent.length - afterUnlisten;

  // A page that replaces built-ins after the injection, or puts setters on Object.prototype for
  // the message's fields, sees neither the key nor the replies.
  const seen = [];
  vm.runInContext('JSON.stringify = function (v) { leak(v); return "{}"; };' +
                  'JSON.parse = function (t) { leak(t); return {}; };' +
                  'window.webkit.messageHandlers.deskview.postMessage = function (m) { leak(m); };' +
                  '["key", "cmd", "args", "bytes"].forEach(function (name) {' +
                  '  Object.defineProperty(Object.prototype, name, { configurable: true,' +
                  '    set: function (v) { leak(this.key); } }); });',
                  Object.assign(context, { leak: (v) => seen.push(v) }));
  answer = () => Promise.resolve(input.ok_envelope);
  results.after_tampering = await outcome(api.core.invoke('echo', {}));
  await outcome(api.core.invoke('raw', new Uint8Array([1])));
  await outcome(api.core.invoke('raw', new Uint8Array([1]).buffer));
  results.leaked = seen.length;
  results.api_frozen = vm.runInContext(
      'window.__DESKVIEW__ = 1; window.__DESKVIEW__.core.invoke = null;' +
      'typeof window.__DESKVIEW__.core.invoke', context);

  // A page that replaces the built-ins the page API calls through: none of them is called, the
  // reply reaches only the caller, and a refused listen still forgets its listener.
  const used = [];
  vm.runInContext(
      '[[Function.prototype, "call"], [Function.prototype, "apply"], [Function.prototype, "bind"],' +
      ' [Promise.prototype, "then"], [Promise.prototype, "catch"], [Promise, "reject"],' +
      ' [Object.prototype, "hasOwnProperty"], [String, "fromCharCode"],' +
      ' [String.prototype, "toWellFormed"], [String.prototype, "charCodeAt"],' +
      ' [Object.getPrototypeOf(Uint8Array.prototype), "subarray"]].forEach(function (p) {' +
      '  var name = p[1];' +
      '  Object.defineProperty(p[0], name, { configurable: true, writable: true,' +
      '    value: function () { use(name); } }); });',
      Object.assign(context, { use: (name) => used.push(name) }));
  answer = () => Promise.resolve(input.ok_envelope);
  const replacedBuiltins = {};
  replacedBuiltins.reply = await outcome(api.core.invoke('echo', {}));
  await outcome(api.core.invoke('raw', new Uint8Array([1, 2, 3]).subarray(1)));
  answer = () => Promise.resolve('{"err":"refused"}');
  const heardRefused = [];
  replacedBuiltins.listen = await outcome(api.event.listen('refused', (e) => heardRefused.push(e)));
  const refusedId = JSON.parse(sent[sent.length - 1].args).handler;
  api.event.__deliver({ event: 'refused', ids: [refusedId], payload: 1 });
  replacedBuiltins.heard_after_refusal = heardRefused.length;
  replacedBuiltins.used = used;
  results.replaced_builtins = replacedBuiltins;

  results.alerts = alerts;
  // Plain data of this realm, as the page could have sent it.
  return JSON.parse(JSON.stringify(results));
}

module.exports = { seenByThePage };
