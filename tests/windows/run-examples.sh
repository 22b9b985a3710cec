#!/usr/bin/env bash
# The bundled examples under Wine: starts tovamo-example-target.exe, replays every
# script of examples/scripts with tovamo-run.exe, and checks both what the window
# received (the same expected output as on Linux) and tovamo-run's log blocks.
#   run-examples.sh BIN_DIR      (under with-xvfb.sh and with-wine.sh --script)
set -u
here=$(cd "$(dirname "$0")/../../examples" && pwd)
bin=$1
tmp=$(mktemp -d)
wine "$bin/tovamo-example-target.exe" --timeout 120 >"$tmp/target.out" 2>"$tmp/target.err" &
target=$!
cleanup() {
  kill "$target" 2>/dev/null
  wait "$target" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 400); do
  grep -q '^ready' "$tmp/target.out" && break
  sleep 0.05
done
grep -q '^ready' "$tmp/target.out" || { cat "$tmp/target.err" >&2; echo "run-examples: the example window did not appear" >&2; exit 4; }

(cd "$here/scripts" && wine "$bin/tovamo-run.exe") >"$tmp/blocks" 2>"$tmp/traces"
status=$?
sleep 0.3
echo "=== tovamo-run.exe in examples/scripts (exit $status)"
cat "$tmp/blocks"
tr -d '\r' <"$tmp/target.out" | grep -v '^ready$' >"$tmp/received"
echo "=== what the example window received"
cat "$tmp/received"
if ! diff -u "$here/expected-target-output.txt" "$tmp/received"; then
  echo "run-examples: the example window did not receive what the scripts type and click" >&2
  status=1
fi
if ! diff -u "$here/expected-log.txt" "$tmp/blocks"; then
  echo "run-examples: tovamo-run's log blocks differ" >&2
  cat "$tmp/traces" >&2
  status=1
fi
exit "$status"
