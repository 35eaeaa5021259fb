#!/usr/bin/env bash
# Runs every benchmark of a build folder and prints one table of ratios.
#   bench/run-benchmarks.sh BUILD_DIR [extra Google Benchmark flags]
set -euo pipefail
build=${1:?usage: run-benchmarks.sh BUILD_DIR}
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for exe in "$build"/bench/bench_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    name=$(basename "$exe")
    echo "running $name ..." >&2
    # Repetitions of a case and its references are interleaved in random
    # order, so that a busy spell of the machine does not fall on one of them.
    "$exe" --benchmark_format=console --benchmark_out="$out/$name.json" --benchmark_out_format=json \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true "$@" >&2
done
# One process per symbol, as scripts call the tool: against zint when it is there.
if [ -x "$build/tools/zebrant/zebrant" ]; then
    echo "running startup.py ..." >&2
    python3 "$(dirname "$0")/startup.py" "$build/tools/zebrant/zebrant" > "$out/startup.json"
fi
python3 "$(dirname "$0")/report.py" "$out"/*.json
# The held-out photo batch beside the raw reader and zbarimg.
if [ -x "$build/bench/slanted_photos" ]; then
    echo "running photo-comparison.sh ..." >&2
    "$(dirname "$0")/photo-comparison.sh" "$build"
fi
