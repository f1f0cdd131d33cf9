# Classed vectors: integer64 taken natively by its 64 bits, classes with
# their own is.na() or duplicated() answered through R, and base R's
# classes answered from their storage.

# integer64 values whose bits, read as a double, are awkward: NaN (every
# negative integer64, and 0x7FF0000000000001 up), infinities, just past
# 2^53, the extremes of the type and NA (the bits of -0).
int64_values <- c("0", NA, "-1", "1", "-2", "9223372036854775807", "-9223372036854775807",
                  "9218868437227405313", "9218868437227405312", "-4503599627370496",
                  "9007199254740993", "9007199254740992", "4607182418800017408", "7")

# One base R (or bit64) answer per function, from as.character() where
# bit64's own methods would read the bits as doubles.
int64_oracle <- function() list(
  which_na = function(x) positions_named(is.na(x), x),
  first_nonfinite = function(x) match(TRUE, is.na(x), 0L),
  is_nonfinite = function(x) setNames(as.vector(is.na(x)), names(x)),  # named even when empty
  is_even = function(x) named_like(ifelse(is.na(x), NA, last_digit(x) %% 2 == 0), x),
  is_odd_no_na = function(x) named_like(!is.na(x) & last_digit(x) %% 2 == 1, x),
  is_integerish = function(x) TRUE,
  is_whole = function(x) TRUE,
  is_wholenumber = function(x) named_like(ifelse(is.na(x), NA, TRUE), x),
  which_max_all = function(x) positions_named(extreme_flags(x, max), x),
  which_min_all = function(x) positions_named(extreme_flags(x, min), x),
  which_max_last = function(x) last_of(positions_named(extreme_flags(x, max), x)),
  which_min_last = function(x) last_of(positions_named(extreme_flags(x, min), x)),
  is_repeated = function(x) named_like(repeated_text(x), x),
  which_repeated = function(x) positions_named(repeated_text(x), x),
  repeats = function(x) {
    out <- x[repeated_text(x)]
    if (!length(out)) names(out) <- NULL
    out
  })

named_like <- function(flags, x) {
  flags <- as.vector(flags)
  if (length(flags)) names(flags) <- names(x)
  flags
}
positions_named <- function(flags, x) {
  w <- which(as.vector(flags))
  if (length(w) && !is.null(names(x))) names(w) <- names(x)[w] else names(w) <- NULL
  w
}
last_of <- function(w) if (length(w)) w[length(w)] else integer()
last_digit <- function(x) as.integer(substring(as.character(x), nchar(as.character(x))))
repeated_text <- function(x) {
  s <- as.character(x)
  both_ways(s)
}
# bit64's max() and min() over the values that are not NA.
extreme_flags <- function(x, f) {
  v <- x[!is.na(x)]
  if (!length(v)) return(rep(FALSE, length(x)))
  !is.na(x) & x == f(v)
}

test_that("integer64 vectors get bit64's answers from every function", {
  skip_if_not_installed("bit64")
  suppressPackageStartupMessages(library(bit64))
  set.seed(64)
  pool <- bit64::as.integer64(int64_values)
  inputs <- c(
    # Only the largest (or smallest) value beside NA: the start values of
    # the searches, which an element must still match.
    list(pool, pool[0], pool[c(2, 2)], rev(pool), pool[c(6, 2, 6)], pool[c(2, 7, 7)]),
    replicate(60, simplify = FALSE, {
      x <- sample(pool, sample(0:12, 1), replace = TRUE)
      if (runif(1) < 0.5) names(x) <- sample(c(letters, NA), length(x), TRUE)
      x
    }),
    # Longer than a run (256) and than a region block (1024 doubles); all
    # NA over more than a run.
    lapply(c(300, 2600), function(n) sample(pool, n, replace = TRUE)), list(pool[rep(2, 300)]))
  calls <- kelvo_calls[c("which_na", "first_nonfinite", "is_nonfinite", "is_even", "is_odd_no_na",
                         "is_integerish", "is_whole", "is_wholenumber", "which_max_all", "which_min_all",
                         "which_max_last", "which_min_last", "is_repeated", "which_repeated",
                         "repeats")]
  oracle <- int64_oracle()
  for (name in names(calls)) {
    expect_agrees(inputs, calls[[name]], oracle[[name]])
    expect_identical(lapply(inputs, function(x) calls[[name]](region_only(x))),
                     lapply(inputs, calls[[name]]), label = paste(name, "on region-only vectors"))
  }
})

test_that("an integer64 extreme is found at every position of a run", {
  skip_if_not_installed("bit64")
  # One larger (and one smaller) value among zeros, at each position of two
  # runs of 256 and the tail beyond them, NA beside it.
  n <- 2 * 256 + 9
  zeros <- bit64::as.integer64(rep(0, n))
  got <- vapply(seq_len(n), function(p) {
    x <- zeros
    x[p] <- bit64::as.integer64(5)
    x[if (p == 1) n else p - 1] <- NA
    y <- x
    y[p] <- bit64::as.integer64(-5)
    c(which_max_all(x), which_max_last(x), which_min_all(y), which_min_last(y))
  }, integer(4))
  expect_identical(got, matrix(rep(seq_len(n), each = 4), 4))
})

test_that("an integer64 tie or better value is found at every lane of the runs searched after the best is known", {
  skip_if_not_installed("bit64")
  # The best value sits first, so that every later run of 256 is searched
  # in lanes against it, by each of the four images (a positive or negative
  # best, for the maximum and the minimum); a tie, or a better value, at
  # every position of two later runs and the tail, NA just before it.
  n <- 3 * 256 + 9
  for (case in list(list(TRUE, 5, 2, 9), list(TRUE, -5, -9, -2), list(FALSE, 5, 9, 2), list(FALSE, -5, -2, -9))) {
    larger <- case[[1]]
    best <- bit64::as.integer64(case[[2]])
    worse <- bit64::as.integer64(case[[3]])
    better <- bit64::as.integer64(case[[4]])
    all_of <- if (larger) which_max_all else which_min_all
    last_of <- if (larger) which_max_last else which_min_last
    got <- vapply(257:n, function(p) {
      x <- bit64::as.integer64(rep(case[[3]], n))
      x[1] <- best
      x[p - 1] <- NA
      x[p] <- best
      y <- x
      y[p] <- better
      c(all_of(x), last_of(x), all_of(y), last_of(y))
    }, integer(5))
    expect_identical(got, rbind(1L, 257:n, 257:n, 257:n, 257:n), label = paste(larger, case[[2]]))
  }
})

test_that("integer64 extremes are exact wherever the best value sits", {
  skip_if_not_installed("bit64")
  # The extreme so far at each bound of the comparisons: 0 and its
  # neighbours, 2^52 (where doubles stop being denormal), the bits of
  # infinity and their negatives, either end of the type. The rest of each
  # vector is worse, with ties and NA, over several runs of 256; some get a
  # better value late, from anywhere in the pool.
  edges <- c("0", "1", "2", "-1", "-2", "4503599627370495", "4503599627370496", "-4503599627370496",
             "-4503599627370497", "9218868437227405311", "9218868437227405312", "9218868437227405313",
             "-9218868437227405311", "-9218868437227405312", "-9218868437227405313",
             "9223372036854775807", "9223372036854775806", "-9223372036854775807", "-9223372036854775806")
  pool <- bit64::as.integer64(c(edges, "7", "-7", "1000000", "-1000000"))
  set.seed(52)
  n <- 256 * 5 + 3
  inputs <- list()
  for (best in lapply(edges, bit64::as.integer64)) {
    for (larger in c(TRUE, FALSE)) {
      worse <- pool[if (larger) pool < best else pool > best]
      better <- pool[if (larger) pool > best else pool < best]
      pick <- function(v, k) v[sample.int(length(v), k, replace = TRUE)]
      for (late in c(FALSE, TRUE)) {
        x <- if (length(worse)) pick(worse, n) else rep(best, n)
        x[sample(n, 40)] <- NA
        x[c(sample(256, 1), sample(257:n, 3))] <- best
        if (late && length(better)) x[sample(512:n, 1)] <- pick(better, 1)
        inputs <- c(inputs, list(x))
      }
    }
  }
  oracle <- int64_oracle()
  for (name in c("which_max_all", "which_min_all", "which_max_last", "which_min_last")) {
    expect_agrees(inputs, kelvo_calls[[name]], oracle[[name]])
  }
})

test_that("integer64 needs only its class: a vector made without bit64 is taken alike", {
  # -1, NA and 2^53 + 1 as integer64 bits, in a double vector of that class.
  bytes <- as.raw(c(rep(0xff, 8), rep(0, 7), 0x80, 1, rep(0, 5), 0x20, 0))
  x <- structure(readBin(bytes, "double", n = 3, endian = "little"), class = "integer64")
  expect_identical(which_na(x), 2L)
  expect_identical(is_odd(x), c(TRUE, NA, TRUE))
  expect_identical(which_max_last(x), 3L)
  expect_identical(which_min_all(x), 1L)
  expect_identical(is_repeated(x[c(1, 2, 2)]), c(FALSE, TRUE, TRUE))
  expect_identical(class(repeats(x[c(3, 1, 3)])), "integer64")
  # Read as doubles these are a NaN, -0 and a number.
  expect_identical(which_na(unclass(x)), 1L)
})

test_that("a class with its own is.na() or duplicated() gets that method's answer", {
  # Missing is -99, and values equal to the nearest ten are repeats.
  registerS3method("is.na", "kelvo_sentinel", function(x) unclass(x) == -99)
  registerS3method("duplicated", "kelvo_sentinel", function(x, incomparables = FALSE, ...) {
    duplicated(round(unclass(x) / 10), ...)
  })
  x <- structure(c(a = 1, b = -99, c = 12, d = NaN, e = 3), class = "kelvo_sentinel")
  expect_identical(which_na(x), c(b = 2L))
  expect_identical(is_repeated(x), c(a = TRUE, b = FALSE, c = FALSE, d = FALSE, e = TRUE))
  expect_identical(which_repeated(x), c(a = 1L, e = 5L))
  expect_identical(repeats(x), x[c(1, 5)])
  # Without an is.finite() method nothing says what is finite: an error
  # that names what to call instead.
  expect_error(first_nonfinite(x), "whose is.na\\(\\) method decides what is missing: use which_na")
  expect_error(is_nonfinite(x), "kelvo_sentinel")
  registerS3method("is.finite", "kelvo_sentinel", function(x) unclass(x) != -99 & is.finite(unclass(x)))
  expect_identical(is_nonfinite(x), c(a = FALSE, b = TRUE, c = FALSE, d = TRUE, e = FALSE))
  expect_identical(first_nonfinite(x), 2L)
  # The extremes and numeric tests have no such rule: storage, as before.
  expect_identical(which_max_all(x), c(c = 3L))
})

test_that("base R's classes are answered from their storage", {
  day <- as.Date("2024-02-29") + c(0, NA, 1, 0, NaN)
  time <- as.POSIXct("2024-01-01", tz = "UTC") + c(NA, 5, 5, 60)
  span <- as.difftime(c(1, 2, NA, 1), units = "hours")
  fct <- factor(c("b", NA, "a", "b"))
  ordered_fct <- factor(c("b", NA, "a", "b"), ordered = TRUE)
  for (x in list(day, time, span, fct, ordered_fct)) {
    plain <- as.vector(unclass(x))
    expect_identical(which_na(x), which_na(plain))
    expect_identical(is_nonfinite(x), is_nonfinite(plain))
    expect_identical(is_repeated(x), is_repeated(plain))
    expect_identical(which_repeated(x), which_repeated(plain))
    # An unordered factor has no order: max() refuses it, and so do the
    # extremes.
    if (is.factor(x) && !is.ordered(x)) {
      expect_error(max(x))
      expect_error(which_max_all(x), "a factor whose levels have no order", fixed = TRUE)
    } else {
      expect_identical(which_max_all(x), which_max_all(plain))
    }
    expect_identical(repeats(x), x[is_repeated(plain)])
  }
})

test_that("the element-wise numeric tests of a time series keep what x %% 2 == 0 keeps: class, index, tsp", {
  series <- list(ts(c(1, 2, 3.5, NA), start = 2000),
                 ts(matrix(c(1, 2, 1, NA, 5, 2), 3, dimnames = list(NULL, c("a", "b"))), start = 2000, frequency = 4))
  if (requireNamespace("zoo", quietly = TRUE)) {
    series$zoo <- zoo::zoo(c(a = 3, b = 1, c = 2.5, d = NA), as.Date("2024-01-01") + 0:3)
  }
  if (requireNamespace("xts", quietly = TRUE)) {
    series$xts <- xts::xts(matrix(c(2, 2, 5, NA, 1, 2, 3.5, 4), 4), as.Date("2024-01-01") + 0:3)
  }
  for (x in series) {
    plain <- as.vector(unclass(x))
    cases <- list(list(is_even(x), x %% 2 == 0, is_even(plain)), list(is_odd(x), x %% 2 == 1, is_odd(plain)),
                  # (abs(x - round(x)) < tol would name a series' columns
                  # after both operands, "x.a": one operand keeps them.)
                  list(is_wholenumber(x), x %% 1 == 0, is_wholenumber(plain)))
    for (case in cases) {
      got <- case[[1]]
      expect_identical(attributes(got), attributes(case[[2]]))  # the idiom's shape
      expect_identical(as.vector(got), case[[3]])                # the function's values
    }
  }
  # A class without arithmetic of its own keeps names only (a Date's
  # storage), as before.
  d <- as.Date("2024-01-01") + c(a = 0, b = 1)
  expect_identical(is_even(d), is_even(unclass(d)))
})
