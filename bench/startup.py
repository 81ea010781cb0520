#!/usr/bin/env python3
"""Start-up benchmark: the shell against the bare WebKitGTK window of bench/bare_webview.c.

For each run it starts the program on the panel's start address served by the platform
stand-in and measures, from the moment the process is started:
  - first request: when the stand-in receives the panel page's request;
  - load: when the page's load event has ended (the page reports Date.now() after it);
  - peak PSS and RSS of the whole process tree (the engine's processes included), sampled
    from /proc every 20 ms until the load plus a settling time;
  - peak RSS of the main process alone (the kernel's high-water mark) and its threads.
Runs alternate between the programs; each has a fresh home (cold engine caches) and stand-in.

    bench/startup.py --shell BUILD/orvel-tarnel --bare BUILD/bare_webview [--runs 5]

It enters tests/support/sandbox-run by itself when started outside it."""

import argparse
import json
import os
import statistics
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import Session, proctree  # noqa: E402

ENGINE_FLAGS = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}


class PeakSampler(threading.Thread):
    def __init__(self, pid, period_s=0.02):
        super().__init__(daemon=True)
        self.pid, self.period_s = pid, period_s
        self.peak_pss = self.peak_rss = 0
        self.samples = 0
        self._done = threading.Event()

    def run(self):
        while not self._done.is_set():
            pss, rss = proctree.memory_kib(self.pid)
            self.peak_pss, self.peak_rss = max(self.peak_pss, pss), max(self.peak_rss, rss)
            self.samples += 1
            self._done.wait(self.period_s)

    def stop(self):
        self._done.set()
        self.join()


def one_run(args, program, index):
    out_dir = os.path.join(args.out, "%s-%d" % (program, index))
    session = Session(args.shell, args.bare, args.app_host, out_dir)
    try:
        env = dict(ENGINE_FLAGS)
        if args.signin_off or program == "shell-off":
            env["ORVEL_SHARED_SIGNIN"] = "0"
        if program in ("shell", "shell-off"):
            app = session.launch(env=env)
        else:
            bare_args = ["--maximized"] if args.bare_maximized else []
            app = session.launch(*bare_args, session.start_address, binary=args.bare, env=env)
        sampler = PeakSampler(app.pid)
        sampler.start()
        try:
            load = session.wait_report(timeout_s=args.timeout, kind="load")
            request = session.wait_request(timeout_s=5, path="/app/tarnel")
            time.sleep(args.settle)  # memory after the load counts too
            main_peak_kib, threads = main_process(app.pid)
        finally:
            sampler.stop()
        return {
            "program": program,
            "first_request_ms": (request["t"] - app.started_wall) * 1000,
            "load_ms": load["at_ms"] - app.started_wall * 1000,
            "peak_pss_kib": sampler.peak_pss,
            "peak_rss_kib": sampler.peak_rss,
            "main_peak_rss_kib": main_peak_kib,
            "main_threads": threads,
            "samples": sampler.samples,
            "processes": len(proctree.tree(app.pid)),
        }
    finally:
        session.close()
        session.remove_output()


def main_process(pid):
    """(peak RSS KiB, threads) of the process itself."""
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()
    return int(fields["VmHWM"][0]), int(fields["Threads"][0])


def summary(rows, key):
    values = [r[key] for r in rows]
    return statistics.median(values), min(values), max(values)


COLUMNS = (("first request ms", "first_request_ms", 1), ("load ms", "load_ms", 1),
           ("peak PSS MiB", "peak_pss_kib", 1024), ("peak RSS MiB", "peak_rss_kib", 1024),
           ("main peak RSS MiB", "main_peak_rss_kib", 1024), ("main threads", "main_threads", 1))


def print_table(results, programs):
    row_format = "%-9s %4s" + "  %-22s" * len(COLUMNS)
    print()
    print(row_format % ("", "runs", *[title for title, _, _ in COLUMNS]))
    print(row_format % ("", "", *["median (min-max)"] * len(COLUMNS)))
    medians = {}
    for program in programs:
        rows = [r for r in results if r["program"] == program]
        cells = []
        for _, key, scale in COLUMNS:
            med, lo, hi = (v / scale for v in summary(rows, key))
            medians[(program, key)] = med
            cells.append("%7.1f (%.1f-%.1f)" % (med, lo, hi))
        print(row_format % (program, len(rows), *cells))
    if "shell-off" in programs and "shell" in programs:
        print("sign-in at launch adds %.1f ms to the first request (shell - shell-off medians)"
              % (medians[("shell", "first_request_ms")] - medians[("shell-off", "first_request_ms")]))
    if "bare" in programs and "shell" in programs:
        print(row_format % ("ratio", "", *[
            "%7.2f" % (medians[("shell", key)] / medians[("bare", key)])
            for _, key, _ in COLUMNS]))
        print("(ratio = shell median / bare median)")


def main():
    parser = argparse.ArgumentParser(description="start-up benchmark of the shell")
    parser.add_argument("--shell", help="the shell binary (build/orvel-tarnel)")
    parser.add_argument("--bare", required=True, help="bench's bare_webview binary")
    parser.add_argument("--only", choices=("shell", "bare", "shell-off"),
                        help="measure one program only")
    parser.add_argument("--runs", type=int, default=5, help="measured runs per program")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured runs per program")
    parser.add_argument("--settle", type=float, default=2.0,
                        help="seconds of memory sampling after the load")
    parser.add_argument("--timeout", type=float, default=60, help="seconds to wait for a load")
    parser.add_argument("--signin-off", action="store_true",
                        help="run the shell with ORVEL_SHARED_SIGNIN=0")
    parser.add_argument("--with-signin-off", action="store_true",
                        help="also run the shell with ORVEL_SHARED_SIGNIN=0 (program shell-off)")
    parser.add_argument("--bare-maximized", action="store_true",
                        help="open the bare window maximized, as the shell opens its main window")
    parser.add_argument("--app-host", default="app.orvel.test")
    parser.add_argument("--json", help="also write every run's numbers to this file")
    parser.add_argument("--out", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                      "orvel-bench-startup"))
    args = parser.parse_args()
    programs = [args.only] if args.only else ["bare", "shell"]
    if args.with_signin_off and "shell-off" not in programs:
        programs.append("shell-off")
    if any(p.startswith("shell") for p in programs) and not args.shell:
        parser.error("--shell is needed unless --only bare")
    if "ORVEL_TEST_PKI" not in os.environ:
        sandbox = os.path.join(ROOT, "tests", "support", "sandbox-run")
        os.execv(sandbox, [sandbox, "--display", "--keyring", "--", sys.executable] + sys.argv)
    for name in ("shell", "bare"):
        path = getattr(args, name)
        if path:
            setattr(args, name, os.path.abspath(path))

    results = []
    for index in range(args.warmup + args.runs):
        for program in programs:
            row = one_run(args, program, index)
            measured = index >= args.warmup
            print("%s %-5s run %d: first request %.0f ms, load %.0f ms, peak PSS %.1f MiB, "
                  "RSS %.1f MiB, main %.1f MiB, %d threads, %d processes" % (
                      "   " if measured else "(w)", program, index, row["first_request_ms"],
                      row["load_ms"], row["peak_pss_kib"] / 1024, row["peak_rss_kib"] / 1024,
                      row["main_peak_rss_kib"] / 1024, row["main_threads"], row["processes"]),
                  flush=True)
            if measured:
                results.append(row)
    print_table(results, programs)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
