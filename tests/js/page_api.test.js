// The page API script under node, fed with replies and event scripts that the native side made
// from hostile text: the text must arrive as data and run nothing.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const {seenByThePage} = require("./page_api_harness.js");

const input = JSON.parse(fs.readFileSync(process.env.ORVEL_PAGE_API_TEXTS, "utf8"));
const hostile = input.hostile;
const seen = seenByThePage(input);

test("replies reach the caller as data", async () => {
  const r = await seen;
  assert.deepEqual(r.resolved, {settled: true, ok: true, value: {text: hostile, n: 1}});
  assert.deepEqual(r.message, {key_ok: true, cmd: "echo", args: {a: 1}});
  assert.deepEqual(r.rejected, {settled: true, ok: false, value: hostile});
  assert.deepEqual(r.engine_dropped, {settled: false});
  assert.deepEqual(r.bytes, {values: [2, 250], has_args: false});
});

test("events reach their listener as data until it unlistens", async () => {
  const r = await seen;
  assert.deepEqual(r.listen, {
    type: "function",
    args: {event: "progress", handler: 1},
    cmd: "plugin:event|listen",
  });
  assert.deepEqual(r.heard, [{event: "progress", id: 1, payload: {text: hostile}}]);
  assert.deepEqual(r.unlisten, {
    cmd: "plugin:event|unlisten",
    args: {event: "progress", eventId: 1},
  });
  assert.equal(r.heard_after_unlisten, 1);
  assert.deepEqual(r.relistened, [
    {cmd: "plugin:event|listen", args: {event: "progress", handler: 1}},
  ]);
  assert.equal(r.relistened_after_unlisten, 0);
});

test("a page that replaces built-ins sees neither the key nor the replies", async () => {
  const r = await seen;
  assert.deepEqual(r.after_tampering.value, {text: hostile, n: 1});
  assert.equal(r.leaked, 0);
  assert.equal(r.api_frozen, "function");
  assert.deepEqual(r.replaced_builtins, {
    reply: {settled: true, ok: true, value: {text: hostile, n: 1}},
    listen: {settled: true, ok: false, value: "refused"},
    heard_after_refusal: 0,
    used: [],
  });
});

test("nothing the native side sent runs as script", async () => {
  const r = await seen;
  assert.deepEqual(r.alerts, []);
});
