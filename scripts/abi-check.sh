#!/usr/bin/env bash
# Compares the ABI of the libraries built in BUILD_DIR with the baseline kept
# in abi/, or with --update writes that baseline anew.
#   scripts/abi-check.sh BUILD_DIR            fails on an incompatible change
#   scripts/abi-check.sh BUILD_DIR --update   records the libraries' ABI as it is
#
# Only what the installed headers declare counts (the types of other files are
# dropped). A function or variable that is added is fine; one that is removed
# or changed, or a public type whose layout changes, fails the check unless
# the library's SONAME moved with it: then the old baseline no longer
# describes anything a program can load, and the check says to record the
# new one. The baselines are xz-compressed abidw XML, one folder per Debian
# release (abi/bookworm, abi/trixie): each release's libraries are built
# against its own Qt and zxing-cpp, and programs against those libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/abi-check.sh BUILD_DIR [--update]}
mode=${2:-check}
release=$(. /etc/os-release 2>/dev/null && printf '%s' "${VERSION_CODENAME:-unknown}")
baseline_dir=abi/$release
suppressions=abi/suppressions.txt
libraries=(generator/libZebrant.so scanner/libZebrantScanner.so)

for tool in abidw abidiff; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing (Debian package abigail-tools)" >&2
        exit 1
    fi
done

soname_of() { # <library>
    objdump -p "$1" | sed -n 's/^ *SONAME *//p'
}

abi_of() { # <library> <output>
    abidw --headers-dir "$build/include/Zebrant" --drop-private-types \
        --no-show-locs --no-corpus-path --no-comp-dir-path --out-file "$2" "$1"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for library in "${libraries[@]}"; do
    path="$build/$library"
    name=$(basename "$library")
    if [ ! -e "$path" ]; then
        echo "no $path: build the libraries first" >&2
        exit 1
    fi
    soname=$(soname_of "$path")
    baseline="$baseline_dir/$name.abi.xz"

    if [ "$mode" = --update ]; then
        mkdir -p "$baseline_dir"
        abi_of "$path" "$scratch/$name.abi"
        xz -9 -c "$scratch/$name.abi" > "$baseline"
        echo "$baseline: the ABI of $soname"
        continue
    fi

    if [ ! -f "$baseline" ]; then
        echo "$baseline is missing: record the ABI of $release with ./run.sh abi update" >&2
        status=1
        continue
    fi
    xz -dc "$baseline" > "$scratch/$name.abi"
    recorded=$(sed -n "s/.*<abi-corpus [^>]*soname='\([^']*\)'.*/\1/p" "$scratch/$name.abi" | head -n 1)
    result=0
    abidiff --headers-dir2 "$build/include/Zebrant" --drop-private-types --no-added-syms \
        --suppressions "$suppressions" \
        "$scratch/$name.abi" "$path" > "$scratch/$name.diff" || result=$?
    # abidiff's status is a bit set: 1 an error, 2 a usage error, 4 a change,
    # 8 a change that breaks programs built against the baseline.
    if (( result & 3 )); then
        cat "$scratch/$name.diff" >&2
        echo "$name: abidiff failed ($result)" >&2
        status=1
    elif (( result == 0 )); then
        echo "$name ($soname): compatible with the baseline"
    elif [ "$soname" != "$recorded" ]; then
        cat "$scratch/$name.diff"
        echo "$name: the ABI changed and the SONAME moved from $recorded to $soname;" \
             "record the new baseline with ./run.sh abi update"
    else
        cat "$scratch/$name.diff" >&2
        echo "$name ($soname): the ABI changed while the SONAME stayed $recorded." >&2
        echo "  Keep the old symbols and layouts (add overloads, grow behind the d-pointer)," >&2
        echo "  or raise the major version, which moves the SONAME." >&2
        status=1
    fi
done
exit $status
