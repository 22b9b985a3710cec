#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format (run by CTest as the test "format").
# The files named in scripts/format-pending.txt predate the style file and are left as
# they are, so that nobody's work in progress conflicts with a mass reformat: whoever
# next changes such a file runs `clang-format -i` on it and takes it off the list.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing: run scripts/setup.sh" >&2; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi
checked=()
for f in "${files[@]}"; do
  grep -qxF "$f" scripts/format-pending.txt || checked+=("$f")
done
clang-format --dry-run --Werror "${checked[@]}"
echo "check-format: ${#checked[@]} files follow .clang-format"
