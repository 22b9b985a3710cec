#!/usr/bin/env bash
# Builds a Release build in build/ and runs the search benchmark on a private 1920x1080
# X server with openbox. Extra arguments go to tovamo-bench (for example --runs 15).
# Installs what it compares against first: python3-opencv and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" python3-opencv xdotool
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DTOVAMO_BENCH=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target tovamo-bench tovamo-run >/dev/null
exec "$root/tests/tools/with-xvfb.sh" --size 1920x1080 -- "$root/build/bin/tovamo-bench" "$@"
