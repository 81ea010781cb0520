// Talks the panel pages' speech protocol to window.parent, which in a desktop window is the window
// itself: a ping first, then, once the pong has come, the messages of the `messages` parameter (a
// JSON list) in order (a speak sent before the first probe has answered is dropped by design).
// Reports "speech" with the origins of the pongs seen, once the messages are out, or after
// `grace_ms` when no pong came.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var messages = JSON.parse(params.get("messages") || "[]");
  var graceMs = Number(params.get("grace_ms") || 5000);
  var pongs = [];
  var done = false;

  function finish() {
    if (done) return;
    done = true;
    window.__e2e.report("speech", { pongs: pongs, sent: pongs.length ? messages.length : 0 });
  }

  window.addEventListener("message", function (event) {
    if (!event.data || event.data.type !== "orvel.tts.pong") return;
    pongs.push(event.origin);
    if (pongs.length !== 1) return;
    messages.forEach(function (m) { window.parent.postMessage(m, "*"); });
    finish();
  });
  window.addEventListener("load", function () {
    window.parent.postMessage({ type: "orvel.tts.ping" }, "*");
    setTimeout(finish, graceMs);
  });
})();
