#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
#   scripts/build.sh [--target NAME]... [CMAKE OPTION]...
# builds everything, or only the targets named (and what they need).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [[ $# -ge 2 && "$1" == --target ]]; do
  targets+=(--target "$2")
  shift 2
done
"$root/scripts/install-deps.sh"
# Any compiler warning fails the build, whoever builds: run.sh's game and
# test.sh's everything share one set of compile flags, so that each compiles
# only what the other has not.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" \
  >/dev/null
cmake --build "$root/build" "${targets[@]}"
