#!/usr/bin/env bash
# The decisions of scripts/run.sh before the game starts:
#   play_setup_test.sh <scripts/play_setup.sh> hosting-defaults|carry-over
# Prints each failing case and fails when there is any.
set -uo pipefail
source "$1"
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Calls `run_case name outcome arguments...` for each "name|arguments|outcome"
# entry of a table of cases.
for_each_case() {
  local run_case=$1 entry name given outcome
  shift
  for entry in "$@"; do
    IFS='|' read -r name given outcome <<<"$entry"
    local args=()
    read -r -a args <<<"$given"
    "$run_case" "$name" "$outcome" "${args[@]}"
  done
}

# Each case: its name, the arguments given, and the arguments the game gets.
hosting_defaults() {
  local cases=(
    "no arguments||--host --bots 3"
    "a name alone|--name Ana|--host --bots 3 --name Ana"
    "a window alone|--windowed|--host --bots 3 --windowed"
    "more bots: the later --bots wins|--bots 5|--host --bots 3 --bots 5"
    "a camera on the own plot still plays online|--plot-pos 1 2 3|--host --bots 3 --plot-pos 1 2 3"
    "--host with bots of its own|--host --bots 1|--host --bots 1"
    "--host alone has no bots|--name Ana --host|--name Ana --host"
    "--connect|--connect example.org:4000|--connect example.org:4000"
    "--offline|--offline --windowed|--offline --windowed"
    "--pos|--pos 0 2000 0|--pos 0 2000 0"
    "--screenshot|--screenshot shot.png|--screenshot shot.png"
    "--showcase|--showcase|--showcase"
  )
  for_each_case hosting_case "${cases[@]}"
}
hosting_case() {
  local name=$1 expected=$2
  shift 2
  with_hosting_defaults "$@"
  if [[ "${run_args[*]}" != "$expected" ]]; then
    fail "$name: got \"${run_args[*]}\", expected \"$expected\""
  fi
}

# What a case does in the middle of carry_over_world, after it has copied
# the old world and before it puts anything at the new place: its first copy
# runs it.
while_copying=:
cp() {
  command cp "$@" || return
  local during=$while_copying
  while_copying=:
  "$during"
}

# What a case does just before the copy's log is moved to the new place.
while_logging=:
mv() {
  "$while_logging"
  command mv "$@"
}

# One case of carry_over_world in a fresh folder, for a run with the
# arguments after `check` as run.sh passes them (after the hosting defaults):
# `prepare` lays out old/server.db* and new/server.db*, `check` looks at the
# result, which carry_over_world's status and output are in `status` and
# `said`.
carry_case() {
  local name=$1 prepare=$2 check=$3
  shift 3
  work=$(mktemp -d)
  mkdir -p "$work/old" "$work/new"
  old="$work/old/server.db"
  new="$work/new/server.db"
  "$prepare"
  with_hosting_defaults "$@"
  said=$(carry_over_world "$old" "$new" "${run_args[@]}" 2>&1)
  status=$?
  "$check" || fail "$name (status $status, said \"$said\")"
  while_copying=:
  while_logging=:
  rm -rf "$work"
}

carried_line() {
  echo "Carried the world of an earlier run over from $old to $new (the old copy is left where it was)."
}

# The files of a folder, as "name=contents" lines; a folder as "name/".
files_of() {
  local file
  for file in "$1"/*; do
    if [[ -d "$file" ]]; then
      echo "$(basename "$file")/"
    elif [[ -e "$file" ]]; then
      echo "$(basename "$file")=$(cat "$file")"
    fi
  done
}

old_world() { echo world >"$old"; }
old_world_with_log() {
  old_world
  echo log >"$old-wal"
  echo index >"$old-shm"
}
old_world_and_new_world() {
  old_world
  echo mine >"$new"
}
old_world_and_stale_files() {
  old_world
  echo stale-log >"$new-wal"
  echo stale-index >"$new-shm"
}
nothing() { :; }

copied() {
  [[ $status -eq 0 && "$said" == "$(carried_line)" && "$(files_of "$work/new")" == "server.db=world" &&
    "$(files_of "$work/old")" == "server.db=world" ]]
}
copied_with_log() {
  [[ $status -eq 0 && "$said" == "$(carried_line)" &&
    "$(files_of "$work/new")" == $'server.db=world\nserver.db-wal=log' &&
    "$(files_of "$work/old")" == $'server.db=world\nserver.db-shm=index\nserver.db-wal=log' ]]
}
untouched() {
  [[ $status -eq 0 && -z "$said" && "$(files_of "$work/new")" == "server.db=mine" ]]
}
nothing_done() {
  [[ $status -eq 0 && -z "$said" && -z "$(files_of "$work/new")" ]]
}

# A game playing on the old world holds the lock on its file: nothing is
# copied, and the run stops rather than start an empty world that would then
# never be carried over.
old_world_in_use() {
  old_world
  exec {held}<"$old"
  flock -x "$held"
}
refused() {
  exec {held}<&-
  [[ $status -eq 1 && "$said" == "Not starting: a running game has $old open."* &&
    -z "$(files_of "$work/new")" ]]
}
# A game playing on the new place has made its world there: it is kept.
new_place_in_use() {
  old_world_and_new_world
  exec {held}<"$new"
  flock -x "$held"
}
kept_in_use() {
  exec {held}<&-
  untouched
}

# The old world as SQLite leaves it when its game is killed: the last save
# is in the log alone.
old_sqlite_world_with_log() {
  sqlite3 "$old" ".dbconfig no_ckpt_on_close on" "PRAGMA journal_mode=WAL;" "CREATE TABLE saves(what TEXT);" \
    "INSERT INTO saves VALUES('old');" >/dev/null
}
saved_in_new() {
  sqlite3 -readonly "$new" "SELECT what FROM saves;" 2>&1
}
saved_in_old() {
  sqlite3 -readonly "$old" "SELECT what FROM saves;" 2>&1
}

# A game on the new place, which makes its world there and saves when told:
# a sqlite3 process, killed at the end of the case. As the game does, it
# takes the lock on the name (creating the lock file) before anything else.
start_game_on_new() {
  coproc game {
    : >>"$new-lock"
    exec 9<"$new-lock"
    flock -x 9
    exec sqlite3 "$new" 2>/dev/null
  }
  start_stand_in
}
# The same, as a game of an older build that took no lock on the name.
start_older_game_on_new() {
  coproc game { exec sqlite3 "$new" 2>/dev/null; }
  start_stand_in
}
start_stand_in() {
  game_pid=$game_PID
  exec {game_input}>&"${game[1]}" {game_output}<&"${game[0]}"
}
game_saves() {
  echo "PRAGMA journal_mode=WAL; CREATE TABLE saves(what TEXT); INSERT INTO saves VALUES('theirs'); SELECT 'saved';" \
    >&"$game_input"
  local line
  while read -r line <&"$game_output" && [[ "$line" != saved ]]; do :; done
}
kill_game() {
  { kill -9 "$game_pid" && wait "$game_pid"; } 2>/dev/null
  exec {game_input}>&- {game_output}<&-
}

# A game starts on the new place and saves while the old world is copied:
# its world is left as it is, log and all, so what it saved is still there
# once it is killed, and the line says what happened.
game_makes_world_while_copying() {
  old_sqlite_world_with_log
  start_game_on_new
  while_copying=game_saves
}
older_game_makes_world_while_copying() {
  old_sqlite_world_with_log
  start_older_game_on_new
  while_copying=game_saves
}
refused_and_game_world_kept() {
  kill_game
  [[ $status -eq 1 && "$said" == "Not starting: a game made a world at $new while the one in $old was being carried over. The world in $old was not carried over and is left where it was: close that game, and move $old over by hand if it is the one to keep." &&
    "$(ls "$work/new" | grep -v -- -lock)" == $'server.db\nserver.db-shm\nserver.db-wal' && "$(saved_in_new)" == theirs &&
    "$(saved_in_old)" == old ]]
}

# A game started once the copy stands at the new place, before its log is
# there, would write beside a log that is about to be replaced: it finds the
# copy in use.
game_starts_while_logging() {
  old_sqlite_world_with_log
  while_logging=try_to_start_game
}
try_to_start_game() {
  exec {starting}<>"$new"
  if flock -n -x "$starting"; then
    echo started >"$work/game"
  fi
  exec {starting}<&-
}
copied_in_use_until_logged() {
  [[ $status -eq 0 && "$said" == "$(carried_line)" && ! -e "$work/game" && "$(saved_in_new)" == old ]]
}

# A game whose world was renamed away from a place still writes its log by
# that place's name, and holds the name's lock file for as long as it does.
name_held_by_game() {
  exec {held}<"$1-lock"
  flock -x "$held"
}
old_name_in_use() {
  old_world_with_log
  : >"$old-lock"
  name_held_by_game "$old"
}
new_name_in_use() {
  old_world
  echo live-log >"$new-wal"
  echo live-index >"$new-shm"
  : >"$new-lock"
  name_held_by_game "$new"
}
refused_and_live_log_kept() {
  exec {held}<&-
  [[ $status -eq 1 && "$said" == "Not starting: a running game holds the name $new, for a world it is making there or one moved away from there. The world in $old was not carried over and is left where it was"* &&
    "$(files_of "$work/new")" == $'server.db-lock=\nserver.db-shm=live-index\nserver.db-wal=live-log' ]]
}

# Only a run that hosts opens the world in the game-files folder: another run
# goes ahead while a game plays on the old world, and copies nothing.
left_alone() {
  exec {held}<&-
  nothing_done
}
while_old_world_in_use() {
  local cases=(
    "a guest of another game|--connect example.org:4000|left_alone"
    "the city alone|--offline|left_alone"
    "a screenshot of the city alone|--screenshot shot.png|left_alone"
    "a screenshot of a hosted world|--screenshot shot.png --host|refused"
    "a server of its own beside a guest of another game|--connect example.org:4000 --host|refused"
  )
  for_each_case while_old_world_in_use_case "${cases[@]}"
}
while_old_world_in_use_case() {
  local name=$1 check=$2
  shift 2
  carry_case "while a game plays on the old world, $name" old_world_in_use "$check" "$@"
}

carry_over() {
  if ! command -v sqlite3 >/dev/null; then
    fail "the cases of a killed game need sqlite3's command-line tool: run scripts/install-deps.sh"
    return
  fi
  carry_case "the old world alone" old_world copied
  carry_case "the old world with its log" old_world_with_log copied_with_log
  carry_case "stale log files at the new place are not applied to the copy" old_world_and_stale_files copied
  carry_case "a world at the new place is kept" old_world_and_new_world untouched
  carry_case "no old world" nothing nothing_done
  carry_case "a game plays on the old world" old_world_in_use refused
  carry_case "a game holds the new place" new_place_in_use kept_in_use
  carry_case "a game whose world was renamed away from the old place logs there" old_name_in_use refused
  carry_case "a game whose world was renamed away from the new place logs there" new_name_in_use \
    refused_and_live_log_kept
  carry_case "a game makes a world at the new place during the copy" game_makes_world_while_copying \
    refused_and_game_world_kept
  carry_case "a game of an older build makes a world at the new place during the copy" \
    older_game_makes_world_while_copying refused_and_game_world_kept
  carry_case "a game starting before the log is in finds the copy in use" game_starts_while_logging \
    copied_in_use_until_logged
  while_old_world_in_use
}

case "$2" in
  hosting-defaults) hosting_defaults ;;
  carry-over) carry_over ;;
  *) fail "unknown part $2" ;;
esac
exit $((failures > 0))
