#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file in git follows the repository's .clang-format, with clang-format 14 as Debian 12
# ships it (another version lays some lines out differently). Lists the files that differ and exits non-zero.
# Fix them with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "check-format.sh: $formatter is missing (Debian package clang-format-14)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
    echo "check-format.sh: no C++ files found (not a git checkout?)" >&2
    exit 1
fi
unformatted=()
for file in "${files[@]}"; do
    "$formatter" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if ((${#unformatted[@]})); then
    echo "check-format.sh: not formatted as .clang-format says (run $formatter -i on them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted as .clang-format says"
