// One page of a trip through the session history. On every show of the document (its first load
// and each return from the back-forward cache) it makes the page calls in `calls` (a JSON list of
// [command, args] pairs), reports "visit" with the show's number, whether the document came back
// from the cache and the outcomes ({ok}, {err}, {thrown}, or {none} when unanswered after 5 s),
// then takes this show's step from `steps` (a JSON list): "back", "forward", an address to go
// to, or null to stay. A document loaded afresh by a history step takes no step: the trip would
// never end.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var calls = JSON.parse(params.get("calls") || "[]");
  var steps = JSON.parse(params.get("steps") || "[]");
  var api = window.__DESKVIEW__;
  var shows = 0;

  function settle(call) {
    return new Promise(function (done) {
      var timer = setTimeout(function () { done({ none: true }); }, 5000);
      try {
        api.core.invoke(call[0], call[1]).then(function (value) {
          clearTimeout(timer);
          done({ ok: value === undefined ? "$undefined" : value });
        }, function (error) {
          clearTimeout(timer);
          done({ err: error === undefined ? "$undefined" : error });
        });
      } catch (e) {
        clearTimeout(timer);
        done({ thrown: String(e) });
      }
    });
  }

  function take(step) {
    if (step === "back") history.back();
    else if (step === "forward") history.forward();
    else if (typeof step === "string") location.assign(step);
  }

  function navigationType() {
    var entry = performance.getEntriesByType("navigation")[0];
    return entry ? entry.type : "";
  }

  window.addEventListener("pageshow", function (e) {
    var visit = ++shows;
    var persisted = e.persisted === true;
    var navigation = navigationType();
    Promise.all(calls.map(settle)).then(function (results) {
      return window.__e2e.report("visit", { visit: visit, persisted: persisted,
                                            navigation: navigation, results: results });
    }).then(function () {
      if (!persisted && navigation === "back_forward") return;
      // In a later task: a document still inside its load events is not kept in the cache.
      setTimeout(function () { take(steps[visit - 1]); }, 0);
    });
  });
})();
