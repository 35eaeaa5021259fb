#!/usr/bin/env bash
# Runs a command of this working tree on another Debian release, in a kept
# minimal tree of that release: made once with debootstrap, reused by every
# later run, so that a change is tried on both releases before it lands.
#
#   scripts/debian-tree.sh SUITE [COMMAND...]    e.g. trixie ./run.sh test
#   scripts/debian-tree.sh trixie-armhf|trixie-arm64 [COMMAND...]
#
# The second form is a Debian 13 tree of that ARM architecture, entered
# through Debian 13's qemu user emulation (debian-chroot.sh).
# The default command is `./run.sh test`. The working tree is mounted at its own
# path inside, and the folder beside it (../shared, the corpus) read-only, so
# relative paths mean the same inside as outside. Build folders get the suffix
# -SUITE (build-trixie, build-asan-trixie...), so the two releases never share
# one. Packages that run.sh installs stay in the tree for the next run.
#
# ZEBRANT_TREES (default /var/cache/zebrant) holds the trees, one folder per
# suite; the Debian mirror is chosen as for the fresh-machine check
# (debian-chroot.sh, ZEBRANT_FRESH_MIRROR overrides it). Exit status: that of
# the command; 77 when this machine cannot make or enter the tree (not root,
# no debootstrap and none to install, mount or chroot refused).
set -euo pipefail

readonly skip_status=77
name=${1:-}
case $name in
bookworm | trixie | trixie-armhf | trixie-arm64) shift ;;
*)
    echo "usage: $0 bookworm|trixie|trixie-armhf|trixie-arm64 [COMMAND...]" >&2
    exit 2
    ;;
esac
suite=${name%%-*}
arch=
[ "$name" = "$suite" ] || arch=${name#*-}
commands=("$@")
if [ ${#commands[@]} -eq 0 ]; then commands=(./run.sh test); fi

repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/debian-chroot.sh"
trees=${ZEBRANT_TREES:-/var/cache/zebrant}
root=$trees/$name
marker=$root/.zebrant-tree-complete

skip() {
    printf 'debian-tree: cannot run on %s: %s\n' "$name" "$*" >&2
    exit "$skip_status"
}

[ "$(id -u)" -eq 0 ] || skip "it needs root for debootstrap, mount and chroot"
if ! command -v unshare >/dev/null 2>&1 || ! command -v findmnt >/dev/null 2>&1; then
    skip "unshare and findmnt (util-linux) are not installed"
fi

make_tree() {
    local mirror
    mirror=$(debian_mirror "$suite")
    mkdir -p "$trees"
    local probe
    probe=$(mktemp -d "$trees/probe.XXXXXX")
    debian_can_chroot "$probe" || { rmdir "$probe"; skip "this machine refuses a private mount namespace, mount or chroot"; }
    rmdir "$probe"
    debian_have_debootstrap || skip "debootstrap is missing and cannot be installed"
    printf 'debian-tree: making the %s tree in %s from %s (once)\n' "$name" "$root" "$mirror"
    if [ -d "$root" ] && [ -n "$(debian_mounted_below "$root")" ]; then
        echo "debian-tree: something is mounted below $root; not removing it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
    mkdir -p "$root"
    debian_bootstrap "$suite" "$root" "$mirror" "$trees/$name-debootstrap.log" ${arch:+"$arch"} || {
        echo "debian-tree: debootstrap failed" >&2
        exit 1
    }
    touch "$marker"
}

if [ -n "$arch" ]; then
    debian_fetch_emulators "$trees/qemu-user" "$repo" || skip "Debian 13's qemu user emulators cannot be fetched"
    debian_register_emulation "$arch" "$trees/qemu-user" || skip "binfmt_misc refuses to register the $arch emulator"
fi
[ -f "$marker" ] || make_tree
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# Everything mounted here lives in a private mount namespace and goes away
# with it, whatever becomes of this script.
inside() { # <root> <repo> <name> <command>...
    set -euo pipefail
    local root=$1 repo=$2 name=$3
    shift 3
    debian_mount_system "$root"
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
    debian_chroot_env "$root" ZEBRANT_BUILD_SUFFIX="-$name" ${ZEBRANT_JOBS:+"ZEBRANT_JOBS=$ZEBRANT_JOBS"} -- \
        /bin/bash -c "cd $(printf '%q' "$repo") && $quoted"
}

exec unshare --mount --propagation private bash -c "$(declare -f); inside \"\$@\"" inside \
    "$root" "$repo" "$name" "${commands[@]}"
