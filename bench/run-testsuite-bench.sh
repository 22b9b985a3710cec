#!/usr/bin/env bash
# The test command of an earlier version against this one's, side by side in one run:
# each version is cloned afresh into a temporary folder and its ./test.sh runs there
# from nothing (configure, every build, every test), one version after the other.
# This one's also runs without its Windows tier (TOVAMO_WINDOWS=0), which the earlier
# version did not have. Prints the wall time and exit code of each, and the ratios.
#   bench/run-testsuite-bench.sh [--before REV] [--after REV] [--runs N]
# REV defaults: --before d0ee41a (the last version before the test suite was made
# quicker), --after HEAD. Packages are installed first, so no run pays for them; no
# compiler cache is used, so every build is cold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=d0ee41a
after=HEAD
runs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$2; shift 2 ;;
    --after) after=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: run-testsuite-bench.sh [--before REV] [--after REV] [--runs N]" >&2; exit 2 ;;
  esac
done
"$root/scripts/setup.sh" --windows
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

# run NAME REV [ENV=VALUE ...]: a fresh clone of REV, its ./test.sh timed.
run() {
  local name=$1 rev=$2
  shift 2
  local dir="$work/$name"
  rm -rf "$dir"
  git clone --quiet "$root" "$dir"
  git -C "$dir" checkout --quiet "$rev"
  local start end code=0
  start=$(now)
  (cd "$dir" && env "$@" ./test.sh >"$work/$name.log" 2>&1) || code=$?
  end=$(now)
  rm -rf "$dir"
  echo "$(seconds "$start" "$end") $code"
}

echo "before: $(git -C "$root" rev-parse --short "$before")  after: $(git -C "$root" rev-parse --short "$after")" \
  "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-4s %-28s %-28s %-28s\n' run "before ./test.sh" "after ./test.sh" "after, no Windows tier"
for n in $(seq "$runs"); do
  read -r b bc < <(run before "$before" TOVAMO_WINDOWS=1)
  read -r a ac < <(run after "$after" TOVAMO_WINDOWS=1)
  read -r l lc < <(run linux "$after" TOVAMO_WINDOWS=0)
  printf '%-4s %-28s %-28s %-28s\n' "$n" "$b s (exit $bc)" "$a s (exit $ac), $(ratio "$b" "$a")x" \
    "$l s (exit $lc), $(ratio "$b" "$l")x"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
