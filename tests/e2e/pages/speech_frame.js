// Inside a frame of speech_frames.js: pings the parent window, says so, and tells the parent the
// origins of the pongs that reached this frame when the parent asks for them.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var name = params.get("name") || "?";
  var pongs = [];
  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data) return;
    if (data.type === "orvel.tts.pong") pongs.push(event.origin);
    if (data.speechReport === true && event.source === window.parent) {
      window.parent.postMessage({ speechProbe: name, pongs: pongs }, "*");
    }
  });
  window.parent.postMessage({ type: "orvel.tts.ping" }, "*");
  window.parent.postMessage({ speechPinged: name }, "*");
})();
