#!/usr/bin/env bash
# The tournament package works as an organiser uses it: `cmake --install
# --strip` puts pbrain-tessel, TesselData/ and README.txt side by side, and
# the two archives of `make package` unpack into such a folder, named with the
# version the engine's ABOUT line gives. Every copy is stripped but keeps its
# exports, is statically linked and asks for no version of the C library, so
# it runs on any x86-64 Linux, and plays a short game, started from another
# folder as a manager starts it.
set -euo pipefail
usage="usage: tools/check_package.sh [BUILD]
  BUILD  the build folder that make package filled (default build)"
case ${1:-} in
  -h | --help) echo "$usage"; exit 0 ;;
esac
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
[ -f "$build/cmake_install.cmake" ] || { echo "package check: no build in $build (run make package)" >&2; exit 1; }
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

exports=$(tr -d ' {};' <brain/exports.list | grep .)

# Static, and no symbol bound to a version of the C library: a host's is
# never asked for. The exports stay in the dynamic table.
check_executable() {
  local exe=$1
  if readelf -S -W "$exe" | grep -qE ' \.(symtab|debug_[a-z]+) '; then fail "$exe is not stripped"; fi
  [ "$(ldd "$exe" 2>&1 | xargs)" = "statically linked" ] || fail "$exe is not statically linked: $(ldd "$exe" 2>&1 | xargs)"
  local dynamic defined name
  dynamic=$(readelf --dyn-syms -W "$exe")
  if grep -q 'GLIBC_' <<<"$dynamic"; then fail "$exe asks for a version of the C library"; fi
  defined=$(awk '$4 == "FUNC" && $7 != "UND" { print $8 }' <<<"$dynamic")
  for name in $exports; do
    grep -qx "$name" <<<"$defined" || fail "$exe does not export $name"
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
  local x y
  for _ in 1 2 3 4 5; do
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
