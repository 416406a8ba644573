#!/usr/bin/env bash
# The same positions must give the same moves, values and node counts whether
# the engine is built at -O0 or at -O2: nothing in a move may depend on the
# optimiser. Compares the turn benchmark of two builds, times left out.
set -euo pipefail
usage="usage: tools/check_determinism.sh [LEVEL...]
  LEVEL  a level of the turn benchmark, 1..11 (default 1 3). Builds build/
         (Release) and build-O0/ (-O0) and compares their moves there."
for level in "$@"; do
  case $level in
    -h | --help) echo "$usage"; exit 0 ;;
    [1-9] | 1[01]) ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
levels=("${@:-1 3}")
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target turn_bench pbrain-tessel >/dev/null
cmake -S . -B build-O0 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
cmake --build build-O0 -j "$(nproc)" --target turn_bench >/dev/null
strip_times() { sed -E 's/[[:space:]]+([0-9]+\.[0-9]+|seconds)$//'; }
# shellcheck disable=SC2068
build/turn_bench build/TesselData/ ${levels[@]} | strip_times > build/determinism-O2.txt
# shellcheck disable=SC2068
build-O0/turn_bench build/TesselData/ ${levels[@]} | strip_times > build/determinism-O0.txt
if diff build/determinism-O2.txt build/determinism-O0.txt; then
  echo "Same moves at -O0 and -O2 ($(tail -n 1 build/determinism-O2.txt))"
else
  echo "Moves differ between -O0 and -O2" >&2
  exit 1
fi
