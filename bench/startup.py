#!/usr/bin/env python3
"""Times separate runs of `zebrant encode` against zint, the way scripts call
them: one process per label. Prints a JSON file in Google Benchmark's shape
(case startup/SYMBOL/SUBJECT, the median over rounds of the mean time of one
run), which report.py reads beside the other benchmarks.
    startup.py ZEBRANT [RUNS_PER_ROUND] [ROUNDS]"""

import json
import os
import shutil
import statistics
import sys
import tempfile
import time

# zint's symbology numbers: 58 QR Code, 20 Code 128.
CASES = [
    ("qr-png", ["encode", "-t", "qr", "-o", "{out}.png", "Hello, startup"], ["-b", "58", "-o", "{out}.png", "-d", "Hello, startup"]),
    ("code128-png", ["encode", "-t", "code128", "-o", "{out}.png", "STARTUP-128"], ["-b", "20", "-o", "{out}.png", "-d", "STARTUP-128"]),
]


def run_once(argv):
    # posix_spawn and waitpid: far less overhead of our own than subprocess.
    with open(os.devnull, "wb") as null:
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv} failed")


def per_run_us(argv, runs):
    start = time.perf_counter()
    for _ in range(runs):
        run_once(argv)
    return (time.perf_counter() - start) / runs * 1e6


def main():
    zebrant = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    zint = shutil.which("zint")
    env = dict(os.environ)
    out_dir = tempfile.mkdtemp()
    benchmarks = []
    for case, ours, theirs in CASES:
        out = os.path.join(out_dir, case)
        subjects = {"zebrant": [zebrant] + [a.format(out=out) for a in ours]}
        if zint:
            subjects["zint"] = [zint] + [a.format(out=out) for a in theirs]
        times = {name: [] for name in subjects}
        for _ in range(rounds):  # interleaved, so a busy spell hits both
            for name, argv in subjects.items():
                times[name].append(per_run_us(argv, runs))
        for name, samples in times.items():
            benchmarks.append({"name": f"startup/{case}/{name}", "run_name": f"startup/{case}/{name}",
                               "aggregate_name": "median", "real_time": statistics.median(samples),
                               "time_unit": "us"})
    shutil.rmtree(out_dir, ignore_errors=True)
    json.dump({"context": {}, "benchmarks": benchmarks}, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
