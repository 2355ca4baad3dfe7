#!/usr/bin/env bash
# make fuzz: every fuzz target for SECONDS each, JOBS at a time, each into its own log; then one
# line a target with what it ran. fuzz_all.sh BUILD_DIR SECONDS JOBS
set -uo pipefail
build=$1 seconds=$2 jobs=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz-runs
mkdir -p "$work"
printf '%s\n' "$build"/fuzz/fuzz_* |
  xargs -P "$jobs" -I{} sh -c 'n=$(basename {}); bash "$1" {} "$2" "$3" "$4" > "$3/${n#fuzz_}.log" 2>&1' \
    _ "$here/run.sh" "$here" "$work" "$seconds"
status=0
for bin in "$build"/fuzz/fuzz_*; do
  name=$(basename "$bin"); name=${name#fuzz_}
  log=$work/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$work/$name/corpus" -type f | wc -l)
  if grep -q '^Done [0-9]* runs' "$log"; then
    echo "$name: ${runs:-?} runs in ${seconds} s, corpus $corpus inputs, nothing found"
  else
    status=1
    echo "$name: FOUND a fault after ${runs:-?} runs; see $log and $work/$name/"
    grep -m3 -E 'ERROR|fuzz check failed|runtime error' "$log" | sed 's/^/  /'
  fi
done
exit $status
