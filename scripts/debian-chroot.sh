# Sourced by fresh-machine-check.sh and debian-tree.sh: how a minimal Debian
# tree is made with debootstrap and entered through chroot. Nothing here
# exits; each function returns non-zero and the caller decides what that
# means (skip or fail).
#
# The mount functions are meant to run inside a private mount namespace
# (unshare --mount --propagation private), so that whatever they mount is
# never visible outside it and goes away with it, even if the script is
# killed. The callers hand them to the namespace's shell with declare -f.

# The first URI of the machine's apt sources that serves <suite>, in one-line
# (sources.list) or deb822 (*.sources) form; nothing when none does.
debian_source_uri() { # <suite>
    local suite=$1 files=() f
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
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

# The Debian mirror to build a tree of <suite> from: ZEBRANT_FRESH_MIRROR;
# else the machine's own source for that suite; else the one for the
# machine's release (a Debian 12 machine lists only bookworm, and its mirror
# carries every suite); else deb.debian.org.
debian_mirror() { # <suite>
    local mirror=${ZEBRANT_FRESH_MIRROR:-}
    [ -n "$mirror" ] || mirror=$(debian_source_uri "$1")
    if [ -z "$mirror" ]; then
        local own
        own=$(. /etc/os-release 2>/dev/null && printf '%s' "${VERSION_CODENAME:-}")
        [ -z "$own" ] || mirror=$(debian_source_uri "$own")
    fi
    mirror=${mirror:-http://deb.debian.org/debian}
    printf '%s\n' "${mirror%/}"
}

# A file fetched through apt's own download methods (http and https), which
# every Debian machine has; curl and wget may be missing.
debian_fetch() { # <url> <file>
    /usr/lib/apt/apt-helper download-file "$1" "$2" >/dev/null 2>&1
}

debian_have_debootstrap() {
    command -v debootstrap >/dev/null 2>&1 && return 0
    { apt-get -o DPkg::Lock::Timeout=600 update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
            --no-install-recommends debootstrap; } >/dev/null 2>&1
}

# Whether this machine grants a private mount namespace, a mount and a chroot,
# tried on a scratch folder before anything is downloaded.
debian_can_chroot() { # <scratch dir>
    unshare --mount --propagation private sh -c \
        'mount -t tmpfs zebrant-probe "$1" && chroot / /bin/true' probe "$1" >/dev/null 2>&1
}

# A minbase tree, in a namespace of its own too: whatever debootstrap mounts
# and, failing, leaves mounted inside the tree goes away with it. On failure
# the log's end goes to stderr. A tree of another architecture is unpacked
# here and configured inside, through the emulator debian_register_emulation
# registered.
debian_bootstrap() { # <suite> <root> <mirror> <log> [architecture]
    local arch=${5:-$(debian_host_arch)}
    local steps='debootstrap --variant=minbase "$1" "$2" "$3"'
    if [ "$arch" != "$(debian_host_arch)" ]; then
        steps='debootstrap --variant=minbase --arch="$4" --foreign "$1" "$2" "$3" &&
            chroot "$2" /debootstrap/debootstrap --second-stage'
    fi
    unshare --mount --propagation private sh -c "$steps" bootstrap "$1" "$2" "$3" "$arch" >"$4" 2>&1 || {
        tail -n 20 "$4" >&2
        return 1
    }
}

debian_host_arch() {
    dpkg --print-architecture
}

# qemu's name for a Debian architecture that a tree may be made for under
# emulation; fails for any other.
debian_qemu_target() { # <architecture>
    case $1 in
    armhf | armel) echo arm ;;
    arm64) echo aarch64 ;;
    *) return 1 ;;
    esac
}

# Debian 13's qemu user emulators (Debian 12's qemu 7.2 cannot run Qt 6.8's
# child processes), unpacked into <dir> from the qemu-user package, which
# apt downloads inside the kept Debian 13 tree that debian-tree.sh makes.
debian_fetch_emulators() { # <dir> <repo>
    [ -x "$1/usr/bin/qemu-arm" ] && [ -x "$1/usr/bin/qemu-aarch64" ] && return 0
    local download=/var/tmp/zebrant-qemu-user
    "$2/scripts/debian-tree.sh" trixie bash -c "rm -rf $download && mkdir $download && cd $download &&
        apt-get -o DPkg::Lock::Timeout=600 update -qq && apt-get download -qq qemu-user 2>/dev/null" || return 1
    local trees
    trees=${ZEBRANT_TREES:-/var/cache/zebrant}
    rm -rf "$1.new" && mkdir -p "$1.new" &&
        dpkg-deb -x "$trees/trixie$download"/qemu-user_*.deb "$1.new" || return 1
    rm -rf "$trees/trixie$download" "$1" && mv "$1.new" "$1"
}

# Registers the emulator for <architecture> with binfmt_misc under a name of
# this project's own (zebrant-qemu-arm, zebrant-qemu-aarch64), with the F
# flag: the kernel opens the emulator at registration, so that it also runs
# the programs of a tree in which that path does not exist. The magic, mask
# and other flags are qemu's own; the machine's registrations stay as they
# are. <dir> is where debian_fetch_emulators unpacked the emulators.
debian_register_emulation() { # <architecture> <dir>
    local target binfmt=/proc/sys/fs/binfmt_misc
    target=$(debian_qemu_target "$1") || return 1
    [ -e $binfmt/register ] || mount -t binfmt_misc binfmt_misc $binfmt || return 1
    local name=zebrant-qemu-$target
    local interpreter=$2/usr/libexec/qemu-binfmt/$target-binfmt-P
    debian_emulation_registered "$binfmt/$name" "$interpreter" && return 0
    if [ -e "$binfmt/$name" ]; then
        echo -1 >"$binfmt/$name" || return 1
    fi
    local type offset magic mask flags
    # :name:type:offset:magic:mask:interpreter:flags
    IFS=: read -r _ _ type offset magic mask _ flags <"$2/usr/share/qemu/binfmt.d/qemu-$target.conf" || return 1
    case $flags in *F*) ;; *) flags=${flags}F ;; esac
    # Another run may register the same entry at the same moment.
    printf ':%s:%s:%s:%s:%s:%s:%s' "$name" "$type" "$offset" "$magic" "$mask" "$interpreter" "$flags" \
        >$binfmt/register 2>/dev/null || debian_emulation_registered "$binfmt/$name" "$interpreter"
}

debian_emulation_registered() { # <binfmt_misc entry> <interpreter>
    [ -e "$1" ] && grep -qx enabled "$1" && grep -qxF "interpreter $2" "$1"
}

# Every mount point at or below <dir>.
debian_mounted_below() { # <dir>
    findmnt -rn -o TARGET | awk -v dir="$1" '$0 == dir || index($0, dir "/") == 1'
}

# What programs inside the tree expect of a machine.
debian_mount_system() { # <root>
    mount -t proc proc "$1/proc" &&
        mount --bind /dev "$1/dev" &&
        mount --make-private "$1/dev" &&
        mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$1/dev/pts" &&
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$1/dev/shm" &&
        mount -t sysfs -o ro sysfs "$1/sys"
}

# Undoes debian_mount_system, innermost first, and fails when anything below
# <root> is still mounted.
debian_unmount_system() { # <root>
    local target
    for target in "$1/sys" "$1/dev/shm" "$1/dev/pts" "$1/dev" "$1/proc"; do
        if findmnt -rn --mountpoint "$target" >/dev/null; then umount "$target" || umount -l "$target"; fi
    done
    if [ -n "$(debian_mounted_below "$1")" ]; then
        printf 'cannot unmount %s\n' "$(debian_mounted_below "$1")" >&2
        return 1
    fi
}

# The environment of a login on a minimal machine: no locale, no display.
debian_chroot_env() { # <root> <extra VAR=value...> -- <command...>
    local root=$1
    shift
    local environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb)
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    env -i "${environment[@]}" chroot "$root" "$@"
}
