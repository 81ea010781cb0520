"""The shell's main window: where it opens, how it looks to the window manager, what the panel
page finds injected, and how the process ends."""

import os

from harness import extra_ports, wait_until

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
