#!/usr/bin/env bash
# Builds and runs the whole test suite of one preset (default: "default"; "asan" for the sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/build.sh "$preset"
ctest --preset "$preset" -j "${FARM_JOBS:-$(nproc)}"
