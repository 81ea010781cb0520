"""The built-in menu group from a real page in the main window."""


def test_a_chain_of_200000_submenus_is_searched_closed_and_freed_with_the_window(s):
    app = s.launch(s.address(case="menu_chain"))
    window = app.wait_window()
    # 600,000 calls: about a minute on an idle machine.
    report = s.wait_report(kind="menu-chain", timeout_s=140)
    # The unknown id is not found; once closed, the top is gone from the page's hands.
    assert report.get("got", "missing") is None, report
    assert "not found" in report.get("closed", ""), report
    assert app.running(), app.stderr()
    window.close()
    assert app.wait_exit(30) == 0, app.stderr()
