#!/usr/bin/env bash
# Runs the whole benchmark binary of one preset (default: "default") once, each benchmark for a
# tiny minimum time: a smoke run that judges no timing but fails when a benchmark crashes, or
# reports an error, after the ones before it in the same process.
#   scripts/bench.sh [preset] [min-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
min_time="${2:-0.001}"
scripts/build.sh "$preset" farm_bench
log="build/$preset/bench-smoke.log"
status=0
"build/$preset/farm_bench" --benchmark_min_time="$min_time" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "ERROR OCCURRED" "$log"; then
  tail -n 40 "$log"
  echo "bench: the benchmark run failed (exit $status; whole log: $log)"
  exit 1
fi
ran=$(grep -c '^BM_' "$log" || true)
echo "bench: $ran benchmarks ran once each, none crashed (timings not judged; log: $log)"
