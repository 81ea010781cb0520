// Opens frames on several origins, each running speech_frame.js, which pings this window the way
// a panel page inside a frame would. Reports "speech-frames" with {name: pong origins seen by
// that frame} once every frame has told.
// Everything waits for an event, never for a time: this page first pings itself, so the bridge's
// one probe has answered before any frame pings (a ping during the probe gets no pong). A frame
// says "pinged" after its ping; by then the bridge has handled that ping, and a pong, if any, is
// on its way to the frame ahead of the request to report, which goes the same way.
(function () {
  "use strict";
  var frames = [
    ["same-origin", location.origin, null],
    ["subdomain", "https://deep.sub.orvel.test", null],
    ["foreign", "https://foreign.test", null],
    ["sandboxed", location.origin, "allow-scripts"],
  ];
  var results = {};
  var framesOpened = false;

  function openFrames() {
    if (framesOpened) return;
    framesOpened = true;
    frames.forEach(function (f) {
      var frame = document.createElement("iframe");
      if (f[2]) frame.setAttribute("sandbox", f[2]);
      frame.src = f[1] + "/frame?case=speech_frame&name=" + encodeURIComponent(f[0]);
      document.body.appendChild(frame);
    });
  }

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data) return;
    if (data.type === "orvel.tts.pong" && event.source === window) {
      openFrames();
    } else if (typeof data.speechPinged === "string" && event.source) {
      event.source.postMessage({ speechReport: true }, "*");
    } else if (typeof data.speechProbe === "string") {
      results[data.speechProbe] = data.pongs;
      if (frames.every(function (f) { return f[0] in results; })) {
        window.__e2e.report("speech-frames", { results: results });
      }
    }
  });

  window.addEventListener("load", function () {
    window.postMessage({ type: "orvel.tts.ping" }, location.origin);
  });
})();
