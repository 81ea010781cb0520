#!/usr/bin/env python3
"""Self-updater benchmark: installer bytes handed from a page to the shell in base64 chunks
through orvel_update_chunk, against the same texts posted to bench/bare_invoke's bare WebKitGTK
message handler, in the same run.

    bench/update.py --shell BUILD/orvel-tarnel --bare BUILD/bare_invoke [--rounds N]
                    [--chunks 100] [--chunk-kib 1024]

It enters tests/support/sandbox-run --display by itself when started outside it. Each round
runs both programs, taking turns at going first, on the panel address with case=bench_update
(bench/pages/bench_update.js). The page sends one untimed chunk, pauses while the program's
resident set is read ("after the first chunk"), then times the remaining chunks; the resident
set is read again when the page reports ("after the last chunk"). The table shows medians over
the rounds: MB/s of installer bytes, the shell against the bare channel, and the shell's RSS
growth. Targets: at least 0.8 x the bare channel's throughput, RSS growth under 20 MB. Exit
status: 0 measured, 2 a run failed, 77 the shell is missing."""

import argparse
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from harness import App, StandIn, WaitTimeout  # noqa: E402
from invoke import RunFailed, environment, main_process_rss_mib, run_rounds  # noqa: E402

CASE = "bench_update"
PAGES_DIR = os.path.join(HERE, "pages")
TARGET_RATIO = 0.8
TARGET_GROWTH_MB = 20
SKIPPED = 77


def measure(standin, program, address, out_dir, name, timeout_s, bare):
    standin.reset()
    with tempfile.TemporaryDirectory(prefix="orvel-bench-update-") as home:
        env = environment(home, bare)
        env.update(TMPDIR=home, ORVEL_SHARED_SIGNIN="0")  # the download lands in the run's home
        app = App([program, address], env, out_dir, name)
        try:
            first = standin.wait_report(timeout_s, where=lambda r: r["kind"] in (
                "bench-update-first", "bench-update-error"), case=CASE)
            rss_first = main_process_rss_mib(app.proc.pid)
            report = standin.wait_report(timeout_s, where=lambda r: r["kind"] in (
                "bench-update", "bench-update-error"), case=CASE)
            rss_last = main_process_rss_mib(app.proc.pid)
        except WaitTimeout as err:
            state = "running" if app.running() else "exit %s" % app.proc.returncode
            raise RunFailed("%s (%s): %s; stderr in %s" % (name, state, err, app.stderr_path))
        finally:
            app.stop()
    for r in (first, report):
        if r["kind"] == "bench-update-error":
            raise RunFailed("%s: the page failed: %s" % (name, r.get("message")))
    report.update(rss_first_mib=rss_first, rss_last_mib=rss_last)
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell", help="the shell binary (orvel-tarnel)")
    parser.add_argument("--bare", required=True, help="bench/bare_invoke")
    parser.add_argument("--app-host", default="app.orvel.test")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--chunks", type=int, default=100)
    parser.add_argument("--chunk-kib", type=int, default=1024)
    parser.add_argument("--timeout", type=int, default=300, help="seconds per program run")
    parser.add_argument("--noop", action="store_true",
                        help="also send the texts through the bridge to a command that ignores "
                             "them (orvel_app_ready): the bridge's share of the cost")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "orvel-bench-update"))
    args = parser.parse_args()
    if "ORVEL_TEST_PKI" not in os.environ:
        sandbox = os.path.join(os.path.dirname(HERE), "tests", "support", "sandbox-run")
        os.execv(sandbox, [sandbox, "--display", "--", sys.executable] + sys.argv)

    programs = [("bare", os.path.abspath(args.bare))]
    shell_missing = not args.shell or not os.path.exists(args.shell)
    if shell_missing:
        print("note: no shell binary at %r; measuring the bare side only" % args.shell)
    else:
        programs.append(("bridge", os.path.abspath(args.shell)))
        if args.noop:
            programs.append(("noop", os.path.abspath(args.shell)))
    address = "https://%s/app/tarnel?case=%s&chunks=%d&chunk_kib=%d" % (
        args.app_host, CASE, args.chunks, args.chunk_kib)
    os.makedirs(args.out, exist_ok=True)
    load_before = os.getloadavg()[0]
    standin = StandIn(args.app_host, os.path.join(args.out, "standin.log"), pages_dir=PAGES_DIR)
    try:
        reports = run_rounds(
            args.rounds, programs,
            lambda program, name, bare: measure(
                standin, program, address + ("&noop=1" if name.startswith("noop") else ""),
                args.out, name, args.timeout, bare),
            lambda name, r: print("%s: %.1f MB/s, RSS %.1f -> %.1f MiB" % (
                name, r["mb_per_s"], r["rss_first_mib"], r["rss_last_mib"]), flush=True))
    except RunFailed as err:
        print("FAILED: %s" % err)
        return 2
    finally:
        standin.stop()

    mib = args.chunk_kib / 1024
    print("\n%d chunks of %g MiB (%.0f MB of installer bytes, base64 on the channel), the first "
          "untimed; %d round(s); medians" % (args.chunks, mib, args.chunks * mib * 1.048576,
                                             args.rounds))
    print("engine: %s" % reports["bare"][0]["user_agent"])
    print("load average (1 min): %.1f before, %.1f after, on %d CPUs"
          % (load_before, os.getloadavg()[0], os.cpu_count()))
    med = {m: {f: statistics.median(r[f] for r in runs)
               for f in ("mb_per_s", "rss_first_mib", "rss_last_mib")}
           for m, runs in reports.items()}
    print("\n%-34s" % "" + "".join("%12s" % m for m in sorted(med)))
    for label, field in (("throughput (MB/s)", "mb_per_s"),
                         ("main process RSS, first chunk (MiB)", "rss_first_mib"),
                         ("main process RSS, last chunk (MiB)", "rss_last_mib")):
        print("%-34s" % label + "".join("%12.1f" % med[m][field] for m in sorted(med)))
    if shell_missing:
        return SKIPPED
    ratio = statistics.median(b["mb_per_s"] / a["mb_per_s"]
                              for a, b in zip(reports["bare"], reports["bridge"]))
    growth = statistics.median((r["rss_last_mib"] - r["rss_first_mib"]) * 1.048576
                               for r in reports["bridge"])
    print("\nshell / bare throughput: %.2f (target >= %.1f: %s)"
          % (ratio, TARGET_RATIO, "met" if ratio >= TARGET_RATIO else "MISSED"))
    print("shell RSS growth over the transfer: %.1f MB (target < %d MB: %s)"
          % (growth, TARGET_GROWTH_MB, "met" if growth < TARGET_GROWTH_MB else "MISSED"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
