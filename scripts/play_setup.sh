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

# Whether the game runs a server of its own with these arguments: it does
# whenever one of them is --host, even beside --connect or --screenshot.
hosts_a_world() {
  local arg
  for arg in "$@"; do
    if [[ "$arg" == --host ]]; then
      return 0
    fi
  done
  return 1
}

# Takes at once, on a descriptor of the calling shell, the lock that a server
# holds beside the name it opened its database by ("<name>-lock") for as long
# as its log goes by that name, even after its file was renamed away from
# it. `mode` is flock's -s or -x. Fails while a server holds it, or where a
# symbolic link stands in its place. Where there is no lock file, no server
# holds the name, and one that starts later meets the locks on the files.
take_name_lock() {
  local lock_file="$1-lock" mode=$2 descriptor
  if [[ -L "$lock_file" ]]; then
    return 1
  fi
  if [[ ! -e "$lock_file" ]]; then
    return 0
  fi
  exec {descriptor}<"$lock_file" || return 1
  flock -n "$mode" "$descriptor"
}

# The refusal once a game has made a world at `new` while the one at `old`
# was being copied there.
made_world_meanwhile() {
  echo "Not starting: a game made a world at $2 while the one in $1 was being carried over. The world in $1 was not carried over and is left where it was: close that game, and move $1 over by hand if it is the one to keep." >&2
}

# For a run with the arguments after `old` and `new` that hosts a world,
# copies the world database `old` (an earlier run.sh's, in the build folder)
# to `new` when `new` does not exist yet, and says so in one line; a run that
# hosts nothing never waits for the copy or is refused by it. A server holds
# an flock on its database file and one on its name for as long as it runs:
# the old file's and the old name's are taken here, so no server writes the
# old world or a log by its name while it is copied. The copy
# and its log ("-wal", which may hold the last saves of a game that was
# killed) are made under a folder of this run's own beside `new`, and nothing
# at the new place is touched until the copy is linked in there: a world a
# game made there in the meantime keeps its database and its log. The
# copy's own lock and the new name's are held until its log stands beside
# it, so a server started meanwhile finds it in use. The shared-memory index ("-shm") is not copied,
# since SQLite rebuilds it from the log. Fails, with a line saying why, while
# a game plays on the old world or once one has made a world at the new place.
# A subshell, so that its locks and the removal of its folder end with it.
carry_over_world() (
  old=$1 new=$2
  shift 2
  if ! hosts_a_world "$@" || [[ -e "$new" || ! -e "$old" ]]; then
    exit 0
  fi
  exec {old_lock}<"$old"
  if ! flock -n -s "$old_lock" || ! take_name_lock "$old" -s; then
    echo "Not starting: a running game has $old open. Close it and run this again, so that the world in $old is carried over to $new." >&2
    exit 1
  fi
  stage=$(mktemp -d "$new.carrying-XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  staged="$stage/$(basename "$new")"
  cp "$old" "$staged"
  if [[ -e "$old-wal" ]]; then
    cp "$old-wal" "$staged-wal"
  fi
  exec {copy_lock}<"$staged"
  flock -x "$copy_lock"
  # A game holds the new place's name from before it makes a world there,
  # and a game whose world was renamed away from there still writes its
  # log under that name.
  if ! take_name_lock "$new" -x; then
    if [[ -e "$new" ]]; then
      made_world_meanwhile "$old" "$new"
    else
      echo "Not starting: a running game holds the name $new, for a world it is making there or one moved away from there. The world in $old was not carried over and is left where it was: close that game and run this again, and it is carried over if there is then no world at $new." >&2
    fi
    exit 1
  fi
  if ! ln "$staged" "$new" 2>/dev/null; then
    made_world_meanwhile "$old" "$new"
    exit 1
  fi
  # The new place is the copy's now: log files there belong to no world
  # that still stands, and must not be applied to it. A run stopped before
  # the log is in leaves the copy without its last saves; the old world
  # keeps them.
  rm -f "$new-wal" "$new-shm"
  if [[ -e "$staged-wal" ]]; then
    mv "$staged-wal" "$new-wal"
  fi
  echo "Carried the world of an earlier run over from $old to $new (the old copy is left where it was)."
)
