#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from the repository's .clang-format.
# The version is pinned: another clang-format lays out some lines differently.
#   scripts/check_format.sh        check
#   scripts/check_format.sh --fix  format the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
tool=clang-format-14
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check_format: $tool is not installed (scripts/bootstrap.sh installs it)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cpp.in' 2>/dev/null ||
                     find engine studio host Classes tests tools bench -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$tool" -i "${files[@]}"
    exit 0
fi
if ! "$tool" --dry-run --Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/check_format.$$"; then
    grep -E '^[^ ].*: error:' "${TMPDIR:-/tmp}/check_format.$$" | cut -d: -f1 | sort -u |
        sed 's/^/check_format: not formatted: /' >&2
    rm -f "${TMPDIR:-/tmp}/check_format.$$"
    echo "check_format: run scripts/check_format.sh --fix" >&2
    exit 1
fi
rm -f "${TMPDIR:-/tmp}/check_format.$$"
echo "check_format: ${#files[@]} files formatted as .clang-format says"
