#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the files in git and exits non-zero naming every file that fails:
# - every source, script and CMake file carries the licence line, spelled exactly, as a comment of its own kind within
#   its first three lines (after a "#!" line or an XML declaration);
# - every C++ file follows the repository's .clang-format, as the clang-format of the Debian release at hand lays it out
#   (Debian 12 has 14, Debian 13 has 19; the sources are written so that both agree, and CI checks with both). The
#   check says which version judged. Fix a file with: clang-format -i FILE
# Only C++ files are handed to the formatter: it takes any other file for C++ as well, and once turned a CMake file's
# licence line into "#SPDX - License - Identifier : GPL - 3.0 - or -later".
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "check-format.sh: $formatter is missing (Debian package clang-format: bash scripts/install-deps.sh)" >&2
    exit 1
fi
formatter_version=$("$formatter" --version | grep -oE 'version [0-9]+(\.[0-9]+)*' | head -n 1)
formatter_version=${formatter_version#version }
echo "check-format.sh: judging the layout with clang-format ${formatter_version:-of unknown version}"

mapfile -d '' -t tracked < <(git ls-files -z)
if ((${#tracked[@]} == 0)); then
    echo "check-format.sh: no files found (not a git checkout?)" >&2
    exit 1
fi

failed=0

# ---- The licence line

licence='SPDX-License-Identifier: GPL-3.0-or-later'

# Sets `expected` to the licence line a file must carry, or to nothing for a file that carries none: documentation,
# pictures, desktop entries, the Debian files that state the licence in their own way (copyright, changelog), and the
# tests' data. A function that sets a variable, not one that prints: a subshell per file would cost more than the check.
licence_line_for() {
    local file=$1 first=$2
    expected=
    case "$file" in
    docs/* | tests/*/corpus/* | tests/*/*_corpus/* | tests/*/data/* | packaging/changelog | packaging/copyright | \
        packaging/lintian-overrides | LICENSE | .gitignore | .clang-format | tests/lsan.supp | *.md | *.png | *.svg | \
        *.desktop) ;;
    *.cpp | *.h | *.h.in) expected="// $licence" ;;
    *.[1-8].in) expected=".\\\" $licence" ;;
    *.xml.in) expected="<!-- $licence -->" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.service | *.service.in | *.timer)
        expected="# $licence"
        ;;
    *)
        # A script without an extension, such as .ci/run, is known by its "#!" line.
        if [[ $first == '#!'* ]]; then
            expected="# $licence"
        fi
        ;;
    esac
}

checked=0
unlicensed=()
for file in "${tracked[@]}"; do
    [[ -f $file && ! -L $file ]] || continue
    # The first three lines, read with builtins only.
    lines=()
    for _ in 1 2 3; do
        IFS= read -r line || [[ -n $line ]] || break
        lines+=("$line")
    done <"$file"
    licence_line_for "$file" "${lines[0]-}"
    [[ -n $expected ]] || continue
    checked=$((checked + 1))
    found=0
    for line in "${lines[@]}"; do
        if [[ $line == "$expected" ]]; then
            found=1
        fi
    done
    ((found)) || unlicensed+=("$file: expected \"$expected\"")
done
if ((${#unlicensed[@]})); then
    echo "check-format.sh: no licence line, or one spelled otherwise, within the first three lines of:" >&2
    printf '  %s\n' "${unlicensed[@]}" >&2
    failed=1
else
    echo "check-format.sh: ${checked} files carry the licence line"
fi

# ---- The C++ layout

mapfile -d '' -t sources < <(git ls-files -z -- '*.cpp' '*.h')
jobs=$(nproc 2>/dev/null || echo 2)
# In batches, one formatter per core: it goes through every file of a batch and names each place that differs.
report=$(printf '%s\0' "${sources[@]}" |
    xargs -0 -n 16 -P "$jobs" "$formatter" --style=file --dry-run --Werror 2>&1 >/dev/null) || formatted=$?
mapfile -t unformatted < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" |
    cut -d: -f1 | sort -u)
if ((${#unformatted[@]})); then
    echo "check-format.sh: not formatted as .clang-format says (run $formatter -i on them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    failed=1
elif ((${formatted:-0})); then
    # The formatter failed for another reason (a file it cannot read, a broken .clang-format): say what it said.
    echo "check-format.sh: $formatter failed:" >&2
    printf '%s\n' "$report" >&2
    failed=1
else
    echo "check-format.sh: ${#sources[@]} files formatted as .clang-format says"
fi

exit "$failed"
