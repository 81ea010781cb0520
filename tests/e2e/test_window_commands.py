"""The window commands from real pages: the calling window's size, full screen, frame and close,
further windows with their labels and capability, and a second instance of the program."""

import json
import os
import re
import subprocess

from harness import extra_ports, wait_for_value, wait_until
from test_bridge import ACL, calls_page, query

SIZE = "plugin:window|inner_size"


def steps_address(s, steps, path="/app/tarnel", port=None, host=None, who="main"):
    """An address of window_steps.js that takes `steps` one after another; `who` tells its
    reports apart."""
    text = s.address(path=path, port=port, query=query(standalone=1, who=who, case="window_steps",
                                                       steps=json.dumps(steps)))
    return text.replace(s.app_host, host, 1) if host else text


def steps_of(s, who, timeout_s=60):
    return s.wait_report(kind="steps", where=lambda r: "who=%s&" % who in r["href"],
                         timeout_s=timeout_s)["results"]


def run_steps(s, steps, who="main"):
    """Starts the shell on a page that takes `steps`; returns (app, results)."""
    app = s.launch(steps_address(s, steps, who=who), env={"ORVEL_SHARED_SIGNIN": "0"})
    return app, steps_of(s, who)


def call(command, args=None):
    return {"call": [command, args if args is not None else {}]}


def until(command, value, args=None, ms=10000):
    return {"until": [command, args if args is not None else {}, value], "ms": ms}


def ctl(**args):
    return call("orvel_window_ctl", args)


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, check=True).stdout
    return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
            int(re.search(r"Height:\s+(\d+)", out).group(1)))


def test_size_without_sizes_unmaximizes_to_1280_by_800_and_centers(s):
    app, results = run_steps(s, [ctl(op="size"), until(SIZE, {"width": 1280, "height": 800}),
                                 until("plugin:window|is_maximized", False)])
    assert results[0] == {"ok": None}, results
    assert results[1]["waited"] and results[2]["waited"], results
    window = app.wait_window()
    assert window.size() == (1280, 800)
    g = window.geometry()
    width, height = screen_size()
    # Centred on the work area; the frame and a panel may shift it by a few dozen pixels.
    assert abs(g.x + 640 - width / 2) <= 40 and abs(g.y + 400 - height / 2) <= 60, (g, width,
                                                                                    height)


def test_size_clamps_to_the_range_and_keeps_fractions(s):
    # In a further window: main keeps its minimum size of 480 x 360.
    steps = [ctl(op="size", width=100, height=10000),
             until(SIZE, {"width": 320, "height": 4320}),
             ctl(op="size", width=1000.5),
             until(SIZE, {"height": 800})]
    window = steps_address(s, steps, path="/sizes", who="sizes")
    _, opened = run_steps(s, [call("orvel_open_window",
                                   {"url": window, "label": "orvel-battle-sizes"})])
    assert opened == [{"ok": None}], opened
    results = steps_of(s, "sizes")
    assert results[0] == {"ok": None} and results[2] == {"ok": None}, results
    assert results[1]["waited"], results
    # The toolkit takes whole pixels: 1000.5 rounds to 1001.
    assert results[3]["ok"]["width"] == 1001, results


def test_size_leaves_full_screen(s):
    app, results = run_steps(s, [ctl(op="fullscreen"), until("plugin:window|is_fullscreen", True),
                                 ctl(op="size"), until("plugin:window|is_fullscreen", False),
                                 until(SIZE, {"width": 1280, "height": 800})])
    assert [r.get("ok", r) for r in results[::2]] == [None, None, {"width": 1280, "height": 800}]
    assert results[1]["waited"] and results[3]["waited"], results
    assert "_NET_WM_STATE_FULLSCREEN" not in app.wait_window().state()


def test_argument_errors_and_unknown_ops_leave_the_window_open(s):
    app, results = run_steps(s, [ctl(op="close", width="100"), ctl(op="Size"), ctl(op=""),
                                 ctl(op="CLOSE"), ctl(width=5),
                                 until("plugin:window|is_visible", True)])
    assert "orvel_window_ctl" in results[0]["err"] and "width" in results[0]["err"], results
    assert results[1:4] == [{"err": "orvel_window_ctl: unknown op"}] * 3, results
    assert "op" in results[4]["err"], results
    assert results[5]["waited"], results
    assert app.running() and app.wait_window()


def test_frameless_framed_maximize_and_close(s):
    app, results = run_steps(s, [ctl(op="frameless"), until("plugin:window|is_decorated", False),
                                 ctl(op="framed"), until("plugin:window|is_decorated", True),
                                 ctl(op="size"), until("plugin:window|is_maximized", False),
                                 ctl(op="maximize"), until("plugin:window|is_maximized", True),
                                 ctl(op="front"), ctl(op="close")])
    assert all(r.get("ok") is None for r in results[::2]), results
    assert all(r["waited"] for r in results[1:8:2]), results
    assert app.wait_exit(15) == 0


@extra_ports(8443)
def test_open_window_labels_addresses_and_capability(s):
    battle = steps_address(s, [ctl(op="framed")], path="/battle", port=8443, who="battle")
    upper = steps_address(s, [], path="/upper", host=s.app_host.upper(), who="upper")
    game = steps_address(s, [ctl(op="framed")], path="/game", who="game")
    steps = [
        call("orvel_open_window", {"url": battle, "label": "orvel-battle-x", "width": 700}),
        call("orvel_open_window", {"url": "http://%s/x" % s.app_host}),
        call("orvel_open_window", {"url": "https://sub.%s/x" % s.app_host}),
        call("orvel_open_window", {"url": "data:text/html,x"}),
        call("orvel_open_window", {"url": "https://"}),
        call("orvel_open_window", {"url": upper, "label": "private-up"}),
        call("orvel_open_window", {"url": s.address(path="/second"), "label": "orvel-battle-x"}),
        call("orvel_open_window", {"url": s.start_address, "label": "main"}),
        call("orvel_open_window", {"url": game}),
    ]
    app, results = run_steps(s, steps)
    foreign = {"err": "orvel_open_window: foreign host refused"}
    assert results == [{"ok": None}, foreign, foreign, foreign,
                       {"err": "orvel_open_window: bad address"}, {"ok": None}, {"ok": None},
                       {"ok": None}, {"ok": None}], results

    # Granted by its label, the new window's page has the built-in start address even though
    # main runs on an override.
    assert steps_of(s, "battle") == [{"ok": None}]
    boot = s.wait_report(kind="boot", where=lambda r: "who=battle&" in r["href"])
    assert boot["href"].startswith("https://%s:8443/battle" % s.app_host), boot
    assert boot["panel_url"] == s.start_address, boot
    main_boot = s.wait_report(kind="boot", where=lambda r: "who=main&" in r["href"])
    assert main_boot["panel_url"] == main_boot["href"] != s.start_address, main_boot
    # The upper-case host opens on the lower-case address.
    upper_boot = s.wait_report(kind="boot", where=lambda r: "who=upper&" in r["href"])
    assert upper_boot["href"].startswith("https://%s/upper?" % s.app_host), upper_boot
    # No label: "orvel-game", which no window pattern of the capability names.
    assert steps_of(s, "game") == [{"err": ACL % "orvel_window_ctl"}]
    # The label in use kept its first address.
    assert not s.standin.requests_during(2, path="/second")
    windows = wait_for_value(app.windows, lambda ws: len(ws) == 4, 20, "four windows")
    titles = sorted(w.title() for w in windows)
    assert titles.count("اورول") == 3, titles


def shell_processes(shell):
    """(pid, argv) of every process running the shell binary."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                argv = [a.decode() for a in f.read().split(b"\0") if a]
        except OSError:
            continue
        if argv and os.path.realpath(argv[0]) == os.path.realpath(shell):
            found.append((int(name), argv))
    return found


def zombies_of(pid):
    out = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[0] == "Z" and int(fields[1]) == pid:
                out.append(int(name))
    return out


def test_open_app_window_refusals(s):
    _, results = run_steps(s, [
        call("orvel_open_app_window", {"url": "https://foreign.test/"}),
        call("orvel_open_app_window", {"url": "http://%s/" % s.app_host}),
        call("orvel_open_app_window", {"url": "no address"}),
        call("orvel_open_app_window", {}),
    ])
    assert results[:3] == [{"err": "foreign host refused"}, {"err": "foreign host refused"},
                           {"err": "bad address"}], results
    assert "orvel_open_app_window" in results[3]["err"], results
    assert len(shell_processes(s.shell)) == 1


def test_open_app_window_starts_a_second_instance_on_the_normalised_address(s):
    second = steps_address(s, [], who="second")
    written = second.replace("https://%s/" % s.app_host,
                             "https://%s:443/" % s.app_host.upper(), 1)
    app, results = run_steps(s, [call("orvel_open_app_window", {"url": written})])
    assert results == [{"ok": None}], results
    others = wait_for_value(lambda: [p for p in shell_processes(s.shell) if p[0] != app.pid],
                            lambda ps: ps, 20, "a second shell process")
    pid, argv = others[0]
    try:
        assert argv[1:] == [second], argv
        # Its main window opens that address.
        boot = s.wait_report(kind="boot", where=lambda r: "who=second&" in r["href"])
        assert boot["href"] == second, boot
        assert not zombies_of(app.pid)
        assert app.running()
    finally:
        os.kill(pid, 15)


def storage(name, mode, count=60):
    return {"storage": mode, "name": name, "count": count}


def test_two_instances_write_and_read_cookies_and_local_storage_at_once(s):
    """Each running instance holds web data of its own, so what one writes is never lost or
    damaged by the other; the second starts with what the first had written before it started;
    the first instance's data is there again at its next start, without the second's."""
    second = steps_address(s, [storage("a", "read", 20), storage("b", "write"),
                               storage("b", "read"), ctl(op="close")], who="second")
    # The engine writes local storage to its database a moment after the page set it (seen:
    # under 300 ms); the second instance copies the database as it is at its start.
    app, results = run_steps(s, [storage("a", "write", 20), {"sleep": 1500},
                                 call("orvel_open_app_window", {"url": second}),
                                 storage("a", "write"), storage("a", "read"), ctl(op="close")])
    assert results[2] == {"ok": None}, results
    assert results[4] == {"cookies": 60, "items": 60}, results
    seen = steps_of(s, "second")
    assert seen[0] == {"cookies": 20, "items": 20}, seen
    assert seen[2] == {"cookies": 60, "items": 60}, seen
    assert app.wait_exit(15) == 0
    wait_until(lambda: not shell_processes(s.shell), 20, "both instances to end")
    _, again = run_steps(s, [storage("a", "read"), storage("b", "read")], who="again")
    assert again[0] == {"cookies": 60, "items": 60}, again
    assert again[1] == {"cookies": 0, "items": 0}, again


def test_two_hundred_calls_with_one_label_give_one_window(s):
    target = s.address(path="/once")
    calls = [["orvel_open_window", {"url": target, "label": "orvel-battle-once"}]] * 200
    # Generous bounds: on a loaded machine the 200 round trips through the main loop are slow.
    app = s.launch(calls_page("https://" + s.app_host, calls, path="/app/tarnel", wait_ms=90000),
                   env={"ORVEL_SHARED_SIGNIN": "0"})
    report = s.wait_report(kind="calls", case="bridge_calls", timeout_s=120)
    assert report["results"] == [{"ok": None}] * 200, report["results"][:3]
    wait_for_value(app.windows, lambda ws: len(ws) == 2, 20, "main and one further window")
    s.wait_request(path="/once")
    assert len([r for r in s.standin.requests() if r["path"] == "/once"]) == 1
    assert app.running()
