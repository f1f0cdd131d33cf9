#!/usr/bin/env bash
# Builds kelvo with other compilers and flags than R's defaults, each through
# a user Makevars into a scratch library, and runs the whole test suite
# against each build. A build fails on any compiler warning, a suite on any
# failed expectation:
#   clang      clang++ -O2 -Wall -Wextra -pedantic
#   fast-math  g++ -O2 -ffast-math -Wall -Wextra -pedantic (what a user's
#              ~/.R/Makevars may hold; the answers must not change)
#   native     g++ -O3 -march=native -Wall -Wextra -pedantic
# The interrupt test, which asks nothing of the compiler, runs in the main
# suite only.
# Usage: bash tools/compilers.sh [clang|fast-math|native ...]   (all three by default)
set -uo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

warn="-Wall -Wextra -pedantic"
flags_of() {
  case $1 in
  clang) printf 'CXX17 = clang++\nCXX17FLAGS = -O2 %s\nSHLIB_CXX17LD = clang++ -std=gnu++17\n' "$warn" ;;
  fast-math) printf 'CXX17FLAGS = -O2 -ffast-math %s\n' "$warn" ;;
  native) printf 'CXX17FLAGS = -O3 -march=native %s\n' "$warn" ;;
  *) return 1 ;;
  esac
}

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(clang fast-math native)
status=0
for build in "${builds[@]}"; do
  dir="$work/$build"
  mkdir -p "$dir/lib"
  if ! flags_of "$build" >"$dir/Makevars"; then echo "$build: unknown build"; status=1; continue; fi
  if [ "$build" = clang ] && ! command -v clang++ >/dev/null 2>&1; then
    echo "$build: clang++ is not installed"; status=1; continue
  fi
  if ! R_MAKEVARS_USER="$dir/Makevars" bash tools/install.sh -l "$dir/lib" >"$dir/install.log" 2>&1; then
    cat "$dir/install.log"; echo "$build: the build failed"; status=1; continue
  fi
  compile=$(grep -E '^(g\+\+|clang\+\+).* -c ' "$dir/install.log" | head -n 1)
  echo "$build: ${compile%% -c *}"
  if grep -q 'warning:' "$dir/install.log"; then
    grep -A3 'warning:' "$dir/install.log" | head -40
    echo "$build: compiler warnings"; status=1
  fi
  NOT_CRAN=false R_LIBS="$dir/lib" Rscript tools/run-tests.R tests/testthat >"$dir/tests.log" 2>&1
  result=$?
  echo "$build: $(tail -n 1 "$dir/tests.log")"
  if [ $result != 0 ]; then
    grep -A12 -E "^── [0-9]+\. (Failure|Error)" "$dir/tests.log" | head -60
    status=1
  fi
done
exit $status
