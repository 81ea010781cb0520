// Times page calls once the page has loaded, then reports the figures as one "bench-invoke"
// report. In the shell it calls orvel_app_ready through the page API; in bench/bare_invoke it
// posts the same message to the bare handler and parses the reply text as the page API does.
// Query: calls (sequential, timed one by one), total and inflight (throughput), warmup, and
// passes (how many times both measurements run after the warm-up).
// Served in a cross-origin isolated page (bench_invoke.html), where performance.now() steps
// by 20 us instead of 1 ms.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  function count(name, fallback) {
    var n = parseInt(params.get(name), 10);
    return n > 0 ? n : fallback;
  }
  var CALLS = count("calls", 10000);
  var TOTAL = count("total", 20000);
  var INFLIGHT = count("inflight", 64);
  var WARMUP = count("warmup", 1000);
  var PASSES = count("passes", 3);

  function report(kind, data) {
    var body = Object.assign({ kind: kind, case: "bench_invoke", href: location.href }, data);
    return fetch("/__report", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
    });
  }

  function pickCall() {
    var api = window.__DESKVIEW__;
    if (api) {
      return { mode: "bridge", call: function () { return api.core.invoke("orvel_app_ready"); } };
    }
    var handler = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.bare_invoke;
    if (!handler) return null;
    var key = window.__BARE_INVOKE_KEY__;
    return {
      mode: "bare",
      call: function () {
        return handler.postMessage({ key: key, cmd: "orvel_app_ready", args: "{}" })
          .then(function (reply) { return JSON.parse(reply).ok; });
      },
    };
  }

  // The smallest step performance.now() takes here; figures below it mean nothing.
  function resolutionUs() {
    var smallest = Infinity;
    for (var i = 0; i < 20; i++) {
      var a = performance.now(), b;
      while ((b = performance.now()) === a) {}
      smallest = Math.min(smallest, b - a);
    }
    return smallest * 1000;
  }

  function percentile(sorted, p) {
    return sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
  }

  function checked(value) {
    if (value !== null) throw new Error("unexpected reply " + JSON.stringify(value));
  }

  async function sequential(call, n, samples) {
    for (var i = 0; i < n; i++) {
      var t0 = performance.now();
      checked(await call());
      if (samples) samples[i] = (performance.now() - t0) * 1000;
    }
  }

  async function inFlight(call, total, width) {
    var started = 0;
    async function lane() {
      while (started < total) {
        started++;
        checked(await call());
      }
    }
    var lanes = [];
    var t0 = performance.now();
    for (var i = 0; i < width; i++) lanes.push(lane());
    await Promise.all(lanes);
    return performance.now() - t0;
  }

  async function pass(call) {
    var samples = new Float64Array(CALLS);
    var t0 = performance.now();
    await sequential(call, CALLS, samples);
    var sequentialMs = performance.now() - t0;
    var elapsedMs = await inFlight(call, TOTAL, INFLIGHT);
    var sorted = Array.from(samples).sort(function (a, b) { return a - b; });
    return {
      p50_us: percentile(sorted, 0.5),
      p99_us: percentile(sorted, 0.99),
      min_us: sorted[0],
      max_us: sorted[sorted.length - 1],
      mean_us: sequentialMs * 1000 / CALLS,
      throughput_per_s: TOTAL / (elapsedMs / 1000),
    };
  }

  async function run() {
    var picked = pickCall();
    if (!picked) {
      report("bench-invoke-error", { message: "no message channel on this page" });
      return;
    }
    try {
      await sequential(picked.call, WARMUP, null);
      var passes = [];
      for (var i = 0; i < PASSES; i++) passes.push(await pass(picked.call));
      report("bench-invoke", {
        mode: picked.mode,
        calls: CALLS,
        total: TOTAL,
        inflight: INFLIGHT,
        passes: passes,
        resolution_us: resolutionUs(),
        isolated: self.crossOriginIsolated === true,
        user_agent: navigator.userAgent,
      });
    } catch (e) {
      report("bench-invoke-error", { mode: picked.mode, message: String(e && e.message || e) });
    }
  }

  window.addEventListener("load", function () { setTimeout(run, 0); });
})();
