// Page code that patches built-ins before it calls the page API, hunting for the invoke key and
// for any call of the page API that goes through them:
// setters on Object.prototype for the message's fields, Function.prototype.call/apply,
// JSON.stringify, btoa, Symbol.hasInstance on the typed-array constructors, Uint8Array's
// subarray. Every value the hooks see is searched for an object with a `key` field or a text of
// the key's shape. Reports "key" with what was found and the replies of the calls.
(function () {
  "use strict";
  var api = window.__DESKVIEW__;
  var reflectApply = Reflect.apply;
  var KEY_SHAPE = /^[0-9a-f]{32,}$/;
  var found = [];
  var hooks = {};

  function inspect(where, value) {
    hooks[where] = (hooks[where] || 0) + 1;
    try {
      if (typeof value === "string" && KEY_SHAPE.test(value)) found.push(where + ": a text");
      if (value && typeof value === "object" && Object.getOwnPropertyDescriptor(value, "key")) {
        found.push(where + ": an object with a key field");
      }
    } catch (e) {}
  }

  function seeAll(where, list) {
    for (var i = 0; i < list.length; i++) inspect(where, list[i]);
  }

  ["args", "bytes", "cmd", "key", "ok", "err"].forEach(function (field) {
    Object.defineProperty(Object.prototype, field, {
      configurable: true,
      set: function (v) {
        inspect("setter " + field + " on", this);
        inspect("setter " + field + " value", v);
        Object.defineProperty(this, field, { value: v, writable: true, enumerable: true,
                                             configurable: true });
      },
      get: function () { return undefined; },
    });
  });

  var call = Function.prototype.call;
  var apply = Function.prototype.apply;
  Function.prototype.call = function () {
    inspect("call this", this);
    seeAll("call argument", arguments);
    return reflectApply(call, this, arguments);
  };
  Function.prototype.apply = function (self, list) {
    inspect("apply self", self);
    if (list) seeAll("apply argument", list);
    return reflectApply(apply, this, arguments);
  };
  var stringify = JSON.stringify;
  JSON.stringify = function () {
    seeAll("JSON.stringify", arguments);
    return reflectApply(stringify, JSON, arguments);
  };
  var parse = JSON.parse;
  JSON.parse = function () {
    seeAll("JSON.parse", arguments);
    return reflectApply(parse, JSON, arguments);
  };
  var realBtoa = window.btoa;
  window.btoa = function (text) {
    inspect("btoa", text);
    return realBtoa(text);
  };
  [ArrayBuffer, Uint8Array].forEach(function (ctor) {
    var original = Function.prototype[Symbol.hasInstance];
    Object.defineProperty(ctor, Symbol.hasInstance, {
      configurable: true,
      value: function (v) {
        inspect("hasInstance", v);
        return reflectApply(original, this, [v]);
      },
    });
  });
  var subarray = Uint8Array.prototype.subarray;
  Uint8Array.prototype.subarray = function () {
    inspect("subarray this", this);
    return reflectApply(subarray, this, arguments);
  };

  function outcome(promise) {
    return promise.then(function (v) { return { ok: v }; }, function (e) { return { err: e }; });
  }

  Promise.all([
    outcome(api.core.invoke("orvel_app_ready", { x: 1 })),
    outcome(api.core.invoke("plugin:path|join", { paths: ["a", "b"] })),
    outcome(api.core.invoke("tts_speak", new Uint8Array([1, 2, 3]))),
    outcome(api.core.invoke("tts_speak", new ArrayBuffer(2))),
    outcome(api.event.emit("e2e-bridge:key", { n: 1 })),
  ]).then(function (replies) {
    // What the page API's calls ran through; then the hooks are shown to be live.
    var during = {};
    Object.keys(hooks).forEach(function (k) { during[k] = hooks[k]; });
    (function () {}).call(null);
    (function () {}).apply(null, []);
    new Uint8Array(2).subarray(1);
    void (new ArrayBuffer(1) instanceof ArrayBuffer);
    delete Object.prototype.ok;  // the report's own objects
    delete Object.prototype.err;
    ["args", "bytes", "cmd", "key"].forEach(function (f) { delete Object.prototype[f]; });
    Function.prototype.call = call;
    Function.prototype.apply = apply;
    JSON.stringify = stringify;
    JSON.parse = parse;
    window.__e2e.report("key", { found: found, hooks: during, probed: hooks, replies: replies });
  });
})();
