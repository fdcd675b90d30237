#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# format_check.sh SOURCE_DIR CLANG_FORMAT: fails, naming the files, when a C++ file of the checkout
# (tracked, or new and not ignored) differs from what clang-format makes of it with .clang-format.
set -uo pipefail
source_dir="$1"
clang_format="${2:-}"
if [ -z "$clang_format" ] || [[ "$clang_format" == *NOTFOUND ]]; then
    echo "SKIP   : clang-format is not installed (scripts/bootstrap.sh installs it)"
    exit 0
fi
cd "$source_dir" || exit 1

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && files+=("$f")
    done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    while IFS= read -r -d '' f; do
        files+=("${f#./}")
    done < <(find . \( -name '.git' -o -name 'build' -o -name 'build-*' \) -prune -o \
        \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "No C++ files found under $source_dir" >&2
    exit 1
fi

report="$("$clang_format" --dry-run -Werror "${files[@]}" 2>&1)"
status=$?
[ $status -eq 0 ] && { echo "${#files[@]} files formatted as .clang-format says"; exit 0; }

unformatted="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)"
if [ -z "$unformatted" ]; then
    echo "$report" >&2
    exit $status
fi
echo "These files differ from the project's .clang-format; run: clang-format -i FILE" >&2
sed 's/^/  /' <<<"$unformatted" >&2
exit 1
