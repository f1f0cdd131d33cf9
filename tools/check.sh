#!/usr/bin/env bash
# R CMD check --as-cran on a freshly built tarball, compiled with -Wall -Wextra
# through a user Makevars. Fails on any ERROR or WARNING, and on any compiler
# warning in the install log.
set -uo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/Makevars" <<'MK'
CXXFLAGS = -g -O2 -Wall -Wextra -pedantic
CXX17FLAGS = -g -O2 -Wall -Wextra -pedantic
MK

cd "$work"
R CMD build --no-manual "$src" >build.log 2>&1 || { cat build.log; exit 1; }
export R_MAKEVARS_USER="$work/Makevars"
# (A suggested package missing from the R at hand leaves its tests skipped:
# dplyr and janitor are the tests' second opinions, not what they need.)
export _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_SYSTEM_CLOCK_=0 _R_CHECK_FORCE_SUGGESTS_=false
R CMD check --as-cran --no-manual kelvo_*.tar.gz >check.log 2>&1
cat check.log
status=0
grep -q '^Status: OK' check.log || grep -q '^Status: [0-9]* NOTE' check.log || status=1
if grep -n 'warning:' kelvo.Rcheck/00install.out; then
  echo "compiler warnings above"
  status=1
fi
# Entry points of R that the library calls and that R lists as not API (R
# builds from 4.4 on list them; R-devel no longer exports some, and a library
# that calls them does not even load there).
so=kelvo.Rcheck/kelvo/libs/kelvo.so
if [ -f "$so" ]; then
  nm -D --undefined-only "$so" | awk '{print $NF}' >symbols.txt
  Rscript -e '
    used <- readLines("symbols.txt")
    listed <- tryCatch(get("nonAPI", asNamespace("tools")), error = function(e) character())
    bad <- intersect(used, listed)
    cat(sprintf("undefined symbols of the library listed by this R as not API: %s\n",
                if (length(bad)) paste(bad, collapse = ", ") else "none"))
    quit(status = length(bad) > 0)' || status=1
fi
[ $status = 0 ] && echo "R CMD check: clean of errors and warnings" || echo "R CMD check: FAILED"
exit $status
