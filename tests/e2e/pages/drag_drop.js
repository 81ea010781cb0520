// Two boxes for a drag: "source" (draggable) and "target" (takes drops). Reports "drag-ready"
// with their rectangles in CSS pixels once laid out; then "drag-event" for the first event of
// each kind on each box and on the window in each drag ({event, on, drag}: drags are counted by
// the drops the page hears); a drop on the target reports the dropped text and file names too.
(function () {
  "use strict";
  var seen = {};
  var drag = 0;

  function once(event, on, extra) {
    var key = event + "@" + on + "#" + drag;
    if (seen[key]) return;
    seen[key] = true;
    var data = { event: event, on: on, drag: drag };
    for (var k in extra || {}) data[k] = extra[k];
    window.__e2e.report("drag-event", data);
  }

  function box(id, left, colour) {
    var el = document.createElement("div");
    el.id = id;
    el.style.cssText = "position:fixed;top:60px;width:200px;height:200px;left:" + left +
        "px;background:" + colour;
    document.body.appendChild(el);
    return el;
  }

  function rect(el) {
    var r = el.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }

  window.addEventListener("load", function () {
    var source = box("source", 60, "#c33");
    source.draggable = true;
    var target = box("target", 400, "#33c");

    source.addEventListener("dragstart", function (e) {
      e.dataTransfer.setData("text/plain", "moved");
      once("dragstart", "source");
    });
    ["dragenter", "dragover"].forEach(function (name) {
      target.addEventListener(name, function (e) {
        e.preventDefault();
        once(name, "target");
      });
      // The window hears the drag without taking it, so the engine's default stays in force.
      window.addEventListener(name, function () { once(name, "window"); }, true);
    });
    target.addEventListener("drop", function (e) {
      e.preventDefault();
      var files = [];
      for (var i = 0; i < e.dataTransfer.files.length; i++) files.push(e.dataTransfer.files[i].name);
      once("drop", "target", { text: e.dataTransfer.getData("text/plain"), files: files,
                               types: Array.prototype.slice.call(e.dataTransfer.types) });
    });
    window.addEventListener("drop", function () { drag += 1; });
    requestAnimationFrame(function () {
      window.__e2e.report("drag-ready", { source: rect(source), target: rect(target) });
    });
  });
})();
