#!/usr/bin/env python3
"""Command-bridge benchmark: the page-to-native call round trip through the shell's bridge
against a bare WebKitGTK script-message-with-reply round trip, in the same run.

    bench/invoke.py --shell BUILD/orvel-tarnel --bare BUILD/bare_invoke [--rounds N]

It enters tests/support/sandbox-run --display by itself when started outside it.

Each round starts the bare program and the shell, taking turns at going first, on the panel
address with case=bench_invoke, where the stand-in serves bench/pages/bench_invoke.html
cross-origin isolated; its script (bench_invoke.js) times `calls` sequential calls one by one
(p50, p99) and `total` calls with `inflight` of them outstanding (calls per second), and reports
the figures. The table shows medians over the rounds, the bridge's cost over the bare round trip
(see print_table) and whether it is within the target. Exit status: 0 measured, 2 a run failed, 77
the shell is missing (the bare side is still measured)."""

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


def main_process_rss_mib(pid):
    """The program's own resident set (not the engine's processes), in MiB."""
    with open("/proc/%d/status" % pid, encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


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
        else:
            report["rss_mib"] = main_process_rss_mib(app.proc.pid)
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
    ("main process RSS (MiB)", "rss_mib", "%.1f", False),
)


def overhead(bare, bridge, more_is_better):
    """What the bridge adds to the bare cost per call, as a fraction."""
    return bare / bridge - 1 if more_is_better else bridge / bare - 1


def figures(report):
    """A run's figures: each the median over the page's passes, and the program's RSS at the
    end."""
    out = {field: statistics.median(p[field] for p in report["passes"])
           for _, field, _, _ in ROWS if field != "rss_mib"}
    out["rss_mib"] = report["rss_mib"]
    return out


def print_rounds(reports):
    for mode in sorted(reports):
        for i, r in enumerate(reports[mode], 1):
            f = figures(r)
            print("  %-6s round %d: p50 %.0f us, p99 %.0f us, mean %.1f us, %.0f calls/s "
                  "(passes: %s calls/s)" % (mode, i, f["p50_us"], f["p99_us"], f["mean_us"],
                                            f["throughput_per_s"], " ".join(
                                                "%.0f" % p["throughput_per_s"]
                                                for p in r["passes"])))


def print_table(reports):
    """Medians over the rounds; the bridge's cost is the median of the rounds' own costs, each
    bridge run set against the bare run of its round, so that a machine getting busier or
    quieter between rounds counts less."""
    within = True
    results = {mode: [figures(r) for r in runs] for mode, runs in reports.items()}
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
            # The mean and the memory only explain the other rows; they are no targets.
            if field not in ("mean_us", "rss_mib") and cost > TARGET_OVERHEAD:
                within = False
                line += " over"
        print(line)
    if paired:
        print("\ntarget: the bridge adds at most %d%%: %s"
              % (TARGET_OVERHEAD * 100, "met" if within else "MISSED"))
    return within


def run_rounds(rounds, programs, measure_one, done):
    """Runs each (mode, program) once a round and gives {mode: [report]}; `measure_one(program,
    name, bare)` makes a run's report and `done(name, report)` hears of it."""
    reports = {}
    for round_no in range(1, rounds + 1):
        # Alternating the order keeps "who ran first" out of the comparison.
        for mode, program in programs if round_no % 2 else programs[::-1]:
            name = "%s-%d" % (mode, round_no)
            report = measure_one(program, name, mode == "bare")
            if report["mode"] != mode:
                raise RunFailed("%s: the page found the %s channel" % (name, report["mode"]))
            reports.setdefault(mode, []).append(report)
            done(name, report)
    return reports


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
    parser.add_argument("--passes", type=int, default=3,
                        help="measurements per program run after the warm-up")
    parser.add_argument("--timeout", type=int, default=180, help="seconds per program run")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "orvel-bench-invoke"))
    args = parser.parse_args()
    if "ORVEL_TEST_PKI" not in os.environ:
        sandbox = os.path.join(os.path.dirname(HERE), "tests", "support", "sandbox-run")
        os.execv(sandbox, [sandbox, "--display", "--", sys.executable] + sys.argv)
    if not os.environ.get("DISPLAY"):
        sys.exit("invoke.py: run me inside tests/support/sandbox-run --display")

    programs = [("bare", os.path.abspath(args.bare))]
    shell_missing = not args.shell or not os.path.exists(args.shell)
    if shell_missing:
        print("note: no shell binary at %r; measuring the bare side only" % args.shell)
    else:
        programs.append(("bridge", os.path.abspath(args.shell)))
    address = ("https://%s/app/tarnel?case=%s&calls=%d&total=%d&inflight=%d&warmup=%d&passes=%d"
               % (args.app_host, CASE, args.calls, args.total, args.inflight, args.warmup,
                  args.passes))

    os.makedirs(args.out, exist_ok=True)
    for name in os.listdir(args.out):  # the previous run's program output
        if name.startswith(("bare-", "bridge-")) and name.endswith((".stdout", ".stderr")):
            os.remove(os.path.join(args.out, name))
    load_before = os.getloadavg()[0]
    standin = StandIn(args.app_host, os.path.join(args.out, "standin.log"), pages_dir=PAGES_DIR)
    try:
        reports = run_rounds(
            args.rounds, programs,
            lambda program, name, bare: measure(standin, program, address, args.out, name,
                                                args.timeout, bare),
            lambda name, report: print("%s done" % name, flush=True))
    except RunFailed as err:
        print("FAILED: %s" % err)
        return 2
    finally:
        standin.stop()

    print("\n%d sequential calls timed one by one, then %d calls with %d in flight; %d passes "
          "after %d warm-up calls in each of %d round(s); medians" % (
              args.calls, args.total, args.inflight, args.passes, args.warmup, args.rounds))
    first = reports["bare"][0]
    print("engine: %s; timer step %.0f us" % (first["user_agent"], first["resolution_us"]))
    print("load average (1 min): %.1f before, %.1f after, on %d CPUs" % (
        load_before, os.getloadavg()[0], os.cpu_count()))
    print_rounds(reports)
    print_table(reports)
    return SKIPPED if shell_missing else 0


if __name__ == "__main__":
    sys.exit(main())
