// Texts made to break out of a script or a string literal travel through the bridge: as a
// command name (it comes back inside the refusal), as an event name and payload (they come back
// through the native side's delivery script), as a path (it comes back as the reply) and as a
// directory name (it comes back inside the argument error). If any
// of it ran as script it would set window.__pwned or call alert/prompt/confirm. Reports
// "hostile" with every reply, the hostile text itself and what ran.
(function () {
  "use strict";
  var HOSTILE = "</script><script>window.__pwned='tag'</script>\"'));alert(1);//" +
      "\\\"));window.__pwned='quote';//`${window.__pwned='template'}`\u2028\u2029" +
      "<!--\ud83d\ude00";
  var ran = [];
  window.__pwned = "";
  ["alert", "prompt", "confirm"].forEach(function (name) {
    window[name] = function (arg) { ran.push(name + "(" + String(arg) + ")"); };
  });
  var api = window.__DESKVIEW__;

  function outcome(promise) {
    return promise.then(function (v) { return { ok: v }; }, function (e) { return { err: e }; });
  }

  var delivered = [];
  var gotEvent;
  var eventArrived = new Promise(function (resolve) { gotEvent = resolve; });
  var payload = { text: HOSTILE, list: [HOSTILE, 1, null, true], nested: {} };
  payload.nested[HOSTILE] = HOSTILE;

  api.event.listen(HOSTILE, function (e) {
    delivered.push({ event: e.event, payload: e.payload });
    gotEvent();
  }).then(function () {
    return Promise.all([
      outcome(api.core.invoke(HOSTILE, { x: HOSTILE })),
      outcome(api.core.invoke("plugin:path|join", { paths: ["a", HOSTILE] })),
      outcome(api.core.invoke("plugin:path|resolve_directory", { directory: HOSTILE })),
      outcome(api.event.emit(HOSTILE, payload)),
    ]);
  }).then(function (replies) {
    var timer;
    var late = new Promise(function (resolve) { timer = setTimeout(resolve, 5000); });
    return Promise.race([eventArrived, late]).then(function () {
      clearTimeout(timer);
      return replies;
    });
  }).then(function (replies) {
    window.__e2e.report("hostile", {
      hostile: HOSTILE,
      refusal: replies[0],
      joined: replies[1],
      argument_error: replies[2],
      emitted: replies[3],
      delivered: delivered,
      sent_payload: payload,
      pwned: window.__pwned,
      ran: ran,
    });
  }, function (e) {
    window.__e2e.report("hostile", { failed: String(e) });
  });
})();
