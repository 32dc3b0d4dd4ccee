#!/usr/bin/env python3
"""Runs call_bench several times, started as a CI step or a test runner starts it (Python's
subprocess with its output captured), and prints each run's ratios to the floor and their
medians.

close_fds=True (Python's default) starts it with fork and exec, close_fds=False with
posix_spawn; --shell puts `bash -c` in between. Run from the build folder's bench/:

    python3 ../../bench/run_bench.py [--runs 3] [--close-fds both|true|false] [--shell]
                                     [--host ./call_bench_host] [--verbose]
"""
import argparse
import re
import statistics
import subprocess
import sys

GOALS = {  # scenario: highest p99 ratio to the floor
    "idle, 1 client(s)": 2.0,
    "idle, 200 client(s)": 3.0,
    "announcing, 1 client(s)": 2.0,
    "announcing, 200 client(s)": 3.0,
}
RATIO = re.compile(r"^ratio vexo\s+(.+?)\s+p50 ([\d.]+)x\s+p99 ([\d.]+)x")
ROW = re.compile(r"^(\w+)\s+(.+?)\s+sent\s+(\d+) answered\s+(\d+)\s+p50\s+([\d.]+) us\s+"
                 r"p99\s+([\d.]+) us\s+max\s+([\d.]+) us")


def run_once(close_fds, shell, host):
    argv = ["./call_bench", host, "./call_floor_server"]
    if shell:
        argv = ["bash", "-c", " ".join(argv)]
    done = subprocess.run(argv, capture_output=True, close_fds=close_fds, text=True)
    if done.returncode != 0:
        sys.exit(f"call_bench failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    p99 = {}
    unanswered = []
    idle_200 = {}  # target: (p99, max) in ms
    for line in done.stdout.splitlines():
        m = RATIO.match(line)
        if m:
            p99[m.group(1)] = float(m.group(3))
        m = ROW.match(line)
        if m and m.group(3) != m.group(4):
            unanswered.append(line)
        if m and m.group(2) == "idle, 200 client(s)":
            idle_200[m.group(1)] = (float(m.group(6)) / 1000, float(m.group(7)) / 1000)
    return p99, unanswered, idle_200, done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--close-fds", choices=["both", "true", "false"], default="both")
    parser.add_argument("--shell", action="store_true", help="start it through bash -c")
    parser.add_argument("--verbose", action="store_true", help="print each run's whole output")
    parser.add_argument("--host", default="./call_bench_host", help="the hosted program to run")
    args = parser.parse_args()
    ways = {"both": [True, False], "true": [True], "false": [False]}[args.close_fds]
    held = True
    for close_fds in ways:
        runs = []
        for k in range(args.runs):
            p99, unanswered, idle_200, output = run_once(close_fds, args.shell, args.host)
            if args.verbose:
                print(output)
            print(f"close_fds={close_fds} run {k + 1}: p99 to the floor's: "
                  + "  ".join(f"{s} {p99.get(s, float('nan')):.2f}x" for s in GOALS))
            print("  idle, 200 clients: " + "  ".join(
                f"{target} p99 {v[0]:.1f} ms max {v[1]:.1f} ms" for target, v in idle_200.items()),
                flush=True)
            for line in unanswered:
                print("  unanswered:", line)
                held = False
            runs.append(p99)
        print(f"close_fds={close_fds} medians of {args.runs}:")
        for scenario, goal in GOALS.items():
            median = statistics.median(r.get(scenario, float("inf")) for r in runs)
            ok = median <= goal
            held = held and ok
            print(f"  {scenario:<26} p99 {median:5.2f}x  (goal {goal:.0f}x) {'ok' if ok else 'MISSED'}")
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
