// Posts calls straight to the engine's message channel, as page code that goes around the page
// API would: without the key, with made-up keys, and a flood of keyless calls. Then a call
// through the page API shows the channel still answers. Every direct post still unanswered
// after that and after a further `grace_ms` counts as unanswered. Reports "nokey" with, per kind
// of post, how many were answered.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var graceMs = Number(params.get("grace_ms") || 2000);
  var flood = Number(params.get("flood") || 300);
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.deskview;
  var answered = {};
  var sent = {};
  var seen = {};  // kind -> the first answer, as text

  function post(kind, message) {
    sent[kind] = (sent[kind] || 0) + 1;
    answered[kind] = answered[kind] || 0;
    var reply;
    try {
      reply = channel.postMessage(message);
    } catch (e) {
      note(kind, "threw " + String(e));  // an answer of sorts: the test wants none at all
      return;
    }
    if (reply && typeof reply.then === "function") {
      reply.then(function (v) { note(kind, "resolved " + String(v)); },
                 function (e) { note(kind, "rejected " + String(e)); });
    }
  }

  function note(kind, what) {
    answered[kind] += 1;
    if (!(kind in seen)) seen[kind] = what;
  }

  if (!channel) {
    window.__e2e.report("nokey", { channel: false });
    return;
  }
  var args = JSON.stringify({});
  post("no key", { cmd: "orvel_app_ready", args: args });
  post("empty key", { key: "", cmd: "orvel_app_ready", args: args });
  post("made-up key", { key: "0123456789abcdef0123456789abcdef", cmd: "orvel_app_ready",
                        args: args });
  post("placeholder key", { key: "__DESKVIEW_INVOKE_KEY__", cmd: "orvel_app_ready", args: args });
  post("number key", { key: 0, cmd: "orvel_app_ready", args: args });
  post("not an object", "orvel_app_ready");
  post("raw bytes, no key", { cmd: "tts_speak", bytes: btoa("abc") });
  for (var i = 0; i < flood; i++) {
    post("flood of made-up keys", { key: "x" + i, cmd: "plugin:app|version", args: args });
  }

  window.__DESKVIEW__.core.invoke("orvel_app_ready").then(function (value) {
    return { ok: value };
  }, function (error) {
    return { err: error };
  }).then(function (keyed) {
    setTimeout(function () {
      window.__e2e.report("nokey", { channel: true, keyed: keyed, sent: sent,
                                     answered: answered, seen: seen });
    }, graceMs);
  });
})();
