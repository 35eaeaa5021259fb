#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the examples and the
# benchmarks need. Only missing packages are installed; sudo is used when the
# script does not run as root.
#   scripts/install-deps.sh [--bench]
# --bench adds the other readers the benchmarks measure ours against.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build git
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
    qml6-module-qtquick qml6-module-qttest qml6-module-qtmultimedia
    qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtqml qml6-module-qtqml-workerscript
    libzxing-dev libqrencode-dev libdmtx-dev zlib1g-dev
    fonts-dejavu-core ffmpeg poppler-utils
    clang
    libbenchmark-dev libzint-dev zint python3
    doxygen abigail-tools
)

# zbarimg reads the photo batch beside our scanner (bench/photo-comparison.sh).
if [ "${1:-}" = --bench ]; then
    packages+=(zbar-tools)
fi

# Debian 13 moved Qt's SVG image plug-in out of libqt6svg6 into a package of
# its own, a name Debian 12 does not have.
release=$(. /etc/os-release 2>/dev/null && printf '%s' "${VERSION_CODENAME:-}")
case $release in
bookworm) ;;
*) packages+=(qt6-svg-plugins) ;;
esac

# The fuzzing runtime (libFuzzer and the sanitizers' libraries for clang):
# Debian does not build it for 32-bit ARM, where `./run.sh fuzz` says that it
# skips the fuzz targets.
case $(dpkg --print-architecture) in
armhf | armel) ;;
*) packages+=(libclang-rt-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
