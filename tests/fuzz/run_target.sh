#!/usr/bin/env bash
# Runs one libFuzzer target for PLX_FUZZ_SECONDS (default 20) over the seed corpus kept in the
# repository (read only) and a working corpus in the build folder, and prints its executions.
# A crash, a sanitizer report, a model mismatch (abort), a hang (one input over 10 s) or
# running out of memory ends it with a non-zero status; the input that did it is kept
# in the working folder as crash-*, timeout-* or oom-*.
set -uo pipefail
bin=${1:?usage: run_target.sh FUZZER SEED_CORPUS WORK_DIR}
seeds=${2:?}
work=${3:?}
seconds=${PLX_FUZZ_SECONDS:-20}
mkdir -p "$work/corpus"
rm -f "$work/summary.txt" "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*
log=$work/fuzz.log
cd "$work" || exit 1
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$log" 2>&1
status=$?
runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
echo "$(basename "$bin"): ${runs:-?} executions within ${seconds} s, status $status" | tee "$work/summary.txt"
if ((status != 0)); then
  # The report: the sanitizer's or the target's own message and the input that did it.
  grep -E 'ERROR|SUMMARY|gave|field text|not finite|slot 0|outside|deadly|Test unit written|timeout|out-of-memory' "$log" | head -n 40
  echo "full log: $log"
fi
exit "$status"
