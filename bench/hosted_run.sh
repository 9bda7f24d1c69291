#!/usr/bin/env bash
# Measures the game's hosted run on Mesa's software Vulkan driver under Xvfb:
# "Loaded in" as the game prints it, and the mean frame time from the end of
# loading to the saved screenshot, twice: from the view the game starts in
# (the player's spawn, or the options given), then at street level among the
# ruins south of the city.
# Usage: bench/hosted_run.sh [frames] [more game options] (frames default 60),
# e.g. bench/hosted_run.sh 60 --pos 0 2000 0 for frames that draw only the sky
# (the street-level run then takes its own --pos after them).
# Needs a build (scripts/build.sh); uses temporary APPDATA and ILVO_HOME.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-60}
shift || true
game="$root/build/ilvo-world"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/data" "$work/appdata"
cp "$root"/data/*.toml "$work/home/data/"
ln -s "$root/build/assets" "$work/home/assets"
icd=$(ls /usr/share/vulkan/icd.d/lvp_icd*.json | head -n 1)
street=(--pos 10 1.7 530 --yaw -35 --pitch -3)

# One hosted run with the given options; prints its figures under `label`.
measure() {
  local label=$1
  shift
  local port=$((40000 + RANDOM % 20000))
  rm -rf "$work/appdata" && mkdir -p "$work/appdata"
  (cd "$work" && APPDATA="$work/appdata" ILVO_HOME="$work/home" VK_DRIVER_FILES="$icd" VK_ICD_FILENAMES="$icd" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --host --port "$port" --bots 3 --test-kit --name bench \
    --test-identity --screenshot "$work/bench.png" --frames "$frames" "$@" 2>&1 |
    while IFS= read -r line; do printf '%s %s\n' "$(date +%s.%N)" "$line"; done >"$work/log") || true

  echo "$label:"
  grep -o 'Loaded in [0-9.]* s' "$work/log" || { echo "the game did not load:"; cut -d' ' -f2- "$work/log"; exit 1; }
  local t_loaded t_saved
  t_loaded=$(grep 'Loaded in ' "$work/log" | head -n 1 | cut -d' ' -f1)
  t_saved=$(grep 'Screenshot saved: ' "$work/log" | head -n 1 | cut -d' ' -f1 || true)
  if [[ -z "$t_saved" ]]; then
    echo "the run ended before its screenshot:"
    grep -E 'Fatal|\[net\]' "$work/log" | cut -d' ' -f2-
    exit 1
  fi
  echo "frames: $((frames + 1)), mean frame time: $(echo "($t_saved - $t_loaded) * 1000 / ($frames + 1)" | bc -l | xargs printf '%.0f') ms"
  grep -E 'logged in|login refused' "$work/log" | cut -d' ' -f2- || true
}

measure "the start view" "$@"
measure "street level among the ruins" "$@" "${street[@]}"
