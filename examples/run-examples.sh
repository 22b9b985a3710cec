#!/usr/bin/env bash
# Runs the bundled example scripts: starts the example window, waits until it is on
# screen, replays every script of examples/scripts with tovamo-run, prints the log and
# what the window received, stops the window. Exits with tovamo-run's status.
#   run-examples.sh BUILD_DIR [--check]
# Needs $DISPLAY (tests/tools/with-xvfb.sh gives a private one). With --check the
# window's output must also equal expected-target-output.txt, and tovamo-run's log
# blocks expected-log.txt (for the tests).
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: run-examples.sh BUILD_DIR [--check]" >&2; exit 4; }
bin=$(cd "$1" 2>/dev/null && pwd)/bin
check=${2:-}
for program in tovamo-run tovamo-example-target; do
  [ -x "$bin/$program" ] || { echo "run-examples: $bin/$program is missing (build first)" >&2; exit 4; }
done
[ -n "${DISPLAY:-}" ] || { echo "run-examples: \$DISPLAY is not set (use tests/tools/with-xvfb.sh)" >&2; exit 4; }

tmp=$(mktemp -d)
"$bin/tovamo-example-target" --timeout 600 >"$tmp/target.out" 2>"$tmp/target.err" &
target=$!
cleanup() {
  kill "$target" 2>/dev/null
  wait "$target" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

for _ in $(seq 200); do
  grep -q '^ready' "$tmp/target.out" && break
  if ! kill -0 "$target" 2>/dev/null; then
    cat "$tmp/target.err" >&2
    echo "run-examples: the example window did not start" >&2
    exit 4
  fi
  sleep 0.05
done
grep -q '^ready' "$tmp/target.out" || { echo "run-examples: the example window did not appear" >&2; exit 4; }

echo "=== tovamo-run in examples/scripts"
(cd "$here/scripts" && "$bin/tovamo-run") >"$tmp/blocks" 2>"$tmp/traces"
status=$?
cat "$tmp/blocks"
if [ "$status" -ne 0 ]; then
  echo "=== traces (tovamo-run exited with $status)"
  cat "$tmp/traces"
fi

# Let the window take in the last events before it is stopped.
sleep 0.3
echo "=== what the example window received"
grep -v '^ready$' "$tmp/target.out" >"$tmp/received"
cat "$tmp/received"

if [ "$check" = "--check" ] && ! diff -u "$here/expected-target-output.txt" "$tmp/received"; then
  echo "run-examples: the example window did not receive what the scripts type and click" >&2
  [ "$status" -ne 0 ] || status=1
fi
# The log blocks are the engine's, the same on every platform (the Windows tier checks
# the same file).
if [ "$check" = "--check" ] && ! diff -u "$here/expected-log.txt" "$tmp/blocks"; then
  echo "run-examples: tovamo-run's log blocks differ from expected-log.txt" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
