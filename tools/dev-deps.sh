#!/usr/bin/env bash
# Installs what developing kelvo needs beyond tools/install.sh. With
# --tests-only, what the test suite uses and nothing else: the packages
# DESCRIPTION suggests (tools/suggests.R). Without it, also pkgdown,
# roxygen2, headless Chromium for
# the documentation site, tidy and qpdf for R CMD check --as-cran, clang for
# the build with a second compiler. Debian's prebuilt r-cran-* packages
# first, CRAN when Debian has none. Fails, saying what, when anything is
# still missing afterwards.
# Usage: bash tools/dev-deps.sh [--tests-only]
set -uo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
apt_updated=
apt_install() {
  if [ -z "$apt_updated" ]; then as_root apt-get update -qq; apt_updated=1; fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}
has_pkg() { Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" >/dev/null 2>&1; }

command -v R >/dev/null 2>&1 || apt_install r-base-dev

mapfile -t pkgs < <(Rscript tools/suggests.R)
tools=()
if [ "${1:-}" != "--tests-only" ]; then pkgs+=(pkgdown roxygen2); tools+=(tidy qpdf chromium clang); fi

missing=()
for pkg in "${pkgs[@]}"; do has_pkg "$pkg" || missing+=("$pkg"); done
if [ ${#missing[@]} -gt 0 ]; then
  debs=(); for pkg in "${missing[@]}"; do debs+=("r-cran-$pkg"); done
  # (One at a time where the batch fails: Debian has not every package.)
  apt_install "${debs[@]}" || for deb in "${debs[@]}"; do apt_install "$deb" || true; done
  for pkg in "${missing[@]}"; do
    has_pkg "$pkg" || Rscript -e "install.packages('$pkg', repos = 'https://cloud.r-project.org')" >/dev/null 2>&1
  done
fi
for tool in "${tools[@]+"${tools[@]}"}"; do command -v "$tool" >/dev/null 2>&1 || apt_install "$tool" || true; done

status=0
for pkg in "${pkgs[@]}"; do has_pkg "$pkg" || { echo "dev-deps.sh: R package $pkg could not be installed" >&2; status=1; }; done
for tool in "${tools[@]+"${tools[@]}"}"; do command -v "$tool" >/dev/null 2>&1 || { echo "dev-deps.sh: $tool could not be installed" >&2; status=1; }; done
exit $status
