"""End-to-end harness: the real binary under Xvfb and openbox, against the platform stand-in,
inside tests/support/sandbox-run. See tests/e2e/README.md."""

from .app import App
from .session import Session, extra_ports, pending
from .standin import StandIn
from .waiting import WaitTimeout, wait_for_value, wait_until
from .x11 import Image, Window, screenshot

__all__ = ["App", "Image", "Session", "StandIn", "WaitTimeout", "Window", "extra_ports",
           "pending", "screenshot", "wait_for_value", "wait_until"]
