# Benchmarks kelvo against base R idioms and peers, in one run, as ratios.
#
#   Rscript bench/run.R            1e7-element inputs, one table
#   Rscript bench/run.R --scaling  sizes 1e3 to 1e8 for a few functions
#   Rscript bench/run.R --repeats  the repeated-value functions against peers
#   Rscript bench/run.R --scans    the scans against anyNA(), side by side
#   Rscript bench/run.R --int64    integer64 vectors against doubles (needs bit64)
#   Rscript bench/run.R --small    calls on ten elements against their base idioms
#   Rscript bench/run.R --rows     data frames by rows and a plain list against peers, and a
#                                  data.table against the same data frame and its own duplicated()
#   Rscript bench/run.R --sizes    repeated values from 1e3 to 1e8 elements against peers
#                                  (--sizes 1e7: up to 1e7 only)
#   Rscript bench/run.R --describe repeat_count(), repeat_first(), repeat_nth(), repeat_group() against
#                                  their base idioms and peers, vectors and frames, 1e3 to 1e7 (--describe 1e8: to 1e8;
#                                  --describe 1e8 --from 1e8: 1e8 alone)
#   Rscript bench/run.R --by-group which_max_all(x, by = g) against collapse, data.table, base R and
#                                  dplyr, 1e3 to 1e7 elements (--by-group 1e8: to 1e8;
#                                  --by-group 1e8 --from 1e8: 1e8 alone)
#   Rscript bench/run.R --lookup   position_in() against match(), vec_match(), fmatch(), chmatch() and, for
#                                  frames, joins; 1e3 to 1e7 (--lookup 1e8: to 1e8; --from N as above)
#   Rscript bench/run.R --objects  the repeated values of lists with attributes, a nested-tibble column,
#                                  text in two encodings and POSIXlt against vctrs and is_repeated(), 1e3 to 1e6
#   Rscript bench/run.R --memory   peak resident memory of is_repeated() and its peers, 1e6 and 1e7
#                                  elements, one fresh process per call (Linux; bench/memory.csv)
#
# Needs the bench package; vctrs, kit and collapse (>= 2.0, for
# fduplicated) are used as peers when installed; babynames, when installed, adds
# its 1.9e6 rows by name and sex to --rows and --describe. Writes man/figures/bench-ratios.png.
suppressPackageStartupMessages({
  library(kelvo)
  library(bench)
})
has <- function(pkg, version = "0") {
  requireNamespace(pkg, quietly = TRUE) && packageVersion(pkg) >= version
}
args <- commandArgs(trailingOnly = TRUE)

options(width = 250)

# The median time and the memory of each expression of expr_list, evaluated
# in `env` (the caller's frame), side by side in one bench::mark().
time_one <- function(expr_list, check = TRUE, min_iterations = 3, env = parent.frame()) {
  m <- bench::mark(exprs = expr_list, check = check, min_iterations = min_iterations, env = env,
                   max_iterations = 15, time_unit = "ms", filter_gc = FALSE, memory = TRUE)
  data.frame(expression = names(expr_list), median_ms = as.numeric(m$median),
             mem_mb = as.numeric(m$mem_alloc) / 2^20)
}

# Repeated values against every peer (base R and kit too), one
# bench::mark() per input, so all of them are measured side by side:
# is_repeated() and the peers' all-occurrences flags, then which_repeated()
# and repeats() against the same built from collapse. Ratios are kelvo's
# median over the peer's.
bench_repeats <- function(n = 1e7) {
  set.seed(11)
  with_na <- sample(1e6, n, TRUE) + 0.5
  with_na[sample(n, n / 100)] <- NA
  with_na[sample(n, n / 100)] <- NaN
  inputs <- list(
    "integers, 1e6 distinct" = sample(1e6, n, TRUE),
    "integers, wide range" = sample(.Machine$integer.max, n, TRUE),
    "doubles with NA and NaN, 1e6 distinct" = with_na,
    "doubles, 5e6 distinct" = sample(5e6, n, TRUE) / 7,
    "strings, 1e5 distinct" = sprintf("id%d", sample(1e5, n, TRUE)),
    "list (R's duplicated), 1e5 elements" = as.list(sample(1e4, 1e5, TRUE)))
  # which_repeated() and repeats() against the same built from collapse.
  positions_and_elements <- function(x, row) {
    if (is.list(x) || !has("collapse", "2.0.0")) return(row)
    f <- quote(collapse::fduplicated(x, all = TRUE))
    w <- bench::mark(kelvo = which_repeated(x), collapse = which(eval(f)), check = FALSE,
                     min_iterations = 3, max_iterations = 10, filter_gc = FALSE)
    r <- bench::mark(kelvo = repeats(x), collapse = x[eval(f)], check = FALSE,
                     min_iterations = 3, max_iterations = 10, filter_gc = FALSE)
    row[["which_repeated /collapse"]] <- as.numeric(w$median[1] / w$median[2])
    row[["repeats /collapse"]] <- as.numeric(r$median[1] / r$median[2])
    row
  }
  tab <- compare_flags(inputs, max_iterations = 10, all_peers = TRUE, more = positions_and_elements)
  cat(sprintf("Repeated values, n = %g (ratios: kelvo's median / the peer's; MB allocated)\n", n))
  print(format(tab, digits = 2), row.names = FALSE, right = FALSE)
  invisible(tab)
}

# The scans against the floor, all in one bench::mark() so that every ratio
# compares medians taken side by side: anyNA() on the same vector is R's
# own streaming scan, the speed at which the machine reads memory.
bench_scans <- function(n = 1e7) {
  set.seed(2026)
  x <- round(rnorm(n, sd = 100), 1)
  w <- round(x)
  na1 <- x; na1[sample(n, n / 100)] <- NA
  few <- sprintf("id%d", sample(1e3, n, TRUE))
  distinct <- sample(sprintf("u%d", seq_len(n)))
  m <- bench::mark(
    "anyNA(x)" = anyNA(x), "first_nonfinite(x)" = first_nonfinite(x),
    "is_integerish(x), whole" = is_integerish(w), "is_whole(x), whole" = is_whole(w),
    "which_na(x), no NA" = which_na(x), "which_na(x), 1% NA" = which_na(na1),
    "which_max_last(x)" = which_max_last(x), "which_max_all(x)" = which_max_all(x),
    "collapse::whichNA(x), 1% NA" = if (has("collapse")) collapse::whichNA(na1),
    "rlang::is_integerish(x)" = if (has("rlang")) rlang::is_integerish(w),
    "anyNA(s), few distinct" = anyNA(few), "first_empty(s), few distinct" = first_empty(few),
    "anyNA(s), shuffled distinct" = anyNA(distinct), "first_empty(s), shuffled distinct" = first_empty(distinct),
    check = FALSE, min_iterations = 20, filter_gc = FALSE)
  med <- setNames(as.numeric(m$median) * 1e3, as.character(m$expression))
  mem <- setNames(as.numeric(m$mem_alloc) / 2^20, as.character(m$expression))
  floor <- ifelse(grepl("[(]s[)]", names(med)),
                  ifelse(grepl("shuffled", names(med)), med[["anyNA(s), shuffled distinct"]],
                         med[["anyNA(s), few distinct"]]),
                  med[["anyNA(x)"]])
  tab <- data.frame(expression = names(med), median_ms = med, over_anyNA = med / floor, mem_mb = mem)
  cat(sprintf("Scans, n = %g: medians side by side, and over anyNA() on the same vector\n", n))
  print(format(tab, digits = 2), row.names = FALSE, right = FALSE)
  # The prefix trim against its base idiom, on few distinct strings.
  pre <- sprintf("%s%d", sample(c("pre_", "x"), n, TRUE), sample(1e3, n, TRUE))
  idiom <- function(s) { h <- startsWith(s, "pre_"); r <- s; r[h] <- substring(s[h], 5L); r }
  t <- bench::mark(kelvo = rm_prefix(pre, "pre_"), base = idiom(pre), min_iterations = 5, filter_gc = FALSE)
  cat(sprintf("rm_prefix(s, \"pre_\"), 2000 distinct strings: %.0f ms, %.2f of the startsWith() idiom\n",
              as.numeric(t$median[1]) * 1e3, as.numeric(t$median[1] / t$median[2])))
  invisible(tab)
}

# Calls on ten elements: every function against a closure that only makes
# its .Call (what the R layer adds) and against its base idiom, each timed
# as a loop of calls (a single call is too short to time); then grouped
# calls, 1e5 groups of ten in a data.table, against the base idiom there.
# Writes bench/small.csv.
small_cases <- function() {
  x <- c(1, NA, 3, Inf, 2, 2, 5, 1.5, 0, 7); xi <- c(1L, NA, 3:10); xw <- as.double(1:10)
  s <- c("pre_a", "b", "", " ", "pre_c", "d", "e", "f", "g", "h")
  tol <- 1.490116119384765625e-08
  # function, kelvo call, the bare .Call of its routine, the base idiom
  list(
    list("which_na", quote(which_na(x)), quote(.Call(C_which_na, x)), quote(which(is.na(x)))),
    list("first_nonfinite", quote(first_nonfinite(x)), quote(.Call(C_anyNF, x)), quote(match(TRUE, !is.finite(x), 0L))),
    list("is_nonfinite", quote(is_nonfinite(x)), quote(.Call(C_is_nonfinite, x)), quote(!is.finite(x))),
    list("is_even (integers)", quote(is_even(xi)), quote(.Call(C_is_even_odd, xi, FALSE, TRUE)), quote(xi %% 2L == 0L)),
    list("is_even (doubles)", quote(is_even(x)), quote(.Call(C_is_even_odd, x, FALSE, TRUE)), quote(x %% 2 == 0)),
    list("is_odd", quote(is_odd(xi, keep_na = FALSE)), quote(.Call(C_is_even_odd, xi, TRUE, FALSE)),
         quote(!is.na(xi) & xi %% 2L == 1L)),
    list("is_integerish", quote(is_integerish(xw)), quote(.Call(C_is_integerish, xw)), quote(all(xw == trunc(xw)))),
    list("is_whole", quote(is_whole(xw, tol = 1e-8)), quote(.Call(C_is_whole, xw, 1e-8)),
         quote(all(abs(xw - round(xw)) < 1e-8))),
    list("is_wholenumber", quote(is_wholenumber(x)), quote(.Call(C_is_wholenumber, x, 1.490116119384765625e-08)),
         quote(abs(x - round(x)) < tol)),
    list("which_max_all", quote(which_max_all(x)), quote(.Call(C_which_all_min_max, x, TRUE)),
         quote(which(x == max(x, na.rm = TRUE)))),
    list("which_min_all", quote(which_min_all(x)), quote(.Call(C_which_all_min_max, x, FALSE)),
         quote(which(x == min(x, na.rm = TRUE)))),
    list("which_max_last", quote(which_max_last(x)), quote(.Call(C_which_last_min_max, x, TRUE)),
         quote(max.col(t(x == max(x, na.rm = TRUE)), "last"))),
    list("which_min_last", quote(which_min_last(x)), quote(.Call(C_which_last_min_max, x, FALSE)),
         quote(max.col(t(x == min(x, na.rm = TRUE)), "last"))),
    list("is_repeated", quote(is_repeated(x)), quote(.Call(C_repeated, x)),
         quote(duplicated(x) | duplicated(x, fromLast = TRUE))),
    list("which_repeated", quote(which_repeated(x)), quote(.Call(C_repeated_indices, x)),
         quote(which(duplicated(x) | duplicated(x, fromLast = TRUE)))),
    list("repeats", quote(repeats(x)), quote(.Call(C_repeats, x)),
         quote(x[duplicated(x) | duplicated(x, fromLast = TRUE)])),
    list("repeat_count", quote(repeat_count(x)), quote(.Call(C_repeat_numbers, x, "count", FALSE, NULL)),
         quote({m <- match(x, x); tabulate(m, length(x))[m]})),
    list("repeat_first", quote(repeat_first(x)), quote(.Call(C_repeat_numbers, x, "first", FALSE, NULL)),
         quote(match(x, x))),
    list("repeat_group", quote(repeat_group(x)), quote(.Call(C_repeat_numbers, x, "group", FALSE, NULL)),
         quote(match(x, unique(x)))),
    list("first_empty", quote(first_empty(s)), quote(.Call(C_anyZchar, s)), quote(match(TRUE, !nzchar(s), 0L))),
    list("first_blank", quote(first_blank(s)), quote(.Call(C_anyWS, s, FALSE)),
         quote(match(TRUE, grepl("^[\t\n\r ]+$", s), 0L))),
    list("rm_prefix", quote(rm_prefix(s, "pre_")), quote(.Call(C_rm_prefix, s, "pre_")), quote(sub("^pre_", "", s))),
    list("rm_suffix", quote(rm_suffix(s, "_c")), quote(.Call(C_rm_suffix, s, "_c")), quote(sub("_c$", "", s))))
}

# Nanoseconds per call of each expression, as loops of `calls` calls inside
# byte-compiled closures whose environment sees kelvo's routines; the three
# loops alternate, `rounds` times, and the median of the rounds is kept.
time_calls <- function(exprs, data, calls = 2e4, rounds = 7) {
  ns <- asNamespace("kelvo")
  env <- list2env(data, parent = ns)
  loops <- lapply(exprs, function(e) {
    f <- eval(call("function", NULL, bquote(for (i in seq_len(.(calls))) .(e))), env)
    compiler::cmpfun(f)
  })
  for (f in loops) f()  # warm up
  t <- replicate(rounds, vapply(loops, function(f) system.time(f())[["elapsed"]], 0))
  apply(t, 1, stats::median) / calls * 1e9
}

# The body of the bare closure: the routine's call with the kelvo call's
# arguments replaced by the closure's own (a1, a2, ...).
bare_body <- function(routine_call, kelvo_call) {
  args <- as.list(kelvo_call)[-1]
  out <- as.list(routine_call)
  for (j in seq_along(out)) {
    hit <- vapply(args, identical, NA, out[[j]])
    if (any(hit)) out[[j]] <- as.name(arg_names(kelvo_call)[which(hit)[1]])
  }
  as.call(out)
}
arg_names <- function(kelvo_call) {
  given <- names(as.list(kelvo_call)[-1])
  if (is.null(given)) given <- rep("", length(kelvo_call) - 1)
  ifelse(given == "", paste0("a", seq_along(given)), given)
}

bench_small <- function(file = file.path("bench", "small.csv")) {
  cases <- small_cases()
  data <- local({
    x <- c(1, NA, 3, Inf, 2, 2, 5, 1.5, 0, 7); xi <- c(1L, NA, 3:10); xw <- as.double(1:10)
    s <- c("pre_a", "b", "", " ", "pre_c", "d", "e", "f", "g", "h"); tol <- 1.490116119384765625e-08
    list(x = x, xi = xi, xw = xw, s = s, tol = tol)
  })
  tab <- do.call(rbind, lapply(cases, function(k) {
    # The bare closure takes the kelvo call's arguments and makes only the
    # routine's .Call with them (and the routine's own flags).
    bare <- eval(call("function", as.pairlist(setNames(rep(list(quote(expr = )), length(k[[2]]) - 1),
                                                        arg_names(k[[2]]))),
                      bare_body(k[[3]], k[[2]])), asNamespace("kelvo"))
    bare_call <- k[[2]]; bare_call[[1]] <- quote(bare)
    t <- time_calls(list(k[[2]], bare_call, k[[4]]), c(data, list(bare = compiler::cmpfun(bare))))
    data.frame(fun = k[[1]], kelvo_ns = t[1], call_ns = t[2], idiom_ns = t[3],
               over_call_ns = t[1] - t[2], ratio = t[1] / t[3], row.names = NULL)
  }))
  cat("Ten elements, nanoseconds per call: kelvo, a closure that only makes its .Call, the base idiom\n")
  print(format(tab, digits = 3), row.names = FALSE, right = FALSE)
  grouped <- bench_grouped()
  utils::write.csv(rbind(cbind(mode = "n = 10", tab), cbind(mode = "grouped", grouped)), file, row.names = FALSE)
  invisible(tab)
}

# 1e5 groups of ten in a data.table, `by =`: each function once per group
# against its base idiom where that idiom is a primitive or two.
bench_grouped <- function(groups = 1e5, rounds = 3) {
  if (!has("data.table")) return(data.frame())
  set.seed(10)
  n <- groups * 10
  dt <- data.table::data.table(g = rep(seq_len(groups), each = 10), v = sample(c(1:50, NA), n, TRUE),
                               d = round(rnorm(n), 1), s = sample(c("", "a", "b", " "), n, TRUE))
  dt$d[sample(n, n / 50)] <- NA
  pairs <- list(
    which_na = list(quote(which_na(d)), quote(which(is.na(d)))),
    first_nonfinite = list(quote(first_nonfinite(d)), quote(match(TRUE, !is.finite(d), 0L))),
    is_nonfinite = list(quote(is_nonfinite(d)), quote(!is.finite(d))),
    "is_even (integers)" = list(quote(is_even(v)), quote(v %% 2L == 0L)),
    "is_even (doubles)" = list(quote(is_even(d)), quote(d %% 2 == 0)),
    is_odd = list(quote(is_odd(v)), quote(v %% 2L == 1L)),
    is_wholenumber = list(quote(is_wholenumber(d)), quote(abs(d - round(d)) < 1.490116119384765625e-08)),
    which_max_all = list(quote(which_max_all(d)), quote(which(d == max(d, na.rm = TRUE)))),
    is_repeated = list(quote(is_repeated(v)), quote(duplicated(v) | duplicated(v, fromLast = TRUE))),
    first_empty = list(quote(first_empty(s)), quote(match(TRUE, !nzchar(s), 0L))),
    rm_prefix = list(quote(rm_prefix(s, "a")), quote(sub("^a", "", s))))
  do.call(rbind, lapply(names(pairs), function(f) {
    p <- pairs[[f]]
    k <- bquote(dt[, list(.(p[[1]])), by = g]); b <- bquote(dt[, list(.(p[[2]])), by = g])
    t <- replicate(rounds, c(system.time(eval(k))[["elapsed"]], system.time(eval(b))[["elapsed"]]))
    med <- apply(t, 1, stats::median)
    data.frame(fun = f, kelvo_ns = med[1] / groups * 1e9, call_ns = NA, idiom_ns = med[2] / groups * 1e9,
               over_call_ns = NA, ratio = med[1] / med[2], row.names = NULL)
  })) -> tab
  cat(sprintf("\nGrouped: %g groups of ten in a data.table, nanoseconds per group and kelvo over the idiom\n", groups))
  print(format(tab[, c("fun", "kelvo_ns", "idiom_ns", "ratio")], digits = 3), row.names = FALSE, right = FALSE)
  tab
}

# Flags of every repeated row (or element) against the peers, one
# bench::mark() per input with memory: kelvo's median over each peer's.
# all_peers adds base R's duplicated() both ways and kit.
peer_flags <- function(x, data_frame = is.data.frame(x), all_peers = FALSE) {
  exprs <- list(kelvo = quote(is_repeated(x)))
  if (all_peers) exprs$base <- quote(duplicated(x) | duplicated(x, fromLast = TRUE))
  if (has("collapse", "2.0.0") && (data_frame || !is.list(x)))
    exprs$collapse <- quote(collapse::fduplicated(x, all = TRUE))
  if (has("vctrs")) exprs$vctrs <- quote(vctrs::vec_duplicate_detect(x))
  if (all_peers && has("kit") && !is.list(x))
    exprs$kit <- quote(kit::fduplicated(x) | kit::fduplicated(x, fromLast = TRUE))
  if (has("data.table") && data_frame) {
    exprs$data.table <- quote({
      d <- data.table::as.data.table(x)
      duplicated(d) | duplicated(d, fromLast = TRUE)
    })
  }
  exprs
}

# One row per input; more(x, row) may add columns of its own. The answers
# are compared first; inputs of fewer than `loop_below` elements (or rows)
# are then timed as loops of calls, each bench::mark() iteration a loop of
# enough calls to take about a millisecond (a single call of a few
# microseconds swings by 2-3x from one run to the next), and the medians
# divided by the calls. kelvo_ns is kelvo's median per element (or row).
compare_flags <- function(inputs, min_iterations = 3, max_iterations = 20, all_peers = FALSE,
                          more = function(x, row) row, loop_below = 1e6) {
  rows <- list()
  for (label in names(inputs)) {
    x <- inputs[[label]]
    n <- NROW(x)
    exprs <- peer_flags(x, all_peers = all_peers)
    answers <- lapply(exprs, function(e) unname(as.vector(eval(e))))
    for (peer in names(answers)) stopifnot(identical(answers[[peer]], answers$kelvo))
    calls <- if (n < loop_below) max(1, round(2e5 / max(n, 1))) else 1
    if (calls > 1) exprs <- lapply(exprs, function(e) bquote(for (i in seq_len(.(calls))) .(e)))
    # A collection first: the inputs were just made, and the first
    # collections after that (which age them all) would otherwise fall on
    # whichever expression runs first, kelvo.
    invisible(gc())
    m <- bench::mark(exprs = exprs, min_iterations = min_iterations, max_iterations = max_iterations,
                     filter_gc = FALSE, check = FALSE)
    med <- setNames(as.numeric(m$median) * 1e3 / calls, names(exprs))
    mem <- setNames(as.numeric(m$mem_alloc) / 2^20 / calls, names(exprs))
    row <- data.frame(input = label, kelvo_ms = med[["kelvo"]], kelvo_ns = med[["kelvo"]] * 1e6 / n,
                      kelvo_mb = mem[["kelvo"]])
    for (peer in setdiff(names(exprs), "kelvo")) {
      row[[paste0("/", peer)]] <- med[["kelvo"]] / med[[peer]]
      row[[paste0(peer, "_ns")]] <- med[[peer]] * 1e6 / n
      row[[paste0(peer, "_mb")]] <- mem[[peer]]
    }
    rows[[label]] <- more(x, row)
    rm(x); invisible(gc())
  }
  cols <- unique(unlist(lapply(rows, names)))
  do.call(rbind, lapply(rows, function(r) { r[setdiff(cols, names(r))] <- NA; r[cols] }))
}

# Data frames by rows, and a plain list, as people ask of them.
bench_rows <- function(n = 1e6) {
  set.seed(18)
  inputs <- list(
    "3 columns: id (5e5), letter, 2-decimal double" =
      data.frame(id = sample(5e5, n, TRUE), letter = sample(letters, n, TRUE), v = round(runif(n), 2)),
    "2 integer columns of 1000 values" = data.frame(a = sample(1000, n, TRUE), b = sample(1000, n, TRUE)),
    "1e5 rows x 20 integer columns of 4 values" =
      as.data.frame(lapply(setNames(1:20, paste0("c", 1:20)), function(j) sample(4, 1e5, TRUE))),
    "character key (2e5) + Date" = data.frame(key = sprintf("k%d", sample(2e5, n, TRUE)),
                                              day = as.Date("2024-01-01") + sample(0:30, n, TRUE)),
    "plain list of 2e5 numbers" = as.list(round(runif(2e5), 3)))
  # A frame users hold: babynames (1.9e6 rows) by name and sex.
  if (has("babynames"))
    inputs[["babynames by name and sex (1.9e6 rows)"]] <- as.data.frame(babynames::babynames[, c("name", "sex")])
  tab <- compare_flags(inputs)
  cat(sprintf("Repeated rows, %g rows unless said (ratios: kelvo's median / the peer's; MB allocated)\n", n))
  print(format(tab, digits = 2), row.names = FALSE, right = FALSE)
  if (has("data.table")) bench_data_table(n)
  invisible(tab)
}

# A data.table against the same data as a data frame and against
# data.table's own duplicated() both ways, side by side in one
# bench::mark(): kelvo's median on the data.table over each.
bench_data_table <- function(n = 1e6) {
  set.seed(28)
  df <- data.frame(id = sample(5e5, n, TRUE), letter = sample(letters, n, TRUE))
  dt <- data.table::as.data.table(df)
  exprs <- list(kelvo = quote(is_repeated(dt)), data_frame = quote(is_repeated(df)),
                data.table = quote(duplicated(dt) | duplicated(dt, fromLast = TRUE)))
  m <- bench::mark(exprs = exprs, min_iterations = 5, max_iterations = 20, filter_gc = FALSE,
                   check = function(a, b) identical(unname(a), unname(b)))
  med <- setNames(as.numeric(m$median) * 1e3, names(exprs))
  cat(sprintf("data.table of %g rows (integer id of 5e5 values, letter): kelvo %.1f ms; ", n, med[["kelvo"]]),
      sprintf("/ the same data as a data frame %.2f; / data.table's duplicated() both ways %.2f\n",
              med[["kelvo"]] / med[["data_frame"]], med[["kelvo"]] / med[["data.table"]]), sep = "")
}

# The vectors of the size table from 1e3 to 1e8 elements.
bench_sizes <- function(largest = 1e8) {
  sizes <- 10^(3:8)
  sizes <- sizes[sizes <= largest]
  rows <- list()
  for (n in sizes) {
    set.seed(19)
    inputs <- list(
      strings = paste0("k", sample.int(n, n, TRUE)),
      doubles = sample(round(n / 2.5), n, TRUE) + 0.5,
      integers = sample(.Machine$integer.max, n, TRUE),
      "rows: string key + Date" = data.frame(key = sprintf("k%d", sample(max(1, n / 5), n, TRUE)),
                                             day = as.Date("2024-01-01") + sample(0:30, n, TRUE)))
    if (n > 1e7) inputs <- inputs[c("doubles", "integers")]  # 1e8 strings take 7 GB to make
    tab <- compare_flags(inputs, min_iterations = if (n <= 1e5) 9 else 3)
    tab$kind <- tab$input
    tab$n <- n
    tab$input <- paste(tab$input, format(n, scientific = TRUE))
    rows[[length(rows) + 1]] <- tab
    rm(inputs); invisible(gc())
  }
  cols <- unique(unlist(lapply(rows, names)))
  tab <- do.call(rbind, lapply(rows, function(r) { r[setdiff(cols, names(r))] <- NA; r[cols] }))
  cat("Repeated values by size (ratios: kelvo's median / the peer's; ns per element or row; MB allocated by R)\n")
  print(format(tab[setdiff(names(tab), c("kind", "n"))], digits = 2), row.names = FALSE, right = FALSE)
  out <- file.path("bench", "sizes.csv")
  write.csv(tab, out, row.names = FALSE)
  cat("wrote", out, "\n")
  plot_sizes(tab)
  invisible(tab)
}

# The picture users look at: for each kind of input, kelvo's median time
# over each peer's against n, a line per peer, both axes on a log scale.
plot_sizes <- function(tab, fig = file.path("man", "figures", "bench-sizes.png")) {
  if (!dir.exists(dirname(fig))) return(invisible())
  peers <- sub("^/", "", grep("^/", names(tab), value = TRUE))
  colours <- c(collapse = "firebrick", vctrs = "steelblue", data.table = "darkgreen", base = "grey40",
               kit = "darkorange")
  kinds <- unique(tab$kind)
  panels <- length(kinds) + 1  # and kelvo's time per element
  png(fig, width = 1000, height = 300 * ceiling(panels / 2) + 60, res = 110)
  op <- par(mfrow = c(ceiling(panels / 2), 2), mar = c(4, 5, 2.5, 1), oma = c(0, 0, 2, 0))
  ratios <- unlist(tab[paste0("/", peers)])
  ylim <- range(c(ratios[is.finite(ratios)], 0.5, 2)) * c(1, 3)  # room above for the legend
  for (k in kinds) {
    d <- tab[tab$kind == k, ]
    plot(NA, xlim = range(tab$n), ylim = ylim, log = "xy", xaxt = "n", yaxt = "n", main = k,
         xlab = "n (elements or rows)", ylab = "kelvo / peer, median time")
    axis(1, at = unique(tab$n), labels = format(unique(tab$n), scientific = TRUE))
    ticks <- c(0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10)
    axis(2, at = ticks, labels = ticks, las = 1)
    abline(h = 1, lty = 2, col = "grey50")
    shown <- character()
    for (p in peers) {
      r <- d[[paste0("/", p)]]
      if (all(is.na(r))) next
      lines(d$n, r, type = "b", pch = 19, col = colours[[p]])
      shown <- c(shown, p)
    }
    legend("top", legend = shown, col = colours[shown], lty = 1, pch = 19, cex = 0.8, horiz = TRUE, bty = "n")
  }
  # kelvo's nanoseconds per element: flat where the cost per element holds.
  if (!is.null(tab$kelvo_ns)) {
    kind_colours <- setNames(c("black", "firebrick", "steelblue", "darkgreen", "darkorange")[seq_along(kinds)], kinds)
    plot(NA, xlim = range(tab$n), ylim = c(0.5, max(tab$kelvo_ns, na.rm = TRUE) * 3), log = "xy", xaxt = "n",
         main = "kelvo, nanoseconds per element", xlab = "n (elements or rows)", ylab = "ns per element", las = 1)
    axis(1, at = unique(tab$n), labels = format(unique(tab$n), scientific = TRUE))
    for (k in kinds) {
      d <- tab[tab$kind == k, ]
      lines(d$n, d$kelvo_ns, type = "b", pch = 19, col = kind_colours[[k]])
    }
    legend("top", legend = kinds, col = kind_colours, lty = 1, pch = 19, cex = 0.7, ncol = 2, bty = "n")
  }
  mtext("Repeated values: kelvo's median time over each peer's (below 1: kelvo is faster)", outer = TRUE)
  par(op)
  invisible(dev.off())
  cat("wrote", fig, "\n")
}

# integer64 (package bit64) against doubles of the same length and shape,
# function by function, side by side in one bench::mark(): the ratio is the
# integer64 median over the double one.
bench_int64 <- function(n = 1e7) {
  set.seed(64)
  d <- round(runif(n, -1e6, 1e6))
  d[sample(n, n / 100)] <- NA
  i <- bit64::as.integer64(d)
  calls <- c("which_na", "first_nonfinite", "is_nonfinite", "is_even", "is_wholenumber",
             "which_max_all", "which_min_all", "which_max_last", "which_min_last", "is_repeated")
  full_d <- d[!is.na(d)]
  full_i <- i[!is.na(i)]
  row <- function(label, a, b) {
    m <- bench::mark(exprs = list(double = a, integer64 = b), check = FALSE, min_iterations = 10,
                     filter_gc = FALSE)
    med <- as.numeric(m$median) * 1e3
    data.frame(fun = label, double_ms = med[1], integer64_ms = med[2], ratio = med[2] / med[1])
  }
  rows <- lapply(calls, function(f) row(f, call(f, quote(d)), call(f, quote(i))))
  rows[[length(rows) + 1]] <- row("first_nonfinite, no NA", quote(first_nonfinite(full_d)),
                                  quote(first_nonfinite(full_i)))
  tab <- do.call(rbind, rows)
  cat(sprintf("integer64 against doubles, n = %g, 1%% NA (ratio: integer64 / double)\n", n))
  print(format(tab, digits = 2), row.names = FALSE, right = FALSE)
  invisible(tab)
}

# One mode per flag, each a function above.
# A bar per row of bench/ratios.csv, from the left edge of the plot to the
# ratio, on a log scale that always shows 1 (the dashed line); labels whole,
# at a size that stays readable at the width of the site's articles.
plot_ratios <- function(file = file.path("bench", "ratios.csv"),
                        fig = file.path("man", "figures", "bench-ratios.png")) {
  tab <- utils::read.csv(file)
  labels <- paste(tab$fun, "vs", substr(tab$idiom, 1, 60))
  o <- order(tab$ratio, decreasing = TRUE)
  lim <- 10^c(floor(log10(min(tab$ratio, 0.5))), ceiling(log10(max(tab$ratio, 2))))
  png(fig, width = 900, height = 90 + 24 * nrow(tab), res = 96)
  on.exit(invisible(dev.off()))
  par(mar = c(4, 1, 2.5, 1))
  plot.new()  # a page to measure the labels on; the chart is drawn on the next
  left <- max(strwidth(labels, units = "figure", cex = 0.85))
  par(plt = c(min(left + 0.03, 0.7), 0.97, par("plt")[3:4]))
  plot(NA, xlim = lim, ylim = c(0.5, nrow(tab) + 0.5), log = "x", yaxs = "i", xaxs = "i",
       yaxt = "n", xlab = "median time, kelvo / idiom (log scale; below 1, kelvo is faster)", ylab = "",
       main = "kelvo against base R and peers, n = 1e7")
  y <- seq_len(nrow(tab))
  rect(lim[1], y - 0.35, tab$ratio[o], y + 0.35, col = ifelse(tab$ratio[o] < 1, "steelblue", "firebrick"),
       border = NA)
  abline(v = 1, lty = 2)
  axis(2, at = y, labels = labels[o], las = 1, tick = FALSE, cex.axis = 0.85)
  invisible(fig)
}

# A few scans and is_nonfinite() from 1e3 to 1e8 elements, in ns per element.
bench_scaling <- function(largest = 1e8) {
  sizes <- 10^(3:log10(largest))
  rows <- list()
  for (n in sizes) {
    set.seed(1)
    x <- round(rnorm(n), 2)
    x[sample(n, max(1, n / 100))] <- NA
    s <- sprintf("k%d", sample(1000, n, TRUE))
    r <- time_one(list(
      which_na = quote(which_na(x)),
      is_nonfinite = quote(is_nonfinite(x)),
      which_max_all = quote(which_max_all(x)),
      first_blank = quote(first_blank(s))), check = FALSE, min_iterations = 3)
    r$n <- n
    rows[[length(rows) + 1]] <- r
    rm(x, s); invisible(gc())
  }
  tab <- do.call(rbind, rows)
  tab$ns_per_element <- tab$median_ms * 1e6 / tab$n
  print(tab[order(tab$expression, tab$n), c("expression", "n", "median_ms", "ns_per_element")],
        row.names = FALSE, digits = 3)
  invisible(tab)
}

# The default run: every function at n elements against its base idiom and
# its peers, with the floors (one read of the input) and the machine, then
# compact sequences (bench_compact()); writes bench/ratios.csv and the chart.
bench_ratios <- function(n = 1e7) {
  set.seed(2026)
  x_clean <- round(rnorm(n, sd = 100), 1)            # doubles with ties, no NA
  x <- x_clean; x[sample(n, n / 100)] <- NA          # about 1% NA
  x_whole <- round(x_clean)                          # whole numbers, no NA
  x_dup <- as.double(sample(n / 2, n, TRUE))         # most values repeated
  x_dup[sample(n, n / 100)] <- NA
  s <- sprintf("%s%d", sample(c("id", "key", "ab"), n, TRUE), sample(1e5, n, TRUE))  # a few bytes each
  s_distinct <- sample(sprintf("u%d", seq_len(n)))   # every string its own object, shuffled over the heap
  x_half <- x_clean; x_half[sample(n, n / 2)] <- NA  # 50% NA
  x_all <- rep(NA_real_, n)                          # 100% NA
  tol <- sqrt(.Machine$double.eps)

  rep_flags <- function(v) duplicated(v) | duplicated(v, fromLast = TRUE)
  last_of <- function(w) w[length(w)]

  cases <- list(
    # function, idiom label, kelvo call, idiom call, floor ("dbl", "chr", "chr_distinct", "lgl" or NA)
    list("which_na", "which(is.na(x)), 1% NA", quote(which_na(x)), quote(which(is.na(x))), "dbl"),
    list("which_na", "which(is.na(x)), no NA", quote(which_na(x_clean)), quote(which(is.na(x_clean))), "dbl"),
    list("which_na", "which(is.na(x)), 50% NA", quote(which_na(x_half)), quote(which(is.na(x_half))), "dbl"),
    list("which_na", "which(is.na(x)), all NA", quote(which_na(x_all)), quote(which(is.na(x_all))), "dbl"),
    list("first_nonfinite", "match(TRUE, !is.finite(x), 0L)", quote(first_nonfinite(x_clean)),
         quote(match(TRUE, !is.finite(x_clean), 0L)), "dbl"),
    list("is_nonfinite", "!is.finite(x)", quote(is_nonfinite(x)), quote(!is.finite(x)), "lgl"),
    list("is_even", "x %% 2 == 0", quote(is_even(x_whole)), quote(x_whole %% 2 == 0), "lgl"),
    list("is_integerish", "all(x == trunc(x))", quote(is_integerish(x_whole)),
         quote(all(x_whole == trunc(x_whole))), "dbl"),
    list("is_whole", "all(abs(x - round(x)) < tol)", quote(is_whole(x_whole)),
         quote(all(abs(x_whole - round(x_whole)) < tol)), "dbl"),
    list("is_wholenumber", "abs(x - round(x)) < tol", quote(is_wholenumber(x_clean)),
         quote(abs(x_clean - round(x_clean)) < tol), "lgl"),
    list("which_max_all", "which(x == max(x, na.rm = TRUE))", quote(which_max_all(x)),
         quote(which(x == max(x, na.rm = TRUE))), "dbl"),
    list("which_max_last", "last of which(x == max(x, na.rm = TRUE))", quote(which_max_last(x)),
         quote(last_of(which(x == max(x, na.rm = TRUE)))), "dbl"),
    list("is_repeated", "duplicated(x) | duplicated(x, fromLast = TRUE)", quote(is_repeated(x_dup)),
         quote(rep_flags(x_dup)), NA),
    list("which_repeated", "which(duplicated(x) | duplicated(x, fromLast = TRUE))",
         quote(which_repeated(x_dup)), quote(which(rep_flags(x_dup))), NA),
    list("repeats", "x[duplicated(x) | duplicated(x, fromLast = TRUE)]", quote(repeats(x_dup)),
         quote(x_dup[rep_flags(x_dup)]), NA),
    list("first_empty", "match(TRUE, !nzchar(s), 0L), shuffled distinct", quote(first_empty(s_distinct)),
         quote(match(TRUE, !nzchar(s_distinct), 0L)), "chr_distinct"),
    list("first_empty", "match(TRUE, !nzchar(s), 0L)", quote(first_empty(s)),
         quote(match(TRUE, !nzchar(s), 0L)), "chr"),
    list("first_blank", "match(TRUE, grepl(\"^[\\t\\n\\r ]*$\", s), 0L)", quote(first_blank(s)),
         quote(match(TRUE, grepl("^[\t\n\r ]*$", s), 0L)), NA),
    list("rm_prefix", "ifelse(startsWith(s, \"id\"), substring(s, 3), s)", quote(rm_prefix(s, "id")),
         quote(ifelse(startsWith(s, "id"), substring(s, 3), s)), NA),
    list("rm_prefix", "sub(\"^id\", \"\", s)", quote(rm_prefix(s, "id")), quote(sub("^id", "", s)), NA),
    list("rm_suffix", "ifelse(endsWith(s, \"7\"), substring(s, 1, nchar(s) - 1), s)",
         quote(rm_suffix(s, "7")), quote(ifelse(endsWith(s, "7"), substring(s, 1, nchar(s) - 1), s)), NA),
    list("rm_suffix", "sub(\"7$\", \"\", s)", quote(rm_suffix(s, "7")), quote(sub("7$", "", s)), NA))

  peers <- list()
  if (has("collapse")) peers$which_na <- list(list("collapse::whichNA(x), 1% NA", quote(collapse::whichNA(x))))
  if (has("rlang")) peers$is_integerish <- list(list("rlang::is_integerish(x)", quote(rlang::is_integerish(x_whole))))
  if (has("vctrs")) {
    peers$is_repeated <- list(list("vctrs::vec_duplicate_detect(x)", quote(vctrs::vec_duplicate_detect(x_dup))))
  }
  if (has("collapse", "2.0.0")) {
    peers$is_repeated <- c(peers$is_repeated,
      list(list("collapse::fduplicated(x, all = TRUE)", quote(collapse::fduplicated(x_dup, all = TRUE)))))
  }

  floors <- time_one(list(dbl = quote(anyNA(x_clean)), chr = quote(anyNA(s)),
                          chr_distinct = quote(anyNA(s_distinct)), lgl = quote(logical(n))),
                     check = FALSE, min_iterations = 20)
  floor_ms <- setNames(floors$median_ms, floors$expression)

  rows <- list()
  for (case in cases) {
    r <- time_one(list(kelvo = case[[3]], idiom = case[[4]]))
    rows[[length(rows) + 1]] <- data.frame(
      fun = case[[1]], idiom = case[[2]], kelvo_ms = r$median_ms[1], idiom_ms = r$median_ms[2],
      ratio = r$median_ms[1] / r$median_ms[2],
      floor_ratio = if (is.na(case[[5]])) NA_real_ else r$median_ms[1] / floor_ms[[case[[5]]]],
      kelvo_mb = r$mem_mb[1], idiom_mb = r$mem_mb[2])
    for (peer in if (identical(case[[2]], "which(is.na(x)), 1% NA") || case[[1]] != "which_na") peers[[case[[1]]]]) {
      p <- time_one(list(kelvo = case[[3]], peer = peer[[2]]))
      rows[[length(rows) + 1]] <- data.frame(
        fun = case[[1]], idiom = peer[[1]], kelvo_ms = p$median_ms[1], idiom_ms = p$median_ms[2],
        ratio = p$median_ms[1] / p$median_ms[2], floor_ratio = NA_real_,
        kelvo_mb = p$mem_mb[1], idiom_mb = p$mem_mb[2])
    }
  }
  tab <- do.call(rbind, rows)

  cpu <- tryCatch(sub("^[^:]*:[[:space:]]*", "", grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1]),
                  error = function(e) NA_character_, warning = function(w) NA_character_)
  cat(sprintf("processor: %s (%d cores reported)\n", if (is.na(cpu)) Sys.info()[["machine"]] else cpu,
              parallel::detectCores()))
  cat(sprintf("kelvo %s, R %s, %s, n = %g\n", packageVersion("kelvo"), getRversion(),
              R.version$platform, n))
  cat(sprintf("floors: anyNA(x) on doubles %.2f ms, anyNA(s) on strings %.2f ms (%.2f ms shuffled distinct), logical(n) %.2f ms\n\n",
              floor_ms[["dbl"]], floor_ms[["chr"]], floor_ms[["chr_distinct"]], floor_ms[["lgl"]]))
  out <- tab
  out$idiom <- substr(out$idiom, 1, 48)
  print(format(out, digits = 3), row.names = FALSE, right = FALSE)

  # The ratios of this run, to bench/ratios.csv, and the chart drawn from that
  # file (Rscript bench/run.R --plot draws it again from the committed file).
  utils::write.csv(data.frame(fun = tab$fun, idiom = tab$idiom, ratio = tab$ratio), file.path("bench", "ratios.csv"),
                   row.names = FALSE)
  plot_ratios()
  bench_compact()
  invisible(tab)
}

# Compact sequences are answered from R's metadata, not expanded.
bench_compact <- function() {
  y <- 1:1e9
  alt <- time_one(list(
    "which_na(1:1e9)" = quote(which_na(y)),
    "first_nonfinite(1:1e9)" = quote(first_nonfinite(y)),
    "which_max_all(1:1e9)" = quote(which_max_all(y)),
    "which_max_last(1:1e9)" = quote(which_max_last(y))), check = FALSE, min_iterations = 20)
  z <- 1:1e8
  alt <- rbind(alt, time_one(list("is_even(1:1e8)" = quote(is_even(z))), check = FALSE))
  cat("\nCompact sequences (result size in MB for comparison: is_even(1:1e8) is 381.5 MB):\n")
  print(format(alt, digits = 3), row.names = FALSE, right = FALSE)
  cat("1:1e9 still compact afterwards:",
      any(grepl("compact", utils::capture.output(.Internal(inspect(y))))), "\n")
}

# Peak resident memory of `call` on the input that `make` builds with n
# set (R code as text), in a fresh R process (bench_memory()): the MB it
# added to the resident memory just before the call, and the answer's MB.
peak_memory <- function(make, call, n) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf("set.seed(1); n <- %.0f; %s", n, make),
               "kb <- function(field) as.numeric(sub('[^0-9]*([0-9]+).*', '\\\\1', grep(field, readLines('/proc/self/status'), value = TRUE)))",
               "invisible(gc()); before <- kb('^VmRSS'); writeLines('5', '/proc/self/clear_refs')",
               sprintf("out <- %s", call),
               "cat((kb('^VmHWM') - before) / 1024, as.numeric(object.size(out)) / 2^20, '\\n')"), script)
  got <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = TRUE)
  as.numeric(strsplit(trimws(got[length(got)]), " +")[[1]])
}

# Peak resident memory of one call, as the kernel counts it (bench::mark
# sees only R's heap, not the tables and parts kelvo keeps outside it): a
# fresh R process per input and function builds the input, resets its
# high-water mark (Linux: /proc/self/clear_refs), makes the call and reads
# VmHWM. The figure is that mark less the resident memory just before the
# call, in MB, beside the answer's own size. Writes bench/memory.csv.
bench_memory <- function(largest = 1e7) {
  status <- "/proc/self/status"
  if (!file.exists(status)) stop("--memory reads /proc/self/status (Linux only)")
  inputs <- c(
    "doubles, n/2.4 distinct" = "x <- sample(n / 2.4, n, TRUE) + 0.5",
    "strings, n distinct drawn" = "x <- paste0('k', sample.int(n, n, TRUE))",
    "frame of 10 distinct rows" = "x <- data.frame(a = rep_len(1:10 + 0.5, n), b = rep_len(letters[1:10], n))",
    "frame of a key and a Date" = "x <- data.frame(k = paste0('k', sample.int(n / 2, n, TRUE)), d = as.Date('2024-01-01') + sample(0:30, n, TRUE))")
  calls <- c(kelvo = "kelvo::is_repeated(x)",
             base = "duplicated(x) | duplicated(x, fromLast = TRUE)")
  if (has("collapse", "2.0.0")) calls <- c(calls, collapse = "collapse::fduplicated(x, all = TRUE)")
  tab <- NULL
  for (n in 10^(6:log10(largest))) for (input in names(inputs)) for (fun in names(calls)) {
    m <- peak_memory(inputs[[input]], calls[[fun]], n)
    tab <- rbind(tab, data.frame(n = n, input = input, fun = fun, peak_mb = round(m[1], 1), answer_mb = round(m[2], 1)))
  }
  print(tab, row.names = FALSE)
  utils::write.csv(tab, file.path("bench", "memory.csv"), row.names = FALSE)
  invisible(tab)
}

# The sizes 1e3 to `largest`, or with --from N only those from N (a run of
# the largest alone).
sizes_to <- function(largest) {
  smallest <- if ("--from" %in% args) as.numeric(args[match("--from", args) + 1]) else 1e3
  sizes <- 10^(3:8)
  sizes[sizes <= largest & sizes >= smallest]
}

# Nanoseconds per element of each of `exprs` on n elements, side by side
# in one bench::mark(): below 1e6 elements each iteration is a loop of
# calls over about `elements` elements in all, as compare_flags() times
# them, and a collection runs first.
ns_per_element <- function(exprs, n, elements, env = parent.frame()) {
  calls <- if (n < 1e6) max(1, round(elements / n)) else 1
  if (calls > 1) exprs <- lapply(exprs, function(e) bquote(for (i in seq_len(.(calls))) .(e)))
  invisible(gc())
  t <- time_one(exprs, check = FALSE, min_iterations = 3, env = env)
  t$median_ms * 1e6 / n / calls
}

# The four descriptions of repeated values (counts, first positions,
# occurrences, groups) against their base idioms and the peers that answer
# the same, side by side in one bench::mark() per function and input, sizes
# 1e3 to `largest` (below 1e6 as loops of calls); each kelvo answer checked
# against its base idiom first. Vectors of integers, doubles and strings,
# and to 1e7 frames by rows (against the peers on the same columns).
# Writes bench/describe.csv: nanoseconds per element and kelvo's ratio to
# each.
bench_describe <- function(largest = 1e7) {
  sizes <- sizes_to(largest)
  rows <- list()
  for (n in sizes) {
    set.seed(45)
    inputs <- list(integers = sample(round(n / 2), n, TRUE), doubles = sample(round(n / 2.5), n, TRUE) + 0.5,
                   strings = paste0("k", sample.int(n, n, TRUE)))
    if (n > 1e7) inputs <- inputs[c("integers", "doubles")]  # 1e8 strings take 7 GB to make
    # Frames by rows (to 1e7), against the peers on the same columns.
    if (n <= 1e7)
      inputs <- c(inputs, list(
        "frame: 2 integer columns" = data.frame(a = sample(round(sqrt(n)), n, TRUE), b = sample(round(sqrt(n)), n, TRUE)),
        "frame: id, letter, double" = data.frame(id = sample(round(n / 2), n, TRUE), letter = sample(letters, n, TRUE),
                                                 v = round(runif(n), 2))))
    # babynames by name and sex, at its own size, with the 1e6 row.
    if (n == 1e6 && has("babynames"))
      inputs[["babynames: name, sex (1.9e6 rows)"]] <- as.data.frame(babynames::babynames[, c("name", "sex")])
    for (input in names(inputs)) {
      x <- inputs[[input]]
      frame <- is.data.frame(x)
      if (frame) {
        xt <- data.table::as.data.table(x)
        key <- do.call(paste, c(unname(x), sep = "\r"))  # base R's duplicated() of a frame compares its rows so
        m <- match(key, key)
      } else {
        m <- match(x, x)
      }
      count_dt <- if (frame) quote(xt[, n := .N, by = names(x)]$n) else quote(data.table::data.table(x = x)[, n := .N, by = x]$n)
      jobs <- list(
        first = list(kelvo = quote(repeat_first(x)),
                     base = if (frame) quote({k <- do.call(paste, c(unname(x), sep = "\r")); match(k, k)}) else quote(match(x, x)),
                     vctrs = if (has("vctrs")) quote(vctrs::vec_duplicate_id(x)),
                     collapse = if (has("collapse") && !frame) quote(collapse::fmatch(x, x))),
        count = list(kelvo = quote(repeat_count(x)),
                     base = if (!frame) quote({m <- match(x, x); tabulate(m, length(x))[m]}),
                     collapse = if (has("collapse")) quote(collapse::GRPN(x, expand = TRUE)),
                     data.table = if (has("data.table")) count_dt),
        nth = list(kelvo = quote(repeat_nth(x)),
                   data.table = if (has("data.table")) if (frame) quote(data.table::rowidv(xt, cols = names(x))) else quote(data.table::rowid(x))),
        group = list(kelvo = quote(repeat_group(x)), base = if (!frame) quote(match(x, unique(x))),
                     vctrs = if (has("vctrs")) quote(vctrs::vec_group_id(x)),
                     collapse = if (has("collapse")) quote(collapse::group(x))))
      rows_x <- NROW(x)  # (babynames has its own number of rows)
      idiom <- list(first = m, count = tabulate(m, rows_x)[m], group = match(m, unique(m)),
                    nth = if (has("data.table")) if (frame) data.table::rowidv(xt, cols = names(x)) else data.table::rowid(x))
      for (what in names(jobs)) {
        exprs <- Filter(Negate(is.null), jobs[[what]])
        if (!is.null(idiom[[what]]) && !identical(eval(exprs$kelvo), as.integer(idiom[[what]])))
          stop(what, " of ", input, " differs from its idiom")
        ns <- ns_per_element(exprs, rows_x, 2e5)
        rows[[length(rows) + 1]] <- data.frame(n = n, input = input, fun = paste0("repeat_", what),
                                               peer = names(exprs), ns = ns, ratio = ns[1] / ns)
      }
    }
    cat("done", format(n), "\n")
  }
  tab <- do.call(rbind, rows)
  print(format(tab, digits = 3), row.names = FALSE)
  utils::write.csv(tab, file.path("bench", "describe.csv"), row.names = FALSE)
  invisible(tab)
}

# The extremes of every group (which_max_all(x, by = g)) against
# collapse's which(x == fmax(x, g, TRA = "fill")), data.table's
# .I[x == max(x)] by group, base R's which(x == ave(x, g, FUN = max)) and
# dplyr's slice_max(with_ties = TRUE) by group, and against
# which_max_all(x) of the whole vector; 1e3 to `largest` elements, 10, 1e3,
# n/10 and n/2 groups, `by` a factor, integers, strings and a frame of two
# columns, side by side in one bench::mark() per input (below 1e6 as loops
# of calls), every answer checked against kelvo's first. The peers that call
# a function per group (data.table, base R, dplyr) only where that takes
# seconds, not hours; at 1e8, by a factor and by integers alone (1e8 strings
# take 7 GB to make). Writes bench/by_group.csv: nanoseconds per element,
# kelvo's ratio to each, and the memory each allocates (MB).
bench_by_group <- function(largest = 1e7) {
  sizes <- sizes_to(largest)
  rows <- list()
  for (n in sizes) {
    set.seed(54)
    x <- round(runif(n) * 1e4)
    for (groups in unique(c(10, 1e3, n / 10, n / 2))) {
      if (groups > n) next
      id <- sample.int(groups, n, TRUE)
      side <- ceiling(sqrt(groups))
      bys <- list(factor = factor(id), integer = id, string = paste0("g", id),
                  frame = data.frame(a = id %% side, b = id %/% side))
      if (n > 1e7) bys <- bys[c("factor", "integer")]
      for (form in names(bys)) {
        by <- bys[[form]]
        frame <- is.data.frame(by)
        cols <- if (frame) unname(as.list(by)) else list(by)
        few <- groups <= 1e3
        exprs <- list(kelvo = quote(which_max_all(x, by = by)), whole = quote(which_max_all(x)))
        if (has("collapse")) exprs$collapse <- quote(which(x == collapse::fmax(x, if (frame) cols else by, TRA = "fill")))
        if (has("data.table") && (n <= 1e6 || (few && n <= 1e7))) {
          d <- data.table::data.table(x = x)
          for (j in seq_along(cols)) data.table::set(d, j = paste0("g", j), value = cols[[j]])
          gnames <- paste0("g", seq_along(cols))
          exprs$data.table <- quote(sort(d[, .I[x == max(x)], by = gnames]$V1))
        }
        if (n <= 1e6 && (few || n <= 1e5)) exprs$base <- quote(which(x == do.call(ave, c(list(x), cols, FUN = max))))
        if (has("dplyr") && few && n <= 1e6) {
          tb <- dplyr::tibble(x = x, row = seq_len(n), !!!setNames(cols, paste0("g", seq_along(cols))))
          exprs$dplyr <- quote(sort(dplyr::slice_max(dplyr::group_by(tb, dplyr::across(dplyr::starts_with("g"))),
                                                     x, n = 1, with_ties = TRUE)$row))
        }
        want <- eval(exprs$kelvo)
        for (peer in setdiff(names(exprs), c("kelvo", "whole"))) {
          if (!identical(as.integer(eval(exprs[[peer]])), want)) stop(peer, " differs from kelvo at n = ", n, " by ", form)
        }
        calls <- if (n < 1e6) max(1, round(2e4 / n)) else 1
        timed <- if (calls > 1) lapply(exprs, function(e) bquote(for (i in seq_len(.(calls))) .(e))) else exprs
        invisible(gc())
        t <- time_one(timed, check = FALSE, min_iterations = 3)
        ns <- t$median_ms * 1e6 / n / calls
        rows[[length(rows) + 1]] <- data.frame(n = n, groups = groups, by = form, peer = names(exprs), ns = ns,
                                               ratio = ns[1] / ns, mb = t$mem_mb / calls)
      }
    }
    cat("done", format(n), "\n")
  }
  tab <- do.call(rbind, rows)
  print(format(tab, digits = 3), row.names = FALSE)
  utils::write.csv(tab, file.path("bench", "by_group.csv"), row.names = FALSE)
  invisible(tab)
}

# The objects whose answers once came through R, pairwise (lists whose
# elements carry attributes, a nested-tibble column, text in two
# encodings, POSIXlt), 1e3 to `largest` elements, each function against
# vctrs' answer of the same and against is_repeated() of the same input,
# side by side in one bench::mark() per function and input (below 1e6 as
# loops of calls); each kelvo answer checked against vctrs' first. Writes
# bench/objects.csv: nanoseconds per element, kelvo's ratio to vctrs and
# to is_repeated().
bench_objects <- function(largest = 1e6) {
  if (!has("vctrs") || !has("tibble")) stop("--objects needs vctrs and tibble")
  latin1 <- function(s) iconv(s, "UTF-8", "latin1")
  rows <- list()
  for (n in 10^(3:log10(largest))) {
    set.seed(52)
    values <- round(n / 10)
    words <- paste0("caf\u00e9 ", seq_len(values))
    inputs <- list(
      "list of named scalars" = list(x = lapply(sample(values, n, TRUE), function(v) c(a = v)), by = NULL),
      "nested-tibble column, by = \"data\"" =
        list(x = tibble::tibble(id = seq_len(n), data = lapply(sample(values, n, TRUE), function(v) tibble::tibble(v = v))),
             by = "data"),
      "frame of text in two encodings" =
        list(x = data.frame(s = ifelse(runif(n) < 0.5, words, latin1(words))[sample(values, n, TRUE)],
                            k = sample(2L, n, TRUE)), by = NULL),
      "POSIXlt" = list(x = as.POSIXlt(as.POSIXct("2024-01-01", tz = "UTC") + sample(values, n, TRUE)), by = NULL))
    for (input in names(inputs)) {
      x <- inputs[[input]]$x
      by <- inputs[[input]]$by
      v <- if (is.null(by)) x else x[[by]]  # what vctrs is given
      g <- vctrs::vec_group_id(v)
      peers <- list(
        is_repeated = list(quote(is_repeated(x, by = by)), quote(vctrs::vec_duplicate_detect(v))),
        repeat_count = list(quote(repeat_count(x, by = by)), quote({g <- vctrs::vec_group_id(v); tabulate(g)[g]})),
        repeat_first = list(quote(repeat_first(x, by = by)), quote(vctrs::vec_duplicate_id(v))),
        repeat_nth = list(quote(repeat_nth(x, by = by)), quote({g <- vctrs::vec_group_id(v); ave(g, g, FUN = seq_along)})),
        repeat_group = list(quote(repeat_group(x, by = by)), quote(vctrs::vec_group_id(v))))
      for (fun in names(peers)) {
        exprs <- list(kelvo = peers[[fun]][[1]], vctrs = peers[[fun]][[2]], is_repeated = quote(is_repeated(x, by = by)))
        if (fun == "is_repeated") exprs$is_repeated <- NULL
        got <- eval(exprs$kelvo)
        if (!identical(as.integer(unname(got)), as.integer(eval(exprs$vctrs))))
          stop(fun, " of ", input, " differs from vctrs")
        ns <- ns_per_element(exprs, n, 1e5)
        rows[[length(rows) + 1]] <- data.frame(n = n, input = input, fun = fun, kelvo_ns = ns[1], vctrs_ns = ns[2],
                                               over_vctrs = ns[1] / ns[2],
                                               over_is_repeated = if (length(ns) > 2) ns[1] / ns[3] else 1)
      }
    }
    cat("done", format(n), "\n")
  }
  tab <- do.call(rbind, rows)
  print(format(tab, digits = 3), row.names = FALSE)
  utils::write.csv(tab, file.path("bench", "objects.csv"), row.names = FALSE)
  invisible(tab)
}

# One input looked up in another: position_in(x, table) against base
# match(), vctrs::vec_match(), collapse::fmatch() and, on strings,
# data.table::chmatch(); a frame's rows (an integer and a string column)
# against vec_match(), fmatch(), data.table's join (`table[x, on =, which =
# TRUE, mult = "first"]`), and is_in() against dplyr::semi_join() and
# merge(). x from 1e3 to `largest` elements with a table half its size,
# and x from 1e6 with tables of 1e2 and 1e4; side by side in one
# bench::mark() per input (below 1e6 as loops of calls), every answer
# checked against kelvo's first. Strings and frames to 1e7 (1e8 strings
# take 7 GB to make). Then the peak memory of kelvo and base R at 1e7, in
# fresh processes. Writes bench/lookup.csv and bench/lookup_memory.csv.
bench_lookup <- function(largest = 1e7) {
  rows <- list()
  cases <- list()
  for (n in sizes_to(largest)) cases[[length(cases) + 1]] <- c(n, n / 2)
  for (n in sizes_to(largest)) if (n >= 1e6) for (nt in c(1e2, 1e4)) cases[[length(cases) + 1]] <- c(n, nt)
  for (case in cases) {
    n <- case[1]
    nt <- case[2]
    set.seed(55)
    # Half of x's values are in the table; integers over twice the table's
    # number (a narrow range) and over 1e9.
    pick <- function(values) values[sample.int(length(values), n, TRUE)]
    ti <- sample.int(2 * nt, nt)
    tw <- sample.int(1e9, nt)
    inputs <- list(integers = list(pick(c(ti, ti + 2L * as.integer(nt))), ti),
                   "integers, wide" = list(pick(c(tw, tw + 1L)), tw),
                   doubles = list(pick(c(ti + 0.5, ti + 0.25)), ti + 0.5))
    if (n <= 1e7) {
      ts <- paste0("k", ti)
      inputs$strings <- list(pick(c(ts, paste0("m", ti))), ts)
      tf <- data.frame(id = ti %% 1000L, s = paste0("s", ti %/% 1000L))
      at <- sample.int(nt, n, TRUE)
      inputs[["rows: integer, string"]] <- list(data.frame(id = tf$id[at] + ifelse(runif(n) < 0.5, 0L, 1000L), s = tf$s[at]), tf)
    }
    for (input in names(inputs)) {
      x <- inputs[[input]][[1]]
      table <- inputs[[input]][[2]]
      frame <- is.data.frame(x)
      exprs <- list(kelvo = quote(position_in(x, table)))
      if (!frame) {
        exprs$base <- quote(match(x, table))
        if (has("vctrs")) exprs$vctrs <- quote(vctrs::vec_match(x, table))
        if (has("collapse")) exprs$collapse <- quote(collapse::fmatch(x, table))
        if (is.character(x) && has("data.table")) exprs$chmatch <- quote(data.table::chmatch(x, table))
      } else {
        if (has("vctrs")) exprs$vctrs <- quote(vctrs::vec_match(x, table))
        if (has("collapse")) exprs$collapse <- quote(collapse::fmatch(x, table))
        if (has("data.table")) {
          xt <- data.table::as.data.table(x)
          tt <- data.table::as.data.table(table)
          exprs$data.table <- quote(tt[xt, on = c("id", "s"), which = TRUE, mult = "first"])
        }
      }
      want <- eval(exprs$kelvo)
      for (peer in setdiff(names(exprs), "kelvo")) {
        if (!identical(as.integer(eval(exprs[[peer]])), want)) stop(peer, " differs from kelvo on ", input, " at n = ", n)
      }
      if (frame) {
        exprs$is_in <- quote(is_in(x, table))
        if (has("dplyr")) exprs$semi_join <- quote(dplyr::semi_join(x, table, by = c("id", "s")))
        if (n <= 1e6) exprs$merge <- quote(merge(x, table))
        if (has("dplyr") && nrow(dplyr::semi_join(x, table, by = c("id", "s"))) != sum(is_in(x, table)))
          stop("semi_join() differs from is_in() at n = ", n)
      }
      ns <- ns_per_element(exprs, n, 2e5)
      rows[[length(rows) + 1]] <- data.frame(n = n, table = nt, input = input, peer = names(exprs), ns = ns,
                                             ratio = ifelse(names(exprs) %in% c("semi_join", "merge"), ns[names(exprs) == "is_in"], ns[1]) / ns)
    }
    cat("done", format(n), "in", format(nt), "\n")
  }
  tab <- do.call(rbind, rows)
  print(format(tab, digits = 3), row.names = FALSE)
  utils::write.csv(tab, file.path("bench", "lookup.csv"), row.names = FALSE)
  if (file.exists("/proc/self/status")) {
    make <- c(integers = "t <- sample.int(n, n / 2); x <- sample.int(2 * n, n, TRUE)",
              strings = "t <- paste0('k', sample.int(n, n / 2)); x <- paste0('k', sample.int(2 * n, n, TRUE))",
              doubles = "t <- sample.int(n, n / 2) + 0.5; x <- sample.int(2 * n, n, TRUE) + 0.5")
    calls <- c(kelvo = "kelvo::position_in(x, t)", base = "match(x, t)")
    mem <- NULL
    for (input in names(make)) for (fun in names(calls)) {
      m <- peak_memory(make[[input]], calls[[fun]], 1e7)
      mem <- rbind(mem, data.frame(n = 1e7, input = input, fun = fun, peak_mb = round(m[1], 1), answer_mb = round(m[2], 1)))
    }
    print(mem, row.names = FALSE)
    utils::write.csv(mem, file.path("bench", "lookup_memory.csv"), row.names = FALSE)
  }
  invisible(tab)
}

modes <- list("--lookup" = bench_lookup, "--by-group" = bench_by_group, "--objects" = bench_objects, "--describe" = bench_describe, "--memory" = bench_memory, "--plot" = plot_ratios, "--scaling" = bench_scaling, "--small" = bench_small, "--rows" = bench_rows, "--sizes" = bench_sizes,
              "--int64" = bench_int64, "--scans" = bench_scans, "--repeats" = bench_repeats)
for (flag in intersect(names(modes), args)) {
  # A number after the flag is the mode's argument (the largest size).
  given <- suppressWarnings(as.numeric(args[match(flag, args) + 1]))
  if (is.na(given)) modes[[flag]]() else modes[[flag]](given)
  quit(status = 0)
}
if (!length(intersect(names(modes), args))) bench_ratios()
