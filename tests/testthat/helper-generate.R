# Generators of awkward inputs, shared by the comparisons against base R.

special_doubles <- c(NA, NaN, Inf, -Inf, 0, -0, 1, -1, 2, -2, 2.5, -0.25, 0.5,
                     1e300, -1e300, 2^52 + 1, 2^53, 2^53 + 2, 1e-300, 5e-324, 1 + 2^-52)

gen_double <- function(n) {
  if (n == 0) return(double())
  plain <- round(rnorm(n, sd = 20), sample(0:2, n, replace = TRUE))
  odd <- sample(special_doubles, n, replace = TRUE)
  ifelse(runif(n) < 0.4, odd, plain)
}

gen_integer <- function(n) {
  x <- sample(c(-5:5, .Machine$integer.max, -.Machine$integer.max), n, replace = TRUE)
  x[runif(n) < 0.15] <- NA
  x
}

gen_logical <- function(n) sample(c(TRUE, FALSE, NA), n, replace = TRUE)

gen_complex <- function(n) complex(real = gen_double(n), imaginary = sample(c(0, 1, NA, NaN, Inf, 0.5), n, TRUE))

latin1 <- function(s) {
  out <- iconv(s, "UTF-8", "latin1")
  Encoding(out) <- "latin1"
  out
}

gen_character <- function(n) {
  pool <- c("a", "b", "NA", "", " ", "\t", "ab", "\u00e9t\u00e9", "\u65e5\u672c", " a",
            latin1(c("\u00e9t\u00e9", "caf\u00e9")))
  x <- sample(pool, n, replace = TRUE)
  x[runif(n) < 0.1] <- NA
  x
}

gen_names <- function(n) {
  nm <- sample(c(letters, "", NA), n, replace = TRUE)
  nm
}

# A random vector of the given kind, of random length (0 included),
# sometimes named.
gen_vector <- function(kind, max_len = 30) {
  n <- sample(0:max_len, 1)
  x <- switch(kind,
    logical = gen_logical(n), integer = gen_integer(n), double = gen_double(n),
    complex = gen_complex(n), character = gen_character(n))
  if (runif(1) < 0.5) names(x) <- gen_names(n)
  x
}

atomic_kinds <- c("logical", "integer", "double", "complex", "character")

# which() names an empty result with an empty names vector; kelvo leaves an
# empty result unnamed.
which_base <- function(flags) {
  w <- which(flags)
  if (!length(w)) names(w) <- NULL
  w
}

# The message of the error that evaluating `expr` raises, or NULL.
error_of <- function(expr) tryCatch({ expr; NULL }, error = conditionMessage)

# Compares kelvo with an independent base R answer on every input: one
# expectation, whose message names the first input that disagrees and the
# first element where the answers part, with a few elements around it (a
# diff of whole answers of 1e5 elements would keep waldo busy for hours).
expect_agrees <- function(inputs, ours, oracle) {
  got <- want <- NULL
  for (k in seq_along(inputs)) {
    got <- ours(inputs[[k]])
    want <- oracle(inputs[[k]])
    if (!identical(got, want)) break
  }
  agree <- identical(got, want)
  expect(agree, if (agree) "" else disagreement(k, length(inputs), got, want))
}

disagreement <- function(k, of, got, want) {
  head <- sprintf("input %d of %d: kelvo gives %s of length %d, base R %s of length %d",
                  k, of, class(got)[1], length(got), class(want)[1], length(want))
  n <- min(length(got), length(want))
  parts <- which(!vapply(seq_len(n), function(i) identical(got[i], want[i]), logical(1)))
  at <- if (length(parts)) parts[1] else n + 1
  if (at > n) return(paste0(head, "; the first ", n, " elements agree (names or attributes may differ)"))
  around <- max(1, at - 2):min(n, at + 2)
  shown <- function(v) paste(format(unname(v[around])), collapse = " ")
  sprintf("%s; they part at element %d (of %d that differ). Elements %d-%d:\n  kelvo:  %s\n  base R: %s",
          head, at, length(parts), around[1], around[length(around)], shown(got), shown(want))
}

# R's flags of every occurrence of a repeated value: duplicated() run
# forward and from the last element, with strings in UTF-8 first: R hashes
# strings by address inside a list, or beside a string in the "bytes"
# encoding, so that equal text under two marks may never be compared there
# (identical() takes it for equal). A frame without columns: every row
# equals every other.
both_ways <- function(x) {
  if (is.data.frame(x) && !length(x)) return(rep(nrow(x) > 1L, nrow(x)))
  # A data-frame or matrix column by its own columns, as vctrs takes it
  # (R's method would paste a data-frame column's columns together).
  if (is.data.frame(x) && any(vapply(x, function(col) length(dim(col)) == 2L, NA))) {
    flat <- function(col) if (is.data.frame(col)) do.call(c, lapply(unname(col), flat))
                          else if (is.matrix(col)) lapply(seq_len(ncol(col)), function(j) col[, j]) else list(col)
    x <- list2DF(do.call(c, lapply(unname(x), flat)), nrow = nrow(x))
  }
  x <- in_utf8(x)
  duplicated(x) | duplicated(x, fromLast = TRUE)
}
in_utf8 <- function(x) {
  if (is.character(x)) return(enc2utf8(x))
  if (!is.list(x)) return(x)
  kept <- attributes(x)
  x <- lapply(unclass(x), in_utf8)
  attributes(x) <- kept
  x
}

# Elements per region block of the access layer (8 KB of each type): an
# ALTREP vector without a data pointer is read a block at a time.
block_size <- c(logical = 2048, integer = 2048, double = 1024, complex = 512,
                raw = 8192, character = 1024)

# Positions at the edges of the first blocks, in the middle and at the end of
# a vector of n elements read in blocks of b.
edge_positions <- function(n, b) unique(c(1, b, b + 1, 2 * b, 2 * b + 1, n %/% 2, n - 1, n))

# An unremarkable vector of n elements: no NA, nothing non-finite, even,
# whole, no value repeated, no string empty, blank or starting or ending
# with "a"; the largest and smallest values in the middle.
plain_vector <- function(kind, n) {
  v <- 2 * ((seq_len(n) * 7919) %% n)          # distinct even numbers
  switch(kind,
    logical = rep(c(FALSE, TRUE), length.out = n),
    integer = as.integer(v), double = v, complex = complex(real = v, imaginary = 2),
    raw = as.raw(seq_len(n) %% 256), character = paste0("k", v))
}

# Values that are hits for one function or another: missing, non-finite,
# odd, not whole, a new extreme, a repeat, empty, blank, prefixed.
special_values <- list(
  logical = c(NA, TRUE, FALSE),
  integer = c(NA, 3L, .Machine$integer.max, -.Machine$integer.max, 0L),
  double = c(NA, NaN, Inf, -Inf, 3, 2.5, 3 + 1e-10, 1e300, -1e300, 0, -0),
  complex = complex(real = c(NA, NaN, 1, Inf, 0.5), imaginary = c(0, 1, NA, 0, 2)),
  raw = as.raw(c(0, 255)),
  character = c(NA, "", " \t", "a", "ka", "k0"))

# Vectors longer than several blocks, each holding one special value at one
# block edge, plus one holding them all at every edge.
edge_fixtures <- function(kind) {
  b <- block_size[[kind]]
  n <- 5 * b + 7
  at <- edge_positions(n, b)
  one <- unlist(lapply(seq_along(special_values[[kind]]), function(k) lapply(at, function(p) {
    x <- plain_vector(kind, n)
    x[p] <- special_values[[kind]][k]
    x
  })), recursive = FALSE)
  all <- plain_vector(kind, n)
  all[at] <- rep_len(special_values[[kind]], length(at))
  c(one, list(all))
}

# The value of a call, or its error message.
outcome <- function(f, x) tryCatch(suppressWarnings(f(x)), error = conditionMessage)

# x wrapped in an ALTREP vector without a data pointer (a test aid of the
# package), so that every read goes through regions or single elements;
# with marks = TRUE it tells what R knows of x (sorted, free of NA).
region_only <- function(x, marks = FALSE) .Call(kelvo:::C_region_only, x, marks)

# The functions' answers on the plain and the wrapped vectors, and base R's
# where it has one: returns "function(input k): what differs" lines.
region_disagreements <- function(inputs) {
  out <- character()
  for (name in names(kelvo_calls)) {
    f <- kelvo_calls[[name]]
    oracle <- base_answer[[name]]
    for (k in seq_along(inputs)) {
      x <- inputs[[k]]
      plain <- outcome(f, x)
      if (!identical(outcome(f, region_only(x)), plain))
        out <- c(out, sprintf("%s(input %d): region-only vector differs", name, k))
      if (!is.null(oracle)) {
        expected <- oracle(x)
        if (!is.null(expected) && !identical(plain, expected))
          out <- c(out, sprintf("%s(input %d): differs from base R", name, k))
      }
    }
  }
  out
}

# Vectors R knows to be sorted (sort() marks its result, 1:n is compact),
# at the boundaries of the paths that the mark opens: a first value of 0
# (the value a walk starts from before it has read anything), every value
# equal, both zeros, one and two elements, increasing and decreasing, and
# one long run. (x[seq_along(x)] is a copy without the mark, for the answer
# of the ordinary path.)
sorted_fixtures <- function() {
  values <- list(c(0, 0, 1), c(0, 1, 2), c(0, 1, 1), 0, c(0, 0), c(7, 7, 7, 7), c(-0, 0, 1),
                 c(-0, -0), c(-1, 0, 0), c(2, 3, 3, 3, 4), c(1, 1, 2, 3, 3), rep(5, 3000))
  # (Made with lapply(): R-devel's bytecode, built with its strict checks,
  # refuses to assign the one-element wrapper that sort(0) is into a list.)
  one <- function(v, decreasing) {
    both <- list(sort(v, decreasing = decreasing))
    if (all(v == round(v))) both <- c(both, list(sort(as.integer(v), decreasing = decreasing)))
    both
  }
  sorted <- unlist(lapply(values, function(v) c(one(v, FALSE), one(v, TRUE))), recursive = FALSE)
  c(sorted, list(0:5, 5:0, 0:0, -2:0))
}
