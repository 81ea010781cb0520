"""The desktop bridge script in the main window: the panel pages' speech messages answered
through spd-say, the speech commands' processes, and the launcher scope guard."""

import json
import os
from urllib.parse import quote, urlencode

from harness import wait_for_value


def query(**params):
    return urlencode(params, quote_via=quote)


def speech_page(s, messages=()):
    return s.address(query=query(case="speech_post", messages=json.dumps(list(messages))))


def speak(text, **fields):
    return dict(fields, type="orvel.tts.speak", text=text)


def wait_for_calls(program, accept, what, timeout_s=20):
    return wait_for_value(program.calls, accept, timeout_s, what)


def same_calls(seen, expected):
    key = json.dumps
    assert sorted(seen, key=key) == sorted(expected, key=key), (
        "spd-say runs:\n  seen     %s\n  expected %s" % (json.dumps(seen, ensure_ascii=False),
                                                      json.dumps(expected, ensure_ascii=False)))


# --- speech ------------------------------------------------------------------------------------


def test_a_ping_is_answered_with_a_pong_only_when_spd_say_exists(s):
    for backend in (False, True):
        s.standin.reset()
        spd_say = s.fake_program("spd-say")
        if not backend:
            os.remove(spd_say.path)
        app = s.launch(speech_page(s))
        report = s.wait_report(kind="speech")
        assert report["pongs"] == (["https://" + s.app_host] if backend else []), (backend, report)
        assert spd_say.calls() == [], spd_say.calls()  # probing runs "which" only
        app.stop()


def test_pings_from_frames_are_answered_only_for_trusted_origins(s):
    s.fake_program("spd-say")
    s.launch(s.address(case="speech_frames"))
    report = s.wait_report(kind="speech-frames", timeout_s=40)
    own = ["https://" + s.app_host]
    # The pong goes to the frame that pinged, from the top page's origin.
    assert report["results"] == {"same-origin": own, "subdomain": own, "foreign": [],
                                 "sandboxed": []}, report


def test_speak_messages_run_spd_say_with_rate_language_and_text_after_the_options(s):
    spd_say = s.fake_program("spd-say")
    messages = [
        speak("  -h salam\n", lang="en_US", rate=1.5),  # trimmed; a leading hyphen stays text
        speak("سلام دنیا"),  # the default language fa-IR
        speak("x", lang="", rate=0.5),  # an empty language is passed on empty
        speak("y", lang="fa-IR", rate=2),
        speak("z", lang="ar", rate=2.5),  # a rate above 2 becomes 1
        speak(" \n\t "),  # only white space: nothing runs
        speak(42),  # not a text: nothing runs
        {"type": "orvel.tts.stop"},
        speak("a" * 500, lang="en"),  # the first 400 kept
        speak("the end", lang="en"),
    ]
    s.launch(speech_page(s, messages))
    report = s.wait_report(kind="speech")
    assert report["pongs"] and report["sent"] == len(messages), report
    spoken = [
        ["-r", "50", "-l", "en", "--", "-h salam"],
        ["-r", "0", "-l", "fa", "--", "سلام دنیا"],
        ["-r", "-50", "-l", "", "--", "x"],
        ["-r", "100", "-l", "fa", "--", "y"],
        ["-r", "0", "-l", "ar", "--", "z"],
        ["-r", "0", "-l", "en", "--", "a" * 400],
        ["-r", "0", "-l", "en", "--", "the end"],
    ]
    # Every speak stops the speech before it; the stop message stops too.
    expected = spoken + [["-C"]] * (len(spoken) + 1)
    seen = wait_for_calls(spd_say, lambda c: spoken[-1] in c and len(c) >= len(expected),
                          "the spd-say runs of every message")
    same_calls(seen, expected)


def test_speech_commands_cut_the_text_and_start_no_process_for_white_space(s):
    spd_say = s.fake_program("spd-say")
    persian = "ب" * 1000
    astral = "\U0001f600" * 500
    table = [
        ("tts_available", {}, {"ok": True}),
        ("tts_speak", {"text": persian}, {"ok": None}),  # 400 characters, 800 bytes
        ("tts_speak", {"text": astral, "rate": 10}, {"ok": None}),  # 400 scalar values
        ("tts_speak", {"text": " \n \u3000\n", "lang": "fa"}, {"ok": None}),  # no process at all
        ("tts_speak", {"text": "-h", "lang": "_x", "rate": -3}, {"ok": None}),
        ("tts_stop", {}, {"ok": None}),
    ]
    calls = [[command, args] for command, args, _ in table]
    s.launch(s.address(query=query(case="bridge_calls", calls=json.dumps(calls))))
    report = s.wait_report(kind="calls")
    assert report["results"] == [expected for _, _, expected in table], report
    spoken = [
        ["-r", "0", "--", persian[:400]],
        ["-r", "100", "--", astral[:400]],
        ["-r", "-90", "-l", "", "--", "-h"],
    ]
    expected = spoken + [["-C"]] * (len(spoken) + 1)
    seen = wait_for_calls(spd_say, lambda c: len(c) >= len(expected), "the spd-say runs")
    same_calls(seen, expected)
    assert len(persian[:400].encode()) == 800


def test_without_spd_say_speaking_is_refused_and_stopping_is_quiet(s):
    table = [
        ("tts_available", {}, {"ok": False}),
        ("tts_speak", {"text": "hi"}, {"err": "no tts backend"}),
        ("tts_speak", {"text": ""}, {"err": "no tts backend"}),  # the probe comes first
        ("tts_stop", {}, {"ok": None}),
    ]
    calls = [[command, args] for command, args, _ in table]
    s.launch(s.address(query=query(case="bridge_calls", calls=json.dumps(calls))))
    report = s.wait_report(kind="calls")
    assert report["results"] == [expected for _, _, expected in table], report


def test_tts_available_keeps_its_first_answer_while_speaking_notices_spd_say(s):
    spd_say = s.fake_program("spd-say")
    os.remove(spd_say.path)
    calls = [["tts_available", {}], ["tts_speak", {"text": "hi"}], ["tts_stop", {}]]
    s.launch(s.address(query=query(case="speech_stages", calls=json.dumps(calls), stages=3)))
    stages = [
        # no spd-say
        (None, [{"ok": False}, {"err": "no tts backend"}, {"ok": None}], []),
        # spd-say installed: speaking and stopping find it, the first answer stays
        (True, [{"ok": False}, {"ok": None}, {"ok": None}],
         [["-C"], ["-r", "0", "--", "hi"], ["-C"]]),
        # spd-say gone again
        (False, [{"ok": False}, {"err": "no tts backend"}, {"ok": None}], []),
    ]
    for n, (install, results, runs) in enumerate(stages, 1):
        if install is True:
            spd_say = s.fake_program("spd-say")
        elif install is False:
            os.remove(spd_say.path)
        if n > 1:
            s.standin.script("GET", "/e2e-stage-%d" % n, body="{}",
                             headers={"content-type": "application/json"})
        report = s.wait_report(kind="stage", stage=n)
        assert report["results"] == results, (n, report)
        if runs:
            same_calls(wait_for_calls(spd_say, lambda c: len(c) >= len(runs), "spd-say runs"),
                       runs)
            spd_say = s.fake_program("spd-say")  # the next stage starts without calls


# --- launcher scope guard ----------------------------------------------------------------------


def test_the_launcher_root_is_sent_back_to_the_start_address_three_times_then_left_alone(s):
    start = s.address(case="scope_launcher")
    s.launch(start)

    def visits():
        return [r for r in s.standin.requests() if r["method"] == "GET" and
                r["host"] == s.app_host and r["path"] in ("/", "/app/tarnel")]

    # panel, root (sent back), panel, root (sent back), panel, root (sent back), panel, root
    seen = wait_for_value(visits, lambda v: [r["path"] for r in v].count("/") >= 4, 40,
                          "four visits to the launcher root")
    fourth = [r for r in seen if r["path"] == "/"][3]
    later = s.standin.requests_during(
        3, where=lambda r: r["path"] == "/app/tarnel" and r["t"] > fourth["t"])
    assert later == [], later
    paths = [r["path"] for r in visits()]
    assert paths == ["/app/tarnel", "/"] * 4, paths
    # Sent back to the start address itself, and what the launcher page found counted.
    assert all(r["query"] == start.split("?", 1)[1] for r in visits()
               if r["path"] == "/app/tarnel"), visits()
    records = [json.loads(r["bounce_record"]) for r in s.standin.reports()
               if r["kind"] == "launcher" and r.get("bounce_record")]
    assert records and max(r["n"] for r in records) == 3, records
