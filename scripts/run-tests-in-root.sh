#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the test command (scripts/run-tests.sh) on another Debian release than this machine's: in a fresh minimal root
# of that release made with debootstrap (scripts/debian-root.sh), with only what scripts/install-deps.sh installs
# there, on a copy of this work tree. The root is thrown away afterwards; the minimal system it starts from is kept
# for the next run.
#
# Usage: sudo bash scripts/run-tests-in-root.sh RELEASE [VAR=VALUE...]
#   RELEASE      a Debian codename: bookworm (Debian 12) or trixie (Debian 13)
#   VAR=VALUE    passed to run-tests.sh, e.g. RUN_TESTS_SANITIZERS=0
#   KEEP_ROOT=1  leaves the root in place for a look afterwards (unmounted)
# Needs root, debootstrap and Debian's archive.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-}
if [[ -z $release ]]; then
    echo "usage: sudo bash scripts/run-tests-in-root.sh RELEASE [VAR=VALUE...]" >&2
    exit 2
fi
shift
if [[ $(id -u) -ne 0 ]]; then
    echo "run-tests-in-root.sh: needs root for debootstrap and chroot" >&2
    exit 2
fi
if ! command -v debootstrap >/dev/null; then
    echo "run-tests-in-root.sh: needs debootstrap (apt-get install debootstrap)" >&2
    exit 2
fi

# shellcheck source=scripts/debian-root.sh
source scripts/debian-root.sh

root=$(mktemp -d "${TMPDIR:-/tmp}/zorvalinex-$release.XXXXXX")
cleanup() {
    if [[ ${KEEP_ROOT:-0} == 1 ]]; then
        # Unmounted, so that nothing of this machine stays reachable through it.
        debian_root_unmount "$root"
        echo "The root stays in $root"
        return
    fi
    debian_root_remove "$root" || true
}
trap cleanup EXIT

debian_root_new "$release" "$root"
echo "A fresh $release root in $root: Debian $(cat "$root/etc/debian_version")"

# The work tree as it is, with its git data (the format check asks git for the files), without build folders.
mkdir -p "$root/src"
tar -C . --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$root/src" -xf -
# The copy belongs to root inside; git refuses to read a folder owned by someone else.
chown -R 0:0 "$root/src"

status=0
debian_root_run "$root" env "$@" bash /src/scripts/run-tests.sh || status=$?
if ((status != 0)); then
    echo "run-tests-in-root.sh: the test command failed on $release (status $status)" >&2
fi
exit "$status"
