#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from an already built tree (cpack, no new compilation) and judges it as Debian would:
#   - lintian -I (the release's own): no error, no warning, and no hardening-* tag at all; an override needs its reason in
#     packaging/lintian-overrides;
#   - hardening-check (devscripts) on every program: fortify, stack protector, PIE, relro, bind-now;
#   - what a user of the package meets: Recommends bluez, the manual pages, the AppStream files, the changelog, the
#     systemd user units installed disabled and starting /usr/bin/Dravon, a D-Bus service file (when there is one)
#     whose Exec= is a program of the package.
# Usage: bash scripts/check-package.sh [BUILD_DIR]   (default build/; built with SUITE_HARDEN, as it is by default)
# Needs dpkg-dev, file, lintian and devscripts (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fail() {
    echo "check-package.sh: $*" >&2
    exit 1
}

rm -f "$build"/zorvalinex-spp_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    fail "cpack failed"
}
debs=("$build"/zorvalinex-spp_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no package"
deb=${debs[0]}
echo "Package: $deb"

echo "== lintian -I"
# Root is warned against on stderr, which is not a tag; the tags go to standard output.
lintian_status=0
lintian -I --fail-on error,warning --tag-display-limit 0 "$deb" >"$build/lintian.log" 2>"$build/lintian.err" ||
    lintian_status=$?
cat "$build/lintian.log"
grep -v 'root privileges' "$build/lintian.err" >&2 || true
[[ $lintian_status -eq 0 ]] || fail "lintian found errors or warnings (status $lintian_status)"
if grep -E '^[EW]: |hardening-' "$build/lintian.log"; then
    fail "lintian: an error, a warning or a hardening tag"
fi
echo "lintian: $(grep -c . "$build/lintian.log" || true) tags, none an error, a warning or a hardening tag"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "== hardening-check"
# Each of Debian's hardening features is required: PIE, stack protector, fortify, relro, bind-now. Control flow
# protection is not one of them: Debian 12's dpkg-buildflags gives no -fcf-protection, and it could not show anyway,
# as the linker marks a program only when every object in it is marked, the Qt libraries' and glibc's start files
# included. Branch protection (asked by Debian 13's hardening-check) is an arm64 feature, which the build takes from
# dpkg-buildflags there; elsewhere there is nothing to find.
checks=(--nocfprotection)
# (Its --help ends with a non-zero status, so its text is taken first.)
hardening_help=$(hardening-check --help 2>&1 || true)
if [[ $hardening_help == *--nobranchprotection* && $(dpkg --print-architecture) != arm64 ]]; then
    checks+=(--nobranchprotection)
fi
for program in "$root"/usr/bin/*; do
    hardening-check "${checks[@]}" "$program" || fail "hardening-check: $(basename "$program")"
done

echo "== contents"
faults=()
control=$(dpkg-deb -f "$deb")
grep -qE '^Recommends: (.*, )?bluez(,|$)' <<<"$control" || faults+=("Recommends does not name bluez")
grep -q '^Suggests:' <<<"$control" && faults+=("Suggests is left: $(grep '^Suggests:' <<<"$control")")
docs=$root/usr/share/doc/zorvalinex-spp
[[ -f $docs/changelog.gz ]] || faults+=("no changelog.gz in /usr/share/doc/zorvalinex-spp")
head -n 1 "$docs/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    faults+=("copyright is not in the machine-readable format")
for program in Dravon Kestrum TK4-MX zorvalinex-ports zorvalinex-check scanner-sim; do
    [[ -x $root/usr/bin/$program ]] || faults+=("no /usr/bin/$program")
    gzip -t "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null || faults+=("no manual page $program.1.gz")
done
for id in Dravon Kestrum TK4MX ScannerPorts; do
    [[ -f $root/usr/share/metainfo/org.zorvalinex.$id.metainfo.xml ]] || faults+=("no metainfo for $id")
done
units=$root/usr/lib/systemd/user
for unit in zorvalinex-download.service zorvalinex-download@.service zorvalinex-download.timer; do
    [[ -f $units/$unit ]] || faults+=("no /usr/lib/systemd/user/$unit")
done
grep -qx 'ExecStart=/usr/bin/Dravon' "$units/zorvalinex-download.service" 2>/dev/null ||
    faults+=("zorvalinex-download.service does not start /usr/bin/Dravon")
if find "$root" -path '*.wants/*' | grep -q .; then
    faults+=("a unit is installed enabled")
fi
# The session bus's service files: Name= is the file's name, Exec= a program of this package.
for service in "$root"/usr/share/dbus-1/services/*.service; do
    [[ -e $service ]] || continue
    name=$(sed -n 's/^Name=//p' "$service")
    [[ $(basename "$service") == "$name.service" ]] || faults+=("$(basename "$service"): Name=$name")
    exec_path=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$service")
    [[ -x $root$exec_path ]] || faults+=("$(basename "$service"): Exec=$exec_path is not in the package")
done
for fault in "${faults[@]}"; do
    echo "FAULT: $fault" >&2
done
((${#faults[@]} == 0)) || fail "${#faults[@]} faults in the package's contents"
echo "The package passes lintian, hardening-check and the contents check"
