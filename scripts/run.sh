#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs build/ilvo-world:
# with no arguments it hosts a world with three bots and joins it; otherwise it
# runs with the arguments given.
#
# The game runs on a game-files folder in the user's data folder, so that the
# worlds saved there outlive a clean build: the catalogues are copied there
# when missing (an edited copy is kept), the assets are the build's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Before building: a build takes minutes, and the game cannot open a window.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Not running the game: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
# Only the game, its assets and catalogues: tests and benchmarks are
# ./scripts/test.sh's.
"$root/scripts/build.sh" --target ilvo-world
game="$root/build/ilvo-world"

home="${XDG_DATA_HOME:-$HOME/.local/share}/ilvo-world"
mkdir -p "$home/data"
for catalogue in "$root"/data/*.toml; do
  if [[ ! -e "$home/data/$(basename "$catalogue")" ]]; then
    cp "$catalogue" "$home/data/"
  fi
done
if [[ -L "$home/assets" || ! -e "$home/assets" ]]; then
  ln -sfn "$root/build/assets" "$home/assets"
fi

if [[ $# -eq 0 ]]; then
  set -- --host --bots 3
fi
echo "Running: $game $*"
ILVO_HOME="$home" exec "$game" "$@"
