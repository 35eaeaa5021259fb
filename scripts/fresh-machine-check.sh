#!/usr/bin/env bash
# Runs the README's first commands on a brand-new minimal Debian 12 or 13: a
# debootstrap --variant=minbase tree of the suite in a temporary folder, a
# clean clone of the committed HEAD inside it, and there, through chroot, the
# given run.sh commands in order (default: test, then demo).
#
#   scripts/fresh-machine-check.sh [bookworm|trixie] [COMMAND...]   e.g. trixie demo
#   scripts/fresh-machine-check.sh trixie-armhf|trixie-arm64 [COMMAND...]
#
# The suite defaults to bookworm. The second form makes a Debian 13 tree of
# that ARM architecture and runs it through Debian 13's qemu user emulation
# (debian-chroot.sh), fetched once through the kept Debian 13 tree of
# debian-tree.sh.
#
# Exit status: 0 every command passed; 1 the check failed; 77 this machine
# cannot run the check at all (not root, mount namespaces, mount or chroot
# refused, the Debian mirror out of reach), said in one line.
# ZEBRANT_JOBS is passed on to the commands inside. ZEBRANT_FRESH_MIRROR
# overrides the mirror read from the machine's apt sources (debian-chroot.sh).
#
# The mounts the commands need (/proc, /dev, /dev/pts, /dev/shm, /sys) are made
# in a private mount namespace, so they are never visible outside it and
# vanish with it even if this script is killed. The tree is removed only after
# findmnt shows that nothing below it is mounted.
set -euo pipefail

readonly skip_status=77
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/debian-chroot.sh"
suite=bookworm
arch=
case ${1:-} in
bookworm | trixie)
    suite=$1
    shift
    ;;
trixie-armhf | trixie-arm64)
    suite=${1%%-*}
    arch=${1#*-}
    shift
    ;;
esac
name=$suite${arch:+-$arch}
commands=("$@")
if [ ${#commands[@]} -eq 0 ]; then commands=(test demo); fi

say() { printf 'fresh-machine: %s\n' "$*"; }
skip() {
    printf 'fresh-machine check skipped: %s\n' "$*"
    exit "$skip_status"
}
fail() {
    printf 'fresh-machine check failed: %s\n' "$*" >&2
    exit 1
}

for command in "${commands[@]}"; do
    case $command in
    test | demo) ;;
    *) fail "unknown command '$command' (test or demo)" ;;
    esac
done

[ "$(id -u)" -eq 0 ] || skip "it needs root for debootstrap, mount and chroot"
command -v git >/dev/null 2>&1 || skip "git is not installed"
if ! command -v unshare >/dev/null 2>&1 || ! command -v findmnt >/dev/null 2>&1; then
    skip "unshare and findmnt (util-linux) are not installed"
fi
git -C "$repo" rev-parse --verify -q HEAD >/dev/null || fail "$repo is not a git checkout"
commit=$(git -C "$repo" rev-parse HEAD)

mirror=$(debian_mirror "$suite")

work=$(mktemp -d "${TMPDIR:-/var/tmp}/zebrant-fresh.XXXXXX")
root=$work/root

remove_work() {
    local status=$?
    trap - EXIT INT TERM
    # Nothing below the tree is mounted in this namespace; checked all the
    # same, because rm -rf must never reach a real /dev or /proc.
    if [ -n "$(debian_mounted_below "$work")" ]; then
        printf 'fresh-machine: still mounted below %s, left in place:\n%s\n' "$work" "$(debian_mounted_below "$work")" >&2
        exit 1
    fi
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap remove_work EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir "$work/probe"
debian_can_chroot "$work/probe" || skip "this machine refuses a private mount namespace, mount or chroot"
debian_fetch "$mirror/dists/$suite/Release" "$work/Release" ||
    skip "the Debian mirror $mirror is out of reach"
debian_have_debootstrap || skip "debootstrap is missing and cannot be installed"

start=$SECONDS
if [ -n "$arch" ]; then
    trees=${ZEBRANT_TREES:-/var/cache/zebrant}
    debian_fetch_emulators "$trees/qemu-user" "$repo" || skip "Debian 13's qemu user emulators cannot be fetched"
    debian_register_emulation "$arch" "$trees/qemu-user" || skip "binfmt_misc refuses to register the $arch emulator"
    say "$arch programs run through $(sed -n 's/^interpreter //p' /proc/sys/fs/binfmt_misc/zebrant-qemu-"$(debian_qemu_target "$arch")")"
fi
say "debootstrap --variant=minbase $suite${arch:+ --arch=$arch} from $mirror"
debian_bootstrap "$suite" "$root" "$mirror" "$work/debootstrap.log" ${arch:+"$arch"} || fail "debootstrap did not build the tree"
say "minimal tree in $((SECONDS - start)) s"

# apt inside needs a resolver; the tree gets a clean clone, not the working tree.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/zebrant"
git -C "$root/zebrant" checkout -q --detach "$commit"
say "clone of $(git -C "$root/zebrant" log -1 --format='%h %s')"

# Runs inside the private namespace: mounts, the commands through chroot, and
# the unmounting, which the trap also does when a command fails.
inside() { # <root> <jobs> <command>...
    set -euo pipefail
    fresh_root=$1
    local jobs=$2
    shift 2
    trap 'debian_unmount_system "$fresh_root"' EXIT
    debian_mount_system "$fresh_root"
    local command begin
    for command in "$@"; do
        begin=$SECONDS
        printf 'fresh-machine: ./run.sh %s\n' "$command"
        debian_chroot_env "$fresh_root" ${jobs:+"ZEBRANT_JOBS=$jobs"} -- \
            /bin/bash -c "cd /zebrant && ./run.sh $command"
        printf 'fresh-machine: ./run.sh %s passed in %d s\n' "$command" $((SECONDS - begin))
    done
    trap - EXIT
    debian_unmount_system "$fresh_root"
}

status=0
unshare --mount --propagation private bash -c "$(declare -f); inside \"\$@\"" inside \
    "$root" "${ZEBRANT_JOBS:-}" "${commands[@]}" || status=$?
if [ "$status" -ne 0 ]; then
    fail "a command failed on the fresh machine (status $status)"
fi
say "passed: ./run.sh ${commands[*]} on a fresh $name in $((SECONDS - start)) s"
