"""The shell's main window: where it opens, how it looks to the window manager, what the panel
page finds injected, and how the process ends."""

import os

from harness import extra_ports, wait_until
from harness.pointer import Pointer

WHITE = (255, 255, 255)


def open_main_window(s, *args, **launch):
    app = s.launch(*args, **launch)
    return app, app.wait_window()


def test_opens_maximized_on_the_start_address(s):
    app, window = open_main_window(s)
    wait_until(window.is_maximized, 10, "the main window to be maximized")
    page = s.wait_request(path="/app/tarnel")
    assert (page["method"], page["host"], page["port"], page["query"]) == (
        "GET", s.app_host, 443, "standalone=1&sv=1.0.0.4")
    load = s.wait_report(kind="load")
    assert load["href"] == s.start_address
    assert len(app.windows()) == 1


def test_title_is_the_product_title_of_the_ui_language(s):
    for lang, title in (("en_US.UTF-8", "Tarnel"), ("fa_IR.UTF-8", "تارنل")):
        s.standin.reset()
        app, window = open_main_window(s, lang=lang)
        # The page has a title of its own by now; the window keeps the product's.
        s.wait_report(kind="load")
        assert window.title() == title, lang
        window.close()
        assert app.wait_exit(15) == 0


def test_panel_values_are_set_before_the_first_page_script(s):
    # The stand-in page's first inline script reports what it finds before anything else runs.
    cases = [
        ((), s.start_address),
        # Quotes, a backslash and a closing script tag must reach the page as text.
        ((s.address(query='standalone=1&q="a\\b</script>\'c'),), None),
    ]
    for args, expected in cases:
        s.standin.reset()
        app, window = open_main_window(s, *args)
        boot = s.wait_report(kind="boot")
        assert boot["panel_url_type"] == "string", boot
        assert boot["panel_url"] == (expected or args[0]), boot
        # No installer language is recorded in the test machine's profile.
        assert (boot["boot_lang_type"], boot["boot_lang"]) == ("string", ""), boot
        assert not [r for r in s.standin.reports() if r["kind"] == "error"]
        window.close()
        assert app.wait_exit(15) == 0


def test_boot_language_is_the_installer_language_that_reg_reports(s):
    publisher = s.app_identifier.split(".")[1]
    key = "HKCU\\Software\\%s\\Orvel-tarnel" % publisher
    for data, lang in (("1065", "fa"), ("1025", "ar"), ("1036", "")):
        s.standin.reset()
        reg = s.fake_program("reg", "\r\nHKEY_CURRENT_USER\\Software\\%s\\Orvel-tarnel\r\n"
                             "    Installer Language    REG_SZ    %s\r\n\r\n" % (publisher, data))
        app, window = open_main_window(s)
        boot = s.wait_report(kind="boot")
        assert (boot["boot_lang_type"], boot["boot_lang"]) == ("string", lang), (data, boot)
        assert reg.calls() == [["query", key, "/v", "Installer Language"]], reg.calls()
        window.close()
        assert app.wait_exit(15) == 0


def test_unmaximized_it_is_1280_by_800_and_no_smaller_than_480_by_360(s):
    app, window = open_main_window(s, s.address(case="inner_size"))
    wait_until(window.is_maximized, 10, "the main window to be maximized")
    s.wait_report(kind="load", case="inner_size")
    window.unmaximize()
    window.wait_size(lambda size: size == (1280, 800), 10, "the un-maximized size")
    # Logical pixels as the page sees them, too.
    s.wait_report(kind="inner-size", width=1280, height=800)
    assert window.min_size_hint() == (480, 360)
    window.request_size(200, 100)
    assert window.wait_size(lambda size: size != (1280, 800), 10, "a resize") == (480, 360)
    s.wait_report(kind="inner-size", width=480, height=360)


@extra_ports(8443)
def test_a_qualifying_first_argument_is_what_the_window_opens(s):
    address = s.address(path="/app/other", query="x=1&case=inner_size", port=8443,
                        fragment="y")
    open_main_window(s, address, s.address(path="/ignored-second"))
    page = s.wait_request(path="/app/other")
    assert (page["port"], page["query"]) == (8443, "x=1&case=inner_size")
    boot = s.wait_report(kind="boot", case="inner_size")
    assert (boot["href"], boot["panel_url"]) == (address, address)
    assert not [r for r in s.standin.requests() if r["path"] in ("/app/tarnel", "/ignored-second")]


def test_a_start_address_not_beginning_with_http_opens_the_embedded_blank_page(s):
    upper_host = s.app_host.upper()
    for address in ("HTTPS://%s/app/tarnel?standalone=1&sv=1.0.0.4" % upper_host,
                    "  " + s.address()):
        s.standin.reset()
        app, window = open_main_window(s, address)
        wait_until(window.is_maximized, 10, "the main window to be maximized")
        # The toolkit's grey gives way to the blank page's white once the engine has painted.
        window.wait_picture(lambda seen: seen == (WHITE, 1.0), 20, "the blank page")
        # No later event can stand for "no request": watch the stand-in for a while instead.
        assert s.standin.requests_during(3) == [], address
        window.close()
        assert app.wait_exit(15) == 0


def test_closing_the_main_window_ends_the_process_with_0(s):
    app, window = open_main_window(s)
    s.wait_report(kind="load")
    window.close()
    assert app.wait_exit(15) == 0
    assert app.windows() == []


def test_shared_signin_switched_off_logs_start_off_and_touches_nothing(s):
    for value in ("0", " 0\t"):
        s.standin.reset()
        app, window = open_main_window(s, env={"ORVEL_SHARED_SIGNIN": value})
        s.wait_report(kind="load")
        signin_lines = [line for line in app.stderr_lines() if line.startswith("[orvel-signin] ")]
        assert signin_lines == ["[orvel-signin] start: off"], (value, app.stderr())
        assert not [r for r in s.standin.requests() if r["path"].startswith("/api/")]
        assert not os.path.exists(s.signin_dir)
        window.close()
        assert app.wait_exit(15) == 0


def test_shared_signin_on_does_not_log_start_off(s):
    for value in (None, "1", "00"):
        s.standin.reset()
        app, window = open_main_window(s, env={"ORVEL_SHARED_SIGNIN": value})
        s.wait_report(kind="load")
        assert "[orvel-signin] start: off" not in app.stderr_lines(), (value, app.stderr())
        window.close()
        assert app.wait_exit(15) == 0


def drag_and_drop_page(s, app, window):
    """The centres of the drag_drop page's boxes in root coordinates, and a probe for its
    events: seen(event, on, drag) is the report, or None."""
    ready = s.wait_report(kind="drag-ready", case="drag_drop")
    g = window.geometry()

    def centre(r):
        return (g.x + r["x"] + r["width"] / 2, g.y + r["y"] + r["height"] / 2)

    def seen(event, on, drag):
        for r in s.standin.reports():
            if (r["kind"], r.get("event"), r.get("on"), r.get("drag")) == ("drag-event", event,
                                                                            on, drag):
                return r
        return None

    return centre(ready["source"]), centre(ready["target"]), (g.x + 900, g.y + 500), seen


def drop_a_file(s, pointer, to, arrived):
    """Drags a file from a desktop window onto `to`; waits until the drag has ended."""
    source = s.launch(s.dropped_file_uri, binary=s.drag_source)
    area = source.wait_window().geometry()
    ends = source.stdout().count("drag-end")
    pointer.drag((area.x + area.width / 2, area.y + area.height / 2), to,
                 lambda: "drag-begin" in source.stdout(), arrived)
    wait_until(lambda: source.stdout().count("drag-end") > ends, 20, "the file's drag to end")
    source.stop()


def test_in_page_drag_and_drop_works_and_a_dropped_file_opens_nothing(s):
    # A dropped page, if opened, would fetch this picture from the stand-in.
    opened = "/__dropped-file-opened"
    path = os.path.join(s.tmp, "dropped.html")
    with open(path, "w") as f:
        f.write('<img src="https://%s%s">' % (s.app_host, opened))
    s.dropped_file_uri = "file://" + path

    app, window = open_main_window(s, s.address(case="drag_drop"))
    wait_until(window.is_maximized, 10, "the main window to be maximized")
    source, target, elsewhere, seen = drag_and_drop_page(s, app, window)
    with Pointer() as pointer:
        # From one box to the other, as in any browser.
        pointer.drag(source, target, lambda: seen("dragstart", "source", 0),
                     lambda: seen("dragover", "target", 0))
        drop = wait_until(lambda: seen("drop", "target", 0), 20, "the in-page drop")
        assert drop["text"] == "moved", drop
        assert seen("dragenter", "target", 0), s.standin.reports()
        # A file from the desktop reaches the page that takes it...
        drop_a_file(s, pointer, target, lambda: seen("dragover", "target", 1))
        drop = wait_until(lambda: seen("drop", "target", 1), 20, "the file's drop")
        assert "text/uri-list" in drop["types"], drop
        # ...and, dropped where the page takes nothing, opens nothing.
        drop_a_file(s, pointer, elsewhere, lambda: seen("dragover", "window", 2))
    assert s.standin.requests_during(3, path=opened) == [], app.stderr()
    assert app.running()
    assert s.wait_report(kind="drag-event", event="dragover", on="window", drag=2)["href"] == \
        s.address(case="drag_drop")
