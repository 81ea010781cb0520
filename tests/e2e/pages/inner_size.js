// Reports the page's viewport size (CSS pixels) at start and after every change.
(function () {
  var last = "";
  function send() {
    var size = window.innerWidth + "x" + window.innerHeight;
    if (size === last) return;
    last = size;
    window.__e2e.report("inner-size", { width: window.innerWidth, height: window.innerHeight });
  }
  window.addEventListener("resize", send);
  send();
})();
