#!/usr/bin/env bash
# Runs a command of this working tree on another Debian release, in a kept
# minimal tree of that release: made once with debootstrap, reused by every
# later run, so that a change is tried on both releases before it lands.
#
#   scripts/debian-tree.sh SUITE [COMMAND...]    e.g. trixie ./run.sh test
#
# The default command is `./run.sh test`. The working tree is mounted at its own
# path inside, and the folder beside it (../shared, the corpus) read-only, so
# relative paths mean the same inside as outside. Build folders get the suffix
# -SUITE (build-trixie, build-asan-trixie...), so the two releases never share
# one. Packages that run.sh installs stay in the tree for the next run.
#
# ZEBRANT_TREES (default /var/cache/zebrant) holds the trees, one folder per
# suite; ZEBRANT_FRESH_MIRROR overrides the Debian mirror. Exit status: that of
# the command; 77 when this machine cannot make or enter the tree (not root,
# no debootstrap and none to install, mount or chroot refused).
set -euo pipefail

readonly skip_status=77
suite=${1:-}
case $suite in
bookworm | trixie) shift ;;
*)
    echo "usage: $0 bookworm|trixie [COMMAND...]" >&2
    exit 2
    ;;
esac
commands=("$@")
if [ ${#commands[@]} -eq 0 ]; then commands=(./run.sh test); fi

repo=$(cd "$(dirname "$0")/.." && pwd)
trees=${ZEBRANT_TREES:-/var/cache/zebrant}
root=$trees/$suite
marker=$root/.zebrant-tree-complete
mirror=${ZEBRANT_FRESH_MIRROR:-http://deb.debian.org/debian}

skip() {
    printf 'debian-tree: cannot run on %s: %s\n' "$suite" "$*" >&2
    exit "$skip_status"
}

[ "$(id -u)" -eq 0 ] || skip "it needs root for debootstrap, mount and chroot"
command -v unshare >/dev/null 2>&1 || skip "unshare (util-linux) is not installed"

make_tree() {
    if ! command -v debootstrap >/dev/null 2>&1; then
        { apt-get -o DPkg::Lock::Timeout=600 update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
                --no-install-recommends debootstrap; } >/dev/null || skip "debootstrap cannot be installed"
    fi
    printf 'debian-tree: making the %s tree in %s (once)\n' "$suite" "$root"
    rm -rf --one-file-system "$root"
    mkdir -p "$root"
    unshare --mount --propagation private debootstrap --variant=minbase "$suite" "$root" "$mirror" \
        >"$trees/$suite-debootstrap.log" 2>&1 || {
        tail -n 20 "$trees/$suite-debootstrap.log" >&2
        echo "debian-tree: debootstrap failed" >&2
        exit 1
    }
    touch "$marker"
}

[ -f "$marker" ] || make_tree
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# Everything mounted here lives in a private mount namespace and goes away
# with it, whatever becomes of this script.
inside() { # <root> <repo> <suite> <command>...
    set -euo pipefail
    local root=$1 repo=$2 suite=$3
    shift 3
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --make-private "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    mount -t sysfs -o ro sysfs "$root/sys"
    mkdir -p "$root$repo"
    mount --bind "$repo" "$root$repo"
    local beside
    beside=$(dirname "$repo")/shared
    if [ -d "$beside" ]; then
        mkdir -p "$root$beside"
        mount --bind -o ro "$beside" "$root$beside"
    fi
    local quoted
    printf -v quoted '%q ' "$@"
    env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}" \
        ZEBRANT_BUILD_SUFFIX="-$suite" ${ZEBRANT_JOBS:+ZEBRANT_JOBS=$ZEBRANT_JOBS} \
        chroot "$root" /bin/bash -c "cd $(printf '%q' "$repo") && $quoted"
}

exec unshare --mount --propagation private bash -c "$(declare -f inside); inside \"\$@\"" inside \
    "$root" "$repo" "$suite" "${commands[@]}"
