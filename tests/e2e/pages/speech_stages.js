// Makes the calls of the `calls` parameter (a JSON list of [command, args]) once per stage, in
// order, and reports "stage" with the stage's number and outcomes. Stage 1 runs at once; stage N
// (up to `stages`) waits until /e2e-stage-N answers with JSON, which the test serves once it has
// changed the machine for that stage.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var calls = JSON.parse(params.get("calls") || "[]");
  var stages = Number(params.get("stages") || 1);
  var api = window.__DESKVIEW__;

  function run(stage) {
    var outcomes = [];
    var chain = Promise.resolve();
    calls.forEach(function (call) {
      chain = chain.then(function () {
        return api.core.invoke(call[0], call[1]).then(function (v) { outcomes.push({ ok: v }); },
                                                      function (e) { outcomes.push({ err: e }); });
      });
    });
    return chain.then(function () {
      return window.__e2e.report("stage", { stage: stage, results: outcomes });
    }).then(function () {
      if (stage < stages) waitFor(stage + 1);
    });
  }

  function waitFor(stage) {
    fetch("/e2e-stage-" + stage, { cache: "no-store" }).then(function (r) { return r.json(); })
        .then(function () { run(stage); },
              function () { setTimeout(function () { waitFor(stage); }, 100); });
  }

  run(1);
})();
