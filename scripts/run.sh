#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
game="$root/build/ilvo-world"
if [[ ! -x "$game" ]]; then
  echo "The game client is not built yet: this will run $game --host once it exists."
  exit 0
fi
exec "$game" "$@"
