#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the suite for its users, from a clone, in one command: the Debian package of this release
# (build-deb/zorvalinex-spp_<version>+deb<release>_<arch>.deb, then: sudo apt install ./build-deb/zorvalinex-spp_...deb),
# or with --home the programs installed into ~/.local for this user alone. Installs the Debian packages the build
# needs first (scripts/install-deps.sh). No tests are built: scripts/run-tests.sh is for that.
# Usage: bash scripts/build-package.sh [--home]
set -euo pipefail
cd "$(dirname "$0")/.."

home=0
for arg in "$@"; do
    case "$arg" in
        --home) home=1 ;;
        *) echo "build-package.sh: unknown argument '$arg' (only --home is known)" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
if ((home)); then
    cmake -S . -B build-home -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$HOME/.local" \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-home
    cmake --install build-home >/dev/null
    echo "Installed into $HOME/.local. Log out and in again before starting the programs from the menu."
else
    cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
        >/dev/null
    cmake --build build-deb
    rm -f build-deb/zorvalinex-spp_*.deb
    (cd build-deb && cpack -G DEB >cpack.log 2>&1) || {
        cat build-deb/cpack.log >&2
        exit 1
    }
    debs=(build-deb/zorvalinex-spp_*.deb)
    echo "Package: ${debs[0]}"
    echo "Install it with: sudo apt install ./${debs[0]}"
fi
