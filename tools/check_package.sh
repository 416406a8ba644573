#!/usr/bin/env bash
# The tournament package works as an organiser uses it: `cmake --install`
# puts pbrain-tessel and TesselData/ side by side, and the two archives of
# `make package` unpack into such a folder, named with the version the
# engine's ABOUT line gives. Every copy plays a short game, started from
# another folder as a manager starts it.
# Usage: tools/check_package.sh [build folder]   (after make package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package check: $*" >&2
  exit 1
}

# pbrain-tessel and the six tables, as the repository has them.
check_folder() {
  local dir=$1
  [ -x "$dir/pbrain-tessel" ] || fail "$dir has no pbrain-tessel"
  local table
  for table in data/TesselData/*.dat; do
    cmp -s "$table" "$dir/TesselData/$(basename "$table")" || fail "$dir/TesselData lacks $(basename "$table")"
  done
}

# One line of the engine, its CR LF taken off; any ERROR or UNKNOWN fails.
read_reply() {
  IFS= read -r -t 60 reply <&"${ENGINE[0]}" || fail "$exe: no answer"
  reply=${reply%$'\r'}
  case $reply in ERROR* | UNKNOWN*) fail "$exe: $reply" ;; esac
}

send() { printf '%s\r\n' "$1" >&"${ENGINE[1]}"; }

# The engine's next move; every move must land on a free cell of the board.
read_move() {
  read_reply
  while [[ $reply == MESSAGE* ]]; do read_reply; done
  [[ $reply =~ ^([0-9]+),([0-9]+)$ ]] || fail "$exe: '$reply' is no move"
  local x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}
  ((x < 20 && y < 20)) || fail "$exe: move $reply is off the board"
  [ -z "${taken[$x,$y]:-}" ] || fail "$exe: move $reply is on a taken cell"
  taken[$x,$y]=engine
}

# The engine opens and answers five moves of an opponent who takes the first
# free cell; then it ends cleanly. Sets `version` from the ABOUT line.
play_game() {
  exe=$1
  declare -gA taken=()
  coproc ENGINE { cd / && exec "$exe"; }
  local pid=$ENGINE_PID
  send "ABOUT"
  read_reply
  [[ $reply =~ version=\"([^\"]*)\" ]] || fail "$exe: no version in '$reply'"
  version=${BASH_REMATCH[1]}
  send "INFO timeout_turn 1000"
  send "START 20"
  read_reply
  [ "$reply" = OK ] || fail "$exe: START answered '$reply'"
  send "BEGIN"
  read_move
  local turn x y
  for turn in 1 2 3 4 5; do
    for ((x = 0; x < 20; ++x)); do
      for ((y = 0; y < 20; ++y)); do [ -z "${taken[$x,$y]:-}" ] && break 2; done
    done
    taken[$x,$y]=opponent
    send "TURN $x,$y"
    read_move
  done
  send "END"
  wait "$pid" || fail "$exe: ended with status $?"
  echo "played a game with $exe"
}

cmake --install "$build" --prefix "$work/installed" >/dev/null
check_folder "$work/installed"
play_game "$work/installed/pbrain-tessel"

name="pbrain-tessel-${version// /-}"
for ext in tar.gz zip; do
  archive="$build/$name.$ext"
  [ -f "$archive" ] || fail "no $archive (make package writes it)"
  mkdir "$work/$ext"
  (cd "$work/$ext" && cmake -E tar xf "$archive")
  [ "$(ls "$work/$ext")" = "$name" ] || fail "$archive does not unpack into one folder $name"
  check_folder "$work/$ext/$name"
  play_game "$work/$ext/$name/pbrain-tessel"
done
echo "Package $name: installs, unpacks and plays"
