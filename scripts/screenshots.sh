#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the documentation's pictures of every window anew: docs/screenshots/*.png.
# The windows are drawn offscreen and the scanners are played by scanner-sim, so no display or
# hardware is needed; the charts show their command codes as a new user sees them, marked
# "NOT SET" (an empty configuration folder of the shots' own, never the user's setting-codes.conf).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target suite-screenshots scanner-sim
export QT_QPA_PLATFORM=offscreen
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
build/bin/suite-screenshots docs/screenshots
