"""One e2e test's world: the stand-in, the programs it starts, a private home, and what is kept
when the test fails."""

import json
import os
import shutil
import sys
import tempfile

from . import proctree, x11
from .app import App
from .standin import StandIn


def pending(reason):
    """Marks a test that waits for a feature of the shell: ctest registers it as disabled (the
    runner still runs it when asked directly). Remove the mark when the feature lands."""

    def mark(fn):
        fn.pending = reason
        return fn

    return mark


def extra_ports(*ports):
    """Ports the stand-in listens on besides 443, for tests whose addresses name a port."""

    def mark(fn):
        fn.extra_ports = tuple(ports)
        return fn

    return mark


class FakeProgram:
    def __init__(self, path, stdout, exit_code):
        self.path = path
        self._calls = path + ".calls"
        if os.path.exists(self._calls):
            os.remove(self._calls)  # a program made anew starts without calls
        with open(path, "w") as f:
            f.write("#!%s\nimport json, sys\n" % sys.executable)
            f.write("with open(%r, 'a') as f:\n    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                    % self._calls)
            f.write("sys.stdout.write(%r)\nsys.exit(%d)\n" % (stdout, exit_code))
        os.chmod(path, 0o755)

    def calls(self):
        """The argument lists of every call so far, in order."""
        if not os.path.exists(self._calls):
            return []
        with open(self._calls) as f:
            return [json.loads(line) for line in f]


class Session:
    def __init__(self, shell, bare, app_host, out_dir, extra_ports=(),
                 app_identifier="test.orvel.desktop.tarnel", drag_source=None):
        self.shell = shell
        self.bare = bare
        self.drag_source = drag_source
        self.app_host = app_host
        self.app_identifier = app_identifier
        self.start_address = "https://%s/app/tarnel?standalone=1&sv=1.0.0.4" % app_host
        self.out_dir = out_dir
        os.makedirs(out_dir, exist_ok=True)
        self._tmp = tempfile.TemporaryDirectory(prefix="orvel-e2e-")
        self.tmp = self._tmp.name
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.signin_dir = os.path.join(self.tmp, "signin")
        self.bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(self.bin_dir)
        self.apps = []
        self.standin = StandIn(app_host, os.path.join(out_dir, "standin.log"), extra_ports)

    # --- addresses -------------------------------------------------------------------------

    def address(self, path="/app/tarnel", query="standalone=1&sv=1.0.0.4", case=None, port=None,
                fragment=None):
        """An https address on the application host; `case` makes the stand-in's page load
        tests/e2e/pages/CASE.js."""
        if case:
            query = (query + "&" if query else "") + "case=" + case
        text = "https://%s%s%s" % (self.app_host, ":%d" % port if port else "", path)
        if query:
            text += "?" + query
        if fragment is not None:
            text += "#" + fragment
        return text

    # --- programs --------------------------------------------------------------------------

    def env(self, lang="en_US.UTF-8", **overrides):
        """The environment of a program under test: the sandbox's, a private home, one locale
        variable, and the sign-in state directory inside the test's temporary folder."""
        env = dict(os.environ)
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "ORVEL_SHARED_SIGNIN",
                     "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"):
            env.pop(name, None)
        env.update(HOME=self.home, LANG=lang, ORVEL_SIGNIN_DIR=self.signin_dir, NO_AT_BRIDGE="1",
                   PATH=self.bin_dir + os.pathsep + env.get("PATH", ""))
        for name, value in overrides.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def fake_program(self, name, stdout="", exit_code=0):
        """Puts a program NAME first on the PATH of the programs under test: it prints `stdout`,
        ends with `exit_code` and records its arguments (see FakeProgram.calls)."""
        return FakeProgram(os.path.join(self.bin_dir, name), stdout, exit_code)

    def launch(self, *args, binary=None, env=None, lang="en_US.UTF-8", name=None):
        """Starts the shell (or `binary`) with `args`; `env` adds to or, with None values,
        removes from the test environment."""
        binary = binary or self.shell
        if not binary or not os.path.exists(binary):
            raise FileNotFoundError("program under test not built: %r" % binary)
        name = name or "%s-%d" % (os.path.basename(binary), len(self.apps) + 1)
        app = App([binary] + list(args), self.env(lang, **(env or {})), self.out_dir, name)
        self.apps.append(app)
        return app

    def launch_bare(self, url, *options, env=None, lang="en_US.UTF-8"):
        """The bare WebKitGTK window of bench/ with the engine flags the shell sets for itself."""
        flags = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}
        return self.launch(*options, url, binary=self.bare, env=dict(flags, **(env or {})),
                           lang=lang)

    # --- pages -----------------------------------------------------------------------------

    def wait_report(self, timeout_s=30, where=None, **fields):
        return self.standin.wait_report(timeout_s, where, **fields)

    def wait_request(self, timeout_s=30, where=None, **fields):
        return self.standin.wait_request(timeout_s, where, **fields)

    def screenshot(self, name="screen"):
        return x11.screenshot(os.path.join(self.out_dir, name + ".png"))

    # --- end -------------------------------------------------------------------------------

    def keep_evidence(self):
        """Saves what a failed test's reader needs: the screen, the windows, the processes, what
        the stand-in received."""
        notes = []

        def attempt(label, fn):
            try:
                fn()
            except Exception as err:  # evidence is best effort
                notes.append("%s: %s" % (label, err))

        attempt("screenshot", lambda: self.screenshot("failure"))

        def windows():
            with open(os.path.join(self.out_dir, "windows.txt"), "w") as f:
                for wid, pid in x11.client_windows():
                    w = x11.Window(wid)
                    f.write("%s pid %d %r %s %s\n" % (wid, pid, w.title(), w.geometry(),
                                                      sorted(w.state())))
                for app in self.apps:
                    f.write("%r running=%s tree=%s\n" % (app, app.running(),
                                                         proctree.names(app.pid)))

        attempt("windows", windows)

        def standin():
            for kind in ("requests", "reports"):
                with open(os.path.join(self.out_dir, kind + ".json"), "w") as f:
                    json.dump(getattr(self.standin, kind)(), f, indent=1, ensure_ascii=False)

        attempt("stand-in", standin)
        return notes

    def close(self):
        for app in self.apps:
            app.stop()
        self.standin.stop()
        self._tmp.cleanup()

    def remove_output(self):
        shutil.rmtree(self.out_dir, ignore_errors=True)
