"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const {DOMAIN, createWindow, deferred, fakeSource, settle} = require("./bridge_harness.js");

const PAGE = `https://app.${DOMAIN}`;

// A window whose tts_available reply the test gives, and whose other commands resolve null.
function speechWindow(options) {
  const availability = deferred();
  const w = createWindow(Object.assign({
    invoke: (cmd) => (cmd === "tts_available" ? availability.promise : Promise.resolve(null)),
  }, options));
  w.run();
  w.availability = availability;
  w.commands = () => w.invokes.map((call) => call.cmd);
  return w;
}

// A window whose back end is known to be there.
async function readyWindow(options) {
  const w = speechWindow(options);
  w.post({type: "orvel.tts.ping"}, PAGE, fakeSource());
  w.availability.resolve(true);
  await settle();
  w.invokes.length = 0;
  return w;
}

function speakArgs(w) {
  return w.invokes.filter((call) => call.cmd === "tts_speak").map((call) => call.args);
}

test("the bridge marks the document and installs itself once", () => {
  const w = speechWindow();
  assert.equal(w.win.__ORVEL_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(w.win.__ORVEL_DESKTOP__, true);
  w.run();
  assert.equal(w.listeners.length, 1);
});

test("pings before the first reply probe once and only the first is answered", async () => {
  const w = speechWindow();
  const first = fakeSource();
  const second = fakeSource();
  w.post({type: "orvel.tts.ping"}, PAGE, first);
  w.post({type: "orvel.tts.ping"}, PAGE, second);
  await settle();
  assert.deepEqual(w.invokes, [{cmd: "tts_available", args: {}}]);
  assert.deepEqual(first.posted, []);

  w.availability.resolve(true);
  await settle();
  assert.deepEqual(first.posted, [{message: {type: "orvel.tts.pong"}, targetOrigin: PAGE}]);
  assert.deepEqual(second.posted, []);

  const later = fakeSource();
  w.post({type: "orvel.tts.ping"}, `https://deep.sub.${DOMAIN}`, later);
  await settle();
  assert.deepEqual(later.posted,
                   [{message: {type: "orvel.tts.pong"}, targetOrigin: `https://deep.sub.${DOMAIN}`}]);
  assert.deepEqual(w.commands(), ["tts_available"]);
});

test("a ping is never answered when the probe does not say yes", async (t) => {
  const cases = [
    {name: "false reply", invoke: () => Promise.resolve(false)},
    {name: "rejected call", invoke: () => Promise.reject("no")},
    {name: "reply that is not a promise", invoke: () => true},
    {name: "invoke that throws", invoke: () => { throw new Error("gone"); }},
    {name: "no command bridge", invoke: undefined},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const w = createWindow({invoke: c.invoke});
      w.run();
      const source = fakeSource();
      w.post({type: "orvel.tts.ping"}, PAGE, source);
      await settle();
      w.post({type: "orvel.tts.ping"}, PAGE, source);
      w.post({type: "orvel.tts.speak", text: "hi"}, PAGE, source);
      w.post({type: "orvel.tts.stop"}, PAGE, source);
      await settle();
      assert.deepEqual(source.posted, []);
      assert.ok(w.invokes.length <= 1, "tts_available at most once");
    });
  }
});

test("a truthy reply counts as a back end", async () => {
  const w = createWindow({invoke: () => Promise.resolve(1)});
  w.run();
  const source = fakeSource();
  w.post({type: "orvel.tts.ping"}, PAGE, source);
  await settle();
  assert.equal(source.posted.length, 1);
});

test("a ping without a source window is answered to the bridge's own window", async () => {
  const w = await readyWindow();
  w.post({type: "orvel.tts.ping"}, PAGE, null);
  await settle();
  assert.deepEqual(w.ownPosted, [{message: {type: "orvel.tts.pong"}, targetOrigin: PAGE}]);
});

test("a pong that cannot be posted is dropped quietly", async () => {
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on("unhandledRejection", onUnhandled);
  try {
    const w = await readyWindow();
    w.post({type: "orvel.tts.ping"}, PAGE, {postMessage: () => { throw new Error("closed"); }});
    await settle();
    await settle();
  } finally {
    process.off("unhandledRejection", onUnhandled);
  }
  assert.deepEqual(unhandled, []);
});

test("the origin \"null\" is trusted only on a page whose own origin is \"null\"", async () => {
  const opaque = createWindow({href: "about:srcdoc", origin: "null", invoke: () => Promise.resolve(true)});
  opaque.run();
  const source = fakeSource();
  opaque.post({type: "orvel.tts.ping"}, "null", source);
  await settle();
  assert.deepEqual(source.posted, [{message: {type: "orvel.tts.pong"}, targetOrigin: "*"}]);

  const normal = createWindow({invoke: () => Promise.resolve(true)});
  normal.run();
  normal.post({type: "orvel.tts.ping"}, "null", fakeSource());
  await settle();
  assert.deepEqual(normal.invokes, []);
});

test("message origins", async (t) => {
  const cases = [
    [PAGE, true],
    [`https://${DOMAIN}`, true],
    [`https://www.${DOMAIN}`, true],
    [`https://deep.sub.${DOMAIN}`, true],
    [`https://app.${DOMAIN}:8443`, true],
    [`http://app.${DOMAIN}`, true],
    [`https://${DOMAIN.toUpperCase()}`, true],
    ["http://localhost", true],
    ["http://localhost:5173", true],
    ["https://localhost:1", true],
    ["http://127.0.0.1:8080", true],
    [`https://evil${DOMAIN}`, false],
    [`https://${DOMAIN}.evil.example`, false],
    ["https://foreign.test", false],
    ["https://localhost.evil.example", false],
    ["http://127.0.0.2", false],
    ["null", false],
    ["", false],
  ];
  for (const [origin, trusted] of cases) {
    await t.test(`${origin || "(empty)"} ${trusted ? "trusted" : "ignored"}`, async () => {
      const w = createWindow({invoke: () => Promise.resolve(true)});
      w.run();
      const source = fakeSource();
      w.post({type: "orvel.tts.ping"}, origin, source);
      await settle();
      assert.equal(w.invokes.length, trusted ? 1 : 0);
      assert.equal(source.posted.length, trusted ? 1 : 0);
    });
  }
  await t.test("the page's own origin off the platform", async () => {
    const w = createWindow({href: "https://foreign.test/x", invoke: () => Promise.resolve(true)});
    w.run();
    const source = fakeSource();
    w.post({type: "orvel.tts.ping"}, "https://foreign.test", source);
    w.post({type: "orvel.tts.ping"}, "https://other.test", source);
    await settle();
    assert.equal(w.invokes.length, 1);
  });
});

test("messages of other kinds are ignored", async () => {
  const w = createWindow({invoke: () => Promise.resolve(true)});
  w.run();
  for (const data of [null, 0, "orvel.tts.ping", {type: 5}, {type: "orvel.ttsping"},
                      {type: "x.orvel.tts.ping"}, {type: "orvel.tts.unknown"}, {type: "orvel.tts."}]) {
    w.post(data, PAGE, fakeSource());
  }
  await settle();
  assert.deepEqual(w.invokes, []);
});

test("a speak after a ping but before its reply is dropped; after a yes it is spoken", async () => {
  const w = speechWindow();
  w.post({type: "orvel.tts.ping"}, PAGE, fakeSource());
  w.post({type: "orvel.tts.speak", text: "early"}, PAGE, fakeSource());
  w.availability.resolve(true);
  await settle();
  w.post({type: "orvel.tts.speak", text: "late"}, PAGE, fakeSource());
  await settle();
  assert.deepEqual(w.commands(), ["tts_available", "tts_speak"]);
  assert.deepEqual(speakArgs(w), [{text: "late", lang: "fa-IR", rate: 1}]);
});

test("a first speak starts the probe itself and is spoken on a yes", async () => {
  const w = speechWindow();
  const source = fakeSource();
  w.post({type: "orvel.tts.speak", text: "hello", lang: "en-US", rate: 1.5}, PAGE, source);
  assert.deepEqual(w.commands(), ["tts_available"]);
  w.availability.resolve(true);
  await settle();
  assert.deepEqual(speakArgs(w), [{text: "hello", lang: "en-US", rate: 1.5}]);
  assert.deepEqual(source.posted, [], "a speak is not answered");
});

test("speak texts are cut to 400 UTF-16 units, then trimmed", async (t) => {
  const pair = "\u{1F600}";
  const cases = [
    {name: "500 letters", text: "a".repeat(500), spoken: "a".repeat(400)},
    {name: "trimmed both ends", text: " \n\t hello \u00a0\u3000", spoken: "hello"},
    {name: "trimmed after the cut", text: " ".repeat(395) + "abcdefghij", spoken: "abcde"},
    {name: "inner white space kept", text: "a  b\nc", spoken: "a  b\nc"},
    {name: "Persian letters", text: "\u0628".repeat(450), spoken: "\u0628".repeat(400)},
    {name: "pair split by the cut", text: "a" + pair.repeat(250), spoken: "a" + pair.repeat(199)},
    {name: "pair ending at the cut", text: pair.repeat(250), spoken: pair.repeat(200)},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const w = await readyWindow();
      w.post({type: "orvel.tts.speak", text: c.text}, PAGE, fakeSource());
      await settle();
      assert.deepEqual(speakArgs(w).map((a) => a.text), [c.spoken]);
    });
  }
  await t.test("nothing to speak", async () => {
    const w = speechWindow();
    for (const text of ["", "   \n\t", " ".repeat(400) + "late", 42, null, undefined, {}]) {
      w.post({type: "orvel.tts.speak", text}, PAGE, fakeSource());
    }
    await settle();
    assert.deepEqual(w.invokes, [], "not even a probe");
  });
});

test("speak language and rate defaults", async (t) => {
  const cases = [
    {name: "no lang", msg: {}, lang: "fa-IR", rate: 1},
    {name: "empty lang kept", msg: {lang: ""}, lang: "", rate: 1},
    {name: "numeric lang", msg: {lang: 5}, lang: "fa-IR", rate: 1},
    {name: "given lang", msg: {lang: "en_US"}, lang: "en_US", rate: 1},
    {name: "rate 2 kept", msg: {rate: 2}, lang: "fa-IR", rate: 2},
    {name: "small rate kept", msg: {rate: 0.01}, lang: "fa-IR", rate: 0.01},
    {name: "rate 0", msg: {rate: 0}, lang: "fa-IR", rate: 1},
    {name: "negative rate", msg: {rate: -1}, lang: "fa-IR", rate: 1},
    {name: "rate 2.5", msg: {rate: 2.5}, lang: "fa-IR", rate: 1},
    {name: "rate NaN", msg: {rate: NaN}, lang: "fa-IR", rate: 1},
    {name: "rate Infinity", msg: {rate: Infinity}, lang: "fa-IR", rate: 1},
    {name: "rate as text", msg: {rate: "1.5"}, lang: "fa-IR", rate: 1},
    {name: "rate null", msg: {rate: null}, lang: "fa-IR", rate: 1},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const w = await readyWindow();
      w.post(Object.assign({type: "orvel.tts.speak", text: "hi"}, c.msg), PAGE, fakeSource());
      await settle();
      assert.deepEqual(speakArgs(w), [{text: "hi", lang: c.lang, rate: c.rate}]);
    });
  }
});

test("stop is sent only once a probe has said yes, and never starts one", async () => {
  const w = speechWindow();
  w.post({type: "orvel.tts.stop"}, PAGE, fakeSource());
  assert.deepEqual(w.invokes, [], "no probe from a stop");

  w.post({type: "orvel.tts.ping"}, PAGE, fakeSource());
  w.post({type: "orvel.tts.stop"}, PAGE, fakeSource());
  assert.deepEqual(w.commands(), ["tts_available"], "pending probe");

  w.availability.resolve(true);
  await settle();
  const source = fakeSource();
  w.post({type: "orvel.tts.stop"}, PAGE, source);
  assert.deepEqual(w.invokes.slice(1), [{cmd: "tts_stop", args: {}}]);
  assert.deepEqual(source.posted, []);
});

test("stop after a negative probe does nothing", async () => {
  const w = speechWindow();
  w.post({type: "orvel.tts.ping"}, PAGE, fakeSource());
  w.availability.resolve(false);
  await settle();
  w.post({type: "orvel.tts.stop"}, PAGE, fakeSource());
  assert.deepEqual(w.commands(), ["tts_available"]);
});
