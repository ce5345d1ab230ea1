#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/setup.sh
cmake --preset fuzz >/dev/null
shopt -s nullglob
names=()
for src in fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
[ ${#names[@]} -gt 0 ] || exit 0
cmake --build --preset fuzz -j "${FARM_JOBS:-$(nproc)}" --target "${names[@]}"
# Ctrl-C stops the target that runs (libFuzzer then exits with its own code): say so, not that
# the target failed.
interrupted=0
trap 'interrupted=1' INT
for name in "${names[@]}"; do
  corpus="build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "fuzz: $name for ${seconds}s"
  log="build/fuzz/$name.log"
  if ! "build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    if [ "$interrupted" -eq 1 ]; then
      echo "fuzz: interrupted during $name (log: $log)"
      exit 130
    fi
    tail -n 60 "$log"
    echo "fuzz: $name failed (whole log: $log)"
    exit 1
  fi
  [ "$interrupted" -eq 1 ] && { echo "fuzz: interrupted after $name"; exit 130; }
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed "s/^/fuzz: $name /"
done
