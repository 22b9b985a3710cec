#!/usr/bin/env bash
# The main job: installs what is missing, builds, and replays the bundled example
# scripts against the bundled example program.
#  - without a display: on a private virtual display with the headless runner,
#    printing the log;
#  - with $DISPLAY set: starts the example program and the Tovamo window there, in
#    the examples' folder (press 開始 with 順番に実行 ticked to run them all).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev >/dev/null
# Only what this job runs: the programs, the matcher's module and the example program
# (the test suite is test.sh's).
cmake --build build -j"$(nproc)" --target tovamo tovamo-run plotwick tovamo-example-target desktop_correlation_module

if [ -n "${DISPLAY:-}" ]; then
  build/bin/tovamo-example-target &
  target=$!
  trap 'kill $target 2>/dev/null' EXIT
  cd examples/scripts
  ../../build/bin/tovamo
else
  tests/tools/with-xvfb.sh -- examples/run-examples.sh build
fi
