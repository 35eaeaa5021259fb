#!/usr/bin/env python3
"""Prints the benchmark table: every case against its reference, measured in
the same run. Benchmark names are CASE/SUBJECT; the subject 'zebrant' is ours,
every other subject of the same case is a reference, and the ratio is ours
divided by the fastest reference. Cases with a 'rate' counter report a
throughput where higher is better; a reference with a 'frames' counter cannot
go faster than that many frames a second, because that is the rate at which
frames arrive. Cases that no peer accepts are printed with our time alone."""

import json
import re
import sys
from collections import defaultdict

# Targets by case prefix and suffix: the largest acceptable ratio (or the
# smallest, for rates); None prints the ratio without a target.
TARGETS = [
    ("encode/aztec/", "", 0.5, "at most half the faster peer"),
    ("encode/", "", 1.0, "no slower than the faster peer"),
    ("render/", "", 2.0, "at most 2x the floor"),
    ("scan/", "-converted", None, "converted by both, no target"),
    ("scan/", "", 1.03, "at most 1.03x the direct read"),
    ("effort/", "nocode-thorough", 8.0, "at most 8 direct reads"),
    ("effort/", "-plain", 1.03, "at most 1.03x the direct read"),
    ("effort/", "code-thorough", 1.03, "at most 1.03x the direct read"),
    ("readbudget/", "", None, "a whole call on a costly picture, no reference"),
    ("svg/", "", 2.0, "audited (one more XML parse) and drawn, at most 2x the drawing"),
    ("video/latency", "", None, "frame to answer, one frame at a time"),
    ("video/", "-code-pool-idle", 0.97, "at least 0.97x the raw rate"),
    ("video/", "", 0.95, "at least 0.95x the raw rate"),
    ("qml/", "", None, "element against the library alone"),
    ("startup/", "", 3.0, "one run at most 3x zint's"),
]

# Google Benchmark appends run options to the name.
OPTION = re.compile(r"/(iterations|repeats|min_time|threads):[^/]*|/(manual_time|real_time)")


def target_for(case):
    for prefix, suffix, limit, text in TARGETS:
        if case.startswith(prefix) and case.endswith(suffix):
            return limit, text
    return None, ""


def verdict(limit, ok):
    return "" if limit is None else ("ok" if ok else "MISSED")


def main(paths):
    runs = defaultdict(dict)
    context = None
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data["benchmarks"]:
            if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
                continue
            name = OPTION.sub("", b.get("run_name", b["name"]))
            case, _, subject = name.rpartition("/")
            b["us"] = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            runs[case][subject] = b

    if context:
        print(f"machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, {context.get('date', '')}")
    print(f"{'case':44} {'zebrant':>12} {'reference':>24} {'ratio':>7}  target")
    for case in sorted(runs, key=lambda c: [int(p) if p.isdigit() else p for p in c.split("/")]):
        subjects = runs[case]
        ours = subjects.get("zebrant")
        refs = {k: v for k, v in subjects.items() if k != "zebrant"}
        if ours is None:
            continue
        limit, text = target_for(case)
        if not refs and "raw_rate" in ours:
            ratio = ours["ratio"]
            ok = limit is None or ratio >= limit
            print(f"{case:44} {ours['rate']:9.1f}/s {'zxing-raw ' + format(ours['raw_rate'], '.1f') + '/s':>24} "
                  f"{ratio:7.3f}  {text} {verdict(limit, ok)}")
            continue
        if not refs and "median_ms" in ours:
            print(f"{case:44} {ours['median_ms']:6.2f} ms median, {ours['p99_ms']:.2f} ms p99 "
                  f"(raw read {ours['raw_median_ms']:.2f} ms)  {text}")
            continue
        if not refs and "frames" in ours:
            print(f"{case:44} {ours['frames']:6.1f} frames {'until the code is reported':>24}")
            continue
        if not refs:
            print(f"{case:44} {ours['us']:9.1f} us {'no peer accepts it':>24} {'-':>7}")
            continue
        if "rate" in ours:
            def capped(b):
                return min(b.get("rate", 0.0), b.get("frames", float("inf")))
            ref_name, ref = max(refs.items(), key=lambda kv: capped(kv[1]))
            ratio = ours["rate"] / capped(ref)
            ok = limit is None or ratio >= limit
            extra = ""
            if "dropped" in ours:
                extra = f" (dropped {ours['dropped']:.0f}, after the last frame {ours.get('backlog', 0):.0f})"
            elif "found" in ours:
                extra = f" (code reported in {100 * ours['found']:.0f}% of the frames read)"
            print(f"{case:44} {ours['rate']:9.1f}/s {ref_name + f' {capped(ref):.1f}/s':>24} {ratio:7.3f}  "
                  f"{text} {verdict(limit, ok)}{extra}")
        else:
            ref_name, ref = min(refs.items(), key=lambda kv: kv[1]["us"])
            ref_us = ref["us"]
            ratio = ours["us"] / ref_us
            ok = limit is None or ratio <= limit
            print(f"{case:44} {ours['us']:9.1f} us {ref_name + f' {ref_us:.1f} us':>24} "
                  f"{ratio:7.3f}  {text} {verdict(limit, ok)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
