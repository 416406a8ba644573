#!/usr/bin/env bash
# What a fresh Debian machine lacks for the commands: "build" and "test" are
# the Makefile's, "bench" and "match" serve the figures and the scripts run on
# demand. CI runs it as root, where it installs; elsewhere the make stops at
# the apt-get line it prints.
set -euo pipefail
usage="usage: tools/prerequisites.sh [build|test|bench|match]
  build  cmake and g++, for make run, make build and make package (the default)
  test   those and GoogleTest, for make test
  bench  those and hyperfine and valgrind, for the performance figures
  match  those and python3 and git, for the match and labelling scripts
As root it installs what is missing; otherwise it prints the apt-get line and fails."
case ${1:-build} in
  -h | --help) echo "$usage"; exit 0 ;;
  build | test | bench | match) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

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
