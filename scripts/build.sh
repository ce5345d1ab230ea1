#!/usr/bin/env bash
# Sets up the machine when needed, then configures and builds one preset (default: "default").
# Further arguments name the targets to build (default: all).
#   scripts/build.sh default farm-client farm-testserver
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
scripts/setup.sh
cmake --preset "$preset" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build --preset "$preset" -j "${FARM_JOBS:-$(nproc)}" "${targets[@]}"
