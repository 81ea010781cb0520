// Hands `chunks` chunks of `chunk_kib` KiB of installer bytes to the shell's updater as base64
// text, one call after another, or posts the same texts to bench/bare_invoke's handler. The
// first chunk (after orvel_update_begin) is untimed: the page reports "bench-update-first" and
// pauses so the program's memory can be read; then the rest are timed and "bench-update"
// reports the figures. With noop=1 the shell gets the texts through orvel_app_ready, which
// ignores them: the bridge's share of the cost. A handful of distinct chunks are reused, so the page itself stays small.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var CHUNKS = parseInt(params.get("chunks"), 10) || 100;
  var CHUNK = (parseInt(params.get("chunk_kib"), 10) || 1024) * 1024;
  var DISTINCT = 4;

  function report(kind, data) {
    return fetch("/__report", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(Object.assign({ kind: kind, case: "bench_update" }, data)),
    });
  }

  function base64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function texts() {
    var out = [];
    var seed = 12345;
    for (var n = 0; n < DISTINCT; n++) {
      var bytes = new Uint8Array(CHUNK);
      for (var i = 0; i < CHUNK; i++) {
        seed = (seed * 1103515245 + 12345) >>> 0;
        bytes[i] = seed >>> 24;
      }
      out.push(base64(bytes));
    }
    return out;
  }

  function channel() {
    var api = window.__DESKVIEW__;
    if (api && params.get("noop") === "1") {
      // The same texts through the shell's bridge to a command that ignores them.
      return {
        mode: "noop",
        begin: function () { return Promise.resolve(null); },
        send: function (data) { return api.core.invoke("orvel_app_ready", { data: data }); },
      };
    }
    if (api) {
      return {
        mode: "bridge",
        begin: function () {
          return api.core.invoke("orvel_update_begin",
                                 { filename: "bench-update.deb", total: CHUNKS * CHUNK });
        },
        send: function (data) { return api.core.invoke("orvel_update_chunk", { data: data }); },
      };
    }
    var handler = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.bare_invoke;
    if (!handler) return null;
    var key = window.__BARE_INVOKE_KEY__;
    return {
      mode: "bare",
      begin: function () { return Promise.resolve(null); },
      send: function (data) {
        return handler.postMessage({ key: key, cmd: "orvel_update_chunk",
                                     args: JSON.stringify({ data: data }) })
          .then(function (reply) { return JSON.parse(reply).ok; });
      },
    };
  }

  async function run() {
    var c = channel();
    if (!c) return report("bench-update-error", { message: "no message channel on this page" });
    try {
      var chunks = texts();
      await c.begin();
      await c.send(chunks[0]);
      await report("bench-update-first", { mode: c.mode });
      await new Promise(function (resolve) { setTimeout(resolve, 500); });
      var t0 = performance.now();
      var last;
      for (var i = 1; i < CHUNKS; i++) last = await c.send(chunks[i % DISTINCT]);
      var ms = performance.now() - t0;
      report("bench-update", {
        mode: c.mode,
        chunks: CHUNKS,
        chunk_bytes: CHUNK,
        last_reply: last,
        timed_ms: ms,
        mb_per_s: (CHUNKS - 1) * CHUNK / 1e6 / (ms / 1000),
        user_agent: navigator.userAgent,
      });
    } catch (e) {
      report("bench-update-error", { mode: c.mode, message: String(e && e.message || e) });
    }
  }

  window.addEventListener("load", function () { setTimeout(run, 0); });
})();
