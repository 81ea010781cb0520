// The panel page sends the window to the launcher root of its own origin, as other applications'
// pages sometimes do; the launcher page reports "launcher" with the bounce record it finds in
// session storage. The panel gives up after `max_visits` of its own loads, so a guard that never
// stops bouncing cannot loop for ever.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var maxVisits = Number(params.get("max_visits") || 8);
  var COUNT = "e2e.panel.visits";
  if (location.pathname.indexOf("/app/") === 0) {
    var visits = Number(sessionStorage.getItem(COUNT) || 0) + 1;
    sessionStorage.setItem(COUNT, String(visits));
    if (visits > maxVisits) return;
    window.addEventListener("load", function () {
      location.assign(location.origin + "/?case=scope_launcher");
    });
    return;
  }
  var record = null;
  try {
    record = sessionStorage.getItem("orvel.scope.bounce");
  } catch (e) {
    record = "unreadable: " + String(e);
  }
  window.__e2e.report("launcher", { bounce_record: record });
})();
