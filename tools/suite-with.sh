# The skeleton of every build under other flags (tools/compilers.sh,
# tools/portable.sh, tools/sanitize.sh), sourced by them:
#
#   suite_with NAME MAKEVARS FLAG
#
# builds a tarball of this checkout (so that no object compiled otherwise is
# reused), installs it with the user Makevars in the file MAKEVARS into a
# scratch library under $work/NAME, fails unless the compile lines carry
# FLAG and no compiler warned, then runs the whole test suite against it.
# The interrupt test times its calls and asks nothing of the build: it runs
# in the main suite only. $PRELOAD, when set, is preloaded into every R
# process (a sanitizer's runtime). The caller sets $work and removes it.
suite_with() {
  local name=$1 makevars=$2 flag=$3 dir=$work/$1 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  mkdir -p "$dir/lib"
  (cd "$dir" && R CMD build --no-manual --no-build-vignettes "$root" >build.log 2>&1) ||
    { cat "$dir/build.log"; echo "$name: R CMD build failed"; return 1; }
  if ! env ${PRELOAD:+LD_PRELOAD="$PRELOAD"} R_MAKEVARS_USER="$makevars" \
      R CMD INSTALL -l "$dir/lib" "$dir"/kelvo_*.tar.gz >"$dir/install.log" 2>&1; then
    cat "$dir/install.log"; echo "$name: the build failed"; return 1
  fi
  grep -q -- "$flag" "$dir/install.log" || { echo "$name: the build did not use $flag"; return 1; }
  local compile
  compile=$(grep -E '^(g\+\+|clang\+\+).* -c ' "$dir/install.log" | head -n 1)
  echo "$name: ${compile%% -c *}"
  if grep -q 'warning:' "$dir/install.log"; then
    grep -A3 'warning:' "$dir/install.log" | head -40
    echo "$name: compiler warnings"; return 1
  fi
  (cd "$root" && env ${PRELOAD:+LD_PRELOAD="$PRELOAD"} NOT_CRAN=false R_LIBS="$dir/lib" \
    Rscript tools/run-tests.R tests/testthat >"$dir/tests.log" 2>&1)
  local result=$?
  echo "$name: $(tail -n 1 "$dir/tests.log")"
  if [ $result != 0 ]; then
    grep -A12 -E "^── [0-9]+\. (Failure|Error)" "$dir/tests.log" | head -60
    return 1
  fi
}
