"""The offline page of the main window: shown in place of a page that cannot be loaded, with the
error status of the failure, and a retry of the start address by the button and every 10 s."""

import os
import ssl
import subprocess
import threading
import time
import socket

from harness import wait_for_value, wait_until
from harness.standin import StandIn
from test_bridge import goto, query

OFFLINE_BACKGROUND = (0x0B, 0x12, 0x20)
ENGLISH = "The Orvel server cannot be reached. Check the internet connection"
NO_SIGNIN = {"ORVEL_SHARED_SIGNIN": "0"}


def page_text(window):
    """The text of the page that the window shows, selected and copied as a user would."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window.id], capture_output=True,
                   timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"],
                   capture_output=True, timeout=10)
    out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                         timeout=10)
    return out.stdout.decode("utf-8", "replace")


def wait_offline_page(window, error, timeout_s=30):
    """The page's text once it shows with `error` in its error line."""
    window.wait_picture(lambda seen: seen[0] == OFFLINE_BACKGROUND, timeout_s, "the offline page")
    window.painted_at = time.monotonic()
    return wait_for_value(lambda: page_text(window),
                          lambda text: ENGLISH in text and ("error %d" % error) in text, 15,
                          "the offline page's text with error %d" % error)


def restart_standin(s):
    s.standin = StandIn(s.app_host, os.path.join(s.out_dir, "standin-again.log"))


def boots_of(s, href):
    return [r for r in s.standin.reports() if r["kind"] == "boot" and r["href"] == href]


def test_the_platform_unreachable_shows_error_12_and_the_timer_retries_the_start_address(s):
    start = s.address(query="standalone=1&sv=1.0.0.4&q=a%26b&and=1&case=inner_size")
    s.standin.stop()
    app = s.launch(start, env=NO_SIGNIN)
    window = app.wait_window()
    text = wait_offline_page(window, 12)
    assert "Retry" in text and "error 12" in text, text
    shown = time.monotonic()
    restart_standin(s)
    # The timer, 10 s after the page showed, opens the start address unchanged.
    boot = s.wait_report(kind="boot", case="inner_size", timeout_s=25)
    assert boot["href"] == start, boot
    assert time.monotonic() - shown > 5
    request = s.wait_request(path="/app/tarnel")
    assert request["query"] == start.split("?", 1)[1], request
    window.wait_picture(lambda seen: seen[0] != OFFLINE_BACKGROUND, 20, "the panel")


def test_a_start_address_holding_script_end_is_retried_whole(s):
    start = s.address(query="standalone=1&x=</script><b>&case=inner_size")
    s.standin.stop()
    app = s.launch(start, env=NO_SIGNIN)
    window = app.wait_window()
    text = wait_offline_page(window, 12)
    assert "</script>" not in text, text  # the page stayed whole: no script text shows
    restart_standin(s)
    request = s.wait_request(path="/app/tarnel", timeout_s=25)
    assert "x=%3C/script%3E%3Cb%3E" in request["query"], request


def test_an_unresolvable_host_shows_error_13_and_retry_goes_to_the_start_address(s):
    start = goto(s, "https://nowhere.invalid/app")
    app = s.launch(start, env=NO_SIGNIN)
    window = app.wait_window()
    s.wait_report(kind="boot", case="bridge_goto")
    wait_offline_page(window, 13)
    # Retry, the page's only button, by the keyboard.
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab", "Return"], capture_output=True,
                   timeout=10)
    wait_until(lambda: len(boots_of(s, start)) >= 2, 20, "the start page again")
    # The timer fires 10 s after the page was shown, which is before it was seen painted.
    assert time.monotonic() - window.painted_at < 9, "Retry, not the timer"


class WrongNameServer:
    """HTTPS on 127.0.0.2 with the test certificate, which names 127.0.0.1 and the test hosts."""

    def __init__(self):
        pki = os.environ["ORVEL_TEST_PKI"]
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(os.path.join(pki, "server.pem"),
                                     os.path.join(pki, "server.key"))
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.2", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            try:
                with self.context.wrap_socket(conn, server_side=True) as tls:
                    tls.recv(1024)
            except (OSError, ssl.SSLError):
                pass


def test_a_certificate_for_another_name_shows_error_1(s):
    server = WrongNameServer()
    start = goto(s, "https://127.0.0.2:%d/" % server.port)
    app = s.launch(start, env=NO_SIGNIN)
    wait_offline_page(app.wait_window(), 1)


def test_a_refused_connection_after_the_first_page_shows_error_12(s):
    app = s.launch(goto(s, s.address(port=8449, path="/closed")), env=NO_SIGNIN)
    wait_offline_page(app.wait_window(), 12)


def test_a_navigation_replaced_by_another_shows_nothing(s):
    # A listener that never answers keeps the first navigation pending until the second
    # replaces it.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    first = s.address(port=silent.getsockname()[1], path="/pending")
    then = s.address(path="/after", query=query(case="inner_size"))
    start = s.address(query=query(standalone=1, case="nav_replace", first=first, then=then))
    app = s.launch(start, env=NO_SIGNIN)
    window = app.wait_window()
    boot = s.wait_report(kind="boot", case="inner_size", timeout_s=20)
    assert boot["href"] == then, boot
    s.wait_report(kind="load", case="inner_size")
    window.wait_picture(lambda seen: seen[0] != OFFLINE_BACKGROUND, 10, "the page, not offline")
    # Nothing replaces it afterwards: no retry of the start address comes.
    since = time.time()
    assert not s.standin.requests_during(3, path="/app/tarnel", where=lambda r: r["t"] >= since)
    silent.close()


def test_an_http_error_with_a_body_is_the_servers_own_page(s):
    s.standin.script("GET", "/down", status=503, headers={"content-type": "text/html"},
                     body="<body style='background:#c81e1e'>down</body>")
    app = s.launch(goto(s, s.address(path="/down")), env=NO_SIGNIN)
    window = app.wait_window()
    window.wait_picture(lambda seen: seen[0] == (0xC8, 0x1E, 0x1E), 20, "the server's page")
