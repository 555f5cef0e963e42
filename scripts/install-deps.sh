#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build and test the suite, on Debian 12 or 13: the same names on both, the
# compilers and tools of clang through Debian's unversioned packages, which bring each release's own version.
# Idempotent: does nothing (and prints nothing) when every package is present.
# Usage: bash scripts/install-deps.sh [--bench]
set -euo pipefail

# dbus-daemon: the test of Dravon's desktop notification runs a message bus of its own, never the user's.
# desktop-file-utils: desktop-file-validate checks the programs' menu entries (a test that cannot be skipped).
# clang with libclang-rt-dev (libFuzzer and the sanitizers' runtimes): the fuzz build that the tests compile.
# clang-format: the layout check (scripts/check-format.sh).
# python3-dbusmock: the Bluetooth tests play bluetoothd with it on such a bus.
# The package and what Debian expects of it (tests/packaging/, scripts/check-package.sh): dpkg-dev and file, which
# cpack needs to build the .deb (dpkg-shlibdeps); lintian, which judges it; devscripts for hardening-check; appstream
# for appstreamcli validate of the metainfo files; systemd for systemd-analyze verify of the user units (only the
# tool is used: no systemd runs in the tests).
# --bench: Xvfb and xauth (a real X server for the start-up and ingest benchmarks), time (peak memory), libxtst6
# (the start-up benchmark clicks through XTest).
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev libzxing-dev clang-format git dbus-daemon desktop-file-utils
          clang libclang-rt-dev python3-dbusmock dpkg-dev file lintian devscripts appstream systemd)
for arg in "$@"; do
    case "$arg" in
        --bench) packages+=(xvfb xauth time libxtst6) ;;
        *) echo "install-deps.sh: unknown argument '$arg' (only --bench is known)" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$pkg")
done
((${#missing[@]} == 0)) && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps.sh: missing packages (${missing[*]}) and no apt-get; install them by hand" >&2
    exit 1
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "install-deps.sh: missing packages (${missing[*]}); run as root or install sudo" >&2
        exit 1
    fi
fi

echo "Installing missing packages: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
