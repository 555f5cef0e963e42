#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hardware-free demo of the main job: Dravon downloads the scans held by the
# built-in scanner simulator and writes them into a formatted output file.
# Everything happens in a temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

banner() {
    printf '\n==== %s ====\n\n' "$*"
}

banner "Checking build dependencies"
bash scripts/install-deps.sh

banner "Building Dravon and scanner-sim in build/"
# Only what the demo runs: the other programs and the tests are built by run-tests.sh.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target Dravon scanner-sim

demo=$(mktemp -d)
sim_pid=
cleanup() {
    if [[ -n "$sim_pid" ]] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$demo"
}
trap cleanup EXIT
mkdir -p "$demo/ports" "$demo/job" "$demo/data" "$demo/config"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    mkdir -m 700 "$demo/runtime"
    export XDG_RUNTIME_DIR="$demo/runtime"
fi

banner "Starting the scanner simulator on COM1"
# Stored scans: barcodes, each optionally followed by quantity records "~n|"
# whose digits make up its quantity (4006381333931 has quantity 12).
records=(8001234567890 "~3|" 4006381333931 "~1|" "~2|" 5012345678900 9780201379624 "~5|")
sim_args=(--dir "$demo/ports" --port 1)
for r in "${records[@]}"; do
    sim_args+=(--record "$r")
    printf '  stored record: %s\n' "$r"
done
build/bin/scanner-sim "${sim_args[@]}" >"$demo/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^ready' "$demo/sim.out" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^ready' "$demo/sim.out"; then
    echo "The scanner simulator did not get ready:" >&2
    cat "$demo/sim.out" >&2
    exit 1
fi
sed 's/^/  simulator: /' "$demo/sim.out"

banner "Writing kovwiz.cfg"
# Output OUTPUT.TXT with the header BEGIN; each line is barcode ';' quantity '|';
# the end message <EOT>; COM1 at 9600 baud; overwrite the file; clear the scanner
# afterwards; variable lengths; no splash window; quantities on.
printf '%s\r\n' \
    '"OUTPUT.TXT"' \
    '"2","BEGIN"' \
    '"NONE","59","124","124","124"' \
    '"0",""' \
    '1,"<EOT>"' \
    '"Com-1","9600"' \
    '"0"' \
    '"1"' \
    '"0"' \
    '"0"' \
    '"VARIABLE","NONE","VARIABLE","NONE"' \
    '"N","N"' \
    '"0"' \
    '"1"' >"$demo/job/kovwiz.cfg"
sed 's/^/  /' "$demo/job/kovwiz.cfg" | tr -d '\r'

banner "Running Dravon"
echo "The download takes about 10 seconds: the scanner protocol has fixed pauses."
if [[ -z "${DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
dravon=$PWD/build/bin/Dravon
status=0
(
    cd "$demo/job"
    SPP_PORTS_DIR="$demo/ports" XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_STATE_HOME="$demo/state" \
        "$dravon"
) 2>"$demo/dravon.err" || status=$?

echo
echo "Dravon exit status: $status"
echo "Dravon summary:     $(tail -n 1 "$demo/dravon.err")"
if [[ $(wc -l <"$demo/dravon.err") -gt 1 ]]; then
    echo "Dravon's other messages:"
    head -n -1 "$demo/dravon.err" | sed 's/^/  /'
fi

banner "Output file job/OUTPUT.TXT"
if [[ ! -f "$demo/job/OUTPUT.TXT" ]]; then
    echo "No output file was written." >&2
    exit 1
fi
tr -d '\r' <"$demo/job/OUTPUT.TXT"
echo
echo "The same bytes (od -c), CR LF line ends:"
od -c "$demo/job/OUTPUT.TXT"

echo
echo "Raw backup of the download (kept under \$XDG_DATA_HOME/zorvalinex/raw/):"
find "$demo/data" -type f -name '*.raw' -printf '  %f, %s bytes\n'
echo
echo "The run's line in Dravon's log (\$XDG_STATE_HOME/zorvalinex/dravon.log):"
sed 's/^/  /' "$demo/state/zorvalinex/dravon.log" 2>/dev/null || echo "  (not written)"

banner "Demo finished (exit status $status); stopping the simulator"
exit "$status"
