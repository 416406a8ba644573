#!/usr/bin/env bash
# The tournament package works as an organiser uses it: `cmake --install
# --strip` puts pbrain-tessel, TesselData/ and README.txt side by side, and
# the two archives of `make package` unpack into such a folder, named with the
# version the engine's ABOUT line gives. Every copy is stripped but keeps its
# exports, needs no shared library beyond the C library's, no newer C library
# than README.txt names, and plays a short game, started from another folder
# as a manager starts it.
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

# pbrain-tessel, the six tables and the organiser's README, as the
# repository has them.
check_folder() {
  local dir=$1
  [ -x "$dir/pbrain-tessel" ] || fail "$dir has no pbrain-tessel"
  local table
  for table in data/TesselData/*.dat; do
    cmp -s "$table" "$dir/TesselData/$(basename "$table")" || fail "$dir/TesselData lacks $(basename "$table")"
  done
  cmp -s tools/package-README.txt "$dir/README.txt" || fail "$dir lacks README.txt"
  check_executable "$dir/pbrain-tessel"
}

# The highest version of the C library README.txt promises to suffice.
glibc_promised=$(sed -nE 's/.*GNU C library ([0-9]+\.[0-9]+) or later.*/\1/p' tools/package-README.txt)
[ -n "$glibc_promised" ] || fail "README.txt names no version of the GNU C library"
exports=$(tr -d ' {};' <brain/exports.list | grep .)

check_executable() {
  local exe=$1
  if readelf -S -W "$exe" | grep -qE ' \.(symtab|debug_[a-z]+) '; then fail "$exe is not stripped"; fi
  local defined name
  defined=$(readelf --dyn-syms -W "$exe" | awk '$4 == "FUNC" && $7 != "UND" { print $8 }')
  for name in $exports; do
    grep -qx "$name" <<<"$defined" || fail "$exe does not export $name"
  done
  if ldd "$exe" | grep -E 'libstdc\+\+|libgcc'; then fail "$exe needs the C++ runtime shared"; fi
  local needed
  needed=$(readelf --dyn-syms -W "$exe" | grep -oE 'GLIBC_[0-9]+\.[0-9]+' | cut -d_ -f2 | sort -uV | tail -n 1)
  [ "$(printf '%s\n' "$needed" "$glibc_promised" | sort -V | tail -n 1)" = "$glibc_promised" ] ||
    fail "$exe needs the GNU C library $needed; README.txt says $glibc_promised"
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

cmake --install "$build" --strip --prefix "$work/installed" >/dev/null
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
