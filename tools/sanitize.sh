#!/usr/bin/env bash
# Runs the whole test suite against a build of kelvo compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer (tools/suite-with.sh), and
# fails on any report. R itself is not instrumented, so the ASan runtime is
# preloaded into every R process (the install's test load included). Leak
# detection is off: R does not free everything at exit.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/suite-with.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PRELOAD=$(g++ -print-file-name=libasan.so)
if [ ! -e "$PRELOAD" ]; then
  echo "libasan not found (install g++'s sanitizer runtime)"; exit 1
fi

flags="-g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cat >"$work/sanitize.mk" <<MK
CXXFLAGS = $flags
CXX17FLAGS = $flags
LDFLAGS = -fsanitize=address,undefined
MK

export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=86:log_path=$work/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87:log_path=$work/ubsan"
suite_with sanitizers "$work/sanitize.mk" -fsanitize=address
status=$?
reports=$(cat "$work"/asan.* "$work"/ubsan.* 2>/dev/null)
if [ -n "$reports" ]; then
  echo "sanitizer reports:"; echo "$reports" | head -60
  status=1
fi
if grep -E "runtime error:|AddressSanitizer" "$work/sanitizers/tests.log"; then status=1; fi
[ $status = 0 ] && echo "sanitizers: clean" || { echo "sanitizers: FAILED"; tail -n 40 "$work/sanitizers/tests.log"; }
exit $status
