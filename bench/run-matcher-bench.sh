#!/usr/bin/env bash
# The exact search, tovamo-run's start-up and the clicks, measured side by side with
# their peers: builds a Release build in build/ and runs
#   tovamo-matcher-bench on private 1920x1080 and 3840x2160 X servers (with openbox),
#   tovamo-click-bench (200 MOV+CLK pairs, 10 runs, both cores loaded) with openbox and
#   without a window manager.
# Installs what it compares against first: python3-opencv and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" python3-opencv xdotool
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DTOVAMO_BENCH=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target tovamo-matcher-bench tovamo-click-bench tovamo-run >/dev/null
xvfb="$root/tests/tools/with-xvfb.sh"
bin="$root/build/bin"
for size in 1920x1080 3840x2160; do
  echo "== $size"
  "$xvfb" --size "$size" -- "$bin/tovamo-matcher-bench" "$@"
done
echo "== clicks, openbox"
"$xvfb" -- "$bin/tovamo-click-bench" --clicks 200 --runs 10 --load
echo "== clicks, no window manager"
"$xvfb" --no-wm -- "$bin/tovamo-click-bench" --clicks 200 --runs 10 --load
