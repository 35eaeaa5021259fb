#!/usr/bin/env python3
"""Instructions per call of the scanner's reads, counted by callgrind.

    bench/instructions.py [BUILD_DIR]

Times of a read vary by a third between runs on a shared machine; the
instructions it executes do not. Each case runs one benchmark of
bench_scanner under valgrind's callgrind and divides the instructions spent
inside one function (inclusive) by the number of calls to it: a thorough and
a plain scan of a picture without a code, each second chance alone on it, and
the direct ZXing::ReadBarcode they are compared with. Cases run in parallel.
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

SIZES = ["640x480", "1280x720"]
STRATEGIES = ["plain", "downscaled", "inverted", "regions", "binarizer", "halved", "halvedbinarizer",
              "turned10", "turned-10", "turned20", "turned-20", "enlarged150", "linearenlarged150",
              "quarterturns", "quietzone", "tilted", "smallupright"]


def cases():
    for size in SIZES:
        yield f"effort/{size}/nocode-plain/zxing/", "ZXing::ReadBarcode("
        yield f"effort/{size}/nocode-plain/zebrant/", "Zebrant::readStillImage"
        yield f"effort/{size}/nocode-thorough/zebrant/", "Zebrant::readStillImage"
        for strategy in STRATEGIES:
            yield f"secondchance/{size}/nocode/{strategy}/", "Zebrant::readWithStrategy"


def per_call(profile, function):
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", profile],
                               capture_output=True, text=True, check=True).stdout
    inclusive = None
    for line in annotated.splitlines():
        match = re.match(r"\s*([\d,]+) \([^)]*\)\s+\?\?\?:(.*) \[", line)
        if match and match.group(2).startswith(function):
            inclusive = int(match.group(1).replace(",", ""))
            break
    names, calls, callee = {}, 0, None
    with open(profile) as lines:
        for line in lines:
            match = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
            if match:
                kind, number, name = match.groups()
                if name:
                    names[number] = name
                if kind == "cfn":
                    callee = names[number]
                continue
            match = re.match(r"calls=(\d+)", line)
            if match and callee and callee.startswith(function):
                calls += int(match.group(1))
    return inclusive / calls if inclusive and calls else None


def measure(binary, folder, case):
    benchmark, function = case
    profile = os.path.join(folder, re.sub(r"\W", "_", benchmark) + ".callgrind")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, binary,
                    "--benchmark_filter=" + benchmark, "--benchmark_repetitions=1",
                    "--benchmark_min_time=0.001"],
                   capture_output=True, check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return benchmark, per_call(profile, function)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    binary = os.path.join(build, "bench", "bench_scanner")
    jobs = int(os.environ.get("ZEBRANT_JOBS", os.cpu_count() or 1))
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = dict(pool.map(lambda case: measure(binary, folder, case), list(cases())))
    print("| case | million instructions per call | direct reads |")
    print("|---|---:|---:|")
    for benchmark, count in results.items():
        size = benchmark.split("/")[1]
        direct = results.get(f"effort/{size}/nocode-plain/zxing/")
        ratio = f"{count / direct:.2f}" if count and direct else "-"
        shown = f"{count / 1e6:.1f}" if count else "-"
        print(f"| {benchmark.rstrip('/')} | {shown} | {ratio} |")


if __name__ == "__main__":
    main()
