// Runs inside a frame of bridge_frames.js: what this frame can reach of the command bridge.
// Posts {probe: NAME, ...} to the parent: whether the page API was injected here, whether the
// parent's page API can be used from here (and its reply), and whether direct posts to the
// engine's channel, without the key or with a made-up one, get any answer within `grace_ms`.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var name = window.__probeName || params.get("name") || "?";
  var graceMs = Number(window.__probeGraceMs || params.get("grace_ms") || 2000);
  var result = { probe: name, origin: String(window.origin), own_api: typeof window.__DESKVIEW__ };

  function outcome(promise) {
    return promise.then(function (v) { return { ok: v === undefined ? "$undefined" : v }; },
                        function (e) { return { err: e === undefined ? "$undefined" : e }; });
  }

  var parentCall;
  try {
    var api = window.parent.__DESKVIEW__;
    result.parent_api = typeof api;
    parentCall = api ? outcome(api.core.invoke("orvel_app_ready")) : Promise.resolve(null);
  } catch (e) {
    result.parent_api = "blocked";
    parentCall = Promise.resolve(null);
  }

  var channel;
  try {
    channel = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.deskview;
  } catch (e) {
    channel = undefined;
  }
  result.channel = typeof channel;
  var direct = { posted: 0, answered: [] };
  if (channel) {
    var messages = [
      { key: "0123456789abcdef0123456789abcdef", cmd: "orvel_app_ready", args: "{}" },
      { key: "", cmd: "plugin:app|version", args: "{}" },
    ];
    messages.forEach(function (m) {
      try {
        direct.posted += 1;
        var reply = channel.postMessage(m);
        if (reply && typeof reply.then === "function") {
          reply.then(function (v) { direct.answered.push("resolved " + String(v)); },
                     function (e) { direct.answered.push("rejected " + String(e)); });
        }
      } catch (e) {
        direct.answered.push("threw " + String(e));
      }
    });
  }

  parentCall.then(function (reply) {
    result.parent_reply = reply;
    setTimeout(function () {
      result.direct = direct;
      window.parent.postMessage(result, "*");
    }, graceMs);
  });
})();
