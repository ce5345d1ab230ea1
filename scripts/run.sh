#!/usr/bin/env bash
# Sets up and builds, starts the loopback game server, and runs the client against it.
# Extra arguments go to the client (for example --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
bin=build/default
data=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null || true; rm -rf "$data"' EXIT
if [ -x "$bin/farm-testserver" ]; then
  "$bin/farm-testserver" --http-port 18080 --game-port 30000 --seconds 600 &
  server=$!
  sleep 0.5
fi
"$bin/farm-client" --assets assets --data "$data" --login http://127.0.0.1:18080/login "$@"
