#!/usr/bin/env bash
# R CMD check --as-cran and the whole test suite on another R than the one
# on PATH: a release or an R-devel installed elsewhere (CRAN checks the
# package on the current releases and on R-devel, all of them later than
# the R that CI runs). Give the directory of that R's R and Rscript:
#
#   bash tools/other-r.sh /opt/R-devel/bin
#
# Installs what the tests use (the packages DESCRIPTION suggests:
# tools/suggests.R) from CRAN into that R's library when it is missing, then runs
# tools/check.sh and tools/test.sh with that R first on PATH. Prints the
# check's status line and its NOTEs, and the suite's last line, "N passed,
# N failed"; the exit status is non-zero when either failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=${1:?usage: bash tools/other-r.sh R_BIN_DIR}
[ -x "$bin/R" ] && [ -x "$bin/Rscript" ] || { echo "other-r.sh: no R and Rscript in $bin" >&2; exit 2; }
export PATH="$bin:$PATH"
echo "R: $(R --version | head -n 1)"
PKGS="$(Rscript tools/suggests.R)" Rscript -e '
  pkgs <- strsplit(Sys.getenv("PKGS"), "\n")[[1]]
  need <- pkgs[!vapply(pkgs, requireNamespace, logical(1), quietly = TRUE)]
  if (length(need)) install.packages(need, repos = "https://cloud.r-project.org", Ncpus = 4)
  quit(status = !all(vapply(pkgs, requireNamespace, logical(1), quietly = TRUE)))' >/dev/null 2>&1 ||
  { echo "other-r.sh: the packages the tests use could not be installed for this R" >&2; exit 1; }
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
status=0
bash tools/check.sh >"$log/check" 2>&1 || status=1
echo "R CMD check --as-cran: $(grep -m 1 '^Status:' "$log/check" || echo 'no status line')"
grep -B 1 -A 6 '\.\.\. NOTE$' "$log/check"
[ $status = 0 ] || tail -n 40 "$log/check"
bash tools/test.sh >"$log/suite" 2>&1 || status=1
[ $status = 0 ] || grep -A 30 '══ Failed' "$log/suite"
echo "test suite: $(tail -n 1 "$log/suite")"
exit $status
