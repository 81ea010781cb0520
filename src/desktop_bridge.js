// Desktop bridge: runs at the end of every web view's initialization script, before page code.

// Speech bridge. The panel pages post their speech messages to the parent frame; a desktop
// window is its own parent, so they arrive here and are answered with the native speech commands.
(function () {
  if (window.__ORVEL_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__ORVEL_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__ORVEL_DESKTOP__ = true;

  var PLATFORM_DOMAIN = @ORVEL_PLATFORM_DOMAIN_JSON@;
  var MAX_TEXT = 400;
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  function endsWith(text, suffix) {
    return text.length >= suffix.length && text.slice(text.length - suffix.length) === suffix;
  }

  function isTrustedOrigin(origin) {
    if (origin === String(window.location.origin)) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false;
    }
    return host === PLATFORM_DOMAIN || endsWith(host, "." + PLATFORM_DOMAIN) ||
        host === "localhost" || host === "127.0.0.1";
  }

  function invoke(cmd, args) {
    try {
      var api = window.__DESKVIEW__;
      if (api && api.core && typeof api.core.invoke === "function") {
        return api.core.invoke(cmd, args);
      }
    } catch (e) {}
    return null;
  }

  // One tts_available call per document; while it is pending, and after a negative answer,
  // every probe answers false.
  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var reply = invoke("tts_available", {});
    if (!reply || typeof reply.then !== "function") {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return Promise.resolve(reply).then(
        function (value) {
          nativeTtsAvailable = !!value;
          return nativeTtsAvailable;
        },
        function () {
          nativeTtsAvailable = false;
          return false;
        });
  }

  // A cut between the two halves of a surrogate pair would leave a lone surrogate, which is not
  // valid Unicode and would make the whole command unreadable on the native side.
  function cutText(text) {
    if (text.length <= MAX_TEXT) return text;
    var end = MAX_TEXT;
    var last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
    return text.slice(0, end);
  }

  function speak(data) {
    var text = typeof data.text === "string" ? cutText(data.text).trim() : "";
    if (!text) return;
    var lang = typeof data.lang === "string" ? data.lang : DEFAULT_LANG;
    var rate = data.rate;
    if (typeof rate !== "number" || !(rate > 0 && rate <= 2)) rate = DEFAULT_RATE;
    probeNativeTts().then(function (available) {
      if (available) invoke("tts_speak", {text: text, lang: lang, rate: rate});
    });
  }

  function answerPing(event) {
    var source = event.source || window;
    var targetOrigin = event.origin === "null" ? "*" : event.origin;
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        source.postMessage({type: "orvel.tts.pong"}, targetOrigin);
      } catch (e) {}
    });
  }

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data.type !== "string" || data.type.indexOf("orvel.tts.") !== 0) return;
    if (!isTrustedOrigin(event.origin)) return;
    if (data.type === "orvel.tts.speak") {
      speak(data);
    } else if (data.type === "orvel.tts.stop") {
      if (nativeTtsAvailable) invoke("tts_stop", {});
    } else if (data.type === "orvel.tts.ping") {
      answerPing(event);
    }
  });
})();

// Launcher scope guard. Other applications on the start address's host sometimes send the window
// to the host's root, the launcher of the whole platform; the window goes back to its own panel,
// a bounded number of times in a row.
(function () {
  if (window.__OV_SCOPE_GUARD__) return;
  window.__OV_SCOPE_GUARD__ = true;

  var KEEP_PARAMS = ["auth", "next", "redirect", "share", "orvel_sso", "signin", "login", "ticket"];
  var LAUNCHER_ENTRY_PATHS = ["", "/", "/index.html", "/index.htm", "/home"];
  var BROWSER_PANEL = "/app/browser";
  var BOUNCE_KEY = "orvel.scope.bounce";
  var BOUNCE_WINDOW_MS = 15000;
  var BOUNCE_LIMIT = 3;
  var FALLBACK_PARAM = "ovk";
  var FALLBACK_LIMIT = 2;
  var FALLBACK_PATTERN = new RegExp("[?&]" + FALLBACK_PARAM + "=([0-9]+)");
  var INT32_MAX = 2147483647;

  function isLauncherEntry(path) {
    return LAUNCHER_ENTRY_PATHS.indexOf(path) >= 0;
  }

  // Scheme, host and port, compared part by part: `origin` is "null" for every opaque origin.
  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.hostname === b.hostname && a.port === b.port;
  }

  // The address to send `here` back to, or "" to leave it alone.
  function scopeTarget(start, here, referrer) {
    try {
      var startUrl = new URL(start);
      var hereUrl = new URL(here);
      if (!sameOrigin(hereUrl, startUrl)) return "";
      var panel = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
      if (!panel) return "";
      var own = "/app/" + panel[1];
      if (own === BROWSER_PANEL) return "";
      var path = hereUrl.pathname;
      if (path === own || path.indexOf(own + "/") === 0) return "";
      for (var i = 0; i < KEEP_PARAMS.length; i++) {
        if (hereUrl.searchParams.has(KEEP_PARAMS[i])) return "";
      }
      if (isLauncherEntry(path)) return startUrl.href;
      if (referrer) {
        var referrerUrl;
        try {
          referrerUrl = new URL(referrer);
        } catch (e) {
          return "";
        }
        // A page opened from the launcher entry page is the launcher's doing, whichever panel.
        if (sameOrigin(referrerUrl, startUrl) && isLauncherEntry(referrerUrl.pathname)) {
          return startUrl.href;
        }
      }
      return "";
    } catch (e) {
      return "";
    }
  }

  window.__ovScopeTarget = scopeTarget;

  // Whether to bounce, counting through session storage; throws when it cannot be used.
  function countThroughStorage(now) {
    var storage = window.sessionStorage;
    var n = 0;
    var stored = storage.getItem(BOUNCE_KEY);
    if (stored) {
      var record = JSON.parse(stored);
      if (record && typeof record === "object" && typeof record.t === "number" &&
          now - record.t < BOUNCE_WINDOW_MS && typeof record.n === "number") {
        n = record.n | 0;
      }
    }
    if (n >= BOUNCE_LIMIT) return false;
    storage.setItem(BOUNCE_KEY, JSON.stringify({n: n + 1, t: now}));
    return true;
  }

  // Without session storage the count rides in the address the guard navigates to.
  function bounceThroughAddress(here, target) {
    var found = FALLBACK_PATTERN.exec(here);
    var seen = found ? Math.min(Number(found[1]), INT32_MAX) : 0;
    if (seen >= FALLBACK_LIMIT) return;
    var next = new URL(target);
    next.searchParams.set(FALLBACK_PARAM, String(seen + 1));
    window.location.replace(next.href);
  }

  try {
    if (window.top !== window) return;
    var start = window.__OV_PANEL_URL;
    if (typeof start !== "string" || !start) return;
    var here = String(window.location.href);
    var referrer = "";
    try {
      referrer = String(window.document.referrer || "");
    } catch (e) {
      referrer = "";
    }
    var target = scopeTarget(start, here, referrer);
    if (!target) return;
    var bounce;
    try {
      bounce = countThroughStorage(Date.now());
    } catch (e) {
      bounceThroughAddress(here, target);
      return;
    }
    if (bounce) window.location.replace(target);
  } catch (e) {}
})();
