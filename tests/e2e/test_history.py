"""The command bridge across the session history: documents that come back from the
back-forward cache keep hearing their events, and every call after a step back or forward is
judged by the page that made it."""

import http.client
import json
import os
import ssl
from urllib.parse import urlsplit

from test_bridge import ACL, FOREIGN, NOT_OWN_READY, err, goto, no_page_errors, ok, query

SUBDOMAIN = "https://deep.sub.orvel.test"


def steps_page(origin, path, steps, calls=()):
    """An address of history_steps.js: on its n-th show it makes `calls`, reports, then takes
    the n-th of `steps`."""
    return "%s%s?%s" % (origin, path, query(case="history_steps", steps=json.dumps(list(steps)),
                                            calls=json.dumps(list(calls))))


def serve_cacheable(s, case, *paths):
    """Serves the stand-in's page of `case` at `paths` (any host) as a scripted answer. The
    built-in answer says "no-store", and the engine keeps no such page in the back-forward
    cache."""
    tls = ssl.create_default_context(cafile=os.path.join(os.environ["ORVEL_TEST_PKI"], "ca.pem"))
    conn = http.client.HTTPSConnection(s.app_host, 443, context=tls, timeout=10)
    try:
        conn.request("GET", "/__history/template?" + query(case=case))
        answer = conn.getresponse()
        body = answer.read().decode("utf-8")
    finally:
        conn.close()
    assert answer.status == 200, (answer.status, body)
    for path in paths:
        s.standin.script("GET", path, headers={"content-type": "text/html; charset=utf-8"},
                         body=body, times=0)


def page_of(href):
    """The origin and path of a page address, without its query."""
    parts = urlsplit(href)
    return "%s://%s%s" % (parts.scheme, parts.netloc, parts.path)


def reports_in_order(s, kind, count, timeout_s=60):
    """The first `count` reports of `kind`, in the order they arrived."""
    seen = []
    for _ in range(count):
        seen.append(s.wait_report(kind=kind, timeout_s=timeout_s, where=lambda r: r not in seen))
    return seen


def test_listeners_hear_events_again_once_their_page_is_back_from_the_cache(s):
    # The native side forgets a document's listeners when the next one commits; the page API
    # registers the ones still kept again when the document returns, and only those.
    serve_cacheable(s, "history_events", "/app/history/listen")
    serve_cacheable(s, "history_steps", "/app/history/away")
    away = steps_page("https://" + s.app_host, "/app/history/away", ["back"])
    s.launch(s.address(path="/app/history/listen", query=query(case="history_events", to=away)))
    report = s.wait_report(kind="events", timeout_s=60)
    assert (report["persisted"], report.get("failed")) == (True, None), report
    assert report["heard"] == {"a": ["before"], "b": ["before", "restored"]}, report
    went = s.wait_report(kind="visit", case="history_steps")
    assert page_of(went["href"]) == page_of(away), went
    no_page_errors(s)


def test_calls_after_a_step_back_or_forward_are_judged_by_the_page_that_made_them(s):
    # Another page, then the own page, back to the other page and forward to the own page again:
    # the last two come from the cache, and a call answered by the identity of the page before
    # would show here.
    calls = [["orvel_app_ready", {}], ["plugin:window|is_visible", {}]]
    own_outcomes = [ok(None), ok(True)]
    cases = [
        # refused by the capability
        (FOREIGN, [err(ACL % "orvel_app_ready"), err(ACL % "plugin:window|is_visible")]),
        # granted, but not the own page
        (SUBDOMAIN, [err(NOT_OWN_READY), ok(True)]),
    ]
    for origin, other_outcomes in cases:
        s.standin.reset()
        serve_cacheable(s, "history_steps", "/app/history/own", "/history/other")
        own = steps_page("https://" + s.app_host, "/app/history/own", ["back", None], calls)
        other = steps_page(origin, "/history/other", [own, "forward"], calls)
        s.launch(goto(s, other))
        expected = [
            (page_of(other), 1, False, other_outcomes),
            (page_of(own), 1, False, own_outcomes),
            (page_of(other), 2, True, other_outcomes),
            (page_of(own), 2, True, own_outcomes),
        ]
        seen = [(page_of(r["href"]), r["visit"], r["persisted"], r["results"])
                for r in reports_in_order(s, "visit", len(expected))]
        assert seen == expected, "%s:\n  seen     %s\n  expected %s" % (
            origin, json.dumps(seen), json.dumps(expected))
        no_page_errors(s)
        s.apps[-1].stop()
