// Event listeners across a trip through the back-forward cache. On the first show: listeners A
// and B on one event, an emit both hear, A unlistened, then the window goes to `to` (a page that
// comes back). On the return: another emit, which B alone should hear. B hearing an emit means
// it has been delivered to every listener, so what A and B heard by then is the whole story (a
// listener that the native side forgot hears nothing: the wait ends after 10 s). Reports
// "events" with what each heard and whether the document came back from the cache; a document
// loaded afresh by the step back reports at once, having heard nothing.
(function () {
  "use strict";
  var api = window.__DESKVIEW__;
  var EVENT = "e2e-history:tick";
  var to = new URLSearchParams(location.search).get("to");
  var heard = { a: [], b: [] };
  var waiters = {};

  function untilBHears(payload) {
    return new Promise(function (resolve) {
      if (heard.b.indexOf(payload) >= 0) return resolve();
      var timer = setTimeout(resolve, 10000);
      waiters[payload] = function () {
        clearTimeout(timer);
        resolve();
      };
    });
  }

  function hearA(e) { heard.a.push(e.payload); }

  function hearB(e) {
    heard.b.push(e.payload);
    if (waiters[e.payload]) waiters[e.payload]();
  }

  function report(persisted, extra) {
    var navigation = performance.getEntriesByType("navigation")[0];
    return window.__e2e.report("events", Object.assign({
      persisted: persisted,
      navigation: navigation ? navigation.type : "",
      heard: heard,
    }, extra || {}));
  }

  function failed(persisted) {
    return function (e) { report(persisted, { failed: String(e) }); };
  }

  function leave() {
    return Promise.all([api.event.listen(EVENT, hearA), api.event.listen(EVENT, hearB)])
        .then(function (unlisten) {
          return api.event.emit(EVENT, "before")
              .then(function () { return untilBHears("before"); })
              .then(function () { return unlisten[0](); });
        })
        .then(function () {
          // In a later task: a document still inside its load events is not kept in the cache.
          setTimeout(function () { location.assign(to); }, 0);
        }, failed(false));
  }

  window.addEventListener("pageshow", function (e) {
    if (e.persisted === true) {
      api.event.emit(EVENT, "restored")
          .then(function () { return untilBHears("restored"); })
          .then(function () { report(true); }, failed(true));
    } else if (performance.getEntriesByType("navigation")[0].type === "back_forward") {
      report(false);
    } else {
      leave();
    }
  });
})();
