#!/usr/bin/env bash
# Runs the README's first commands on a brand-new minimal Debian 12: a
# debootstrap --variant=minbase tree of bookworm in a temporary folder, a clean
# clone of the committed HEAD inside it, and there, through chroot, the given
# run.sh commands in order (default: test, then demo).
#
#   scripts/fresh-machine-check.sh [COMMAND...]      e.g. demo test
#
# Exit status: 0 every command passed; 1 the check failed; 77 this machine
# cannot run the check at all (not root, mount namespaces, mount or chroot
# refused, the Debian mirror out of reach), said in one line.
# ZEBRANT_JOBS is passed on to the commands inside. ZEBRANT_FRESH_MIRROR
# overrides the mirror read from the machine's apt sources.
#
# The mounts the commands need (/proc, /dev, /dev/pts, /dev/shm, /sys) are made
# in a private mount namespace, so they are never visible outside it and
# vanish with it even if this script is killed. The tree is removed only after
# findmnt shows that nothing below it is mounted.
set -euo pipefail

readonly skip_status=77
readonly suite=bookworm
repo=$(cd "$(dirname "$0")/.." && pwd)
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

# The first URI of the machine's apt sources that serves the bookworm suite,
# in one-line (sources.list) or deb822 (*.sources) form.
machine_mirror() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    local f
    for f in "${files[@]}"; do
        case $f in
        *.sources)
            awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
                {
                    types = ""; uris = ""; suites = ""; enabled = "yes"
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^[ \t]*#/) continue
                        split($i, kv, ":")
                        key = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
                        if (key == "types") types = value
                        else if (key == "uris") uris = value
                        else if (key == "suites") suites = value
                        else if (key == "enabled") enabled = tolower(value)
                    }
                    gsub(/^[ \t]+|[ \t]+$/, "", enabled)
                    if (enabled == "no" || (" " types " ") !~ /[ \t]deb[ \t]/) next
                    n = split(suites, s, /[ \t]+/)
                    for (i = 1; i <= n; i++) if (s[i] == suite) {
                        split(uris, u, /[ \t]+/)
                        for (j = 1; j in u; j++) if (u[j] != "") { print u[j]; exit }
                    }
                }' "$f"
            ;;
        *)
            awk -v suite="$suite" '$1 == "deb" {
                    i = 2
                    if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                    if ($(i + 1) == suite) { print $i; exit }
                }' "$f"
            ;;
        esac
    done | head -n 1
}

# A file fetched through apt's own download methods (http and https), which
# every Debian machine has; curl and wget may be missing.
fetch() { # <url> <file>
    /usr/lib/apt/apt-helper download-file "$1" "$2" >/dev/null 2>&1
}

[ "$(id -u)" -eq 0 ] || skip "it needs root for debootstrap, mount and chroot"
command -v git >/dev/null 2>&1 || skip "git is not installed"
if ! command -v unshare >/dev/null 2>&1 || ! command -v findmnt >/dev/null 2>&1; then
    skip "unshare and findmnt (util-linux) are not installed"
fi
git -C "$repo" rev-parse --verify -q HEAD >/dev/null || fail "$repo is not a git checkout"
commit=$(git -C "$repo" rev-parse HEAD)

mirror=${ZEBRANT_FRESH_MIRROR:-$(machine_mirror)}
mirror=${mirror:-http://deb.debian.org/debian}
mirror=${mirror%/}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/zebrant-fresh.XXXXXX")
root=$work/root

mounted_below() { # <dir>: prints every mount point at or below dir
    findmnt -rn -o TARGET | awk -v dir="$1" '$0 == dir || index($0, dir "/") == 1'
}

remove_work() {
    local status=$?
    trap - EXIT INT TERM
    # Nothing below the tree is mounted in this namespace; checked all the
    # same, because rm -rf must never reach a real /dev or /proc.
    if [ -n "$(mounted_below "$work")" ]; then
        printf 'fresh-machine: still mounted below %s, left in place:\n%s\n' "$work" "$(mounted_below "$work")" >&2
        exit 1
    fi
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap remove_work EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A mount namespace of our own, a mount and a chroot inside it: what the run
# needs, tried on a scratch folder before anything is downloaded.
mkdir "$work/probe"
unshare --mount --propagation private sh -c \
    'mount -t tmpfs zebrant-probe "$1" && chroot / /bin/true' probe "$work/probe" >/dev/null 2>&1 ||
    skip "this machine refuses a private mount namespace, mount or chroot"

fetch "$mirror/dists/$suite/Release" "$work/Release" ||
    skip "the Debian mirror $mirror is out of reach"

if ! command -v debootstrap >/dev/null 2>&1; then
    say "installing debootstrap"
    { apt-get -o DPkg::Lock::Timeout=600 update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
            --no-install-recommends debootstrap; } >/dev/null ||
        skip "debootstrap is missing and cannot be installed"
fi

start=$SECONDS
say "debootstrap --variant=minbase $suite from $mirror"
# In a namespace of its own too: whatever debootstrap mounts and, failing,
# leaves mounted inside the tree goes away with it.
unshare --mount --propagation private debootstrap --variant=minbase "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    fail "debootstrap did not build the tree"
}
say "minimal tree in $((SECONDS - start)) s"

# apt inside needs a resolver; the tree gets a clean clone, not the working tree.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/zebrant"
git -C "$root/zebrant" checkout -q --detach "$commit"
say "clone of $(git -C "$root/zebrant" log -1 --format='%h %s')"

# Undoes the mounts of inside(), innermost first.
unmount_tree() { # <root>
    local target
    for target in "$1/sys" "$1/dev/shm" "$1/dev/pts" "$1/dev" "$1/proc"; do
        if findmnt -rn --mountpoint "$target" >/dev/null; then umount "$target" || umount -l "$target"; fi
    done
}

# Runs inside the private namespace: mounts, the commands through chroot, and
# the unmounting, which the trap also does when a command fails.
inside() { # <root> <jobs> <command>...
    set -euo pipefail
    fresh_root=$1
    local jobs=$2
    shift 2
    trap 'unmount_tree "$fresh_root"' EXIT
    mount -t proc proc "$fresh_root/proc"
    mount --bind /dev "$fresh_root/dev"
    mount --make-private "$fresh_root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$fresh_root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$fresh_root/dev/shm"
    mount -t sysfs -o ro sysfs "$fresh_root/sys"
    local environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb)
    if [ -n "$jobs" ]; then environment+=("ZEBRANT_JOBS=$jobs"); fi
    local command begin
    for command in "$@"; do
        begin=$SECONDS
        printf 'fresh-machine: ./run.sh %s\n' "$command"
        env -i "${environment[@]}" chroot "$fresh_root" /bin/bash -c "cd /zebrant && ./run.sh $command"
        printf 'fresh-machine: ./run.sh %s passed in %d s\n' "$command" $((SECONDS - begin))
    done
    trap - EXIT
    unmount_tree "$fresh_root"
    if [ -n "$(mounted_below "$fresh_root")" ]; then
        printf 'fresh-machine: cannot unmount %s\n' "$(mounted_below "$fresh_root")" >&2
        return 1
    fi
}

status=0
unshare --mount --propagation private bash -c "$(declare -f mounted_below unmount_tree inside); inside \"\$@\"" inside \
    "$root" "${ZEBRANT_JOBS:-}" "${commands[@]}" || status=$?
if [ "$status" -ne 0 ]; then
    fail "a command failed on the fresh machine (status $status)"
fi
say "passed: ./run.sh ${commands[*]} on a fresh $suite in $((SECONDS - start)) s"
