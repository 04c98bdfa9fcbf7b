#!/usr/bin/env bash
# Runs the INI reader's fuzz target for a bounded time on the committed seed files and prints
# how many inputs it tried. New inputs go to a scratch folder; the seeds are only read.
# Usage: run_fuzz.sh FUZZER SEED_DIR [SECONDS]
set -euo pipefail
fuzzer=$1
seeds=$2
seconds=${3:-20}
scratch=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$scratch" "$log"' EXIT

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$scratch" "$seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log"
  exit "$status"
fi
grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' "$log" || true
