// Inside a frame of speech_frames.js: pings the parent window and tells it, after `grace_ms`,
// the origins of the pongs that reached this frame.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var name = params.get("name") || "?";
  var graceMs = Number(params.get("grace_ms") || 5000);
  var pongs = [];
  window.addEventListener("message", function (event) {
    if (event.data && event.data.type === "orvel.tts.pong") pongs.push(event.origin);
  });
  window.parent.postMessage({ type: "orvel.tts.ping" }, "*");
  setTimeout(function () {
    window.parent.postMessage({ speechProbe: name, pongs: pongs }, "*");
  }, graceMs);
})();
