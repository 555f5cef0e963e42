#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the documentation's pictures of every window anew: docs/screenshots/*.png.
# The windows are drawn offscreen, the scanners are played by scanner-sim and bluetoothd by the
# tests' fake (python3-dbusmock) on a message bus of the shots' own, so no display, hardware or
# Bluetooth is needed. The tool keeps to a home folder of its own (settings, ports.conf, logs,
# COM locks) and to no bus of this machine: the charts show their command codes as a new user sees
# them, marked "NOT SET", never the user's setting-codes.conf.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target suite-screenshots scanner-sim
export QT_QPA_PLATFORM=offscreen
build/bin/suite-screenshots docs/screenshots
