#!/usr/bin/env bash
# Times two builds' benchmark programs against each other and checks that
# they behave alike.
#
# Both builds read the same tables: their numbers decide the node counts.
# The runs alternate (old, new, old, new, ...), so a change of load on a
# shared machine falls on both builds alike. For each benchmark it prints the
# median seconds of each build, whole process, and the signature (the
# "Nodes searched" or "Signature" line, the stones and wins of vcf_bench);
# it fails when a signature differs between builds or runs.
set -euo pipefail
usage="usage: tools/compare_builds.sh [-n ROUNDS] [-o DIR] OLD_BUILD NEW_BUILD [BENCHMARK [ARGS...]]
  OLD_BUILD, NEW_BUILD  build folders (each with turn_bench, vct_bench, vcf_bench)
  BENCHMARK ARGS        one benchmark and its arguments, the same for both; by
                        default turn_bench NEW_BUILD/TesselData/ 1 3 6, then
                        vct_bench, then vcf_bench
  -n ROUNDS             runs of each build, default 5
  -o DIR                keeps every run's output there as BENCHMARK.old.N.txt
                        and BENCHMARK.new.N.txt (for the rates they print)"
rounds=5 keep=
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) echo "$usage"; exit 0 ;;
    -n) rounds=${2:?rounds}; shift 2 ;;
    -o) keep=${2:?folder}; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
[ -z "$keep" ] || mkdir -p "$keep"
old=${1%/} new=${2%/}
shift 2

out=$(mktemp -d "${TMPDIR:-/tmp}/tessel-compare.XXXXXX")
trap 'rm -rf "$out"' EXIT

signature() {
  grep -E '^(Nodes searched|Signature):' "$1" || grep -oE '[0-9]+ stones, [0-9]+ wins' "$1" || echo "(no signature)"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

seconds_of() {  # runs the command, output to $out/run.txt; prints its wall-clock seconds
  local start=$EPOCHREALTIME
  "$@" >"$out/run.txt"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", b - a }'
}

failed=0
compare() {  # BENCHMARK ARGS...
  local bench=$1 sig build r same=1
  shift
  : >"$out/old.times"
  : >"$out/new.times"
  sig=
  for ((r = 1; r <= rounds; r++)); do
    for build in old new; do
      local dir=$old
      [ $build = new ] && dir=$new
      seconds_of "$dir/$bench" "$@" >>"$out/$build.times"
      [ -z "$keep" ] || cp "$out/run.txt" "$keep/$bench.$build.$r.txt"
      local s
      s=$(signature "$out/run.txt")
      if [ -z "$sig" ]; then
        sig=$s
      elif [ "$s" != "$sig" ]; then
        echo "$bench${*:+ $*}: $build run $r signs '$s', not '$sig'" >&2
        same=0
      fi
    done
  done
  local t_old t_new
  t_old=$(median <"$out/old.times")
  t_new=$(median <"$out/new.times")
  [ $same = 1 ] || { sig="signatures differ"; failed=1; }
  awk -v b="$bench${*:+ $*}" -v o="$t_old" -v n="$t_new" -v s="$sig" -v r="$rounds" \
    'BEGIN { printf "%s: old %.3f s, new %.3f s (medians of %d, new/old %.2f); %s\n", b, o, n, r, n / o, s }'
}

if [ $# -gt 0 ]; then
  compare "$@"
else
  compare turn_bench "$new/TesselData/" 1 3 6
  compare vct_bench
  compare vcf_bench
fi
exit $failed
