#!/usr/bin/env bash
# Checks that the main job (run.sh) builds only what it runs: its build names targets,
# and nothing those targets are made from belongs to the test suite.
#   check-run-targets.sh NINJA_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
line=$(grep -E '^cmake --build build ' run.sh || true)
[ -n "$line" ] || { echo "check-run-targets: run.sh builds nothing by name" >&2; exit 1; }
targets=$(sed -n 's/.*--target \(.*\)$/\1/p' <<<"$line")
[ -n "$targets" ] || { echo "check-run-targets: run.sh builds everything: $line" >&2; exit 1; }
# shellcheck disable=SC2086
inputs=$(ninja -C "$build" -t inputs $targets)
tests=$(grep -E '(^|/)tests/|gtest|gmock' <<<"$inputs" || true)
if [ -n "$tests" ]; then
  echo "check-run-targets: run.sh's targets are made from the test suite:" >&2
  head -5 <<<"$tests" >&2
  exit 1
fi
echo "check-run-targets: run.sh builds $targets and no test"
