#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs CTest (unit, widget and real-X tiers; the real-X
# tests start their own private Xvfb with openbox). The same run by hand:
#   cmake --preset asan && cmake --build --preset asan && ctest --preset asan
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
# The asan test preset carries the sanitizers' settings (leak suppressions included).
ctest --preset asan -j"$(nproc)" "$@"
