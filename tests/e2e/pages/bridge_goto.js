// Sends the window on to the address in the `to` parameter once the page has loaded, as a link
// the user follows would.
(function () {
  "use strict";
  var to = new URLSearchParams(location.search).get("to");
  if (!to) return;
  window.addEventListener("load", function () {
    location.assign(to);
  });
})();
