#!/usr/bin/env bash
# One fuzz target's run: run.sh BINARY SOURCE_DIR WORK_DIR SECONDS [LIBFUZZER_FLAG...]
# Starts from the kept seeds in SOURCE_DIR/corpus/NAME (read only) and what earlier runs found in
# WORK_DIR/NAME/corpus; a crash, a leak, a timeout or a broken check fails the run and leaves
# the input in WORK_DIR/NAME/ to replay with `BINARY FILE`.
set -euo pipefail
binary=$1 source=$2 work=$3 seconds=$4
shift 4
name=$(basename "$binary")
name=${name#fuzz_}
mkdir -p "$work/$name/corpus"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -artifact_prefix="$work/$name/")
[ -f "$source/$name.dict" ] && args+=(-dict="$source/$name.dict")
# A target's own flags (a longer input, say), one a line.
[ -f "$source/$name.options" ] && mapfile -t -O ${#args[@]} args < "$source/$name.options"
exec "$binary" "${args[@]}" "$@" "$work/$name/corpus" "$source/corpus/$name"
