#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one command for all benchmarks: installs what they need, builds Release in build-bench/ and runs them.
# Figures are printed, never judged: a slow result does not fail this script, a broken run does.
#
# Usage: bash bench/run.sh [--ingest-runs N] [--records N] [--idle-seconds S] [--wait-ms MS]
#                          [--manager-records N] [--live-lines N]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
build=build-bench

if [[ -f scripts/install-deps.sh ]]; then
    bash scripts/install-deps.sh --bench
else
    missing=()
    for tool in Xvfb python3 cmake ninja; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "bench/run.sh: missing: ${missing[*]}" >&2
        echo "Install the X server with: apt-get install -y --no-install-recommends xvfb xauth" >&2
        exit 1
    fi
    [[ -x /usr/bin/time ]] || echo "bench/run.sh: no /usr/bin/time (package time); peak memory is sampled from /proc instead" >&2
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target Dravon scanner-sim formatter_bench append_bench wait_bench chart_bench \
    Kestrum wizard_bench TK4-MX manager_bench bluetooth_bench bluetooth_wait_bench

PYTHONDONTWRITEBYTECODE=1 exec python3 bench/run_benchmarks.py --bin "$build/bin" "$@"
