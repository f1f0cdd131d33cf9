#!/usr/bin/env bash
# Installs kelvo from a freshly built tarball and runs its whole test suite.
# The last line reads "N passed, N failed"; the exit status is non-zero on any
# failure.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! bash tools/install.sh >/tmp/kelvo-install.log 2>&1; then
  cat /tmp/kelvo-install.log
  echo "0 passed, 1 failed"
  exit 1
fi
Rscript tools/run-tests.R tests/testthat
