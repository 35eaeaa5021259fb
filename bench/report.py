#!/usr/bin/env python3
"""Prints the benchmark table: every case against its reference, measured in
the same run. Benchmark names are CASE/SUBJECT; the subject 'zebrant' is ours,
every other subject of the same case is a reference, and the ratio is ours
divided by the fastest reference. Cases whose names end in '/rate' report a
throughput where higher is better."""

import json
import sys
from collections import defaultdict

# Targets: the largest acceptable ratio (or the smallest, for rates).
TARGETS = [
    ("encode/aztec/", 0.5, "at most half the faster peer"),
    ("encode/", 1.0, "no slower than the faster peer"),
    ("render/", 2.0, "at most 2x the floor"),
    ("scan/", 1.03, "at most 1.03x the direct read"),
    ("video/", 0.97, "at least 0.97x the raw rate"),
]


def target_for(case):
    for prefix, limit, text in TARGETS:
        if case.startswith(prefix):
            return limit, text
    return None, ""


def main(paths):
    times = defaultdict(dict)
    rates = defaultdict(dict)
    context = None
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data["benchmarks"]:
            if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"])
            case, _, subject = name.rpartition("/")
            if "rate" in b:
                rates[case][subject] = b["rate"]
            times[case][subject] = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]

    if context:
        print(f"machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, {context.get('date', '')}")
    print(f"{'case':44} {'zebrant':>12} {'reference':>22} {'ratio':>7}  target")
    failed = 0
    for case in sorted(times):
        subjects = times[case]
        ours = subjects.get("zebrant")
        refs = {k: v for k, v in subjects.items() if k != "zebrant"}
        if ours is None or not refs:
            continue
        if case in rates and "zebrant" in rates[case]:
            ours_rate = rates[case]["zebrant"]
            ref_name, ref_rate = max(((k, v) for k, v in rates[case].items() if k != "zebrant"),
                                     key=lambda kv: kv[1])
            ratio = ours_rate / ref_rate
            limit, text = target_for(case)
            ok = limit is None or ratio >= limit
            print(f"{case:44} {ours_rate:9.1f}/s {ref_name + f' {ref_rate:.1f}/s':>22} {ratio:7.3f}  "
                  f"{text} {'ok' if ok else 'MISSED'}")
        else:
            ref_name, ref_time = min(refs.items(), key=lambda kv: kv[1])
            ratio = ours / ref_time
            limit, text = target_for(case)
            ok = limit is None or ratio <= limit
            print(f"{case:44} {ours:9.1f} us {ref_name + f' {ref_time:.1f} us':>22} {ratio:7.3f}  "
                  f"{text} {'ok' if ok else 'MISSED'}")
        failed += 0 if ok else 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
