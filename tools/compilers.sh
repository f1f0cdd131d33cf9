#!/usr/bin/env bash
# Builds kelvo with other compilers and flags than R's defaults and runs the
# whole test suite against each build (tools/suite-with.sh). A build fails
# on any compiler warning, a suite on any failed expectation:
#   clang      clang++ -O2 -Wall -Wextra -pedantic
#   fast-math  g++ -O2 -ffast-math -Wall -Wextra -pedantic (what a user's
#              ~/.R/Makevars may hold; the answers must not change)
#   native     g++ -O3 -march=native -Wall -Wextra -pedantic
# Usage: bash tools/compilers.sh [clang|fast-math|native ...]   (all three by default)
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/suite-with.sh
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
  if ! flags_of "$build" >"$work/$build.mk"; then echo "$build: unknown build"; status=1; continue; fi
  if [ "$build" = clang ] && ! command -v clang++ >/dev/null 2>&1; then
    echo "$build: clang++ is not installed"; status=1; continue
  fi
  suite_with "$build" "$work/$build.mk" "$warn" || status=1
done
exit $status
