"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const {DOMAIN, createWindow, fakeStorage} = require("./bridge_harness.js");

const ORIGIN = `https://app.${DOMAIN}`;
const START = `${ORIGIN}/app/tarnel?standalone=1&sv=1.0.0.4`;
const KEY = "orvel.scope.bounce";
const T0 = 1700000000000;

const scopeTarget = (() => {
  const w = createWindow({});
  w.run();
  return w.win.__ovScopeTarget;
})();

test("scopeTarget", async (t) => {
  const cases = [
    // Launcher entry pages of the start address's origin go back to the start address.
    [START, `${ORIGIN}/`, "", START],
    [START, ORIGIN, "", START],
    [START, `${ORIGIN}/index.html`, "", START],
    [START, `${ORIGIN}/index.htm`, "", START],
    [START, `${ORIGIN}/home`, "", START],
    [START, `${ORIGIN}/#next`, "", START],
    [START, `${ORIGIN}/?authx=1`, "", START],
    [START, `${ORIGIN}/Home`, "", ""],
    [START, `${ORIGIN}/home/`, "", ""],
    // Sign-in and hand-off parameters leave the page alone, with any value.
    [START, `${ORIGIN}/?next=/app/x`, "", ""],
    [START, `${ORIGIN}/?auth`, "", ""],
    [START, `${ORIGIN}/?x=1&ticket=`, "", ""],
    [START, `${ORIGIN}/?redirect=a`, `${ORIGIN}/`, ""],
    // The own panel, at any depth.
    [START, `${ORIGIN}/app/tarnel`, `${ORIGIN}/`, ""],
    [START, `${ORIGIN}/app/tarnel/`, "", ""],
    [START, `${ORIGIN}/app/tarnel/games/1?x`, `${ORIGIN}/`, ""],
    // Another panel: sent back only when the launcher entry page opened it.
    [START, `${ORIGIN}/app/tarnelx`, `${ORIGIN}/`, START],
    [START, `${ORIGIN}/app/other`, `${ORIGIN}/index.html`, START],
    [START, `${ORIGIN}/app/other`, `${ORIGIN}/home?x=1`, START],
    [START, `${ORIGIN}/app/other`, `${ORIGIN}/app/other/list`, ""],
    [START, `${ORIGIN}/app/other`, `https://www.${DOMAIN}/`, ""],
    [START, `${ORIGIN}/app/other`, "not a url", ""],
    [START, `${ORIGIN}/app/other`, "", ""],
    // Another origin.
    [START, `https://www.${DOMAIN}/`, "", ""],
    [START, `${ORIGIN}:8443/`, "", ""],
    [START, `http://app.${DOMAIN}/`, "", ""],
    [START, "https://foreign.test/", `${ORIGIN}/`, ""],
    [START, "::", "", ""],
    // Opaque origins: scheme, host and port, each compared.
    ["foo://h/app/x", "bar://y/", "", ""],
    ["foo://h/app/x", "bar://h/", "", ""],
    ["foo://h/app/x", "foo://g/", "", ""],
    ["foo://h:1/app/x", "foo://h:2/", "", ""],
    ["foo://h/app/x", "foo://h/", "", "foo://h/app/x"],
    ["foo://h/app/x", "foo://h/app/other", "bar://y/", ""],
    ["foo://h/app/x", "foo://h/app/other", "foo://h/home", "foo://h/app/x"],
    // Start addresses that allow no bounce.
    [`${ORIGIN}/app/browser?u=1`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app/browser/tab`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app/`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app//tarnel`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/panel/tarnel`, `${ORIGIN}/`, "", ""],
    ["", `${ORIGIN}/`, "", ""],
    ["app/tarnel", `${ORIGIN}/`, "", ""],
    // The start address is given back normalized.
    [`${ORIGIN}/app/Browser`, `${ORIGIN}/`, "", `${ORIGIN}/app/Browser`],
    [`HTTPS://APP.${DOMAIN}:443/app/tarnel`, `${ORIGIN}/`, "", `${ORIGIN}/app/tarnel`],
  ];
  for (const [start, here, referrer, expected] of cases) {
    await t.test(`${start} | ${here} | ${referrer}`, () => {
      assert.equal(scopeTarget(start, here, referrer), expected);
    });
  }
  await t.test("every keep parameter", () => {
    for (const key of ["auth", "next", "redirect", "share", "orvel_sso", "signin", "login", "ticket"]) {
      assert.equal(scopeTarget(START, `${ORIGIN}/home?${key}=1`, ""), "", key);
    }
  });
});

// One document of the window: a fresh run of the script on `href`.
function visit(href, options) {
  const w = createWindow(Object.assign({href, panelUrl: START}, options));
  w.run();
  return w;
}

test("the guard bounces a top-frame launcher visit and records it", () => {
  const storage = fakeStorage();
  const w = visit(`${ORIGIN}/`, {storage, now: T0});
  assert.deepEqual(w.replaced, [START]);
  assert.equal(storage.items.get(KEY), `{"n":1,"t":${T0}}`);
  assert.equal(w.win.__OV_SCOPE_GUARD__, true);
  w.run();
  assert.equal(w.replaced.length, 1, "a second run in the same document does nothing");
});

test("the guard leaves alone", async (t) => {
  const cases = [
    {name: "a frame", options: {top: {}}},
    {name: "no start address", options: {panelUrl: undefined}},
    {name: "an empty start address", options: {panelUrl: ""}},
    {name: "a start address that is not a text", options: {panelUrl: 5}},
    {name: "a browser panel start address", options: {panelUrl: `${ORIGIN}/app/browser`}},
    {name: "a sign-in visit", href: `${ORIGIN}/?signin=1`},
    {name: "another panel from an unreadable referrer", href: `${ORIGIN}/app/other`,
     options: {referrer: () => { throw new Error("denied"); }}},
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const storage = fakeStorage();
      const w = visit(c.href || `${ORIGIN}/`, Object.assign({storage}, c.options));
      assert.deepEqual(w.replaced, []);
      assert.equal(storage.items.size, 0);
    });
  }
});

test("a referrer that cannot be read counts as none", () => {
  const w = visit(`${ORIGIN}/`, {referrer: () => { throw new Error("denied"); }});
  assert.deepEqual(w.replaced, [START]);
});

test("another panel opened from the launcher is sent back", () => {
  const w = visit(`${ORIGIN}/app/other`, {referrer: `${ORIGIN}/index.html`});
  assert.deepEqual(w.replaced, [START]);
});

test("three bounces in a row, each within 15,000 ms of the last, then none", () => {
  const storage = fakeStorage();
  const times = [T0, T0 + 14999, T0 + 29998];
  for (const now of times) {
    assert.deepEqual(visit(`${ORIGIN}/`, {storage, now}).replaced, [START], `bounce at ${now}`);
  }
  const settled = `{"n":3,"t":${T0 + 29998}}`;
  assert.equal(storage.items.get(KEY), settled);

  const fourth = visit(`${ORIGIN}/home`, {storage, now: T0 + 29998 + 14999});
  assert.deepEqual(fourth.replaced, []);
  assert.equal(storage.items.get(KEY), settled, "a stopped bounce leaves the record");

  const afterWindow = visit(`${ORIGIN}/`, {storage, now: T0 + 29998 + 15000});
  assert.deepEqual(afterWindow.replaced, [START]);
  assert.equal(storage.items.get(KEY), `{"n":1,"t":${T0 + 29998 + 15000}}`);
});

test("stored bounce records", async (t) => {
  const cases = [
    {name: "fresh count", stored: `{"n":2,"t":${T0 - 100}}`, bounce: true, next: 3},
    {name: "count at the limit", stored: `{"n":3,"t":${T0 - 100}}`, bounce: false},
    {name: "count above the limit", stored: `{"n":7,"t":${T0}}`, bounce: false},
    {name: "fraction dropped", stored: `{"n":2.9,"t":${T0}}`, bounce: true, next: 3},
    {name: "negative count", stored: `{"n":-5,"t":${T0}}`, bounce: true, next: -4},
    {name: "negative fraction", stored: `{"n":-0.5,"t":${T0}}`, bounce: true, next: 1},
    {name: "exactly 15,000 ms old", stored: `{"n":3,"t":${T0 - 15000}}`, bounce: true, next: 1},
    {name: "older", stored: `{"n":3,"t":${T0 - 60000}}`, bounce: true, next: 1},
    {name: "count as text", stored: `{"n":"3","t":${T0}}`, bounce: true, next: 1},
    {name: "time as text", stored: `{"n":3,"t":"${T0}"}`, bounce: true, next: 1},
    {name: "time missing", stored: `{"n":3}`, bounce: true, next: 1},
    {name: "JSON null", stored: "null", bounce: true, next: 1},
    {name: "JSON number", stored: "3", bounce: true, next: 1},
    {name: "empty value", stored: "", bounce: true, next: 1},
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const storage = fakeStorage(undefined, {[KEY]: c.stored});
      const w = visit(`${ORIGIN}/`, {storage, now: T0});
      assert.deepEqual(w.replaced, c.bounce ? [START] : []);
      assert.equal(storage.items.get(KEY), c.bounce ? `{"n":${c.next},"t":${T0}}` : c.stored);
    });
  }
});

test("a stored record that is not JSON falls back to counting in the address", () => {
  const storage = fakeStorage(undefined, {[KEY]: "{oops"});
  const w = visit(`${ORIGIN}/`, {storage, now: T0});
  assert.deepEqual(w.replaced, [`${START}&ovk=1`]);
  assert.equal(storage.items.get(KEY), "{oops");
});

test("without session storage the count rides in the address", async (t) => {
  const cases = [
    {here: `${ORIGIN}/`, sent: `${START}&ovk=1`},
    {here: `${ORIGIN}/?ovk=1`, sent: `${START}&ovk=2`},
    {here: `${ORIGIN}/?ovk=2`, sent: null},
    {here: `${ORIGIN}/?ovk=12`, sent: null},
    {here: `${ORIGIN}/?ovk=99999999999999`, sent: null},
    {here: `${ORIGIN}/home?x=1&ovk=1`, sent: `${START}&ovk=2`},
    {here: `${ORIGIN}/#a&ovk=1`, sent: `${START}&ovk=2`},
    {here: `${ORIGIN}/?ovk=&ovk=x&ovk=1`, sent: `${START}&ovk=2`},
    {here: `${ORIGIN}/?xovk=5`, sent: `${START}&ovk=1`},
  ];
  for (const mode of ["refused", "missing", "readonly"]) {
    for (const c of cases) {
      await t.test(`${mode}: ${c.here}`, () => {
        const w = visit(c.here, {storage: fakeStorage(mode)});
        assert.deepEqual(w.replaced, c.sent ? [c.sent] : []);
      });
    }
  }
  await t.test("an existing ovk of the start address is replaced, the query form-encoded", () => {
    const w = visit(`${ORIGIN}/?ovk=1`, {
      panelUrl: `${ORIGIN}/app/tarnel?ovk=7&q=a%20b&ovk=8`,
      storage: fakeStorage("refused"),
    });
    assert.deepEqual(w.replaced, [`${ORIGIN}/app/tarnel?ovk=2&q=a+b`]);
  });
});
