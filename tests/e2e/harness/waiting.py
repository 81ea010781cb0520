"""Bounded polling: every wait in the harness ends with a value or a TimeoutError that says what
was awaited and what was last seen."""

import time

POLL_S = 0.05


class WaitTimeout(AssertionError):
    """A condition did not hold in time; an assertion failure of the test that waited."""


def _text(what):
    return what() if callable(what) else what


def wait_until(probe, timeout_s, what, poll_s=POLL_S):
    """Calls `probe` until it returns a truthy value and returns that value. `what` (a text, or
    a function that makes one when the wait fails) says what was awaited."""
    deadline = time.monotonic() + timeout_s
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise WaitTimeout("timed out after %.1f s waiting for %s" % (timeout_s, _text(what)))
        time.sleep(poll_s)


def wait_for_value(probe, accept, timeout_s, what, poll_s=POLL_S):
    """Calls `probe` until `accept(value)` holds; returns the value. The time-out message shows
    the last value, which is usually what a failing test needs to see."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = probe()
        if accept(value):
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout("timed out after %.1f s waiting for %s; last seen: %r"
                              % (timeout_s, _text(what), value))
        time.sleep(poll_s)
