# Times two builds of kelvo in one process, called alternately: the working
# tree's, installed as kelvo, and an earlier one installed as kelvoref by
# tools/build-ref.sh. Each round calls both on the same input, in turns
# (new first in odd rounds, the reference first in even ones), so that a
# load on the machine falls on both alike. Prints the median time of each
# and their ratio, new over reference, for is_repeated() on the inputs of
# bench/run.R --sizes and --rows, and a few scans. R's garbage collector
# runs before each timed call (untimed), so that a collection that the
# other build's garbage brought on does not fall into one build's time;
# --with-gc leaves it to run where it will.
#
# --describe times repeat_first(), repeat_count() and repeat_group() on the
# --sizes inputs of 1e5 to 1e7 elements.
#
# --loops times is_repeated() on the --sizes inputs of 1e3 to 1e5 elements
# as loops of calls (a loop of 2e5 / n calls a round), where one call is too
# short to time alone.
#
#   bash tools/build-ref.sh 904db2b /tmp/reflib
#   R_LIBS=/tmp/reflib Rscript bench/pair.R [--sizes] [--rows] [--scans] [--loops] [--describe] [--rounds-seconds S] [--with-gc]
suppressPackageStartupMessages({
  library(kelvo)
  library(kelvoref)
})
args <- commandArgs(trailingOnly = TRUE)
if (!length(intersect(args, c("--sizes", "--rows", "--scans", "--loops", "--describe")))) args <- c("--sizes", "--rows", "--scans")
budget <- if ("--rounds-seconds" %in% args) as.numeric(args[match("--rounds-seconds", args) + 1]) else 3
collect <- !("--with-gc" %in% args)

# The median seconds of new(x) and ref(x) over rounds that take about
# `budget` seconds in all (at least 5, at most 400, or 100 when the collector runs before each call).
paired <- function(new, ref, x) {
  once <- function(f) {
    if (collect) invisible(gc(FALSE))
    t0 <- bench::hires_time()
    f(x)
    bench::hires_time() - t0
  }
  first <- once(new) + once(ref)
  rounds <- max(5, min(if (collect) 100 else 400, floor(budget / max(first, 1e-6))))
  times <- matrix(NA_real_, rounds, 2, dimnames = list(NULL, c("new", "ref")))
  for (r in seq_len(rounds)) {
    if (r %% 2) {
      times[r, "new"] <- once(new)
      times[r, "ref"] <- once(ref)
    } else {
      times[r, "ref"] <- once(ref)
      times[r, "new"] <- once(new)
    }
  }
  med <- apply(times, 2, median)
  data.frame(rounds = rounds, new_ms = med[["new"]] * 1e3, ref_ms = med[["ref"]] * 1e3,
             ratio = med[["new"]] / med[["ref"]])
}

run <- function(inputs, fun) {
  new <- getExportedValue("kelvo", fun)
  ref <- getExportedValue("kelvoref", fun)
  rows <- lapply(names(inputs), function(label) {
    x <- inputs[[label]]
    stopifnot(identical(new(x), ref(x)))
    cbind(data.frame(call = sprintf("%s(<%s>)", fun, label)), paired(new, ref, x))
  })
  tab <- do.call(rbind, rows)
  print(format(tab, digits = 3), row.names = FALSE, right = FALSE)
  invisible(tab)
}

# The inputs of bench/run.R --sizes at n elements.
size_inputs <- function(n) {
  set.seed(19)
  list(strings = paste0("k", sample.int(n, n, TRUE)),
       doubles = sample(round(n / 2.5), n, TRUE) + 0.5,
       integers = sample(.Machine$integer.max, n, TRUE))
}

if ("--sizes" %in% args) {
  cat("Repeated values by size (bench/run.R --sizes inputs): new / reference\n")
  for (n in c(1e4, 1e5, 1e6, 1e7)) {
    inputs <- size_inputs(n)
    names(inputs) <- paste(names(inputs), format(n, scientific = TRUE))
    run(inputs, "is_repeated")
    rm(inputs); invisible(gc())
  }
}

if ("--describe" %in% args) {
  cat("Descriptions of repeated values by size (bench/run.R --sizes inputs): new / reference\n")
  for (n in c(1e5, 1e6, 1e7)) {
    inputs <- size_inputs(n)
    names(inputs) <- paste(names(inputs), format(n, scientific = TRUE))
    for (fun in c("repeat_first", "repeat_count", "repeat_group")) run(inputs, fun)
    rm(inputs); invisible(gc())
  }
}

if ("--loops" %in% args) {
  cat("Repeated values by size, loops of calls (bench/run.R --sizes inputs): new / reference\n")
  for (n in c(1e3, 1e4, 1e5)) {
    inputs <- size_inputs(n)
    calls <- round(2e5 / n)
    rows <- lapply(names(inputs), function(label) {
      x <- inputs[[label]]
      stopifnot(identical(kelvo::is_repeated(x), kelvoref::is_repeated(x)))
      new <- function(x) for (i in seq_len(calls)) kelvo::is_repeated(x)
      ref <- function(x) for (i in seq_len(calls)) kelvoref::is_repeated(x)
      cbind(data.frame(call = sprintf("%d x is_repeated(<%s %s>)", calls, label, format(n, scientific = TRUE))),
            paired(new, ref, x))
    })
    print(format(do.call(rbind, rows), digits = 3), row.names = FALSE, right = FALSE)
  }
}

if ("--rows" %in% args) {
  cat("Repeated rows (bench/run.R --rows inputs): new / reference\n")
  for (n in c(1e4, 1e6)) {
    set.seed(18)
    inputs <- list(
      "3 columns: id, letter, 2-decimal double" =
        data.frame(id = sample(n / 2, n, TRUE), letter = sample(letters, n, TRUE), v = round(runif(n), 2)),
      "2 integer columns of 1000 values" = data.frame(a = sample(1000, n, TRUE), b = sample(1000, n, TRUE)),
      "character key + Date" = data.frame(key = sprintf("k%d", sample(n / 5, n, TRUE)),
                                          day = as.Date("2024-01-01") + sample(0:30, n, TRUE)),
      "plain list of numbers" = as.list(round(runif(n / 5), 3)))
    names(inputs) <- paste(names(inputs), format(n, scientific = TRUE))
    run(inputs, "is_repeated")
    rm(inputs); invisible(gc())
  }
}

if ("--scans" %in% args) {
  cat("Scans at 1e7: new / reference\n")
  set.seed(2026)
  n <- 1e7
  x <- round(rnorm(n, sd = 100), 1)
  w <- round(x)
  na1 <- x; na1[sample(n, n / 100)] <- NA
  run(list("whole doubles" = w), "is_integerish")
  run(list("whole doubles" = w), "is_whole")
  run(list("whole doubles" = w), "is_wholenumber")
  run(list("whole doubles" = w), "is_even")
  run(list("1% NA" = na1), "which_na")
}
