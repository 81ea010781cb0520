// Two listeners on one event, A and B. Emits 1 (both hear it), unlistens A, emits 2 (only B),
// emits 3 to another web view's label and 4 to this one ("main"), then a last emit 5. B hearing
// 5 means everything before it has been delivered, so what A and B heard by then is the whole
// story. Reports "events" with the payloads each heard and the replies of the calls.
(function () {
  "use strict";
  var api = window.__DESKVIEW__;
  var EVENT = "e2e-bridge:tick";
  var heard = { a: [], b: [], other: [] };
  var replies = {};
  var lastHeard;
  var allHeard = new Promise(function (resolve) { lastHeard = resolve; });

  function outcome(name, promise) {
    return promise.then(function (v) {
      replies[name] = { ok: typeof v === "function" ? "fn" : v };
      return v;
    }, function (e) {
      replies[name] = { err: e };
      throw e;
    });
  }

  function report() {
    window.__e2e.report("events", { heard: heard, replies: replies });
  }

  Promise.all([
    outcome("listen a", api.event.listen(EVENT, function (e) { heard.a.push(e.payload); })),
    outcome("listen b", api.event.listen(EVENT, function (e) {
      heard.b.push(e.payload);
      if (e.payload && e.payload.n === 5) lastHeard();
    })),
    outcome("listen other", api.event.listen("e2e-bridge:other", function (e) {
      heard.other.push(e.payload);
    })),
  ]).then(function (unlisten) {
    return outcome("emit 1", api.event.emit(EVENT, { n: 1, text: "one", list: [1, "x"] }))
        .then(function () { return outcome("unlisten a", unlisten[0]()); })
        .then(function () { return outcome("emit 2", api.event.emit(EVENT, { n: 2 })); })
        .then(function () {
          return outcome("emit_to elsewhere", api.event.emitTo("orvel-battle-x", EVENT, { n: 3 }));
        })
        .then(function () {
          return outcome("emit_to main", api.event.emitTo("main", EVENT, { n: 4 }));
        })
        .then(function () { return outcome("emit 5", api.event.emit(EVENT, { n: 5 })); });
  }).then(function () {
    var timer;
    var late = new Promise(function (resolve) { timer = setTimeout(resolve, 10000); });
    return Promise.race([allHeard, late]).then(function () { clearTimeout(timer); });
  }).then(report, report);
})();
