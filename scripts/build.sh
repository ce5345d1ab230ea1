#!/usr/bin/env bash
# Sets up the machine when needed, then configures and builds one preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${FARM_JOBS:-$(nproc)}"
