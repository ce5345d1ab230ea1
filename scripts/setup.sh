#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing. It prints one line
# per step; the package manager's own output goes to build/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libprotobuf-dev protobuf-compiler
  libsimdjson-dev libasio-dev libcurl4-openssl-dev libspdlog-dev libfmt-dev
  libsqlite3-dev libcli11-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev  # bench/ only: the peer JSON reader
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  mkdir -p build
  log=build/setup.log
  : >"$log"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  step() {
    echo "setup: $1"
    shift
    if ! "$@" >>"$log" 2>&1; then
      echo "setup: failed, see $log" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
  }
  step "updating the package lists" $sudo apt-get update -qq
  step "installing ${missing[*]}" $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: done (the package manager's log is $log)"
fi
