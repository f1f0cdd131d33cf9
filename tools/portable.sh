#!/usr/bin/env bash
# Runs the whole test suite against a build of kelvo without its SSE2
# kernels (-DKELVO_PORTABLE), so that the portable loops, which other
# processors run, are tested on this one too. The build goes into a scratch
# library; the installed package is left alone. The interrupt test, which
# asks nothing of the loops, runs in the main suite only.
set -uo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'CPPFLAGS = -DKELVO_PORTABLE\n' >"$work/Makevars"
mkdir "$work/lib"
if ! R_MAKEVARS_USER="$work/Makevars" bash tools/install.sh -l "$work/lib" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; exit 1
fi
grep -q -- "-DKELVO_PORTABLE" "$work/install.log" || { echo "the portable flag was not used"; exit 1; }
NOT_CRAN=false R_LIBS="$work/lib" Rscript tools/run-tests.R tests/testthat >"$work/tests.log" 2>&1
status=$?
tail -n 1 "$work/tests.log"
[ $status = 0 ] || grep -A12 -E "^── [0-9]+\. (Failure|Error)" "$work/tests.log" | head -60
exit $status
