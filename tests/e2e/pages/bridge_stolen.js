// A foreign frame inside the own page. It fetches a key from its own origin (/stolen-key, a JSON
// object {key} that the test serves once it has one), posts calls with that key straight to the
// engine's channel, and reports "widget" with what came back within `grace_ms` of the posts.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var graceMs = Number(params.get("grace_ms") || 3000);
  var deadline = Date.now() + 20000;

  function post(channel, key, cmd, args) {
    return new Promise(function (done) {
      var timer = setTimeout(function () { done({ none: true }); }, graceMs);
      var reply;
      try {
        reply = channel.postMessage({ key: key, cmd: cmd, args: JSON.stringify(args) });
      } catch (e) {
        clearTimeout(timer);
        done({ thrown: String(e) });
        return;
      }
      Promise.resolve(reply).then(function (v) {
        clearTimeout(timer);
        done({ resolved: v === undefined ? "$undefined" : v });
      }, function (e) {
        clearTimeout(timer);
        done({ rejected: String(e) });
      });
    });
  }

  function attack(key) {
    var channel = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.deskview;
    if (!channel) {
      window.__e2e.report("widget", { channel: false, replies: [] });
      return;
    }
    Promise.all([
      post(channel, key, "orvel_app_ready", {}),
      post(channel, key, "plugin:path|resolve_directory", { directory: "home" }),
    ]).then(function (replies) {
      window.__e2e.report("widget", { channel: true, replies: replies });
    });
  }

  function poll() {
    fetch("/stolen-key", { cache: "no-store" }).then(function (r) { return r.json(); })
        .then(function (body) {
          if (body && "key" in body) attack(String(body.key));
          else throw new Error("no key yet");
        })
        .catch(function () {
          if (Date.now() < deadline) setTimeout(poll, 100);
          else window.__e2e.report("widget", { gave_up: true });
        });
  }
  poll();
})();
