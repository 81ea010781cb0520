#!/usr/bin/env python3
"""Command-bridge benchmark: the page-to-native call round trip through the shell's bridge
against a bare WebKitGTK script-message-with-reply round trip, in the same run.

    tests/support/sandbox-run --display -- python3 bench/invoke.py \
        --shell BUILD/orvel-tarnel --bare BUILD/bare_invoke [--rounds N]

Each round starts the bare program and then the shell on the panel address with
case=bench_invoke, where the stand-in serves bench/pages/bench_invoke.html cross-origin isolated;
its script (bench_invoke.js) times `calls` sequential calls one by one (p50, p99) and `total`
calls with `inflight` of them outstanding (calls per second), and reports the figures. The
table shows medians over the rounds and the bridge's cost over the bare round trip (see
print_table). Exit status: 0 within the target, 1 over it, 2 a run failed, 77 the shell is
missing (the bare side still runs)."""

import argparse
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from harness import App, StandIn, WaitTimeout  # noqa: E402

CASE = "bench_invoke"
PAGES_DIR = os.path.join(HERE, "pages")
# Cross-origin isolation gives the page a 20 us timer step instead of 1 ms.
ISOLATION_HEADERS = {"content-type": "text/html; charset=utf-8",
                     "cross-origin-opener-policy": "same-origin",
                     "cross-origin-embedder-policy": "require-corp"}
TARGET_OVERHEAD = 0.30
SKIPPED = 77
# The engine flags the shell sets for itself; the bare program gets them from its environment.
ENGINE_FLAGS = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}


class RunFailed(Exception):
    pass


def environment(home, bare):
    env = dict(os.environ)
    for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", *ENGINE_FLAGS):
        env.pop(name, None)
    env.update(HOME=home, LANG="en_US.UTF-8", NO_AT_BRIDGE="1",
               ORVEL_SIGNIN_DIR=os.path.join(home, "signin"))
    if bare:
        env.update(ENGINE_FLAGS)
    return env


def measure(standin, program, address, out_dir, name, timeout_s, bare):
    """One program's figures: the page's "bench-invoke" report."""
    standin.reset()
    with open(os.path.join(PAGES_DIR, CASE + ".html"), encoding="utf-8") as f:
        standin.script("GET", "/app/tarnel", times=0, headers=ISOLATION_HEADERS, body=f.read())
    with tempfile.TemporaryDirectory(prefix="orvel-bench-") as home:
        app = App([program, address], environment(home, bare), out_dir, name)
        try:
            report = standin.wait_report(
                timeout_s, where=lambda r: r["kind"] in ("bench-invoke", "bench-invoke-error"),
                case=CASE)
        except WaitTimeout as err:
            state = "running" if app.running() else "exit %s" % app.proc.returncode
            raise RunFailed("%s (%s): %s; stderr in %s" % (name, state, err, app.stderr_path))
        finally:
            app.stop()
    if report["kind"] != "bench-invoke":
        raise RunFailed("%s: the page failed: %s" % (name, report.get("message")))
    if not report["isolated"]:
        print("warning: %s: the page is not cross-origin isolated; its timer steps by %.0f us"
              % (name, report["resolution_us"]))
    return report


ROWS = (
    # label, report field, format, True when more is better
    ("round trip p50 (us)", "p50_us", "%.1f", False),
    ("round trip p99 (us)", "p99_us", "%.1f", False),
    ("round trip mean (us)", "mean_us", "%.1f", False),
    ("throughput (calls/s)", "throughput_per_s", "%.0f", True),
)


def overhead(bare, bridge, more_is_better):
    """What the bridge adds to the bare cost per call, as a fraction."""
    return bare / bridge - 1 if more_is_better else bridge / bare - 1


def print_rounds(results):
    for mode in sorted(results):
        for i, r in enumerate(results[mode], 1):
            print("  %-6s round %d: p50 %.1f us, p99 %.1f us, mean %.1f us, %.0f calls/s "
                  "(timer step %.1f us)" % (mode, i, r["p50_us"], r["p99_us"], r["mean_us"],
                                            r["throughput_per_s"], r["resolution_us"]))


def print_table(results):
    """Medians over the rounds; the bridge's cost is the median of the rounds' own costs, each
    bridge run set against the bare run just before it, so that a machine getting busier or
    quieter between rounds counts less. Returns whether every row is within the target."""
    within = True
    modes = [m for m in ("bare", "bridge") if m in results]
    paired = len(modes) == 2
    print()
    print("%-22s" % "" + "".join("%14s" % m for m in modes) + ("%14s" % "bridge adds" if paired
                                                              else ""))
    for label, field, fmt, more_is_better in ROWS:
        values = {m: statistics.median(r[field] for r in results[m]) for m in modes}
        line = "%-22s" % label + "".join("%14s" % (fmt % values[m]) for m in modes)
        if paired:
            cost = statistics.median(
                overhead(bare[field], bridge[field], more_is_better)
                for bare, bridge in zip(results["bare"], results["bridge"]))
            line += "%13.1f%%" % (cost * 100)
            # The mean only explains the other rows; it is no target of its own.
            if field != "mean_us" and cost > TARGET_OVERHEAD:
                within = False
                line += " over"
        print(line)
    if paired:
        print("\ntarget: the bridge adds at most %d%%: %s"
              % (TARGET_OVERHEAD * 100, "met" if within else "MISSED"))
    return within


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell", help="the shell binary (orvel-tarnel)")
    parser.add_argument("--bare", required=True, help="bench/bare_invoke")
    parser.add_argument("--app-host", default="app.orvel.test")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--total", type=int, default=20000)
    parser.add_argument("--inflight", type=int, default=64)
    parser.add_argument("--warmup", type=int, default=1000)
    parser.add_argument("--timeout", type=int, default=180, help="seconds per program run")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "orvel-bench-invoke"))
    args = parser.parse_args()
    if "ORVEL_TEST_PKI" not in os.environ or not os.environ.get("DISPLAY"):
        sys.exit("invoke.py: run me inside tests/support/sandbox-run --display")

    programs = [("bare", os.path.abspath(args.bare))]
    shell_missing = not args.shell or not os.path.exists(args.shell)
    if shell_missing:
        print("note: no shell binary at %r; measuring the bare side only" % args.shell)
    else:
        programs.append(("bridge", os.path.abspath(args.shell)))
    address = "https://%s/app/tarnel?case=%s&calls=%d&total=%d&inflight=%d&warmup=%d" % (
        args.app_host, CASE, args.calls, args.total, args.inflight, args.warmup)

    os.makedirs(args.out, exist_ok=True)
    standin = StandIn(args.app_host, os.path.join(args.out, "standin.log"), pages_dir=PAGES_DIR)
    results = {}
    try:
        for round_no in range(1, args.rounds + 1):
            for mode, program in programs:
                name = "%s-%d" % (mode, round_no)
                report = measure(standin, program, address, args.out, name, args.timeout,
                                 mode == "bare")
                if report["mode"] != mode:
                    raise RunFailed("%s: the page found the %s channel" % (name, report["mode"]))
                results.setdefault(mode, []).append(report)
                print("%s done" % name, flush=True)
    except RunFailed as err:
        print("FAILED: %s" % err)
        return 2
    finally:
        standin.stop()

    print("\n%d sequential calls timed one by one (after %d warm-up calls); %d calls with %d in "
          "flight; %d round(s), medians below" % (args.calls, args.warmup, args.total,
                                                 args.inflight, args.rounds))
    print("engine: %s" % results["bare"][0]["user_agent"])
    print_rounds(results)
    within = print_table(results)
    if shell_missing:
        return SKIPPED
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
