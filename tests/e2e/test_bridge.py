"""The command bridge from real pages in the main window: the replies and refusals of the own
page, what other top-level pages and frames may call, events, argument errors, hostile texts and
posts that do not carry the invoke key."""

import json
import re
from urllib.parse import quote, urlencode

from harness import extra_ports

FOREIGN = "https://foreign.test"
ACL = "Command %s not allowed by ACL"
NOT_FOUND = "Command %s not found"
NOT_OWN_READY = "ready: not the application's own page"
NOT_OWN_GATE = "gate: not the application's own page"


def query(**params):
    return urlencode(params, quote_via=quote)


def calls_page(origin, calls, path="/app/calls", **extra):
    """An address of bridge_calls.js on `origin`: it makes `calls` and reports their outcomes."""
    return "%s%s?%s" % (origin, path, query(case="bridge_calls", calls=json.dumps(calls), **extra))


def goto(s, target):
    """The start page that sends the main window on to `target`."""
    return s.address(query=query(case="bridge_goto", to=target))


def open_calls(s, first_address, report_href_prefix):
    """Starts the shell on `first_address` and returns the outcomes reported by the calls page
    whose address begins with `report_href_prefix`."""
    s.launch(first_address)
    report = s.wait_report(kind="calls", case="bridge_calls",
                           where=lambda r: r["href"].startswith(report_href_prefix))
    assert report.get("results") is not None, report
    return report["results"]


def ok(value):
    return {"ok": value}


def err(text):
    return {"err": text}


def check_outcomes(table, outcomes, what):
    """`table` rows are (command, args, expected outcome or a predicate on it)."""
    wrong = []
    for (command, args, expected), seen in zip(table, outcomes):
        good = expected(seen) if callable(expected) else seen == expected
        if not good:
            wanted = expected.__doc__ if callable(expected) else json.dumps(expected)
            wrong.append("%s %s: got %s, expected %s" % (json.dumps(command), json.dumps(args),
                                                         json.dumps(seen), wanted))
    assert not wrong, "%s:\n  %s" % (what, "\n  ".join(wrong))


def calls_of(table):
    return [[command, args] for command, args, _ in table]


def no_page_errors(s):
    errors = [r for r in s.standin.reports() if r["kind"] == "error"]
    assert not errors, errors


# --- the own page ------------------------------------------------------------------------------


def resolved_number(seen):
    """a resolved number"""
    return isinstance(seen.get("ok"), int) and not isinstance(seen.get("ok"), bool)


def resolved_menu(seen):
    """a resolved menu with its resource id"""
    return isinstance(seen.get("ok"), dict) and isinstance(seen["ok"].get("rid"), int)


def refused_by_its_group(seen):
    """a refusal by the resources group itself, naming the resource"""
    return "987654" in str(seen.get("err", "")) and "not allowed" not in seen["err"]


def test_own_page_calls_get_their_command_reply_or_the_framework_refusal(s):
    table = [
        # own commands built so far
        ("orvel_app_ready", {}, ok(None)),
        ("orvel_gate_open", {}, ok(None)),
        ("orvel_gate_show", {}, ok(None)),
        ("tts_stop", {}, ok(None)),
        # a granted built-in command per group, on the calling window
        ("plugin:window|is_visible", {}, ok(True)),
        ("plugin:window|title", {}, ok("Tarnel")),
        ("plugin:webview|get_all_webviews", {}, ok([{"label": "main", "windowLabel": "main"}])),
        ("plugin:app|version", {}, ok("1.0.0")),
        ("plugin:app|identifier", {}, ok(s.app_identifier)),
        ("plugin:path|resolve_directory", {"directory": "home"}, ok(s.home)),
        ("plugin:path|join", {"paths": ["a", "b"]}, ok("a/b")),
        ("plugin:image|new", {"rgba": [0, 0, 0, 255], "width": 1, "height": 1}, resolved_number),
        ("plugin:menu|new", {}, resolved_menu),
        ("plugin:resources|close", {"rid": 987654}, refused_by_its_group),
        ("plugin:event|emit", {"event": "e2e-bridge:nobody", "payload": 1}, ok(None)),
        # granted, but nothing takes them
        ("plugin:tray|new", {}, err("plugin tray not found")),
        ("plugin:tray|set_tooltip", {"tooltip": "x"}, err("plugin tray not found")),
        ("vimo_devtools", {}, err(NOT_FOUND % "vimo_devtools")),
        ("vimo_private_window", {}, err(NOT_FOUND % "vimo_private_window")),
        ("vimo_set_options", {"x": 1}, err(NOT_FOUND % "vimo_set_options")),
        # not granted
        ("orvel_no_such_command", {}, err(ACL % "orvel_no_such_command")),
        ("TTS_STOP", {}, err(ACL % "TTS_STOP")),
        ("plugin:window|set_size", {"width": 10, "height": 10},
         err(ACL % "plugin:window|set_size")),
        ("plugin:window|hide", {}, err(ACL % "plugin:window|hide")),
        ("plugin:webview|create_webview_window", {},
         err(ACL % "plugin:webview|create_webview_window")),
        ("plugin:tray", {}, err(ACL % "plugin:tray")),
    ]
    address = calls_page("https://" + s.app_host, calls_of(table), path="/app/tarnel")
    outcomes = open_calls(s, address, address)
    check_outcomes(table, outcomes, "own page")
    no_page_errors(s)


@extra_ports(8443)
def test_app_ready_replies_null_on_the_application_host_at_any_path_query_or_port(s):
    table = [("orvel_app_ready", {}, ok(None)), ("orvel_gate_show", {}, ok(None))]
    origin = "https://" + s.app_host
    cases = [
        # as the start address
        (None, calls_page(origin + ":8443", calls_of(table), path="/app/tarnel", other="1")),
        (None, calls_page(origin, calls_of(table), path="/app/elsewhere/deep", q='"x"')),
        # reached from the start page
        (True, calls_page(origin + ":8443", calls_of(table), path="/some/page")),
        (True, calls_page(origin, calls_of(table), path="/app/tarnel/sub")),
    ]
    for navigated, address in cases:
        s.standin.reset()
        outcomes = open_calls(s, goto(s, address) if navigated else address, address)
        check_outcomes(table, outcomes, address)
        s.apps[-1].stop()


def not_refused_by_acl(seen):
    """an answer other than the refusal by the capability"""
    return seen.get("none") is None and "not allowed by ACL" not in str(seen.get("err", ""))


def test_a_top_level_page_gets_only_what_its_host_is_granted(s):
    calls = [["orvel_app_ready", {}], ["orvel_gate_show", {}], ["plugin:window|is_visible", {}],
             ["plugin:app|version", {}], ["plugin:tray|new", {}], ["vimo_devtools", {}]]
    granted = [err(NOT_OWN_READY), err(NOT_OWN_GATE), ok(True), ok("1.0.0"),
               err("plugin tray not found"), err(NOT_FOUND % "vimo_devtools")]
    refused = [err(ACL % c[0]) for c in calls]
    # The framework's channel-data fetch is exempt from the check on every page.
    calls.append(["plugin:__deskview|fetch_channel_data", {"id": 1}])
    granted.append(not_refused_by_acl)
    refused.append(not_refused_by_acl)
    cases = [
        # other hosts of the platform domain, at any depth: granted, but not the own page
        ("https://deep.sub.orvel.test", granted),
        ("https://vimo.orvel.test", granted),
        ("https://www.orvel.test", granted),
        # the bare platform domain and hosts off the platform
        ("https://orvel.test", refused),
        (FOREIGN, refused),
    ]
    for origin, expected in cases:
        s.standin.reset()
        address = calls_page(origin, calls)
        outcomes = open_calls(s, goto(s, address), address)
        check_outcomes([(c[0], c[1], e) for c, e in zip(calls, expected)], outcomes, origin)
        s.apps[-1].stop()


def test_a_page_reached_by_redirect_is_judged_by_where_it_landed(s):
    calls = [["orvel_app_ready", {}], ["plugin:window|is_visible", {}]]
    own = [ok(None), ok(True)]
    subdomain = [err(NOT_OWN_READY), ok(True)]
    refused = [err(ACL % c[0]) for c in calls]
    app_origin = "https://" + s.app_host
    cases = [
        # the start address itself redirects off the platform
        ("/app/hop-out", calls_page(FOREIGN, calls), None, refused),
        # a foreign page's link redirects to the application host (into the own panel: a page
        # of another panel reached this way counts as opened from the launcher, since the
        # engine cuts the referrer of a cross-origin hop down to the origin's root)
        ("/hop-in", calls_page(app_origin, calls, path="/app/tarnel/landed"), FOREIGN + "/hop-in",
         own),
        # the application host redirects to another host of the platform domain
        ("/hop-sub", calls_page("https://deep.sub.orvel.test", calls), app_origin + "/hop-sub",
         subdomain),
    ]
    for hop, landing, via, expected in cases:
        s.standin.reset()
        s.standin.script("GET", hop, status=302, redirect=landing)
        first = goto(s, via) if via else s.address(path=hop, query="")
        outcomes = open_calls(s, first, landing)
        hopped = s.wait_request(path=hop)
        assert hopped["path"] == hop
        check_outcomes([(c[0], c[1], e) for c, e in zip(calls, expected)], outcomes, hop)
        s.apps[-1].stop()


# --- frames ------------------------------------------------------------------------------------

SAME_ORIGIN_FRAMES = ("same-origin", "about:blank", "srcdoc", "sandboxed same-origin")
OPAQUE_OR_FOREIGN_FRAMES = ("cross-origin", "sandboxed", "data:")


def test_frames_reach_the_bridge_only_through_their_top_level_page(s):
    # The page API is injected into top-level documents only: a frame has none of its own, a
    # frame of the top page's origin may use the top page's (and is judged as that page), and a
    # frame's own posts to the engine's channel carry no key and get nothing.
    app_origin = "https://" + s.app_host
    cases = [
        (s.address(case="bridge_frames"), ok(None)),
        # a foreign top-level page: its own frames are judged as the foreign page, and a frame of
        # the application host inside it cannot reach the bridge at all
        (goto(s, FOREIGN + "/page?" + query(case="bridge_frames", foreign=app_origin)),
         err(ACL % "orvel_app_ready")),
    ]
    for first, top_reply in cases:
        s.standin.reset()
        s.launch(first)
        report = s.wait_report(kind="frames", timeout_s=60)
        results = report["results"]
        assert sorted(results) == sorted(SAME_ORIGIN_FRAMES + OPAQUE_OR_FOREIGN_FRAMES), report
        for name, seen in results.items():
            assert seen["own_api"] == "undefined", (report["href"], name, seen)
            assert seen["direct"]["answered"] == [], (report["href"], name, seen)
            if name in SAME_ORIGIN_FRAMES:
                assert (seen["parent_api"], seen["parent_reply"]) == ("object", top_reply), (
                    report["href"], name, seen)
            else:
                assert (seen["parent_api"], seen["parent_reply"]) == ("blocked", None), (
                    report["href"], name, seen)
        s.apps[-1].stop()


# --- posts without the invoke key --------------------------------------------------------------


def nokey_report(s, flood):
    s.launch(s.address(query=query(case="bridge_nokey", flood=flood)))
    report = s.wait_report(kind="nokey")
    assert report["channel"] is True, report
    # The page API's own call after the posts is answered: the channel works.
    assert report["keyed"] == ok(None), report
    return report


def test_a_post_without_the_right_key_gets_no_reply(s):
    report = nokey_report(s, 0)
    assert set(report["answered"]) == {"no key", "empty key", "made-up key", "placeholder key",
                                       "number key", "not an object", "raw bytes, no key"}, report
    assert set(report["answered"].values()) == {0}, report


def test_posts_with_wrong_keys_get_no_reply_however_many_come(s):
    report = nokey_report(s, 300)
    assert report["sent"]["flood of made-up keys"] == 300, report
    assert set(report["answered"].values()) == {0}, report


def test_page_code_that_patches_built_ins_never_sees_the_invoke_key(s):
    s.launch(s.address(case="bridge_key"))
    report = s.wait_report(kind="key")
    # The page API went through none of the patched built-ins, which were live all along.
    for hook in ("call this", "apply self", "subarray this", "hasInstance"):
        assert report["hooks"].get(hook, 0) == 0, (hook, report)
        assert report["probed"].get(hook, 0) > 0, (hook, report)
    assert report["found"] == [], report
    bytes_error = report["replies"][2]["err"]
    assert report["replies"][:2] == [ok(None), ok("a/b")], report
    assert "`text`" in bytes_error and "raw bytes" in bytes_error, report
    no_page_errors(s)


# --- events ------------------------------------------------------------------------------------


def test_a_listener_hears_every_emit_to_its_web_view_until_it_unlistens(s):
    s.launch(s.address(case="bridge_events"))
    report = s.wait_report(kind="events")
    first = {"n": 1, "text": "one", "list": [1, "x"]}
    assert report["heard"] == {
        "a": [first],
        # 3 went to another label only; 4 to this web view's label
        "b": [first, {"n": 2}, {"n": 4}, {"n": 5}],
        "other": [],
    }, report
    assert all(reply == ok("fn") for name, reply in report["replies"].items()
               if name.startswith("listen")), report
    assert all(reply == ok(None) for name, reply in report["replies"].items()
               if not name.startswith("listen")), report
    no_page_errors(s)


# --- argument errors ---------------------------------------------------------------------------


def argument_error(key, command, *words):
    def check(seen):
        text = seen.get("err")
        return (isinstance(text, str) and "`%s`" % key in text and "`%s`" % command in text
                and all(w in text for w in words))

    check.__doc__ = "an argument error naming `%s` of `%s` and saying %s" % (key, command, words)
    return check


def test_argument_errors_reject_the_call_before_the_command_runs(s):
    # The speech probe runs "which": a fake one tells whether tts_speak's body ran at all.
    which = s.fake_program("which", exit_code=1)
    speak = "tts_speak"
    table = [
        (speak, {"text": "hi", "rate": "fast"}, argument_error("rate", speak, "string")),
        (speak, {"text": "hi", "rate": {"v": 1}}, argument_error("rate", speak, "object")),
        ("tts_speak", {"text": 5}, argument_error("text", "tts_speak", "number")),
        ("tts_speak", {"text": "hi", "lang": 7}, argument_error("lang", "tts_speak", "number")),
        ("tts_speak", {}, argument_error("text", "tts_speak", "missing")),
        ("tts_speak", {"text": None}, argument_error("text", "tts_speak", "missing")),
        ("tts_speak", "$undefined", argument_error("text", "tts_speak", "missing")),
        # a payload that is not an object leaves every key absent
        ("tts_speak", ["hi"], argument_error("text", "tts_speak", "missing")),
        ("tts_speak", {"$bytes": [104, 105]}, argument_error("text", "tts_speak", "raw bytes")),
        # the unsigned-integer decoder, through the resources group
        ("plugin:resources|close", {"rid": 3.5},
         argument_error("rid", "plugin:resources|close", "fraction")),
        ("plugin:resources|close", {"rid": -1},
         argument_error("rid", "plugin:resources|close", "negative")),
        ("plugin:resources|close", {"rid": "3"},
         argument_error("rid", "plugin:resources|close", "string")),
    ]
    address = calls_page("https://" + s.app_host, calls_of(table), path="/app/tarnel")
    outcomes = open_calls(s, address, address)
    check_outcomes(table, outcomes, "argument errors")
    assert which.calls() == [], which.calls()


# --- hostile texts -----------------------------------------------------------------------------


def test_hostile_texts_reach_the_page_as_data_and_run_nothing(s):
    s.launch(s.address(case="bridge_hostile"))
    report = s.wait_report(kind="hostile")
    assert "failed" not in report, report
    hostile = report["hostile"]
    assert "</script>" in hostile and "\"'));alert(1);//" in hostile and "\u2028" in hostile
    assert report["refusal"] == err(ACL % hostile), report
    assert report["joined"] == ok(re.sub("/+", "/", "a/" + hostile)), report
    directory_error = report["argument_error"].get("err", "")
    assert "`directory`" in directory_error and "</script>" in directory_error, report
    assert report["emitted"] == ok(None), report
    assert report["delivered"] == [{"event": hostile, "payload": report["sent_payload"]}], report
    assert (report["pwned"], report["ran"]) == ("", []), report
    no_page_errors(s)


def test_a_command_name_with_a_nul_is_refused_as_a_whole(s):
    table = [
        ("orvel_app_ready\u0000x", {}, err(ACL % "orvel_app_ready\u0000x")),
        ("plugin:window|is_visible\u0000", {}, err(ACL % "plugin:window|is_visible\u0000")),
    ]
    address = calls_page("https://" + s.app_host, calls_of(table), path="/app/tarnel")
    check_outcomes(table, open_calls(s, address, address), "names with a NUL")


def test_a_key_taken_by_a_foreign_page_opens_nothing_to_a_foreign_frame_of_the_own_page(s):
    # One key serves every top-level document of the run, foreign ones too, and a frame's posts
    # are judged as its top-level page: a key that a foreign page could read out of the page API
    # would let a foreign frame of the own page make the own page's calls.
    own_page = s.address(query=query(case="bridge_widget"))
    s.launch(goto(s, FOREIGN + "/steal?" + query(case="bridge_steal", to=own_page)))
    stolen = s.wait_report(kind="stolen")
    s.standin.script("GET", "/stolen-key", headers={"content-type": "application/json"},
                     body=json.dumps({"key": stolen["key"] or ""}), times=0)
    report = s.wait_report(kind="widget", timeout_s=40)
    assert report.get("channel") is True, report
    assert report["replies"] == [{"none": True}, {"none": True}], (stolen, report)
