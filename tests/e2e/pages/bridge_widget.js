// The own page with a foreign frame in it, as a page with a third-party widget would have; the
// frame runs bridge_stolen.js.
(function () {
  "use strict";
  window.addEventListener("load", function () {
    var frame = document.createElement("iframe");
    frame.src = "https://foreign.test/widget?case=bridge_stolen";
    document.body.appendChild(frame);
  });
})();
