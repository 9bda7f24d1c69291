#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs build/ilvo-world:
# with no arguments it hosts a world with three bots and joins it; otherwise it
# runs with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
game="$root/build/ilvo-world"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Not running the game: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
if [[ $# -eq 0 ]]; then
  set -- --host --bots 3
fi
echo "Running: $game $*"
exec "$game" "$@"
