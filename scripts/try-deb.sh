#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the Debian package on a fresh system of the release it was built for (its version says which: 5.0+deb12 is
# Debian 12, 5.0+deb13 Debian 13): a minimal system in a temporary folder (scripts/debian-root.sh), the package
# installed there with apt, without recommended packages (so its own dependencies must be enough), and each program
# started the way its desktop entry says. Not run by CI: it needs root, debootstrap and a Debian mirror.
#
# Usage: sudo bash scripts/try-deb.sh PACKAGE.deb
#   MIRROR=<url>  Debian mirror (default http://deb.debian.org/debian)
#   KEEP_ROOT=1   leave the bootstrapped system in place for a look afterwards
#
# Checks:
#   - apt installs the package and everything it needs;
#   - every installed program answers --version;
#   - every desktop entry's icon is installed, and its Exec line, run offscreen, starts a program that is still
#     running after a few seconds (Dravon shows its connection error box: there is no scanner) with no missing
#     library or platform plugin;
#   - Dravon downloads from the installed scanner-sim into a file;
#   - the scheduled download's ExecStart, with its unit's Environment, downloads in a folder with kovwiz.cfg from
#     scanner-sim, and ends by itself with status 1 when there is no scanner;
#   - when Xvfb and xprop are on this machine: each program opens a real X11 window, whose WM_CLASS class is the
#     entry's StartupWMClass.
set -euo pipefail

deb=${1:-}
if [[ -z "$deb" || ! -f "$deb" ]]; then
    echo "usage: sudo bash scripts/try-deb.sh PACKAGE.deb" >&2
    exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "try-deb.sh: needs root for debootstrap and chroot" >&2
    exit 2
fi
if ! command -v debootstrap >/dev/null; then
    echo "try-deb.sh: needs debootstrap (apt-get install debootstrap)" >&2
    exit 2
fi
package=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)
case "$version" in
*+deb12) release=bookworm ;;
*+deb13) release=trixie ;;
*)
    echo "try-deb.sh: version $version names no Debian release this script knows (+deb12 or +deb13)" >&2
    exit 2
    ;;
esac

# shellcheck source=scripts/debian-root.sh
source "$(dirname "$0")/debian-root.sh"
root=$(mktemp -d /tmp/try-deb.XXXXXX)
xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ ${KEEP_ROOT:-0} == 1 ]]; then
        debian_root_unmount "$root"
        echo "The system stays in $root"
        return
    fi
    debian_root_remove "$root" || true
}
trap cleanup EXIT

banner() {
    printf '\n==== %s ====\n\n' "$*"
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A command inside the new system with a plain environment, as a desktop session would start it. Started in the
# background as "${root_env[@]}" directly, its process id is the program's own (chroot and env exec it).
root_env=(chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/0)
in_root() {
    "${root_env[@]}" "$@"
}

banner "A fresh minimal $release system in $root"
debian_root_new "$release" "$root"
echo "Debian $(cat "$root/etc/debian_version")"

banner "Installing $(basename "$deb") with apt, without recommended packages"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" |
    grep -E '^(Setting up|Unpacking|[0-9]+ upgraded)' | grep -E "$package|upgraded" || true
in_root dpkg -s "$package" | grep -E '^(Status|Version|Depends|Recommends|Suggests):'

banner "--version of each program"
programs=$(in_root dpkg -L "$package" | grep '^/usr/bin/' || true)
for program in $programs; do
    # scanner-sim, a test tool, has no version option.
    option=--version
    [[ $program == */scanner-sim ]] && option=--help
    status=0
    answer=$(in_root "$program" $option 2>&1) || status=$?
    [[ $status -eq 0 ]] || fail "$program $option ended with status $status: $answer"
    printf '  %-22s %s\n' "$program $option" "$(head -n 1 <<<"$answer")"
done

banner "Each desktop entry started offscreen"
entries=$(in_root dpkg -L "$package" | grep '^/usr/share/applications/.*\.desktop$' || true)
[[ -n "$entries" ]] || fail "no desktop entries installed"
for entry in $entries; do
    file=$root$entry
    exec_line=$(sed -n 's/^Exec=//p' "$file" | sed 's/ *%[fFuUick]//g')
    icon=$(sed -n 's/^Icon=//p' "$file")
    [[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "$entry: icon $icon not installed"
    mkdir -p "$root/tmp/start/empty-ports"
    status=0
    # No scanner here: an empty ports folder keeps the programs off any port of this machine.
    output=$(in_root SPP_PORTS_DIR=/tmp/start/empty-ports QT_QPA_PLATFORM=offscreen \
        sh -c "cd /tmp/start && exec timeout 4 $exec_line" 2>&1) || status=$?
    if [[ $status -eq 124 ]]; then
        echo "  $entry: '$exec_line' still running after 4 s"
    else
        fail "$entry: '$exec_line' ended with status $status"
    fi
    if grep -E 'error while loading shared libraries|platform plugin' <<<"$output"; then
        fail "$entry: missing library or platform plugin"
    fi
done

banner "Dravon downloads from scanner-sim"
mkdir -p "$root/tmp/download/ports" "$root/tmp/download/job"
"${root_env[@]}" scanner-sim --dir /tmp/download/ports --port 1 --record 8001234567890 --record 4006381333931 \
    >"$root/tmp/download/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do
    grep -q '^ready' "$root/tmp/download/sim.out" && break
    sleep 0.1
done
status=0
summary=$(in_root SPP_PORTS_DIR=/tmp/download/ports QT_QPA_PLATFORM=offscreen \
    sh -c 'cd /tmp/download/job && exec timeout 60 Dravon' 2>&1) || status=$?
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
echo "  exit status $status; $summary" | tail -n 1
if [[ $status -ne 0 ]]; then
    fail "Dravon ended with status $status"
fi
# Without a kovwiz.cfg, the built-in values write OUTPUT.POL.
if [[ -f "$root/tmp/download/job/OUTPUT.POL" ]]; then
    tr -d '\r' <"$root/tmp/download/job/OUTPUT.POL" | sed 's/^/  OUTPUT.POL: /'
else
    fail "no output file"
fi

banner "The scheduled download's ExecStart, run by hand as its user unit says"
unit=$root/usr/lib/systemd/user/zorvalinex-download.service
if [[ -f $unit ]]; then
    exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
    read -r -a unit_env <<<"$(sed -n 's/^Environment=//p' "$unit")"
    mkdir -p "$root/tmp/timer/ports" "$root/tmp/timer/job"
    # OUTPUT.TXT, COM 1 at 9600 baud, overwrite, clear the scanner, quantities on (as scripts/run-demo.sh).
    printf '%s\r\n' '"OUTPUT.TXT"' '"0",""' '"NONE","59","124","124","124"' '"0",""' '1,"<EOT>"' '"Com-1","9600"' \
        '"0"' '"1"' '"0"' '"0"' '"VARIABLE","NONE","VARIABLE","NONE"' '"N","N"' '"0"' '"1"' \
        >"$root/tmp/timer/job/kovwiz.cfg"
    "${root_env[@]}" scanner-sim --dir /tmp/timer/ports --port 1 --record 8001234567890 \
        >"$root/tmp/timer/sim.out" 2>&1 &
    sim=$!
    for _ in $(seq 50); do
        grep -q '^ready' "$root/tmp/timer/sim.out" && break
        sleep 0.1
    done
    status=0
    summary=$(in_root SPP_PORTS_DIR=/tmp/timer/ports "${unit_env[@]}" \
        sh -c "cd /tmp/timer/job && exec timeout 60 $exec_start" 2>&1) || status=$?
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    echo "  $exec_start with ${unit_env[*]}: exit status $status; $(tail -n 1 <<<"$summary")"
    [[ $status -eq 0 && -f $root/tmp/timer/job/OUTPUT.TXT ]] || fail "the scheduled download ended with status $status"
    # No scanner: the run ends by itself with status 1, no box left waiting for a click.
    status=0
    summary=$(in_root SPP_PORTS_DIR=/tmp/timer/none "${unit_env[@]}" \
        sh -c "cd /tmp/timer/job && exec timeout 60 $exec_start" 2>&1) || status=$?
    echo "  without a scanner: exit status $status; $(tail -n 1 <<<"$summary")"
    [[ $status -eq 1 ]] || fail "the scheduled download without a scanner ended with status $status, not 1"
else
    fail "no /usr/lib/systemd/user/zorvalinex-download.service"
fi

banner "Real X11 windows and their class"
if command -v Xvfb >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
    for display in $(seq 90 120); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] || break
    done
    # The programs inside reach it through its abstract socket, which a chroot shares.
    Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xprop -display ":$display" -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    for entry in $entries; do
        file=$root$entry
        exec_line=$(sed -n 's/^Exec=//p' "$file" | sed 's/ *%[fFuUick]//g')
        wanted=$(sed -n 's/^StartupWMClass=//p' "$file")
        "${root_env[@]}" SPP_PORTS_DIR=/tmp/start/empty-ports DISPLAY=":$display" \
            sh -c "cd /tmp/start && exec timeout 6 $exec_line" >/dev/null 2>&1 &
        started=$!
        classes=
        for _ in $(seq 40); do
            sleep 0.1
            classes=$(xwininfo -display ":$display" -root -children |
                awk '/^ +0x/ {print $1}' |
                while read -r window; do
                    xprop -display ":$display" -id "$window" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p'
                done | sort -u)
            [[ -n "$classes" ]] && break
        done
        kill "$started" 2>/dev/null || true
        wait "$started" 2>/dev/null || true
        if [[ "$classes" == *"\"$wanted\"" ]]; then
            echo "  $entry: WM_CLASS $classes, StartupWMClass $wanted"
        else
            fail "$entry: WM_CLASS '${classes:-none}', StartupWMClass $wanted"
        fi
        sleep 0.5
    done
else
    echo "  skipped: Xvfb, xprop or xwininfo not found here"
fi

banner "Result"
if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "The package installs on a fresh Debian $(cut -d. -f1 "$root/etc/debian_version") and each program starts from its desktop entry."
