#!/usr/bin/env bash
# Sets up and builds the two programs it starts, starts the loopback game server, and runs the
# client against it.
# Extra arguments go to the client (for example --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default farm-client farm-testserver
bin=build/default
data=$(mktemp -d)
server=""
client=""
# Whatever ends the script (the client's end, an error, Ctrl-C or SIGTERM) ends both programs
# before their data folder goes.
cleanup() {
  trap - INT TERM
  for pid in $client $server; do kill "$pid" 2>/dev/null || true; done
  for pid in $client $server; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The sign-in hands this credential to the verification, and the server expects it: a fresh
# one per run, passed through the environment only.
FARM_LOGIN_PASS=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export FARM_LOGIN_PASS
# Free ports, announced in the port file once the server listens: another run (or any other
# program) holding a port cannot send this client to a server that is not its own.
"$bin/farm-testserver" --http-port 0 --game-port 0 --seconds 600 --quiet --port-file "$data/ports" &
server=$!
for _ in $(seq 200); do
  [ -s "$data/ports" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
http_port=$(sed -n 's/^http=\([0-9]*\) .*/\1/p' "$data/ports" 2>/dev/null || true)
if [ -z "$http_port" ]; then
  echo "run.sh: the game server did not start" >&2
  exit 1
fi
"$bin/farm-client" --assets assets --data "$data" --login "http://127.0.0.1:$http_port/login" --account demo "$@" &
client=$!
status=0
wait "$client" || status=$?
client=""
exit "$status"
