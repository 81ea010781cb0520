#!/usr/bin/env python3
"""Switch benchmark: `orvel-tarnel --orvel-signin-state` against `secret-tool lookup` of the same
vault item, in a private keyring.

For each case (no record in the vault, a record in the vault) the programs take turns; each run
is timed from the start of the process to its end (wall clock) and its peak RSS is the kernel's
(`ru_maxrss`, read by GNU time). The table shows median, minimum and maximum, and the ratio
of each shell to secret-tool.

    bench/switch.py --shell BUILD/orvel-tarnel [--shell OTHER/orvel-tarnel] [--runs 50]

It enters tests/support/sandbox-run --keyring by itself when started outside it."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECORD = ('{"v":1,"user_id":"u-bench","refresh_token":"rt-bench-0123456789",'
          '"updated_at":1700000000000}')


def timed(argv, env, allowed=(0,)):
    """(wall ms, peak RSS KiB, stdout) of one run of `argv`.

    The peak comes from GNU time: the kernel's peak of a process counts the memory of the
    process it was forked from, and a small parent keeps that floor low (about 1 MiB here
    against Python's 15), the same for every program measured."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        ran = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, *argv],
                             env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        wall_ms = (time.perf_counter() - start) * 1000
        rss_kib = int(peak.read().split()[-1])
    if ran.returncode not in allowed:
        sys.exit("%s exited with %d" % (argv[0], ran.returncode))
    return wall_ms, rss_kib, ran.stdout.decode()


def secret_tool(*args, stdin=None, check=True):
    subprocess.run(["secret-tool", *args], input=stdin, check=check, text=True,
                   stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description="state switch against secret-tool lookup")
    parser.add_argument("--shell", action="append", required=True,
                        help="an orvel-tarnel binary (repeat to compare builds)")
    parser.add_argument("--runs", type=int, default=50, help="measured runs per program and case")
    parser.add_argument("--warmup", type=int, default=3, help="unmeasured runs per program")
    parser.add_argument("--service", default="test.orvel.desktop.signin",
                        help="the build's vault service (ORVEL_SIGNIN_VAULT_SERVICE)")
    args = parser.parse_args()
    if "ORVEL_TEST_PKI" not in os.environ:
        sandbox = os.path.join(ROOT, "tests", "support", "sandbox-run")
        os.execv(sandbox, [sandbox, "--keyring", "--", sys.executable] + sys.argv)

    shells = [os.path.abspath(path) for path in args.shell]
    labels = ["shell"] if len(shells) == 1 else [
        os.path.basename(os.path.dirname(path)) for path in shells]
    item = ["service", args.service, "username", "shared"]
    env = dict(os.environ, ORVEL_SIGNIN_DIR=tempfile.mkdtemp(prefix="orvel-bench-switch-"))
    env.pop("DISPLAY", None)
    programs = [(label, [path, "--orvel-signin-state"]) for label, path in zip(labels, shells)]
    programs.append(("secret-tool", ["secret-tool", "lookup", *item]))

    print("load average %.2f %.2f %.2f" % os.getloadavg())
    for case in ("no record", "record"):
        secret_tool("clear", *item, check=False)
        if case == "record":
            secret_tool("store", "--label=bench", *item, "target", "default", stdin=RECORD)
        expected = "shared sign-in: %s\n" % ("signed in" if case == "record" else "signed out")
        rows = {label: [] for label, _ in programs}
        for index in range(args.warmup + args.runs):
            # Take turns at going first.
            order = programs if index % 2 == 0 else programs[::-1]
            for label, argv in order:
                # secret-tool ends with 1 when it finds no item.
                allowed = (0, 1) if label == "secret-tool" else (0,)
                wall_ms, rss_kib, out = timed(argv, env, allowed)
                if label != "secret-tool" and out != expected:
                    sys.exit("%s answered %r" % (label, out))
                if index >= args.warmup:
                    rows[label].append((wall_ms, rss_kib))
        print("\n%s (%d runs each)" % (case, args.runs))
        print("%-14s %-24s %-24s %s" % ("", "wall ms median (min-max)",
                                        "peak RSS MiB median (min-max)", "ratio to secret-tool"))
        base = statistics.median(w for w, _ in rows["secret-tool"])
        for label, _ in programs:
            walls = [w for w, _ in rows[label]]
            rss = [r / 1024 for _, r in rows[label]]
            print("%-14s %6.1f (%.1f-%.1f)%8s %6.1f (%.1f-%.1f)%10s %.2f" % (
                label, statistics.median(walls), min(walls), max(walls), "",
                statistics.median(rss), min(rss), max(rss), "",
                statistics.median(walls) / base))
    secret_tool("clear", *item, check=False)


if __name__ == "__main__":
    main()
