#!/usr/bin/env bash
# Runs the whole test suite against a build of kelvo compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer, and fails on any report.
# The build goes into a scratch library; R itself is not instrumented, so the
# ASan runtime is preloaded into every R process (the install's test load
# included). Leak detection is off: R does not free everything at exit.
set -uo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

libasan=$(g++ -print-file-name=libasan.so)
if [ ! -e "$libasan" ]; then
  echo "libasan not found (install g++'s sanitizer runtime)"; exit 1
fi

flags="-g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cat >"$work/Makevars" <<MK
CXXFLAGS = $flags
CXX17FLAGS = $flags
LDFLAGS = -fsanitize=address,undefined
MK

export R_MAKEVARS_USER="$work/Makevars"
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=86:log_path=$work/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87:log_path=$work/ubsan"

# Build from a tarball so no object file compiled without the flags is reused.
(cd "$work" && R CMD build --no-manual "$src" >build.log 2>&1) || { cat "$work/build.log"; exit 1; }
mkdir "$work/lib"
if ! LD_PRELOAD="$libasan" R CMD INSTALL -l "$work/lib" "$work"/kelvo_*.tar.gz >"$work/install.log" 2>&1; then
  cat "$work/install.log"; exit 1
fi
grep -q -- "-fsanitize=address" "$work/install.log" || { echo "the sanitizer flags were not used"; exit 1; }

# The interrupt test times its calls, which the sanitizers slow down.
NOT_CRAN=false LD_PRELOAD="$libasan" R_LIBS="$work/lib" Rscript tools/run-tests.R tests/testthat >"$work/tests.log" 2>&1
status=$?
tail -n 3 "$work/tests.log"
reports=$(cat "$work"/asan.* "$work"/ubsan.* 2>/dev/null)
if [ -n "$reports" ]; then
  echo "sanitizer reports:"; echo "$reports" | head -60
  status=1
fi
if grep -E "runtime error:|AddressSanitizer" "$work/tests.log"; then status=1; fi
[ $status = 0 ] && echo "sanitizers: clean" || { echo "sanitizers: FAILED"; tail -n 40 "$work/tests.log"; }
exit $status
