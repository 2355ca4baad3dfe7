#!/usr/bin/env bash
# make fuzz: every fuzz target for SECONDS each, JOBS targets at a time, each into its own log;
# then one line a target with what it ran. With FORKS above 1 each target runs in that many
# processes that share its corpus (libFuzzer's fork mode).
#   fuzz_all.sh BUILD_DIR SECONDS JOBS [FORKS]
set -uo pipefail
build=$1 seconds=$2 jobs=$3 forks=${4:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz-runs
mkdir -p "$work"
extra=()
[ "$forks" -gt 1 ] && extra=(-fork="$forks")
printf '%s\n' "$build"/fuzz/fuzz_* |
  xargs -P "$jobs" -I{} sh -c 'n=$(basename "$1"); n=${n#fuzz_}; shift;
      bash "$@" > "$4/$n.log" 2>&1' _ {} "$here/run.sh" {} "$here" "$work" "$seconds" "${extra[@]}"
status=0
for bin in "$build"/fuzz/fuzz_*; do
  name=$(basename "$bin"); name=${name#fuzz_}
  log=$work/$name.log
  # The last count of runs: the final stats, or in fork mode the last progress line.
  runs=$(sed -n -e 's/^stat::number_of_executed_units: *//p' -e 's/^#\([0-9]*\): cov:.*/\1/p' \
           "$log" | tail -1)
  corpus=$(find "$work/$name/corpus" -type f | wc -l)
  if grep -q -E '^Done [0-9]+ runs|^INFO: exiting: 0 ' "$log"; then
    echo "$name: ${runs:-?} runs in $seconds s, corpus of $corpus inputs, nothing found"
  else
    status=1
    echo "$name: FOUND a fault after ${runs:-?} runs; see $log and $work/$name/"
    grep -m3 -E 'ERROR|fuzz check failed|runtime error|what\(\)' "$log" | sed 's/^/  /'
  fi
done
exit $status
