// Makes the page calls listed in the address's `calls` parameter, a JSON list of
// [command, args] pairs, all at once, and reports every outcome, in list order, as one "calls"
// report: {ok: value}, {err: error} or {none: true} for a call still unanswered after
// `wait_ms` (default 5000). An args value {"$bytes": [..]} is sent as a Uint8Array; the
// key "$undefined" as the args sends no args at all.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var calls = JSON.parse(params.get("calls") || "[]");
  var waitMs = Number(params.get("wait_ms") || 5000);
  var api = window.__DESKVIEW__;
  if (!api) {
    window.__e2e.report("calls", { results: null, deskview_type: typeof api });
    return;
  }

  function argsOf(args) {
    if (args === "$undefined") return undefined;
    if (args && typeof args === "object" && Array.isArray(args.$bytes)) {
      return new Uint8Array(args.$bytes);
    }
    return args;
  }

  function settle(call) {
    return new Promise(function (done) {
      var timer = setTimeout(function () { done({ none: true }); }, waitMs);
      var sent;
      try {
        sent = api.core.invoke(call[0], argsOf(call[1]));
      } catch (e) {
        clearTimeout(timer);
        done({ thrown: String(e) });
        return;
      }
      sent.then(function (value) {
        clearTimeout(timer);
        done({ ok: value === undefined ? "$undefined" : value });
      }, function (error) {
        clearTimeout(timer);
        done({ err: error === undefined ? "$undefined" : error });
      });
    });
  }

  Promise.all(calls.map(settle)).then(function (results) {
    window.__e2e.report("calls", { results: results });
  });
})();
