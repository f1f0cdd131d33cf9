#!/usr/bin/env bash
# Mutation testing: plants each fault listed in tools/mutations.txt in a
# scratch copy of the sources, builds and installs that copy into a scratch
# library, runs the test suite against it and reports which test caught the
# fault, or SURVIVED. Too slow for every CI run (a build and a suite run per
# mutation); run it after changing a kernel:
#
#   bash tools/mutate.sh              every mutation
#   bash tools/mutate.sh which_na     only those whose name matches "which_na" (a regex)
#   MUTATE_FILES='src/(table|engine)' bash tools/mutate.sh
#                                     only those planted in files that match the regex
#   MUTATE_SHARD=0/2 bash tools/mutate.sh & MUTATE_SHARD=1/2 bash tools/mutate.sh
#                                     half each, on two cores
#
# Each line of tools/mutations.txt holds, separated by tabs: a name, a file,
# a piece of one line of that file (which must occur exactly once), what
# replaces it, and optionally how to run the suite: "gctorture" also runs
# tools/gctorture.R, "long" also runs the long-vector tests (about 20 GB),
# "slow" also runs the tests that CRAN would skip (the interrupt test),
# "fast-math" builds the mutant with -ffast-math (for code that only such
# a build compiles).
# Exits non-zero when a mutation survives or cannot be planted.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
only=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the suite (of the snapshot taken at the start, so that later edits to
# the working tree play no part) against the library in $1, with long tests
# when $2 is "long"; prints the file and title of the first failing test, or
# "none". The files that test the mutated file $3 run first, and the run
# stops at the first file with a failure, so that a caught mutation costs
# seconds. A run that crashes (a mutation can corrupt memory) counts as
# caught.
first_failure() {
  # (Memory capped but for the long tests, so that a mutant that allocates
  # without bound fails its test instead of exhausting the machine.)
  [ "$2" = long ] || ulimit -v 16000000
  cd "$work/clean" && KELVO_TEST_LONG=$([ "$2" = long ] && echo 1 || echo 0) \
    NOT_CRAN=$([ "$2" = slow ] && echo true || echo false) FIRST="$(tests_first "${3:-}")" \
    R_LIBS="$1" Rscript -e '
    suppressPackageStartupMessages(library(testthat))
    names <- sub("^test-(.*)[.]R$", "\\1", list.files("tests/testthat", "^test-.*[.]R$"))
    first <- strsplit(Sys.getenv("FIRST"), " ", fixed = TRUE)[[1]]
    for (name in c(intersect(first, names), setdiff(names, first))) {
      r <- as.data.frame(test_dir("tests/testthat", filter = paste0("^", name, "$"), package = "kelvo",
                                  load_package = "installed", reporter = "silent", stop_on_failure = FALSE))
      bad <- r[r$failed > 0 | r$error, ]
      if (nrow(bad)) { cat(sprintf("%s: %s\n", bad$file[1], bad$test[1])); quit(save = "no") }
    }
    cat("none\n")' 2>"$work/run.err" ||
    echo "the test run crashing ($(grep -v '^ *$' "$work/run.err" | tail -n 1))"
}

# The test files most likely to catch a fault in the file $1: for an R
# file, its own test file; for a source file, the test files of the map
# below (a source's own test file, test-parts.R for parts.h), then those of
# the R files that call a routine defined in it or in a source file that
# includes it (directly or not); then the object and class tests.
declare -A tests_of=(
  [access.h]="regions missing" [bits.h]="numeric extremes" [lanes.h]="extremes missing"
  [scans.h]="missing strings" [results.h]="missing extremes" [keys.h]="duplicates engine"
  [marks.h]="duplicates objects parts lookup" [counts.h]="duplicates parts" [table.h]="engine duplicates parts"
  [table.cpp]="duplicates engine" [threads.h]="parts" [threads.cpp]="parts checks" [parts.h]="parts engine"
  [engine.h]="engine parts duplicates lookup" [lookup.cpp]="lookup checks objects" [rows.h]="duplicates objects" [rows.cpp]="duplicates objects parts"
  [strategy.h]="duplicates engine" [strategy.cpp]="duplicates engine parts" [describe.h]="duplicates engine"
  [describe.cpp]="duplicates engine" [duplicates.h]="duplicates" [aids.cpp]="parts engine regions"
  [extremes.h]="extremes" [extremes_by.cpp]="extremes checks" [extremes.cpp]="extremes"
  [regions.cpp]="regions" [init.cpp]="init" [kelvo.h]="init" [positions.cpp]="missing extremes duplicates"
)
tests_first() {
  local src=$work/clean/src files routines family base
  case "$1" in
    R/*) files=${1#R/}; echo "${files%.R} objects classes"; return ;;
  esac
  base=${1##*/}
  [ -n "$base" ] || { echo "objects classes"; return; }
  echo -n "${tests_of[$base]:-${base%.*}} "
  files=$(includers "$base")
  routines=$(cd "$src" && grep -ho 'SEXP C_[A-Za-z0-9_]*(' $files 2>/dev/null | sed 's/^SEXP //; s/($//' | sort -u)
  for family in $(cd "$work/clean" && for r in $routines; do grep -lw "$r" R/*.R; done | sort -u); do
    family=${family#R/}; echo -n "${family%.R} "
  done
  echo "objects classes"
}

# The file $1 of src/ and every file of src/ that includes it, directly or not.
includers() {
  local todo=("$1") seen=" " f g
  while ((${#todo[@]})); do
    f=${todo[0]}; todo=("${todo[@]:1}")
    [[ $seen == *" $f "* ]] && continue
    seen+="$f "; echo "$f"
    for g in $(cd "$work/clean/src" && grep -l "#include \"$f\"" *.h *.cpp 2>/dev/null); do todo+=("$g"); done
  done
}

install_copy() {  # $1 sources, $2 library, $3 a Makevars file of the user's (optional)
  rm -rf "$2"; mkdir -p "$2"
  env ${3:+R_MAKEVARS_USER="$3"} R CMD INSTALL --no-docs --no-html -l "$2" "$1" >"$work/install.log" 2>&1
}

# Gives the mutated copy in $1 the clean build's objects but those that the
# file $2 goes into, so that only they are compiled again: a source file's
# own object, every object for a header (R's make does not follow
# includes), none for R code.
reuse_objects() {
  cp "$work/clean/src/"*.o "$work/clean/src/"*.so "$1/src/" 2>/dev/null || return 0  # newer than the sources
  case "$2" in
    src/*.h) rm -f "$1/src/"*.o "$1/src/"*.so ;;
    src/*) rm -f "$1/src/$(basename "${2%.*}").o" "$1/src/"*.so ;;
  esac
}

git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf "$work/sources.tar"
mkdir "$work/clean"; tar -xf "$work/sources.tar" -C "$work/clean"
if ! install_copy "$work/clean" "$work/lib"; then cat "$work/install.log"; exit 1; fi
baseline=$(first_failure "$work/lib" short)
if [ "$baseline" != none ]; then echo "the unmutated suite fails: $baseline"; exit 1; fi

caught=0; survived=0; broken=0; index=0
shard=${MUTATE_SHARD:-0/1}  # k/n: run only every n-th mutation from the k-th (0-based)
while IFS=$'\t' read -r name file pattern replacement mode; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  [[ -n "$only" && ! "$name" =~ $only ]] && continue
  [[ -n "${MUTATE_FILES:-}" && ! "$file" =~ ${MUTATE_FILES} ]] && continue
  index=$((index + 1))
  [ $(((index - 1) % ${shard#*/})) = "${shard%/*}" ] || continue
  rm -rf "$work/mut"; mkdir "$work/mut"; tar -xf "$work/sources.tar" -C "$work/mut"
  if ! PATTERN=$pattern REPLACEMENT=$replacement Rscript -e '
      f <- commandArgs(TRUE)[1]; lines <- readLines(f)
      hit <- grepl(Sys.getenv("PATTERN"), lines, fixed = TRUE)
      if (sum(hit) != 1 || lengths(regmatches(lines[hit], gregexpr(Sys.getenv("PATTERN"), lines[hit], fixed = TRUE))) != 1)
        quit(status = 1)
      lines[hit] <- sub(Sys.getenv("PATTERN"), Sys.getenv("REPLACEMENT"), lines[hit], fixed = TRUE)
      writeLines(lines, f)' "$work/mut/$file"; then
    echo "$name: NOT PLANTED (the pattern does not occur exactly once in $file)"
    broken=$((broken + 1)); continue
  fi
  makevars=
  if [ "${mode:-}" = fast-math ]; then
    makevars="$work/fast-math.mk"; printf 'CXX17FLAGS = -O2 -ffast-math\n' >"$makevars"
  else
    reuse_objects "$work/mut" "$file"
  fi
  if ! install_copy "$work/mut" "$work/mutlib" "$makevars"; then
    echo "$name: DOES NOT BUILD"; broken=$((broken + 1)); continue
  fi
  by=$(first_failure "$work/mutlib" "${mode:-}" "$file")
  [ "$by" = none ] && by=
  if [ -z "$by" ] && [ "${mode:-}" = gctorture ]; then
    R_LIBS="$work/mutlib" Rscript "$work/clean/tools/gctorture.R" >"$work/gc.log" 2>&1 ||
      by="tools/gctorture.R ($(tail -n 1 "$work/gc.log"))"
  fi
  if [ -n "$by" ]; then
    echo "$name: caught by $by"; caught=$((caught + 1))
  else
    echo "$name: SURVIVED"; survived=$((survived + 1))
  fi
done <"$work/clean/tools/mutations.txt"
echo "$caught caught, $survived survived, $broken not planted or not built"
[ $survived = 0 ] && [ $broken = 0 ]
