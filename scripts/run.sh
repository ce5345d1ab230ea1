#!/usr/bin/env bash
# Sets up and builds, starts the loopback game server, and runs the client against it.
# Extra arguments go to the client (for example --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
bin=build/default
data=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null || true; rm -rf "$data"' EXIT
# The sign-in hands this credential to the verification, and the server expects it: a fresh
# one per run, passed through the environment only.
FARM_LOGIN_PASS=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export FARM_LOGIN_PASS
if [ -x "$bin/farm-testserver" ]; then
  "$bin/farm-testserver" --http-port 18080 --game-port 30000 --seconds 600 --quiet \
    --port-file "$data/ports" &
  server=$!
  for _ in $(seq 100); do [ -s "$data/ports" ] && break; sleep 0.05; done
fi
"$bin/farm-client" --assets assets --data "$data" --login http://127.0.0.1:18080/login --account demo "$@"
