// Once loaded, sends the window to the `first` address and, half a second later, while that one
// is still loading, to the `then` address, which replaces it.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  window.addEventListener("load", function () {
    location.assign(params.get("first"));
    setTimeout(function () { location.assign(params.get("then")); }, 500);
  });
})();
