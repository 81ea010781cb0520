"""The harness's own checks, against the bare WebKitGTK window of bench/: each check the shell's
tests rely on is seen to pass on a window that has the property and to fail on one that lacks
it, so no shell test can pass by a harness that sees nothing."""

from harness import extra_ports, wait_until

PANEL_BACKGROUND = (0xF4, 0xF1, 0xEA)
WHITE = (255, 255, 255)


def test_reads_and_drives_a_maximized_window_with_a_minimum_size(s):
    app = s.launch_bare(s.address(case="inner_size"), "--maximized", "--min-size", "480x360",
                        "--title", "تارنل")
    window = app.wait_window()
    wait_until(window.is_maximized, 10, "the window to be maximized")
    assert window.title() == "تارنل"
    s.wait_report(kind="load", case="inner_size")
    colour, share = window.capture().dominant()
    assert colour == PANEL_BACKGROUND and share < 0.999, (colour, share)

    window.unmaximize()
    window.wait_size(lambda size: size == (1280, 800), 10, "the restored size")
    assert not window.is_maximized()
    s.wait_report(kind="inner-size", width=1280, height=800)
    assert window.min_size_hint() == (480, 360)
    window.request_size(200, 100)
    assert window.wait_size(lambda size: size != (1280, 800), 10, "a resize") == (480, 360)

    window.close()
    assert app.wait_exit(15) == 0


def test_sees_a_window_without_those_properties(s):
    app = s.launch_bare("about:blank", "--size", "800x600")
    window = app.wait_window()
    window.wait_size(lambda size: size == (800, 600), 10, "the first size")
    assert not window.is_maximized()
    assert window.title() == "bare_webview"
    assert window.min_size_hint() in (None, (0, 0))
    window.request_size(200, 100)
    window.wait_size(lambda size: size == (200, 100), 10, "the requested size")
    # Before the engine paints, the picture is the toolkit's background, not the page's white.
    window.wait_picture(lambda seen: seen == (WHITE, 1.0), 10, "a blank white page")


@extra_ports(8443)
def test_reports_requests_and_case_scripts_on_another_port(s):
    url = s.address(path="/app/other", query="x=1", case="inner_size", port=8443, fragment="y")
    s.launch_bare(url)
    boot = s.wait_report(kind="boot", case="inner_size")
    assert boot["href"] == url
    # A plain web view injects nothing; the shell's tests expect strings here.
    assert (boot["panel_url_type"], boot["boot_lang_type"]) == ("undefined", "undefined")
    page = s.wait_request(path="/app/other")
    assert (page["method"], page["host"], page["port"], page["query"]) == (
        "GET", s.app_host, 8443, "x=1&case=inner_size")
    s.wait_request(path="/__pages/inner_size.js", port=8443)
    s.wait_report(kind="inner-size", case="inner_size")
    assert not s.standin.requests_during(0.5, path="/app/tarnel")
