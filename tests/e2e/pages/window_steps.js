// Takes the steps listed in the address's `steps` parameter, a JSON list, one after another, and
// reports every outcome, in order, as one "steps" report (and each as a "step" report):
//   {"call": [command, args]}                  -> {ok: value} or {err: error}
//   {"until": [command, args, value], "ms": N} -> the call again every 100 ms until its value
//                                                  matches `value` (an object: the keys it
//                                                  has), at most N ms (default 10000):
//                                                  {ok: value, waited: bool}
// The "steps" report goes before a closing step and after the last one.
// A step with "storage": "write" or "read" and a "name" writes or reads cookies and local
// storage instead (see storage()); {"sleep": N} waits N ms -> {}.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var steps = JSON.parse(params.get("steps") || "[]");
  var api = window.__DESKVIEW__;

  function invoke(command, args) {
    return new Promise(function (done) {
      if (!api) { done({ err: "no page API" }); return; }
      api.core.invoke(command, args).then(function (value) {
        done({ ok: value === undefined ? "$undefined" : value });
      }, function (error) { done({ err: error }); });
    });
  }

  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }

  // `want` matches when equal; an object matches a value that has each of its keys.
  function matches(seen, want) {
    if (want && typeof want === "object" && seen && typeof seen === "object") {
      return Object.keys(want).every(function (k) { return matches(seen[k], want[k]); });
    }
    return JSON.stringify(seen) === JSON.stringify(want);
  }

  async function until(step) {
    var limit = Date.now() + (step.ms || 10000);
    for (;;) {
      var seen = await invoke(step.until[0], step.until[1]);
      if (matches(seen.ok, step.until[2])) return { ok: seen.ok, waited: true };
      if (Date.now() > limit) return { ok: seen.ok, err: seen.err, waited: false };
      await sleep(100);
    }
  }

  // `count` cookies and local-storage items named NAME0.., written at once or read back.
  async function storage(step) {
    var n = step.count || 50, name = step.name;
    if (step.storage === "write") {
      for (var i = 0; i < n; i++) {
        document.cookie = name + i + "=v" + i + "; max-age=86400; path=/; secure";
        localStorage.setItem(name + i, "v" + i);
        await sleep(5);
      }
    }
    var jar = {};
    document.cookie.split("; ").forEach(function (p) {
      var at = p.indexOf("=");
      if (at > 0) jar[p.slice(0, at)] = p.slice(at + 1);
    });
    var cookies = 0, items = 0;
    for (var j = 0; j < n; j++) {
      if (jar[name + j] === "v" + j) cookies++;
      if (localStorage.getItem(name + j) === "v" + j) items++;
    }
    return { cookies: cookies, items: items };
  }

  (async function () {
    var results = [];
    for (var i = 0; i < steps.length; i++) {
      var step = steps[i], result;
      if (step.call) result = await invoke(step.call[0], step.call[1]);
      else if (step.until) result = await until(step);
      else if (step.storage) result = await storage(step);
      else if (step.sleep) { await sleep(step.sleep); result = {}; }
      else result = { err: "unknown step" };
      results.push(result);
      // Each report has arrived before the next step, which may close the window.
      await window.__e2e.report("step", { index: i, result: result }).catch(function () {});
      if (i === steps.length - 1 || steps[i + 1].call && steps[i + 1].call[1] &&
          steps[i + 1].call[1].op === "close") {
        await window.__e2e.report("steps", { results: results }).catch(function () {});
      }
    }
    if (!steps.length) window.__e2e.report("steps", { results: results });
  })();
})();
