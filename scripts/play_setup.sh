# What scripts/run.sh decides before the game starts, as functions that the
# tests source as well.

# The options that choose what a run plays against: a named server, the
# embedded one, or nothing. Without any of them the game looks for a public
# server, which does not exist yet.
run_mode_options=(--host --connect --offline --pos --screenshot --showcase)

# Sets run_args to the arguments given, after "--host --bots 3" when none of
# them chooses what the run plays against: a later --bots still wins.
with_hosting_defaults() {
  run_args=("$@")
  local arg option
  for arg in "$@"; do
    for option in "${run_mode_options[@]}"; do
      if [[ "$arg" == "$option" ]]; then
        return 0
      fi
    done
  done
  run_args=(--host --bots 3 "$@")
}

# Copies the world database `old` (an earlier run.sh's, in the build folder)
# to `new` when `new` does not exist yet, and says so in one line. A server
# holds an flock on its database file for as long as it runs: the old file's
# is taken here, so no server writes the old world while it is copied, and the
# copy's own is held until it stands at its new name, where a server started
# meanwhile finds it in use. The copy is linked in, never renamed over, so a
# world a server made there in the meantime is kept. The log ("-wal") goes
# along, as it may hold the last saves of a game that was killed; the
# shared-memory index ("-shm") is not copied, since SQLite rebuilds it from
# the log. Fails, with a line saying why, while a game plays on either.
carry_over_world() {
  local old=$1 new=$2
  if [[ -e "$new" || ! -e "$old" ]]; then
    return 0
  fi
  local old_lock copy_lock
  exec {old_lock}<"$old"
  if ! flock -n -s "$old_lock"; then
    exec {old_lock}<&-
    echo "Not starting: a running game has $old open. Close it and run this again, so that the world in $old is carried over to $new." >&2
    return 1
  fi
  rm -f "$new.carried" "$new-wal.carried"
  cp "$old" "$new.carried"
  exec {copy_lock}<"$new.carried"
  flock -x "$copy_lock"
  if [[ -e "$old-wal" ]]; then
    cp "$old-wal" "$new-wal.carried"
  fi
  # The log first and the database last: whatever a crash leaves, the next
  # run finds no database here and carries the world over again.
  rm -f "$new-wal" "$new-shm"
  if [[ -e "$new-wal.carried" ]]; then
    mv "$new-wal.carried" "$new-wal"
  fi
  if ! ln "$new.carried" "$new" 2>/dev/null; then
    rm -f "$new.carried"
    exec {old_lock}<&- {copy_lock}<&-
    echo "Not starting: a game made a world at $new while the one in $old was being carried over. Close it and move $old over by hand if it is the one to keep." >&2
    return 1
  fi
  rm -f "$new.carried"
  exec {old_lock}<&- {copy_lock}<&-
  echo "Carried the world of an earlier run over from $old to $new (the old copy is left where it was)."
}
