#!/usr/bin/env bash
# Runs the test suite under valgrind's memcheck against a build of this
# checkout (made here, into a scratch library) and fails on any invalid read
# or write or use of uninitialised values. Leaks are not counted: R keeps
# memory until exit by design. Too slow for every CI run (over forty minutes
# on a 2-core VM); run it by hand:  bash tools/valgrind.sh
set -uo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash tools/install.sh -l "$work" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
log=${VALGRIND_LOG:-$work/valgrind.log}
# The interrupt test times its calls, which valgrind slows down tenfold: it
# is skipped here, as in the sanitizer stage.
NOT_CRAN=false R_LIBS="$work" R -d "valgrind --error-exitcode=1 --leak-check=no --track-origins=yes" \
  --vanilla -f tools/run-tests.R --args tests/testthat >"$log" 2>&1
status=$?
grep -E "ERROR SUMMARY|passed, .* failed" "$log"
grep -A12 -E "^── [0-9]+\. (Failure|Error)" "$log" | head -80
if [ $status != 0 ]; then grep -B2 -A25 -E "Invalid (read|write)|uninitialised|Conditional jump" "$log" | head -120; fi
exit $status
