#!/usr/bin/env bash
# Runs the whole test suite against a build of kelvo without its SSE2
# kernels (-DKELVO_PORTABLE), so that the portable loops, which other
# processors run, are tested on this one too (tools/suite-with.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/suite-with.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'CPPFLAGS = -DKELVO_PORTABLE\n' >"$work/portable.mk"
suite_with portable "$work/portable.mk" -DKELVO_PORTABLE
