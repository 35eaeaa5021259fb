#!/usr/bin/env bash
# One entry point for building, testing and running Zebrant.
#   ./run.sh demo        install what is missing, build, run `zebrant demo demo-out`
#   ./run.sh test        install, build into build/, run the whole test suite
#   ./run.sh sanitize    the same suite built with AddressSanitizer and UBSan (build-asan/)
#   ./run.sh tsan        the threaded tests built with ThreadSanitizer (build-tsan/)
#   ./run.sh fuzz [SECONDS]   run every libFuzzer target for SECONDS each
#   ./run.sh bench       build in release mode and print the benchmark table
#                        and the photo batch read beside the raw reader and zbarimg
#   ./run.sh abi [update] build the libraries as they are installed (build-abi/)
#                        and fail where their ABI breaks the baseline in abi/
#                        while the SONAME stays; with update, record it anew
#   ./run.sh docs        the reference documentation with Doxygen, build-docs/html/index.html;
#                        any warning (an undocumented public name) fails it
#   ./run.sh corpus [DIR] build in release mode and print what scanning finds in DIR's
#                        real pictures (default ../shared/corpus/samples); ZEBRANT_JOBS
#                        folders are read at once
#   ./run.sh fresh [SUITE] [COMMAND...]   run `./run.sh test` and `./run.sh demo`
#                        (or the given run.sh commands) in a new minimal Debian
#                        tree of SUITE (bookworm, the default, or trixie) on a
#                        clean clone of HEAD; exits with 77 where the machine
#                        cannot make one
#   ./run.sh in SUITE [COMMAND...]   run COMMAND (default ./run.sh test) on this
#                        working tree inside a kept minimal tree of SUITE
#                        (bookworm, trixie, or trixie-armhf and trixie-arm64,
#                        Debian 13 on ARM under qemu); its build folders get -SUITE
#   ./run.sh arm armhf|arm64 [COMMAND...]   `./run.sh fresh` on a new Debian 13
#                        tree of that ARM architecture, run through Debian 13's
#                        qemu user emulation (registered with binfmt_misc as
#                        zebrant-qemu-arm or zebrant-qemu-aarch64); exits with 77
#                        where the machine cannot make or run one
# ZEBRANT_JOBS=N limits the build and test parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")"

# The comment above, without its first line, is the usage text.
usage() {
    echo "usage:"
    sed -n '3,/^set -euo/{/^#/{s/^# \{0,1\}/  /;p}}' "$0"
}

jobs=${ZEBRANT_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Set inside the kept tree of another release, so that each release has
# build folders of its own.
suffix=${ZEBRANT_BUILD_SUFFIX:-}

install_dependencies() { # [--bench]
    ./scripts/install-deps.sh "$@"
}

# A build folder keeps the generator it was made with (CMake refuses another);
# a new one gets CMAKE_GENERATOR from the environment, else Ninja when it is
# installed, else CMake's default. Asked only after the dependencies are in,
# because install-deps.sh is what brings Ninja to a fresh machine.
generator_for() { # <dir>
    local cache=$1/CMakeCache.txt used
    if [ -f "$cache" ]; then
        used=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
        if [ -n "$used" ]; then
            printf '%s\n' "$used"
            return
        fi
    fi
    if [ -n "${CMAKE_GENERATOR:-}" ]; then
        printf '%s\n' "$CMAKE_GENERATOR"
    elif command -v ninja >/dev/null 2>&1; then
        printf '%s\n' Ninja
    fi
}

configure() { # <dir> [cmake options...]
    local dir=$1; shift
    local generator
    generator=$(generator_for "$dir")
    cmake -S . -B "$dir" ${generator:+-G "$generator"} "$@" >/dev/null
}

configure_and_build() { # <dir> [cmake options...]
    configure "$@"
    cmake --build "$1" --parallel "$jobs"
}

run_tests() { # <dir> [ctest options...]
    local dir=$1; shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
}

# Whether clang links a libFuzzer target with the sanitizers the fuzz build
# uses; the runtime is missing on some architectures.
have_fuzzing_runtime() {
    local probe
    probe=$(mktemp -d)
    printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' >"$probe/probe.cpp"
    local status=0
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || status=$?
    rm -rf "$probe"
    return "$status"
}

command=${1:-test}
shift || true
case "$command" in
demo)
    install_dependencies
    configure build"$suffix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Only what the demo runs: the tool, the scanning module it loads and
    # the QML Barcode element that draws the gallery; the tests wait for
    # ./run.sh test.
    cmake --build build"$suffix" --parallel "$jobs" --target zebrant zebrantscan zebrantquickplugin
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ./build"$suffix"/tools/zebrant/zebrant demo demo-out
    ;;
test)
    install_dependencies
    configure_and_build build"$suffix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build"$suffix"
    ;;
sanitize)
    install_dependencies
    configure_and_build build-asan"$suffix" -DCMAKE_BUILD_TYPE=Debug -DZEBRANT_SANITIZE=address,undefined -DZEBRANT_BUILD_EXAMPLES=OFF
    run_tests build-asan"$suffix"
    ;;
tsan)
    install_dependencies
    configure_and_build build-tsan"$suffix" -DCMAKE_BUILD_TYPE=Debug -DZEBRANT_SANITIZE=thread -DZEBRANT_BUILD_EXAMPLES=OFF
    # Qt 6.4's FFmpeg back end has been seen to stall playback once under
    # ThreadSanitizer on a loaded machine; the media-player test alone gets
    # two more tries. Every other threaded test must pass at once.
    run_tests build-tsan"$suffix" -L threads -E '^tst_mediaplayer$'
    run_tests build-tsan"$suffix" -R '^tst_mediaplayer$' --repeat until-pass:3
    ;;
fuzz)
    install_dependencies
    seconds=${1:-180}
    if ! have_fuzzing_runtime; then
        echo "fuzz: skipped: clang cannot link libFuzzer here (Debian builds no libclang-rt-dev for $(dpkg --print-architecture))"
        exit 0
    fi
    # The libraries get coverage instrumentation and the sanitizers; only the
    # fuzz executables link libFuzzer itself (fuzz/CMakeLists.txt).
    configure_and_build build-fuzz"$suffix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DZEBRANT_SANITIZE=fuzzer-no-link,address,undefined \
        -DZEBRANT_BUILD_FUZZERS=ON -DZEBRANT_BUILD_TESTS=OFF -DZEBRANT_BUILD_EXAMPLES=OFF -DZEBRANT_BUILD_TOOLS=OFF
    ./fuzz/run-fuzzers.sh build-fuzz"$suffix" "$seconds"
    ;;
bench)
    install_dependencies --bench
    configure_and_build build-bench"$suffix" -DCMAKE_BUILD_TYPE=Release -DZEBRANT_BUILD_BENCHMARKS=ON -DZEBRANT_BUILD_TESTS=OFF -DZEBRANT_BUILD_EXAMPLES=OFF
    ./bench/run-benchmarks.sh build-bench"$suffix"
    ;;
corpus)
    install_dependencies
    samples=${1:-../shared/corpus/samples}
    if [ ! -d "$samples" ]; then
        echo "no folder of pictures at $samples" >&2
        exit 2
    fi
    configure_and_build build-bench"$suffix" -DCMAKE_BUILD_TYPE=Release -DZEBRANT_BUILD_BENCHMARKS=ON -DZEBRANT_BUILD_TESTS=OFF -DZEBRANT_BUILD_EXAMPLES=OFF
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ./build-bench"$suffix"/bench/corpus_report --jobs "$jobs" "$samples"
    ;;
abi)
    install_dependencies
    configure build-abi"$suffix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEBRANT_BUILD_TESTS=OFF \
        -DZEBRANT_BUILD_EXAMPLES=OFF -DZEBRANT_BUILD_TOOLS=OFF
    cmake --build build-abi"$suffix" --parallel "$jobs" --target Zebrant ZebrantScanner
    case ${1:-check} in
    check) ./scripts/abi-check.sh build-abi"$suffix" ;;
    update) ./scripts/abi-check.sh build-abi"$suffix" --update ;;
    *) usage >&2; exit 2 ;;
    esac
    ;;
docs)
    install_dependencies
    configure build-docs"$suffix" -DZEBRANT_BUILD_DOCS=ON -DZEBRANT_BUILD_TESTS=OFF \
        -DZEBRANT_BUILD_EXAMPLES=OFF -DZEBRANT_BUILD_TOOLS=OFF
    cmake --build build-docs"$suffix" --target docs
    echo "Reference documentation: build-docs$suffix/html/index.html"
    ;;
fresh)
    exec ./scripts/fresh-machine-check.sh "$@"
    ;;
in)
    exec ./scripts/debian-tree.sh "$@"
    ;;
arm)
    case ${1:-} in
    armhf | arm64) ;;
    *)
        echo "usage: ./run.sh arm armhf|arm64 [COMMAND...]" >&2
        exit 2
        ;;
    esac
    architecture=$1
    shift
    exec ./scripts/fresh-machine-check.sh "trixie-$architecture" "$@"
    ;;
help | -h | --help)
    usage
    ;;
*)
    usage >&2
    exit 2
    ;;
esac
