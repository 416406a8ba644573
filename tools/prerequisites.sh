#!/usr/bin/env bash
# What a fresh Debian machine lacks for `make run` (cmake, g++) and, with
# the argument "test", for `make test` (GoogleTest as well). Two arguments
# that no build or test needs: "bench" adds the timing tools the README's
# performance figures name (hyperfine, valgrind), "match" what the Python
# scripts (labelling, level-1 agreement) and the sources of the match manager
# and the reference engine need (python3, git). As root it is installed, as
# CI does; otherwise the one apt-get line that installs it is printed and the
# make stops.
set -euo pipefail

have_googletest() {
  compgen -G "/usr/include/gtest/gtest.h" >/dev/null || compgen -G "/usr/local/include/gtest/gtest.h" >/dev/null ||
    return 1
  compgen -G "/usr/lib/*/libgtest.*" >/dev/null || compgen -G "/usr/lib/libgtest.*" >/dev/null ||
    compgen -G "/usr/local/lib*/libgtest.*" >/dev/null
}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
if [ "${1:-build}" = test ] && ! have_googletest; then need+=(googletest libgtest-dev); fi
if [ "${1:-build}" = bench ]; then
  command -v hyperfine >/dev/null || need+=(hyperfine)
  command -v valgrind >/dev/null || need+=(valgrind)
fi
if [ "${1:-build}" = match ]; then
  command -v python3 >/dev/null || need+=(python3)
  command -v git >/dev/null || need+=(git)
fi
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${need[@]}"
else
  echo "Missing ${need[*]}; install with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${need[*]}" >&2
  exit 1
fi
