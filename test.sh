#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs CTest (unit, widget and real-X tiers; the real-X
# tests start their own private Xvfb with openbox). Then the Windows tier: the same
# sources cross-compiled with MinGW-w64 and tested under Wine. The same runs by hand:
#   cmake --preset asan && cmake --build --preset asan && ctest --preset asan
#   cmake --preset windows && cmake --build --preset windows && ctest --preset windows
#   ./test.sh [CTEST ARGS ...]     e.g. ./test.sh -L unit
# CTest arguments select tests in both builds. TOVAMO_WINDOWS=0 leaves the Windows
# tier out.
set -euo pipefail
cd "$(dirname "$0")"
windows=${TOVAMO_WINDOWS:-1}
if [ "$windows" = 1 ]; then
  scripts/setup.sh --windows
else
  scripts/setup.sh
fi
# Build folders that an older version of this script made with another generator.
for dir in build-asan build-windows; do
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
done
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
if [ "$windows" = 1 ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$(nproc)"
fi
# Twice as many tests as cores at a time: most of the real-desktop tests wait for
# windows and events more than they compute.
jobs=$(($(nproc) * 2))
status=0
windows_tier() {
  local start code=0
  start=$(date +%s)
  ctest --preset windows -j"$jobs" "$@" || code=$?
  echo "Windows tier (under Wine): $(($(date +%s) - start)) s"
  return "$code"
}
# The asan test preset carries the sanitizers' settings (leak suppressions included).
if [ $# -eq 0 ] && [ "$windows" = 1 ]; then
  # The short fuzz runs only compute and the Windows tier mostly waits for Wine, so
  # they run side by side, after the other Linux tests; the fuzz report comes last.
  ctest --preset asan -j"$jobs" -LE fuzz || status=$?
  fuzz_log=$(mktemp)
  trap 'rm -f "$fuzz_log"' EXIT
  ctest --preset asan -j"$jobs" -L fuzz >"$fuzz_log" 2>&1 &
  fuzz_runs=$!
  windows_tier || status=$?
  wait "$fuzz_runs" || status=$?
  cat "$fuzz_log"
else
  ctest --preset asan -j"$jobs" "$@" || status=$?
  if [ "$windows" = 1 ]; then
    # A selection may leave nothing to run in one of the builds.
    windows_tier --no-tests=ignore "$@" || status=$?
  fi
fi
exit "$status"
