#!/usr/bin/env bash
# Plays this engine against another under a command-line match manager
# (c-gomoku-cli; the README says where to get it).
#
# 20 x 20 freestyle, 4 games at once, each engine one process for all the
# games it plays (the manager sends START before each, as tournaments do);
# every opening of data/balanced-openings.txt that is drawn is played twice,
# colours exchanged. The opponent gets 64 MB of hash. Standard error names
# the folder the games stay in; standard output gets one line,
#   score W-L-D over N games; illegal I, forfeits F, crashes C, other O, stray files S
# W-L-D is ours; I, F and C count our games lost that way, O the games that
# ended otherwise than by five, a draw or one of those; S the files our engine
# left beside itself (it may write only where INFO folder says). Without a
# score from the manager it fails.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/match.sh [--strength NN] MANAGER ENGINE OPPONENT GAMES [TURN_SECONDS] [MANAGER_ARGS...]
  MANAGER       the manager's executable
  ENGINE        a built pbrain-tessel; its TesselData/ must sit beside it
  OPPONENT      another engine: the reference engine, or another build of ours
                for an A/B match (a TesselData/ beside it goes with it)
  GAMES         games to play
  --strength NN the opponent's strength option (the reference engine's
                INFO strength, 0..100)
  TURN_SECONDS  per move, default 1
  MANAGER_ARGS  passed on, e.g. -sprt elo0=0 elo1=25 alpha=0.05 beta=0.05
The games stay in a scratch folder, named on standard error: games.pgn,
games.sgf (for tools/label_positions.py), messages.txt with every MESSAGE
line and out.txt, the manager's log."

case ${1:-} in
  -h | --help) echo "$usage"; exit 0 ;;
esac
strength=
if [ "${1:-}" = --strength ]; then
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  strength=$2
  shift 2
fi
[ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
manager=$1 engine=$2 opponent=$3 games=$4 turn=${5:-1}
shift $(($# < 5 ? $# : 5))
[ -x "$manager" ] || { echo "no manager at $manager" >&2; exit 2; }
[ -x "$engine" ] || { echo "no engine at $engine" >&2; exit 2; }
[ -d "$(dirname "$engine")/TesselData" ] || { echo "no TesselData/ beside $engine" >&2; exit 2; }
[ -x "$opponent" ] || { echo "no opponent at $opponent" >&2; exit 2; }
manager=$(realpath "$manager")

work=$(mktemp -d "${TMPDIR:-/tmp}/tessel-match.XXXXXX")
echo "games in $work" >&2
# Copies, so that a rebuild during the match changes nothing and our files
# beside the engine are the ones it left.
mkdir "$work/a"
cp "$engine" "$work/a/"
cp -r "$(dirname "$engine")/TesselData" "$work/a/"
ours="$work/a/$(basename "$engine")"
if [ -d "$(dirname "$opponent")/TesselData" ]; then
  mkdir "$work/b"
  cp "$opponent" "$work/b/"
  cp -r "$(dirname "$opponent")/TesselData" "$work/b/"
  theirs="$work/b/$(basename "$opponent")"
else
  # Another maker's engine may need its own files beside it: run it in place.
  theirs=$(realpath "$opponent")
fi
name=Opponent${strength:+$strength}
options=(maxmemory=67108864)
[ -n "$strength" ] && options+=("option.strength=$strength")

cd "$work" || exit 1
"$manager" -engine name=Tessel cmd="$ours" tc=0/"$turn" \
  -engine name="$name" cmd="$theirs" tc=0/"$turn" "${options[@]}" \
  -rule 0 -boardsize 20 -games "$games" -repeat -concurrency 4 -drawafter 400 \
  -openings file="$repo/data/balanced-openings.txt" order=random \
  -pgn games.pgn -sgf games.sgf -msg messages.txt "$@" >out.txt 2>&1

score=$(grep -E '^Score of Tessel vs' out.txt | tail -n 1 | sed -E 's/.*: ([0-9]+) - ([0-9]+) - ([0-9]+).*/\1-\2-\3/')
if [ -z "$score" ]; then
  echo "the manager gave no score; its log ends:" >&2
  tail -n 5 out.txt >&2
  exit 1
fi
# A termination names the winner ("White win by opponent crash"), so the
# loser's colour says whose fault it was.
read -r ill ff cr oth n < <(awk '
  /^\[White "/ { white = $2 }
  /^\[Black "/ { black = $2 }
  /^\[Termination "/ {
    n++
    t = tolower($0)
    loser = t ~ /white win/ ? black : white
    ours = loser == "\"Tessel\"]"
    if (t ~ /illegal/) ill += ours
    else if (t ~ /forfeit|timeout/) ff += ours
    else if (t ~ /crash|disconnect/) cr += ours
    else if (t !~ /five connection|draw/) oth++
  }
  END { print ill + 0, ff + 0, cr + 0, oth + 0, n + 0 }' games.pgn 2>/dev/null || echo 0 0 0 0 0)
stray=$(find "$work/a" -mindepth 1 -maxdepth 1 ! -name "$(basename "$ours")" ! -name TesselData | wc -l)
echo "score $score over $n games; illegal $ill, forfeits $ff, crashes $cr, other $oth, stray files $stray"
