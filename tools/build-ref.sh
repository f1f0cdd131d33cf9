#!/usr/bin/env bash
# Builds kelvo as it stood at a git revision under another package name,
# kelvoref, into a library, so that bench/pair.R can load it beside the
# working tree's kelvo and time the two builds alternately in one process.
#
#   bash tools/build-ref.sh REV LIB      e.g.  bash tools/build-ref.sh HEAD~3 /tmp/reflib
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:?usage: tools/build-ref.sh REV LIB}
lib=${2:?usage: tools/build-ref.sh REV LIB}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kelvoref" "$lib"
git archive "$rev" | tar -x -C "$work/kelvoref"
cd "$work/kelvoref"
sed -i 's/^Package: kelvo$/Package: kelvoref/' DESCRIPTION
sed -i 's/useDynLib(kelvo,/useDynLib(kelvoref,/' NAMESPACE
sed -i 's/R_init_kelvo\b/R_init_kelvoref/; s/R_unload_kelvo\b/R_unload_kelvoref/' src/init.cpp
rm -rf tests vignettes man
R CMD INSTALL --no-docs --no-html -l "$lib" . >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
echo "kelvo at $(git -C "$OLDPWD" rev-parse --short "$rev") installed as kelvoref in $lib"
