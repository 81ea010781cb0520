// Builds a chain of `depth` submenus, each inside the one before, under one menu; asks that menu
// for an id that no item has; closes every entry, the innermost first, so that the last close
// lets the whole chain go. Reports "menu-chain" with the first failure or the two answers.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var depth = Number(params.get("depth") || 200000);
  var batch = 2000;
  var core = window.__DESKVIEW__.core;

  // `call(i)` for i from 0 to n - 1, a batch at a time; resolves with the answers in order.
  function each(n, call) {
    var answers = [];
    function from(start) {
      if (start >= n) return Promise.resolve(answers);
      var sent = [];
      for (var i = start; i < Math.min(n, start + batch); i++) sent.push(call(i));
      return Promise.all(sent).then(function (got) {
        answers = answers.concat(got);
        return from(start + batch);
      });
    }
    return from(0);
  }

  var rids;
  var top;
  var phases = {};
  var started = performance.now();
  function lap(name) {
    phases[name] = Math.round(performance.now() - started);
    window.__e2e.report("menu-chain-phase", { phase: name, ms: phases[name] });
  }
  each(depth, function () {
    return core.invoke("plugin:menu|new", { kind: "submenu" });
  }).then(function (made) {
    lap("made");
    rids = made.map(function (m) { return m.rid; });
    return core.invoke("plugin:menu|new", { kind: "menu" });
  }).then(function (menu) {
    top = menu.rid;
    // From the top down, so that each link finds nothing below the item it adds.
    return each(depth, function (i) {
      var outer = i === 0 ? top : rids[i - 1];
      return core.invoke("plugin:menu|append", { rid: outer, items: [rids[i]] });
    });
  }).then(function () {
    lap("linked");
    return core.invoke("plugin:menu|get", { rid: top, id: "no-such-item" });
  }).then(function (got) {
    lap("searched");
    var order = rids.slice().reverse().concat([top]);
    return each(order.length, function (i) {
      return core.invoke("plugin:resources|close", { rid: order[i] });
    }).then(function () {
      lap("closed");
      return core.invoke("plugin:menu|items", { rid: top }).then(
          function () { return { got: got, closed: false }; },
          function (error) { return { got: got, closed: String(error) }; });
    });
  }).then(function (result) {
    result.ms = phases;
    window.__e2e.report("menu-chain", result);
  }, function (error) {
    window.__e2e.report("menu-chain", { failed: String(error) });
  });
})();
