// Sets the cookie `panel` (the value of the `cookie` parameter) as the panel's own sign-in would,
// reports "cookie" with what the page then sees, and with `forget_here=1` signs this app out.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  document.cookie = "panel=" + (params.get("cookie") || "1") + "; path=/; max-age=3600; secure";
  var sent = window.__e2e.report("cookie", { cookie: document.cookie });
  if (params.get("forget_here") !== "1") return;
  // After the report has gone out: the command reloads the page.
  sent.then(function () {
    return window.__DESKVIEW__.core.invoke("orvel_signin_forget_here");
  });
})();
