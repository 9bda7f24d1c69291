#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs build/ilvo-world
# with the arguments given. Unless one of them chooses what to play against
# (--host, --connect, --offline, --pos, --screenshot, --showcase), it hosts a
# world with three bots and joins it: "--host --bots 3" go first.
#
# The game runs on a game-files folder in the user's data folder, so that the
# worlds saved there outlive a clean build: the catalogues are copied there
# when missing (an edited copy is kept), the assets are the build's. A world
# that an earlier version of this script saved in the build folder is
# carried over once, while the new folder has none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/play_setup.sh"
# Before building: a build takes minutes, and the game cannot open a window.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Not running the game: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
# Only the game, its assets and catalogues: tests and benchmarks are
# ./scripts/test.sh's, which builds the game with the same flags.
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
with_hosting_defaults "$@"
carry_over_world "$root/build/data/server.db" "$home/data/server.db" "${run_args[@]}"
echo "Running: $game ${run_args[*]}"
ILVO_HOME="$home" exec "$game" "${run_args[@]}"
