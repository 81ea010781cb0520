"""The self-updater from a real page in the main window: an installer fetched by the page,
handed over in chunks with a progress event for each, verified against the publisher key that
the test build pins, started, and the shell's exit about 900 ms later; every refused install
leaves the shell running and starts nothing."""

import base64
import json
import os
import subprocess
import sys
import time
from urllib.parse import quote, urlencode

FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support",
                        "installer_fixtures.py")


def build_file(s, name):
    path = os.path.join(os.path.dirname(os.path.abspath(s.shell)), name)
    if not os.path.exists(path):
        raise FileNotFoundError("not built: %s" % path)
    return path


def make_installer(s, kind, name, home=None, unsigned=False):
    """An installer signed by the build's test publisher (or by the key in `home`)."""
    out = os.path.join(s.tmp, "fixture-" + name)
    args = [sys.executable, FIXTURES, kind, "--out", out,
            "--home", home or build_file(s, os.path.join("test-publisher", "gnupg"))]
    if kind == "appimage":
        args += ["--base", build_file(s, "installer_probe")]
    if unsigned:
        args.append("--unsigned")
    subprocess.run(args, check=True, capture_output=True)
    with open(out, "rb") as f:
        return f.read()


def start_updater(s, files, **entry_fields):
    """Offers each of `files` (name: bytes) on the stand-in and starts the shell on a page that
    downloads and installs them in turn; returns the shell and the marker the probe writes."""
    downloads = []
    for name, data in files.items():
        s.standin.script("GET", "/downloads/" + name, status=200,
                         body_b64=base64.b64encode(data).decode(),
                         headers={"content-type": "application/octet-stream"})
        downloads.append(dict(entry_fields, file="/downloads/" + name, name=name))
    query = urlencode({"case": "updater", "downloads": json.dumps(downloads)}, quote_via=quote)
    marker = os.path.join(s.tmp, "marker")
    app = s.launch(s.address(query=query),
                   env={"ORVEL_SHARED_SIGNIN": "0", "ORVEL_PROBE_MARKER": marker, "TMPDIR": s.tmp})
    return app, marker


def results(s):
    report = s.wait_report(kind="updater", case="updater", timeout_s=90)
    assert "results" in report, report
    return report["results"]


def download_path(s, name):
    return os.path.join(s.tmp, "orvel-update", name)


def expected_events(size, chunk, total):
    events, received = [], 0
    for at in range(0, size, chunk):
        received += min(chunk, size - at)
        percent = -1 if total == 0 else min(100, int(received / total * 100 + 0.5))
        events.append({"received": received, "total": total, "percent": percent})
    return events


def test_a_signed_appimage_is_installed_and_the_shell_exits_with_0(s):
    data = make_installer(s, "appimage", "Orvel-2.0.AppImage")
    chunk = 7000  # uneven percent steps, the last chunk short
    app, marker = start_updater(s, {"Orvel-2.0.AppImage": data}, chunk=chunk)
    [result] = results(s)
    reported = time.monotonic()
    path = download_path(s, "Orvel-2.0.AppImage")
    assert result["begin"] == {"ok": path}, result
    sizes = [min(chunk, len(data) - at) for at in range(0, len(data), chunk)]
    assert result["chunks"] == [{"ok": sum(sizes[:i + 1])} for i in range(len(sizes))], result
    assert result["heard"] == expected_events(len(data), chunk, len(data)), result["heard"]
    assert result["install"] == {"ok": path}, result
    assert app.wait_exit(15) == 0
    assert time.monotonic() - reported > 0.3, "the shell exits after its delay, not at once"
    with open(marker) as f:
        assert f.read() == "argc=1\n", "the installer runs once, without arguments"
    with open(path, "rb") as f:
        assert f.read() == data


def test_a_signed_deb_goes_to_xdg_open_and_the_shell_exits_with_0(s):
    opener = s.fake_program("xdg-open")
    data = make_installer(s, "deb", "orvel_2.0_amd64.deb")
    app, _ = start_updater(s, {"orvel_2.0_amd64.deb": data}, chunk=300, total=0)
    [result] = results(s)
    path = download_path(s, "orvel_2.0_amd64.deb")
    assert result["install"] == {"ok": path}, result
    assert [e["percent"] for e in result["heard"]] == [-1] * len(result["chunks"]), result
    assert app.wait_exit(15) == 0
    assert opener.calls() == [[path]]


def test_every_refused_install_starts_nothing_and_the_shell_keeps_running(s):
    opener = s.fake_program("xdg-open")
    stranger = os.path.join(s.tmp, "stranger")
    subprocess.run([sys.executable, FIXTURES, "keygen", stranger, "Stranger <s@orvel.test>",
                    os.path.join(s.tmp, "stranger.asc")], check=True, capture_output=True)
    flipped = bytearray(make_installer(s, "appimage", "good.AppImage"))
    flipped[len(flipped) // 5] ^= 0x01
    files = {
        "unsigned.AppImage": make_installer(s, "appimage", "u.AppImage", unsigned=True),
        "stranger.AppImage": make_installer(s, "appimage", "s.AppImage", home=stranger),
        "flipped.AppImage": bytes(flipped),
        "stranger.deb": make_installer(s, "deb", "s.deb", home=stranger),
        "unsigned.deb": make_installer(s, "deb", "u.deb", unsigned=True),
        "Setup.exe": b"MZ" + b"\0" * 500,
    }
    app, marker = start_updater(s, files)
    seen = results(s)
    assert [r["name"] for r in seen] == list(files)
    for result in seen:
        assert result["chunks"] and all("ok" in c for c in result["chunks"]), result
        error = result["install"].get("err", "")
        assert error.startswith("unverified installer: "), result
    # An exit would come 900 ms after a start; wait past that and check there was none.
    time.sleep(2)
    assert app.running()
    assert not os.path.exists(marker)
    assert opener.calls() == []
