#!/usr/bin/env bash
# Runs every libFuzzer target of a build folder for SECONDS each.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS] [extra libFuzzer flags]
# Each target starts from a scratch copy of its committed seed corpus, so the
# inputs it discovers do not grow fuzz/corpus/. Findings (crash-*, leak-*,
# timeout-*, oom-*) are kept in BUILD_DIR/fuzz/findings/<target>/ with the log.
# Prints per target the executions run and whether anything was found; exits
# non-zero when any target found something or could not run.
set -euo pipefail

build=${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS] [libFuzzer flags]}
seconds=${2:-180}
shift $(( $# >= 2 ? 2 : 1 ))
list="$build/fuzz/fuzzers.list"
if [ ! -f "$list" ]; then
    echo "run-fuzzers.sh: $list not found; configure with -DZEBRANT_BUILD_FUZZERS=ON" >&2
    exit 2
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/tests/sanitizer/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
summary=()
while IFS=$'\t' read -r name executable corpus dictionary; do
    [ -n "$name" ] || continue
    findings="$build/fuzz/findings/$name"
    rm -rf "$findings"
    mkdir -p "$findings" "$scratch/$name"
    cp -R "$corpus"/. "$scratch/$name"/
    # An execution on the largest pictures (16 megapixels of fine stripes or
    # squares) takes about 30 s in this instrumented build; with the reader's
    # cost unbounded the same input took 131 s. The timeout lies between, and
    # only what passes it counts: a slow unit below it is not a finding.
    flags=(-max_total_time="$seconds" -timeout=60 -report_slow_units=60 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
    if [ -n "$dictionary" ]; then flags+=(-dict="$dictionary"); fi
    echo "== $name: fuzzing for ${seconds}s" >&2
    status=0
    "$executable" "${flags[@]}" "$@" "$scratch/$name" >"$findings/log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/log" | tail -n 1)
    found=$(find "$findings" -maxdepth 1 -type f ! -name log -printf '%f ' | sed 's/ $//')
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        failures=$((failures + 1))
        result="FOUND ${found:-an error (exit status $status)}; see $findings/log"
        tail -n 40 "$findings/log" >&2
    else
        result="nothing found"
        rm -rf "$findings"
    fi
    summary+=("$(printf '%-24s %12s executions  %s' "$name" "${runs:-?}" "$result")")
done <"$list"

echo
printf '%s\n' "${summary[@]}"
if [ ${#summary[@]} -eq 0 ]; then
    echo "run-fuzzers.sh: no fuzz targets in $list" >&2
    exit 2
fi
exit $((failures > 0))
