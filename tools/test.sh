#!/usr/bin/env bash
# Runs kelvo's whole test suite: installs what the tests use when it is
# missing (the packages DESCRIPTION suggests; see tools/dev-deps.sh),
# builds the package from this checkout into a private
# library and runs the suite against it, so that a kelvo installed for the
# user is left alone. The library is a temporary one, or $KELVO_LIB when set
# (CI keeps it for its later stages). The last line reads "N passed,
# N failed"; the exit status is non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
lib=${KELVO_LIB:-}
if [ -z "$lib" ]; then
  lib=$(mktemp -d)
  trap 'rm -rf "$lib" "$log"' EXIT
else
  trap 'rm -f "$log"' EXIT
  mkdir -p "$lib"
fi
if ! bash tools/dev-deps.sh --tests-only >"$log" 2>&1; then
  cat "$log"; echo "0 passed, 1 failed"; exit 1
fi
if ! bash tools/install.sh -l "$lib" >"$log" 2>&1; then
  cat "$log"; echo "0 passed, 1 failed"; exit 1
fi
R_LIBS="$lib" Rscript tools/run-tests.R tests/testthat
