"""The shared sign-in as a person sees it: a window that opens signed in from the record another
shell left, the launch's own-sign-in outcomes, the page's sign-in commands, and a sign-out made
elsewhere that clears the panel's cookies."""

import json
import os
import subprocess
import time
from urllib.parse import parse_qs, quote, urlencode, urlsplit

from harness import wait_until

SERVICE = "test.orvel.desktop.signin"
OLD = {"v": 1, "user_id": "old-user", "refresh_token": "old-refresh-token-0001", "updated_at": 5}
ELSEWHERE = "[orvel-signin] signed out elsewhere: clearing this app's cookies and showing the " \
            "sign-in wall"
ROTATED = "rt-rotated-0123456789"
TOKENS = {"token": "at-0001", "refreshToken": ROTATED}


def query(**params):
    return urlencode(params, quote_via=quote)


def store_record(record):
    text = json.dumps(record, separators=(",", ":"))
    subprocess.run(["secret-tool", "store", "--label=orvel test", "service", SERVICE,
                    "username", "shared", "target", "default"], input=text.encode(), check=True)


def stored_record():
    """The record in the keyring as an independent client reads it, or None."""
    out = subprocess.run(["secret-tool", "lookup", "service", SERVICE, "username", "shared"],
                         capture_output=True)
    return json.loads(out.stdout) if out.returncode == 0 and out.stdout else None


def clear_record():
    subprocess.run(["secret-tool", "clear", "service", SERVICE, "username", "shared"])


def sign_out_elsewhere(s):
    """The built binary's sign-out switch, as another shell of the machine would run it."""
    out = subprocess.run([s.shell, "--orvel-signout"], env=s.env(), capture_output=True,
                         timeout=30)
    assert out.returncode == 0, out.stderr


def raise_marker(s, value):
    os.makedirs(s.signin_dir, exist_ok=True)
    with open(os.path.join(s.signin_dir, "signed-out-at"), "w") as f:
        f.write("%d\n" % value)


def panel_loads(s, since):
    return [r for r in s.standin.requests()
            if r["method"] == "GET" and r["path"] == "/app/tarnel" and r["t"] >= since]


def has_panel_cookie(request):
    return "panel=" in request["headers"].get("cookie", "")


def start_line(app):
    return app.wait_stderr_line(r"^\[orvel-signin\] start: ")


def test_window_opens_signed_in_through_the_hand_off(s):
    store_record(OLD)
    start = s.address(query="standalone=1&sv=1.0.0.4&deck=a b", fragment="/room?x=1")
    app = s.launch(start)
    app.wait_window()
    handoff = s.wait_request(path="/api/sso/session")
    params = parse_qs(handoff["query"])
    parts = urlsplit(start)
    assert params["next"] == ["%s?%s#%s" % (parts.path, parts.query, parts.fragment)], params
    assert params["ticket"][0].startswith("tk-"), params
    assert "start: shared session \u2192 ticket hand-off" in start_line(app)
    # The hand-off page forwards to the start address's path, with its session cookie.
    panel = s.wait_request(path="/app/tarnel")
    assert "ov_session=" in panel["headers"].get("cookie", ""), panel
    refresh = s.wait_request(path="/api/auth/refresh")
    assert json.loads(refresh["body"]) == {"refreshToken": OLD["refresh_token"]}
    record = stored_record()
    assert record["user_id"] == OLD["user_id"]
    assert record["refresh_token"] != OLD["refresh_token"]
    assert len([l for l in app.stderr_lines() if "start:" in l]) == 1


def test_own_sign_in_outcomes_and_the_vault_afterwards(s):
    refresh, ticket = "/api/auth/refresh", "/api/sso/ticket"
    rows = [
        ("refresh refused", [(refresh, 401, "")], "refused", None),
        ("ticket refused", [(refresh, 200, json.dumps(TOKENS)), (ticket, 403, "")], "refused",
         None),
        ("platform error", [(refresh, 500, "")], "offline", OLD["refresh_token"]),
        ("no refreshToken", [(refresh, 200, '{"token":"at"}')], "offline", OLD["refresh_token"]),
        ("15-character refreshToken",
         [(refresh, 200, json.dumps({"token": "at", "refreshToken": "rt-0123456789ab"}))],
         "no-vault", OLD["refresh_token"]),
        ("15-byte ticket",
         [(refresh, 200, json.dumps(TOKENS)), (ticket, 200, '{"ticket":"tk-0123456789ab"}')],
         "offline", ROTATED),
        ("lock held by another process", [], "busy", OLD["refresh_token"]),
    ]
    for name, answers, code, kept in rows:
        s.standin.reset()
        clear_record()
        store_record(OLD)
        for path, status, body in answers:
            s.standin.script("POST", path, status=status, body=body)
        lock = os.path.join(s.signin_dir, "device.lock")
        if code == "busy":
            os.makedirs(s.signin_dir, exist_ok=True)
            holder = subprocess.Popen(["sleep", "30"])
            with open(lock, "w") as f:
                f.write("%d\n" % holder.pid)
        began = time.monotonic()
        app = s.launch()
        line = start_line(app)
        assert line.endswith("start: own sign-in (%s)" % code), (name, line)
        app.wait_window()
        # The window opens on the start address all the same.
        s.wait_request(path="/app/tarnel")
        record = stored_record()
        assert (record or {}).get("refresh_token") == kept, (name, record)
        if code == "busy":
            assert 2.9 <= time.monotonic() - began, name
            assert not [r for r in s.standin.requests() if r["path"].startswith("/api/")], name
            holder.kill()
            holder.wait()
            os.remove(lock)
        else:
            assert not os.path.exists(lock), name
        app.stop()


def run_calls(s, first, calls, href_prefix, env=None):
    s.standin.reset()
    app = s.launch(first, env=env)
    report = s.wait_report(kind="calls", case="bridge_calls",
                           where=lambda r: r["href"].startswith(href_prefix))
    app.stop()
    # A resolved value as it is; a rejection as {"err": text}.
    return [r["ok"] if "ok" in r else r for r in report["results"]]


def calls_address(origin, calls):
    return "%s/app/calls?%s" % (origin, query(case="bridge_calls", calls=json.dumps(calls)))


def test_commands_from_the_own_page_another_host_and_with_the_switch_off(s):
    own = "https://" + s.app_host
    calls = [["orvel_signin_state", {}], ["orvel_signin_mint", {"access": "at-1"}],
             ["orvel_signin_state", {}], ["orvel_signin_share", {"ticket": "tk-0123456789abcdef"}],
             ["orvel_signin_mint", {"access": " \t"}]]
    outcomes = run_calls(s, calls_address(own, calls[:1]), calls[:1], own)
    assert outcomes == [{"signed_in": False}], outcomes
    # One at a time: each changes the record.
    for call, expected in zip(calls[1:], [True, {"signed_in": True}, True, {"err": "bad-token"}]):
        outcomes = run_calls(s, calls_address(own, [call]), [call], own)
        assert outcomes == [expected], (call, outcomes)
    assert stored_record()["user_id"] == "user-1"

    # Another host of the platform domain: four commands refuse, forget signs out.
    other = "https://www." + s.app_host.split(".", 1)[1]
    away = [["orvel_signin_state", {}], ["orvel_signin_mint", {"access": "at"}],
            ["orvel_signin_share", {"ticket": "tk"}], ["orvel_signin_forget_here", {}]]
    goto = s.address(query=query(case="bridge_goto", to=calls_address(other, away)))
    outcomes = run_calls(s, goto, away, other)
    assert outcomes == [{"err": "no"}] * 4, outcomes
    assert stored_record() is not None
    forget = [["orvel_signin_forget", {}]]
    goto = s.address(query=query(case="bridge_goto", to=calls_address(other, forget)))
    assert run_calls(s, goto, forget, other) == [True]
    assert stored_record() is None

    # Switch off: false everywhere, and the record is left alone.
    store_record(OLD)
    off = [["orvel_signin_state", {}], ["orvel_signin_mint", {"access": "at"}],
           ["orvel_signin_share", {"ticket": "tk"}], ["orvel_signin_forget", {}]]
    outcomes = run_calls(s, calls_address(own, off), off, own, env={"ORVEL_SHARED_SIGNIN": "0"})
    assert outcomes == [{"signed_in": False}, False, False, False], outcomes
    assert stored_record() == OLD


def test_forget_here_clears_the_panels_cookie_and_loads_the_built_in_start_address(s):
    store_record(OLD)
    app = s.launch(s.address(query=query(case="signin_cookie", forget_here="1")),
                   env={"ORVEL_SHARED_SIGNIN": None})
    report = s.wait_report(kind="cookie")
    assert "panel=1" in report["cookie"], report
    app.wait_stderr_line(r"forget: this app clears its cookies now")
    # The reload of the built-in address carries no cookie of the panel's.
    reload = s.wait_request(where=lambda r: r["method"] == "GET" and r["path"] == "/app/tarnel"
                            and r["query"] == "standalone=1&sv=1.0.0.4")
    assert not has_panel_cookie(reload), reload
    assert "forget: record removed" in "\n".join(app.stderr_lines())
    assert stored_record() is None


def test_a_sign_out_elsewhere_clears_the_cookie_within_one_interval(s):
    raise_marker(s, 10**12)  # already there at launch: never acted on
    app = s.launch(s.address(query=query(case="signin_cookie")))
    s.wait_report(kind="cookie")
    report = s.wait_request(path="/__report", where=has_panel_cookie)
    assert report
    # Two intervals with the old marker: nothing happens.
    assert not s.standin.requests_during(3.5, path="/app/tarnel",
                                         where=lambda r: r["t"] > report["t"])
    assert ELSEWHERE not in app.stderr_lines()

    began = time.time()
    sign_out_elsewhere(s)
    signed_out = time.time()
    reload = wait_until(lambda: panel_loads(s, signed_out), 5, "the panel's reload")[0]
    assert reload["t"] - signed_out < 1.5 + 0.5, reload["t"] - signed_out
    assert not has_panel_cookie(reload), reload
    app.wait_stderr_line(r"signed out elsewhere")
    assert began <= reload["t"]
    # Acted on once.
    assert not s.standin.requests_during(2.0, path="/app/tarnel",
                                         where=lambda r: r["t"] > reload["t"] + 0.5)


def test_focus_gained_rechecks_at_once(s):
    app = s.launch(s.address(query=query(case="signin_cookie")))
    window = app.wait_window()
    s.wait_report(kind="cookie")
    # Another window, with data of its own, takes the focus.
    other_home = os.path.join(s.tmp, "other")
    other = s.launch(env={"ORVEL_SHARED_SIGNIN": "0", "HOME": other_home,
                          "XDG_DATA_HOME": os.path.join(other_home, "data")})
    other_window = other.wait_window()
    s.wait_request(path="/app/tarnel", query="standalone=1&sv=1.0.0.4")

    def reloads(since):
        return [r for r in panel_loads(s, since) if "case=signin_cookie" in r["query"]]

    marker = int(time.time() * 1000)
    for attempt in range(2):
        # In the background (focus lost does nothing), the watcher acts on a new marker...
        other_window.activate()
        wait_until(other_window.is_active, 5, "the other window in front")
        marker += 1000
        raise_marker(s, marker)
        since = time.time()
        first = wait_until(lambda: reloads(since), 5, "the watcher's reload")[0]
        # The reloaded page sets its cookie again: a clearing before that could not be seen.
        s.wait_request(path="/__report",
                       where=lambda r: r["t"] > first["t"] and has_panel_cookie(r))
        # ...and its next step is an interval later: a reload well before that is the focus's.
        marker += 1000
        raise_marker(s, marker)
        window.activate()
        second = wait_until(lambda: reloads(first["t"] + 0.001), 5, "the reload on focus")[0]
        assert second["t"] - first["t"] < 1.2, (attempt, second["t"] - first["t"])
        assert not has_panel_cookie(second), second


def maps_https_stack(app):
    with open("/proc/%d/maps" % app.pid) as f:
        return "/libcurl" in f.read()


def test_the_https_stack_is_loaded_by_the_first_sign_in_call_only(s):
    # No record: the start makes no call, so the page loads without the HTTPS stack.
    clear_record()
    app = s.launch()
    window = app.wait_window()
    assert "start: own sign-in (no-record)" in start_line(app)
    s.wait_report(kind="load")
    assert not maps_https_stack(app)
    window.close()
    assert app.wait_exit(15) == 0

    # A record: the start's refresh call loads it.
    s.standin.reset()
    store_record(OLD)
    app = s.launch()
    app.wait_window()
    assert "ticket hand-off" in start_line(app)
    assert maps_https_stack(app)
