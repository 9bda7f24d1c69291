#!/usr/bin/env bash
# Measures the game's hosted run on Mesa's software Vulkan driver under Xvfb:
# - what the player waits for: the time from the program's start to its first
#   drawn frame, in a run that saves that frame (--frames 0) as a JPEG; the
#   figure includes reading the frame back and encoding it;
# - "Loaded in" as the game prints it (the time since its Vulkan context was
#   ready) and the mean frame time from the end of loading to the saved
#   screenshot, twice: from the view the game starts in (the player's spawn,
#   or the options given), then at street level among the ruins south of the
#   city.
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

# One hosted run with the given options, saving frame `shot_frame` to `shot`.
# Its output lines go to $work/log, each after the time it came (seconds
# since 1970), and the time the program was started to $work/started.
run_hosted() {
  local shot_frame=$1 shot=$2
  shift 2
  local port=$((40000 + RANDOM % 20000))
  rm -rf "$work/appdata" && mkdir -p "$work/appdata"
  (cd "$work" && APPDATA="$work/appdata" ILVO_HOME="$work/home" VK_DRIVER_FILES="$icd" VK_ICD_FILENAMES="$icd" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash -c 'date +%s.%N >"$0"; exec "$@"' "$work/started" \
    "$game" --host --port "$port" --bots 3 --test-kit --name bench \
    --test-identity --screenshot "$shot" --frames "$shot_frame" "$@" 2>&1 |
    while IFS= read -r line; do printf '%s %s\n' "$(date +%s.%N)" "$line"; done >"$work/log") || true
}

# The time of the first line that holds `text`, or nothing.
line_time() {
  grep -F "$1" "$work/log" | head -n 1 | cut -d' ' -f1 || true
}

# Ends the script when the last run saved no screenshot, saying why.
check_saved() {
  if [[ -z "$(line_time 'Screenshot saved: ')" ]]; then
    echo "the run ended before its screenshot:"
    grep -E 'Fatal|\[net\]' "$work/log" | cut -d' ' -f2- || cut -d' ' -f2- "$work/log"
    exit 1
  fi
}

# From the program's start to its first frame, saved.
measure_first_frame() {
  run_hosted 0 "$work/first.jpg" "$@"
  check_saved
  local started
  started=$(cat "$work/started")
  echo "the first frame:"
  grep -o 'Loaded in [0-9.]* s' "$work/log" || true
  echo "from the program's start to \"Loaded in\": $(since "$started" 'Loaded in ') s"
  echo "from the program's start to its first frame saved: $(since "$started" 'Screenshot saved: ') s"
}

# Seconds from `start` to the first line that holds `text`.
since() {
  echo "$(line_time "$2") - $1" | bc -l | xargs printf '%.2f'
}

# "Loaded in" and the mean frame time of one run, under `label`.
measure() {
  local label=$1
  shift
  run_hosted "$frames" "$work/bench.png" "$@"
  echo "$label:"
  grep -o 'Loaded in [0-9.]* s' "$work/log" || { echo "the game did not load:"; cut -d' ' -f2- "$work/log"; exit 1; }
  check_saved
  local t_loaded t_saved
  t_loaded=$(line_time 'Loaded in ')
  t_saved=$(line_time 'Screenshot saved: ')
  echo "frames: $((frames + 1)), mean frame time: $(echo "($t_saved - $t_loaded) * 1000 / ($frames + 1)" | bc -l | xargs printf '%.0f') ms"
  grep -E 'logged in|login refused' "$work/log" | cut -d' ' -f2- || true
}

measure_first_frame "$@"
measure "the start view" "$@"
measure "street level among the ruins" "$@" "${street[@]}"
