"""A program under test: started in its own process group with its output captured to files."""

import os
import re
import signal
import subprocess
import time

from . import x11
from .waiting import wait_for_value, wait_until


class App:
    def __init__(self, argv, env, out_dir, name):
        self.argv = list(argv)
        self.name = name
        self.stdout_path = os.path.join(out_dir, name + ".stdout")
        self.stderr_path = os.path.join(out_dir, name + ".stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.started_wall = time.time()
            self.started = time.monotonic()
            self.proc = subprocess.Popen(self.argv, env=env, stdout=out, stderr=err,
                                         stdin=subprocess.DEVNULL, start_new_session=True)
        self.pid = self.proc.pid

    def __repr__(self):
        return "App(%s, pid %d)" % (self.name, self.pid)

    # --- output ----------------------------------------------------------------------------

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def stderr_lines(self):
        return self.stderr().splitlines()

    def wait_stderr_line(self, pattern, timeout_s=30):
        """The first line of standard error that matches the regular expression `pattern`."""
        regex = re.compile(pattern)

        def probe():
            for line in self.stderr_lines():
                if regex.search(line):
                    return line
            return None

        def what():
            return "a stderr line matching %r from %s; stderr:\n%s" % (pattern, self.name,
                                                                        self.stderr())

        return wait_until(probe, timeout_s, what)

    # --- life ------------------------------------------------------------------------------

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout_s=30):
        """The exit code; a negative one names the signal that ended the process."""
        try:
            return self.proc.wait(timeout_s)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not exit within %.1f s" % (self.name, timeout_s))

    def stop(self):
        """Ends the process and everything it started (the web engine's processes too)."""
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.proc.wait(grace)
                break
            except subprocess.TimeoutExpired:
                continue
        try:
            os.killpg(self.pid, signal.SIGKILL)  # leftover engine processes
        except ProcessLookupError:
            pass

    # --- windows ---------------------------------------------------------------------------

    def windows(self):
        return x11.windows_of(self.pid)

    def wait_window(self, timeout_s=30):
        """The process's first window once the window manager manages it and it is viewable."""

        def probe():
            if not self.running():
                raise AssertionError("%s exited with %s before showing a window; stderr:\n%s"
                                     % (self.name, self.proc.returncode, self.stderr()))
            for window in self.windows():
                try:
                    if window.geometry().viewable:
                        return window
                except RuntimeError:  # gone between the listing and the query
                    continue
            return None

        return wait_until(probe, timeout_s, "a viewable window of %s" % self.name)

    def wait_no_window(self, timeout_s=30):
        wait_for_value(self.windows, lambda ws: not ws, timeout_s,
                       "the windows of %s to go" % self.name)

