#!/usr/bin/env bash
# Installs what kelvo needs on a Debian machine (R with its headers, testthat,
# roxygen2), then builds the package tarball and installs it.
# Usage: bash tools/install.sh [--deps-only]
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

apt_updated=
apt_install() {
  if [ -z "$apt_updated" ]; then as_root apt-get update -qq; apt_updated=1; fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

command -v R >/dev/null 2>&1 || apt_install r-base-dev
[ -f "$(R RHOME)/include/R.h" ] || [ -f /usr/share/R/include/R.h ] || apt_install r-base-dev
command -v g++ >/dev/null 2>&1 || apt_install g++

has_pkg() { Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" >/dev/null 2>&1; }
for pkg in testthat roxygen2; do
  has_pkg "$pkg" || apt_install "r-cran-$pkg" || Rscript -e "install.packages('$pkg', repos = 'https://cloud.r-project.org')"
done

[ "${1:-}" = "--deps-only" ] && exit 0

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
(cd "$build" && R CMD build --no-manual "$OLDPWD" >/dev/null)
R CMD INSTALL "$build"/kelvo_*.tar.gz
