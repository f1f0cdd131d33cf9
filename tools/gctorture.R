# Calls every exported function on small inputs of every accepted type with
# the garbage collector running at every allocation (gctorture), and checks
# that each answer, or error, is identical to the one from a normal call. An
# object left unprotected across an allocation gets collected and shows up
# as a wrong answer or a crash. The call under gctorture runs first, so that
# strings it makes are not yet in R's string cache and must be allocated.
# Usage: Rscript tools/gctorture.R   (prints "gctorture: N calls, N mismatches")
library(kelvo)

latin1 <- function(s) { out <- iconv(s, "UTF-8", "latin1"); Encoding(out) <- "latin1"; out }
named <- function(x) setNames(x, paste0("n", seq_along(x)))

num <- list(
  lgl = named(c(TRUE, NA, FALSE, TRUE)),
  int = named(c(3L, NA, -2L, 3L)),
  dbl = named(c(1.5, NA, NaN, Inf, -0, 0, 3, 3)),
  seq = 1:20,
  # one hit: its position and its name are one-element vectors of one size
  # class, so a position left unprotected is taken for the name vector
  one_na = c(a = 1, b = NA, c = 3),
  spread = rep(seq(0.5, 3000), 2))  # the repeated-value table grows
more <- list(
  cplx = named(complex(real = c(1, NA, 1, 2.5), imaginary = c(0, 1, 0, Inf))),
  chr = named(c("a", NA, "", " \t", "a", "\u00e9t\u00e9")),
  raw = as.raw(c(1, 2, 1)),
  list = list(a = NA, b = 1:2, c = NULL, d = "x", e = NA),
  pairlist = pairlist(a = NA, 2, b = NA_real_),
  factor = factor(c("b", NA, "a", "b")),
  matrix = matrix(c(1, NA, Inf, 1), 2, dimnames = list(c("a", "b"), c("c", "d"))),
  df = data.frame(a = NA, b = 1),
  # rows hashed and compared, with strings; rows with exact keys; a list
  rows = data.frame(k = c(1, 2, 1, NaN, NaN), v = c("x", "y", "x", NA, NA), w = 2L),
  narrow_rows = data.frame(a = c(1L, 2L, 1L), b = c(TRUE, NA, TRUE)),
  elements = list(1, "a", c(1, NA), 1, "a", NULL, NULL),
  # elements R's duplicated() must compare: nested lists
  nested = list(list(1), "a", list(1), list(2)),
  # elements hashed whole and compared by identical(), text in two marks
  # among them; a list column; a frame of text in two marks (taken in
  # UTF-8); a packed column; a POSIXlt; a frame without columns
  attributed = list(c(a = 1), 1, c(a = 1), latin1("caf\u00e9"), "caf\u00e9", factor("a"), factor("a")),
  list_column = data.frame(k = c(1, 1, 2), l = I(list(c(a = 1), c(a = 1), 1))),
  two_marks = data.frame(s = c(latin1("caf\u00e9"), "caf\u00e9", "x"), k = 1L),
  marks_vector = c(latin1(c("caf\u00e9", "\u00e9t\u00e9")), "caf\u00e9", "\u00e9t\u00e9"),
  packed = structure(list(a = c(1, 1, 2), p = data.frame(u = c("x", "x", "y"))), class = "data.frame",
                     row.names = c(NA, -3L)),
  posixlt = as.POSIXlt(c("2024-01-01", "2024-01-02", "2024-01-01"), tz = "UTC"),
  no_columns = data.frame(row.names = 1:3),
  # rows of 64-bit keys (an integer column spanning more than 2^31), rows
  # hashed for a complex column; an expression vector (R's duplicated())
  wide_keys = data.frame(s = c("a", "b", "a"), w = c(-2000000000L, 2000000000L, -2000000000L)),
  complex_rows = data.frame(c = complex(real = c(1, 1, 2)), s = c("a", "a", "b")),
  expression = expression(a, b + 1, a),
  # 64-bit integers: -1, NA, -1 (the class is enough; bit64 need not be loaded)
  integer64 = structure(readBin(as.raw(c(rep(0xff, 8), rep(0, 7), 0x80, rep(0xff, 8))), "double", 3,
                                endian = "little"), class = "integer64"),
  null = NULL)
strings <- list(chr = more$chr, latin1 = named(latin1(c("\u00e9t\u00e9", "caf\u00e9", "x"))),
                deferred = as.character(1:30))
every <- c(num, more)

calls <- list()
add <- function(f, ...) calls[[length(calls) + 1L]] <<- list(f = f, args = list(...))
for (x in every) {
  for (f in list(which_na, first_nonfinite, is_nonfinite, is_integerish, is_whole, is_wholenumber,
                 which_max_all, which_min_all, which_max_last, which_min_last,
                 is_repeated, which_repeated, repeats, repeat_count, repeat_first, repeat_nth, repeat_group))
    add(f, x)
  add(repeat_count, x, NULL, NA); add(is_repeated, x, NULL, c(1, NA))
  add(is_even, x, TRUE); add(is_odd, x, FALSE)
  add(is_whole, x, NaN); add(is_wholenumber, x, 0.5)
  add(first_empty, x); add(first_blank, x, TRUE)
}
for (s in strings) {
  add(first_empty, s); add(first_blank, s, FALSE); add(first_blank, s, TRUE)
  add(rm_prefix, s, "\u00e9"); add(rm_suffix, s, "\u00e9"); add(rm_prefix, s, "a"); add(rm_suffix, s, "0")
  add(rm_prefix, s, NA_character_); add(rm_suffix, s, c("a", "b"))
}
# Vectors and rows a part at a time (the test aid sets the parts, the
# threads and the groups of the scatter), strings among them.
parted <- function(x, threads) .Call(kelvo:::C_repeated_parted, x, 3L, threads, TRUE, 64L)
for (x in list(more$chr, num$dbl, num$spread, more$cplx, more$rows, strings$latin1)) {
  add(parted, x, 1L); add(parted, x, 2L)
}
for (what in c("first", "count", "nth", "group", "last", "nth_last")) {
  add(local({w <- what; function(x) .Call(kelvo:::C_repeat_numbers, x, w, TRUE, NULL)}), more$rows)
  add(local({w <- what; function(x) .Call(kelvo:::C_repeat_numbers, x, w, FALSE, NULL)}), more$attributed)
}
for (x in list(more$rows, more$two_marks, more$packed)) {
  add(repeats, x, NULL, FALSE, "dupe_count", TRUE); add(repeat_first, x, NULL, NA, TRUE)
}
# The extremes by group: by a factor's codes, by numbered groups (strings,
# rows with a string column, rows of whole doubles), and a class's own
# duplicated() method.
for (f in list(which_max_all, which_min_last)) {
  add(f, num$dbl, factor(seq_along(num$dbl) %% 3))
  add(f, num$dbl, as.character(seq_along(num$dbl) %% 4))
  add(f, c(a = 1, b = 5, c = 5, d = NA), data.frame(k = c("x", "y", "x", "y"), d = as.Date("2024-01-01") + c(0, 1, 0, 1)))
  add(f, c(2, 7, 7, 1), list(c(1, 1, 2, 2), c(0.5, 0.5, 0.5, 1)))
}
# One input looked up in another: every kind against itself reversed and
# against text, strings of two marks (taken in UTF-8), integer64, rows of
# plain and of classed columns, incomparables.
for (x in every) {
  if (is.pairlist(x)) next
  rev_x <- if (is.data.frame(x)) x[rev(seq_len(nrow(x))), , drop = FALSE] else rev(x)
  add(position_in, x, rev_x); add(is_in, x, rev_x); add(which_in, x, rev_x)
  if (!is.data.frame(x)) add(position_in, x, c("1", "a", NA), 0L, NA)
}
add(position_in, strings$latin1, more$chr); add(which_in, more$chr, strings$latin1)
add(position_in, more$rows, more$rows[c(3, 1), ], 0L, NA, c("v", "k"))
add(is_in, more$two_marks, more$two_marks[2:1, , drop = FALSE])
# What R's own duplicated() answers (an expression vector, given to the
# routine itself).
add(function(x) .Call(kelvo:::C_repeated, x), expression(a, b, a))
# One short string: the trimmed string is allocated in the size class of a
# one-element result, so a result left unprotected is overwritten by it.
add(rm_prefix, "xq7z", "x"); add(rm_suffix, "q7zy", "y")

outcome <- function(call) tryCatch(suppressWarnings(do.call(call$f, call$args)),
                                   error = function(e) conditionMessage(e))

mismatches <- 0L
for (call in calls) {
  gctorture(TRUE)
  got <- tryCatch(suppressWarnings(do.call(call$f, call$args)),
                  error = function(e) { gctorture(FALSE); conditionMessage(e) })
  gctorture(FALSE)
  expected <- outcome(call)
  if (!identical(got, expected)) {
    mismatches <- mismatches + 1L
    cat("mismatch:", deparse(call$f)[1], deparse(call$args)[1], "\n")
  }
}
cat(sprintf("gctorture: %d calls, %d mismatches\n", length(calls), mismatches))
quit(status = if (mismatches > 0L) 1L else 0L)
