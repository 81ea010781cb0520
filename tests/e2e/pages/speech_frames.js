// Opens frames on several origins, each running speech_frame.js, which pings this window the way
// a panel page inside a frame would. Reports "speech-frames" with {name: pong origins seen by
// that frame} once every frame has told, or after `wait_ms`.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var waitMs = Number(params.get("wait_ms") || 20000);
  var frames = [
    ["same-origin", location.origin, null],
    ["subdomain", "https://deep.sub.orvel.test", null],
    ["foreign", "https://foreign.test", null],
    ["sandboxed", location.origin, "allow-scripts"],
  ];
  var results = {};
  var reported = false;

  function finish() {
    if (reported) return;
    reported = true;
    window.__e2e.report("speech-frames", { results: results });
  }

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data.speechProbe !== "string") return;
    results[data.speechProbe] = data.pongs;
    if (frames.every(function (f) { return f[0] in results; })) finish();
  });

  window.addEventListener("load", function () {
    frames.forEach(function (f) {
      var frame = document.createElement("iframe");
      if (f[2]) frame.setAttribute("sandbox", f[2]);
      frame.src = f[1] + "/frame?case=speech_frame&name=" + encodeURIComponent(f[0]);
      document.body.appendChild(frame);
    });
    setTimeout(finish, waitMs);
  });
})();
