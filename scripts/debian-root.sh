# SPDX-License-Identifier: GPL-3.0-or-later
# Fresh Debian systems in a folder, for trying the suite on a release other than the machine's own: sourced by
# .ci/run and scripts/try-deb.sh, never run on its own. Needs root and debootstrap.
#
# The minimal system of a release (debootstrap --variant=minbase) takes a minute to make, so it is made once and kept
# under $DEBIAN_ROOT_CACHE (default /var/cache/zorvalinex/roots). It is only ever copied: every root a run works in is
# a new copy, thrown away at the end, so nothing a run changes reaches the next one. Packages that apt downloads are
# kept there too (one folder per release), which only saves downloading them again.
#
#   debian_root_new RELEASE FOLDER   a fresh root of RELEASE (a codename: bookworm, trixie) in FOLDER, ready to run in
#   debian_root_run FOLDER CMD...    runs CMD inside, as root, with a plain environment
#   debian_root_unmount FOLDER       unmounts what debian_root_new mounted (to keep the root for a look)
#   debian_root_remove FOLDER        unmounts it and removes the folder
#
# MIRROR sets the Debian mirror (default http://deb.debian.org/debian).

debian_root_cache=${DEBIAN_ROOT_CACHE:-/var/cache/zorvalinex/roots}
debian_root_mirror=${MIRROR:-http://deb.debian.org/debian}
# A base older than this is made again, so that a long-lived machine does not install from an old snapshot and
# then download every update.
debian_root_max_age_days=14

debian_root_log() {
    printf '  [debian-root] %s\n' "$*"
}

# The cached minimal system of the release, made when missing or too old. Made beside its final place and renamed,
# so that a run stopped halfway never leaves a half-made base behind.
debian_root_base() {
    local release=$1 base=$debian_root_cache/$1
    if [[ -f $base/.complete ]] && [[ -z $(find "$base/.complete" -mtime +"$debian_root_max_age_days") ]]; then
        printf '%s\n' "$base"
        return
    fi
    mkdir -p "$debian_root_cache"
    local making
    making=$(mktemp -d "$debian_root_cache/.$release.XXXXXX")
    chmod 755 "$making"
    debian_root_log "making the minimal $release system (once; kept in $debian_root_cache)" >&2
    if ! debootstrap --variant=minbase "$release" "$making" "$debian_root_mirror" >"$making.log" 2>&1; then
        tail -n 20 "$making.log" >&2
        rm -rf --one-file-system "$making" "$making.log"
        return 1
    fi
    rm -f "$making.log"
    cat >"$making/etc/apt/sources.list" <<EOF
deb $debian_root_mirror $release main
deb $debian_root_mirror $release-updates main
deb http://security.debian.org/debian-security $release-security main
EOF
    touch "$making/.complete"
    rm -rf --one-file-system "$base"
    mv "$making" "$base"
    printf '%s\n' "$base"
}

debian_root_new() {
    local release=$1 root=$2 base
    base=$(debian_root_base "$release") || return 1
    mkdir -p "$root"
    chmod 755 "$root" # apt's download user must reach its cache inside
    cp -a "$base/." "$root/"
    rm -f "$root/.complete"
    printf '%s\n' "$release" >"$root/.debian-root-release"
    # Names resolve as on this machine; the archive is reached the same way.
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc"
    # A pseudo-terminal system of its own, for the scanner simulator.
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    rm -f "$root/dev/ptmx"
    touch "$root/dev/ptmx"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    mkdir -p "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mkdir -p "$debian_root_cache/apt-$release" "$root/var/cache/apt/archives"
    mount --bind "$debian_root_cache/apt-$release" "$root/var/cache/apt/archives"
    # The minimal system removes what apt downloads once installed; the shared folder keeps it.
    rm -f "$root/etc/apt/apt.conf.d/docker-clean"
    printf 'Binary::apt::APT::Keep-Downloaded-Packages "true";\n' >"$root/etc/apt/apt.conf.d/10keep-downloads"
    mkdir -p -m 700 "$root/run/user/0"
}

debian_root_run() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" XDG_RUNTIME_DIR=/run/user/0 ${CI:+CI=$CI} "$@"
}

debian_root_unmount() {
    local root=$1 target
    # Whatever is mounted inside, innermost first; a process still running in there keeps its mount busy.
    while read -r target; do
        umount "$target" 2>/dev/null || umount -l "$target" || true
    done < <(findmnt -rn -o TARGET | grep -F "$root/" | sort -r)
}

debian_root_remove() {
    local root=$1
    [[ -d $root ]] || return 0
    debian_root_unmount "$root"
    # Never remove a tree that still has something mounted inside.
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
        echo "debian-root.sh: something is still mounted under $root; left in place" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}
