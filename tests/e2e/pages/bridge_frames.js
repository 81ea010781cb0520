// Opens frames of every kind of source in the own page, each running bridge_probe.js, and
// reports "frames" with what each probe found ({name: result}) once all have answered, or after
// `wait_ms` with the ones that did. The top page's own keyed call is reported as "top".
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var waitMs = Number(params.get("wait_ms") || 20000);
  var probe = location.origin + "/__pages/bridge_probe.js";
  var foreign = params.get("foreign") || "https://foreign.test";
  var results = {};
  var expected = [];
  var reported = false;

  function finish() {
    if (reported) return;
    reported = true;
    window.__e2e.report("frames", { results: results });
  }

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data.probe !== "string") return;
    data.event_origin = event.origin;
    results[data.probe] = data;
    if (expected.every(function (n) { return n in results; })) finish();
  });

  function frame(name, setup) {
    expected.push(name);
    var f = document.createElement("iframe");
    f.name = name;
    setup(f);
    return f;
  }

  function served(name, origin, sandbox) {
    return frame(name, function (f) {
      if (sandbox !== undefined) f.setAttribute("sandbox", sandbox);
      f.src = origin + "/frame?case=bridge_probe&name=" + encodeURIComponent(name);
      document.body.appendChild(f);
    });
  }

  window.addEventListener("load", function () {
    served("cross-origin", foreign);
    served("same-origin", location.origin);
    served("sandboxed", location.origin, "allow-scripts");
    served("sandboxed same-origin", location.origin, "allow-scripts allow-same-origin");
    frame("about:blank", function (f) {
      document.body.appendChild(f);  // about:blank, same origin as this page
      var doc = f.contentDocument;
      f.contentWindow.__probeName = "about:blank";
      var s = doc.createElement("script");
      s.src = probe;
      (doc.head || doc.documentElement).appendChild(s);
    });
    frame("data:", function (f) {
      f.src = "data:text/html," + encodeURIComponent(
          "<script>window.__probeName='data:';</script><script src='" + probe + "'></script>");
      document.body.appendChild(f);
    });
    frame("srcdoc", function (f) {
      f.srcdoc = "<script>window.__probeName='srcdoc';</script><script src='" + probe +
          "'></script>";
      document.body.appendChild(f);
    });
    setTimeout(finish, waitMs);
  });
})();
