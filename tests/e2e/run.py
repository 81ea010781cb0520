#!/usr/bin/env python3
"""Runs e2e tests, each in a fresh session (stand-in, private home). Meant to run inside
`tests/support/sandbox-run --display --keyring`; ctest runs one test per process.

    run.py --shell BIN [--bare BIN] [--drag-source BIN] [--app-host HOST] [--app-identifier ID] [--out DIR]
           [--timeout S] FILE [TEST...]

Without TEST names every test_* function of FILE runs. Exit status: 0 all passed, 1 a test
failed, 77 nothing could run (a program under test is missing; with ORVEL_TESTS_MUST_RUN set,
as under make test, that is a failure)."""

import argparse
import importlib.util
import os
import signal
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Session, WaitTimeout  # noqa: E402

SKIPPED = 77


def must_run():
    return os.environ.get("ORVEL_TESTS_MUST_RUN", "") not in ("", "0")


def load(path):
    spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def on_alarm(signum, frame):
    raise WaitTimeout("the test ran out of time")


def run_one(args, module, name):
    fn = getattr(module, name)
    out_dir = os.path.join(args.out, module.__name__, name)
    print("=== %s.%s" % (module.__name__, name), flush=True)
    if getattr(fn, "pending", None):
        print("note: marked pending (%s); running it because it was asked for" % fn.pending)
    session = Session(args.shell, args.bare, args.app_host, out_dir,
                      getattr(fn, "extra_ports", ()), args.app_identifier, args.drag_source)
    failed = False
    signal.alarm(args.timeout)
    try:
        fn(session)
    except FileNotFoundError as err:
        signal.alarm(0)
        session.close()
        # Where tests must run (make test, CI), a missing program fails the test.
        if must_run():
            print("FAIL (cannot run): %s" % err)
            return 1
        print("SKIP: %s" % err)
        return SKIPPED
    except BaseException:  # a time-out arrives as an exception too
        signal.alarm(0)
        failed = True
        traceback.print_exc(file=sys.stdout)
        for note in session.keep_evidence():
            print("evidence: " + note)
        for app in session.apps:
            lines = app.stderr_lines()
            print("--- %s: %s, stderr (last 60 of %d lines):" % (app, "running" if app.running()
                                                               else "exit %s" % app.proc.returncode,
                                                               len(lines)))
            print("\n".join(lines[-60:]))
        print("evidence kept in %s" % out_dir)
    finally:
        signal.alarm(0)
        session.close()
    if not failed and not os.environ.get("ORVEL_E2E_KEEP"):
        session.remove_output()
    print("%s %s.%s" % ("FAIL" if failed else "PASS", module.__name__, name), flush=True)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell")
    parser.add_argument("--bare")
    parser.add_argument("--drag-source")
    parser.add_argument("--app-host", default="app.orvel.test")
    parser.add_argument("--app-identifier", default="test.orvel.desktop.tarnel")
    parser.add_argument("--out", default=os.path.join(os.getcwd(), "e2e-output"))
    parser.add_argument("--timeout", type=int, default=100, help="seconds per test")
    parser.add_argument("file")
    parser.add_argument("tests", nargs="*")
    args = parser.parse_args()
    if "ORVEL_TEST_PKI" not in os.environ or not os.environ.get("DISPLAY"):
        sys.exit("run.py: run me inside tests/support/sandbox-run --display --keyring")
    signal.signal(signal.SIGALRM, on_alarm)
    module = load(os.path.abspath(args.file))
    names = args.tests or [n for n, v in vars(module).items()
                           if n.startswith("test_") and callable(v)]
    results = [run_one(args, module, name) for name in names]
    if any(r == 1 for r in results):
        return 1
    return SKIPPED if results and all(r == SKIPPED for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
