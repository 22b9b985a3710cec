#!/usr/bin/env bash
# Runs a fuzz target for a while over its seed corpus. Inputs it finds go to a scratch
# folder, never into the seeds; a crashing input is kept in the current folder.
#   run-fuzzer.sh FUZZER SEEDS SECONDS [libFuzzer options...]
# Inputs may grow to 16 KiB, past the largest seed (about 13 KB): room for many lines at
# the script reader's 1023-byte limit, long step texts and long step files. Without
# -max_len libFuzzer would stop at the size of the largest seed. Options given after
# SECONDS come later and so win.
set -eu
# Absolute paths: the script target works inside a folder of its own.
fuzzer=$(realpath "$1")
seeds=$(realpath "$2")
seconds=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$PWD/$(basename "$fuzzer")-" "$@" "$work" "$seeds"
