#!/usr/bin/env bash
# Installs kelvo for a user on a Debian machine: R with its headers and a C++
# compiler when they are missing (from Debian's packages), then the package,
# built from this checkout, into R's default library. Nothing else: the
# tools for developing kelvo come with tools/dev-deps.sh.
# Usage: bash tools/install.sh
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "install.sh: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

apt_updated=
apt_install() {
  if [ -z "$apt_updated" ]; then as_root apt-get update -qq || fail "apt-get update failed"; apt_updated=1; fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null ||
    fail "could not install $* with apt-get"
}

command -v R >/dev/null 2>&1 || apt_install r-base-dev
[ -f "$(R RHOME)/include/R.h" ] || [ -f /usr/share/R/include/R.h ] || apt_install r-base-dev
command -v g++ >/dev/null 2>&1 || apt_install g++

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
(cd "$build" && R CMD build --no-manual --no-build-vignettes "$OLDPWD" >build.log 2>&1) ||
  { cat "$build/build.log" >&2; fail "R CMD build failed"; }
R CMD INSTALL "${@}" "$build"/kelvo_*.tar.gz || fail "R CMD INSTALL failed"
