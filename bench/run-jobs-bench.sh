#!/usr/bin/env bash
# The parallel run against the sequential one, side by side in one run: a suite of 8
# scripts that each wait 2 s and send input, replayed by `tovamo-run --xvfb` (one
# private display, one script after another) and by `tovamo-run --jobs 4` (four private
# displays at once), each with the example program started by --before. Prints the
# wall time of each run, their medians and the ratio. Builds tovamo-run first.
#   bench/run-jobs-bench.sh [--runs N] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
build="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: run-jobs-bench.sh [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
"$root/scripts/setup.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target tovamo-run tovamo-example-target >/dev/null
bin="$build/bin"

suite=$(mktemp -d)
trap 'rm -rf "$suite"' EXIT
for i in 1 2 3 4 5 6 7 8; do
  # Into the example program's text field and onto its button, as a real suite would.
  printf 'MOV 300,170\r\nCLK\r\nSTR SCRIPT %d\r\nOPE RET\r\nWAIT 2000\r\nMOV 340,275\r\nCLK\r\n' "$i" >"$suite/s$i.dat"
done
before="$bin/tovamo-example-target --timeout 120"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.2f", m}'; }

sequential=()
parallel=()
for run in $(seq "$runs"); do
  # Alternating, so that a change in the machine's load falls on both.
  start=$(now)
  (cd "$suite" && "$bin/tovamo-run" --xvfb --before "$before" >/dev/null 2>&1) ||
    { echo "run-jobs-bench: the sequential run failed" >&2; exit 1; }
  sequential+=("$(seconds "$start" "$(now)")")
  start=$(now)
  (cd "$suite" && "$bin/tovamo-run" --jobs 4 --before "$before" >/dev/null 2>&1) ||
    { echo "run-jobs-bench: the run with --jobs 4 failed" >&2; exit 1; }
  parallel+=("$(seconds "$start" "$(now)")")
  printf 'run %d: sequential %.2f s, --jobs 4 %.2f s\n' "$run" "${sequential[-1]}" "${parallel[-1]}"
done
s=$(printf '%s\n' "${sequential[@]}" | median)
p=$(printf '%s\n' "${parallel[@]}" | median)
printf '8 scripts of 2 s each: sequential %s s, --jobs 4 %s s (medians of %d), %.2fx faster (target 2.5x)\n' \
  "$s" "$p" "$runs" "$(awk -v s="$s" -v p="$p" 'BEGIN { print s / p }')"
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
