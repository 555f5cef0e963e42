#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The systemd user units of the scheduled download, as cmake --install writes them for a prefix of the home kind
# (units in <prefix>/share/systemd/user, as for ~/.local), then:
#   1. systemd-analyze verify passes on them, with nothing to say: as the user manager would load them, and with
#      their Documentation= pages found among the installed manual pages (MANPATH). It needs no running systemd:
#      only a runtime folder of its own, so it runs in a container without systemd as process 1;
#   2. the service's ExecStart, run by hand as the user manager would run it (its WorkingDirectory and Environment),
#      downloads in a folder with kovwiz.cfg from scanner-sim, and its summary line is on standard error, which
#      systemd sends to the journal;
#   3. settings that ask before overwriting an existing output file: the question is written to standard error and
#      answered No at once, the run ends with status 6 and the file is left as it was;
#   4. the same run with no scanner ends by itself, at once, with status 1 and the summary line, as it does when
#      someone clicks OK in the desktop: no message box is left waiting for a click that never comes.
# Usage: check_user_units.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAULT: $*" >&2
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
units=$prefix/share/systemd/user
for unit in zorvalinex-download.service zorvalinex-download@.service zorvalinex-download.timer; do
    [[ -f $units/$unit ]] || fail "$unit is not installed in $units"
done
grep -qx "ExecStart=$prefix/bin/Dravon" "$units/zorvalinex-download.service" ||
    fail "zorvalinex-download.service does not start $prefix/bin/Dravon"
# Installed disabled: no unit is linked into a .wants folder.
if find "$prefix" -path '*.wants*' | grep -q .; then
    fail "a unit is installed enabled"
fi

echo "== systemd-analyze verify"
mkdir -m 700 "$work/runtime"
verify_out=$(XDG_RUNTIME_DIR=$work/runtime MANPATH=$prefix/share/man \
    systemd-analyze --user verify "$units/zorvalinex-download.service" "$units/zorvalinex-download@.service" \
    "$units/zorvalinex-download@Inventory-evening.service" "$units/zorvalinex-download.timer" 2>&1) ||
    fail "systemd-analyze verify failed:
$verify_out"
[[ -z $verify_out ]] || fail "systemd-analyze verify has something to say:
$verify_out"
echo "passed, without a word"

# The unit's own settings, read from it as the user manager reads them.
setting() {
    sed -n "s/^$1=//p" "$units/zorvalinex-download.service"
}
exec_start=$(setting ExecStart)
read -r -a environment <<<"$(setting Environment)"
[[ $(setting WorkingDirectory) == "%h" ]] || fail "the service does not run in the home folder"

echo "== the service's ExecStart by hand, with a scanner"
home=$work/home
mkdir -p "$home" "$work/ports"
# kovwiz.cfg: OUTPUT.TXT, COM 1 at 9600 baud, overwrite, clear the scanner, quantities on (as scripts/run-demo.sh).
printf '%s\r\n' '"OUTPUT.TXT"' '"0",""' '"NONE","59","124","124","124"' '"0",""' '1,"<EOT>"' '"Com-1","9600"' \
    '"0"' '"1"' '"0"' '"0"' '"VARIABLE","NONE","VARIABLE","NONE"' '"N","N"' '"0"' '"1"' >"$home/kovwiz.cfg"
# The simulator says "ready <link>" once the pseudo-terminal is there: the run starts on that line.
sim=""
trap '[[ -z $sim ]] || kill $sim 2>/dev/null || true' EXIT
start_scanner() {
    exec 3< <(exec "$build/bin/scanner-sim" --dir "$work/ports" --port 1 --record 8001234567890 \
        --record '4006381333931;2' 2>&1)
    sim=$!
    local ready=""
    read -r -t 60 ready <&3 || true
    [[ $ready == ready* ]] || fail "scanner-sim did not start: $ready"
}
stop_scanner() {
    # Gone once its output ends: only then may the next simulator take the port.
    kill $sim
    cat <&3 >/dev/null
    exec 3<&-
    sim=""
}
start_scanner

run_unit() {
    # As systemd runs it: the unit's environment, the home folder as working directory, no standard input, no display;
    # a home, XDG folders and buses of the test's own, whose sockets are never made.
    (cd "$home" && exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_CONFIG_DIRS="$home/site" XDG_STATE_HOME="$home/.local/state" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/runtime/no-system-bus" SPP_PORTS_DIR="$work/ports" \
        SPP_LOCK_DIR="$work" "${environment[@]}" timeout 120 "$exec_start" </dev/null)
}
status=0
run_unit >"$work/run1.out" 2>"$work/run1.err" || status=$?
cat "$work/run1.err"
[[ $status -eq 0 ]] || fail "the scheduled run ended with status $status"
grep -q '^Dravon: done: 2 of 2 records received' "$work/run1.err" || fail "no summary line on standard error"
grep -q '^8001234567890;1|' "$home/OUTPUT.TXT" || fail "OUTPUT.TXT does not hold the scans"
stop_scanner

echo "== settings that ask before overwriting: the question is answered No, the scans stay on the scanner"
start_scanner
sed -i '7s/.*/"1"\r/' "$home/kovwiz.cfg"
cp "$home/OUTPUT.TXT" "$work/before.txt"
status=0
run_unit >"$work/question.out" 2>"$work/question.err" || status=$?
cat "$work/question.err"
[[ $status -eq 6 ]] || fail "the unanswered question ended the run with status $status, not 6"
grep -q '^Dravon: File exists! Overwrite ? .* - answered No' "$work/question.err" ||
    fail "the question and its answer are not on standard error"
cmp -s "$home/OUTPUT.TXT" "$work/before.txt" || fail "OUTPUT.TXT was changed"
stop_scanner

echo "== the same with no scanner: it ends by itself, with status 1"
rm -rf "$work/ports"
mkdir "$work/ports"
status=0
run_unit >"$work/run2.out" 2>"$work/run2.err" || status=$?
cat "$work/run2.err"
# A box left waiting for a click would hold the run until timeout ends it with 124.
[[ $status -eq 1 ]] || fail "a run without a scanner ended with status $status, not 1"
grep -q '^Dravon: Unable to connect!' "$work/run2.err" || fail "the box's text is not on standard error"
tail -n 1 "$work/run2.err" | grep -q '^Dravon: ' || fail "the last line on standard error is not the summary line"
echo "passed"
rm -rf "$work"
