#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs build/ilvo-world
# with the arguments given, saying so first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
game="$root/build/ilvo-world"
if [[ ! -x "$game" ]]; then
  echo "Not running anything: the game client $game is not built yet." >&2
  exit 1
fi
echo "Running: $game $*"
exec "$game" "$@"
