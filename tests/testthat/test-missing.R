test_that("which_na finds the missing elements of each atomic type", {
  cases <- list(
    list(c(1, NA, NaN, Inf, -Inf), c(2L, 3L)),
    list(c(a = NA, b = TRUE, c = NA), c(a = 1L, c = 3L)),
    list(c("NA", NA), 2L),
    list(c(5L, NA, 7L), 2L),
    list(complex(real = c(1, 1, NA), imaginary = c(NaN, Inf, 0)), c(1L, 3L)),
    list(c(a = 1L, b = 2L), integer()),
    list(logical(), integer()),
    list(c(a = NA_real_, b = 1), c(a = 1L)))
  for (case in cases) expect_identical(which_na(case[[1]]), case[[2]])
})

test_that("which_na names positions after x, keeping NA and empty names", {
  x <- c(1, NA, 3, 4, NA)
  names(x) <- c("a", NA, "c", "d", "")
  expect_identical(which_na(x), setNames(c(2L, 5L), c(NA, "")))
  expect_null(names(which_na(c(a = 1, b = 2))))
})

test_that("which_na applies the list element rule", {
  x <- list(NA, 1:2, NULL, "a", NA_character_, c(NA, NA))
  expect_identical(which_na(x), c(1L, 5L))
  expect_identical(which_na(list(x = NA, y = 2)), c(x = 1L))
  expect_identical(which_na(list(factor(NA), as.Date(NA), NA_complex_, quote(a), sum)), 1:3)
  expect_identical(which_na(list(raw(0), list(1, 2), NA)), 3L)
  # The routine stops at an element that is a list or a raw vector of
  # length one; the function answers as is.na() does (not missing).
  expect_error(.Call(kelvo:::C_which_na, list(NA, list(1))), "Unsupported type in list/vector for which_na.", fixed = TRUE)
  expect_error(.Call(kelvo:::C_which_na, list(as.raw(1))), "Unsupported type in list/vector for which_na.", fixed = TRUE)
  for (x in list(list(NA, 1:2, list(1), as.raw(1), NA_real_), list(list(1), NA), list(a = as.raw(1), b = NA),
                 pairlist(NA, as.raw(1)), list(list(NA)), list(expression(NA), NA),
                 structure(list(k = list(1), m = NA), class = "kelvo_record"))) {
    expect_identical(which_na(x), which(is.na(x)))
  }
})

test_that("which_na takes pairlists; the routine takes data frames as lists of columns", {
  call <- function(x) .Call(kelvo:::C_which_na, x)
  expect_identical(call(data.frame(a = NA, b = 1, c = "x", d = NA_character_)), c(a = 1L, d = 4L))
  expect_identical(call(data.frame(a = c(NA, NA), b = 1:2)), integer())
  expect_identical(which_na(pairlist(a = NA, 2)), c(a = 1L))
  expect_identical(which_na(pairlist(1, NA, NA_real_)), c(2L, 3L))
})

test_that("which_na refuses what is not a vector or list; the routine refuses factors and raw bytes too", {
  # Raw bytes are never missing, as is.na() says.
  for (x in list(raw(2), as.raw(c(a = 0, b = 255)), raw(0))) expect_identical(which_na(x), integer())
  for (x in list(expression(1), sum, quote(a), new.env())) {
    expect_error(which_na(x), "'x' must be a logical, numeric, complex or character vector, a factor, a raw vector or a list, not ",
                 fixed = TRUE)
  }
  for (x in list(factor(c("a", NA)), factor(), raw(2), raw(0), expression(1), sum, quote(a), new.env())) {
    expect_error(.Call(kelvo:::C_which_na, x), "Input must be a numeric, character, logical, or list.",
                 fixed = TRUE)
  }
  expect_error(.Call(kelvo:::C_which_na, NULL), "Input must be a numeric, character, logical, or list.",
               fixed = TRUE)
})

test_that("which_na answers classed lists as is.na() does, and refuses data frames", {
  lt <- as.POSIXlt(c(a = "2024-01-01", b = NA, c = "2024-01-03"), tz = "UTC")
  expect_identical(which_na(lt), which(is.na(lt)))
  expect_error(which_na(data.frame(a = NA)), "which(is.na(x))", fixed = TRUE)
  # A classed list without an is.na() method: is.na()'s default, element by element.
  rec <- structure(list(a = NA, b = 1:2, c = NA_character_, d = NULL), class = "kelvo_record")
  expect_identical(which_na(rec), which(is.na(rec)))
  # One with its own method gets that method's answer (the method here
  # calls an element missing when it is NULL, which the default never does).
  registerS3method("is.na", "kelvo_holes", function(x) vapply(unclass(x), is.null, NA), envir = baseenv())
  holes <- structure(list(p = 1, q = NULL, r = NA), class = "kelvo_holes")
  expect_identical(which_na(holes), c(q = 2L))
  if (requireNamespace("vctrs", quietly = TRUE)) {
    r <- vctrs::new_rcrd(list(a = c(1, NA, 3), b = c(2, NA, NA)))
    expect_identical(which_na(r), which(is.na(r)))
  }
  expect_identical(which_na(list(a = NA, b = 1)), c(a = 1L))  # a plain list as before
})

test_that("which_na agrees with which(is.na(x)) on generated vectors", {
  set.seed(20261215)
  inputs <- replicate(3000, gen_vector(sample(atomic_kinds, 1)), simplify = FALSE)
  expect_agrees(inputs, which_na, function(x) which_base(is.na(x)))
})

test_that("first_nonfinite gives the first non-finite position, or 0", {
  cases <- list(
    list(c(1, 2, Inf, NA), 3L), list(c(1, 2, 3), 0L), list(double(), 0L),
    list(c(5L, NA), 2L), list(c(TRUE, NA), 2L), list(complex(real = 1, imaginary = Inf), 1L),
    list(complex(real = c(1, NaN), imaginary = 0), 2L),
    list(c("1", "a"), 1L), list(NA_character_, 1L), list(character(), 0L),
    list(as.raw(1:3), 1L), list(raw(), 0L), list(factor(c("a", "b", NA)), 3L))
  for (case in cases) expect_identical(first_nonfinite(case[[1]]), case[[2]])
})

test_that("first_nonfinite and is_nonfinite refuse other types; the routines name them", {
  anynf <- function(x) .Call(kelvo:::C_anyNF, x)
  flag <- function(x) .Call(kelvo:::C_is_nonfinite, x)
  expect_error(anynf(NULL), "default method not implemented for type 'NULL'", fixed = TRUE)
  expect_error(anynf(list(1)), "default method not implemented for type 'list'", fixed = TRUE)
  expect_error(flag(list(1)), "default method not implemented for type 'list'", fixed = TRUE)
  expect_error(flag(expression(1)), "default method not implemented for type 'expression'", fixed = TRUE)
  expect_error(flag(pairlist(1)), "default method not implemented for type 'pairlist'", fixed = TRUE)
  expect_error(flag(sum), "default method not implemented for type 'builtin'", fixed = TRUE)
  for (x in list(list(1), expression(1), pairlist(1), sum)) {
    expect_error(first_nonfinite(x), "'x' must be an atomic vector, not ", fixed = TRUE)
    expect_error(is_nonfinite(x), "'x' must be an atomic vector, not ", fixed = TRUE)
  }
})

test_that("NULL has no elements: nothing missing, nothing non-finite", {
  expect_identical(which_na(NULL), integer())
  expect_identical(first_nonfinite(NULL), 0L)
  expect_identical(is_nonfinite(NULL), logical())
})

test_that("is_nonfinite flags per element and keeps names, dim and dimnames only", {
  expect_identical(is_nonfinite(c(a = 1, b = Inf, c = NA, d = NaN)), c(a = FALSE, b = TRUE, c = TRUE, d = TRUE))
  expect_identical(is_nonfinite(c("1", NA)), c(TRUE, TRUE))
  expect_identical(is_nonfinite(as.raw(0:2)), rep(TRUE, 3))
  expect_identical(is_nonfinite(NULL), logical())
  m <- matrix(c(1, NA, Inf, 4), 2, dimnames = list(c("r1", "r2"), c("c1", "c2")))
  expect_identical(is_nonfinite(m), matrix(c(FALSE, TRUE, TRUE, FALSE), 2, dimnames = dimnames(m)))
  m2 <- matrix(1:4, 2)
  attr(m2, "names") <- letters[1:4]
  expect_identical(attributes(is_nonfinite(m2)), list(dim = c(2L, 2L)))
  f <- factor(c(x = "a", y = NA))
  expect_identical(is_nonfinite(f), c(x = FALSE, y = TRUE))
})

test_that("is_nonfinite matches !is.finite(x), attributes included, and first_nonfinite its first TRUE", {
  set.seed(1)
  inputs <- replicate(3000, simplify = FALSE, {
    x <- gen_vector(sample(c("logical", "integer", "double", "complex"), 1))
    if (runif(1) < 0.3 && length(x) %% 2 == 0 && length(x) > 0) {
      dim(x) <- c(2L, length(x) / 2L)
      if (runif(1) < 0.5) dimnames(x) <- list(c("a", "b"), NULL)
    }
    x
  })
  expect_agrees(inputs, is_nonfinite, function(x) !is.finite(x))
  expect_agrees(inputs, first_nonfinite, function(x) match(TRUE, !is.finite(x), nomatch = 0L))
})

test_that("compact sequences are answered as they are", {
  x <- 1:1e6
  expect_identical(which_na(x), integer())
  expect_identical(first_nonfinite(x), 0L)
  expect_identical(is_nonfinite(seq(0.5, 10.5)), rep(FALSE, 11))
  expect_identical(which_na(as.character(c(1:3, NA))), 4L)
})

test_that("which_na gathers hits in scratch that grows, past its cap, and with every element a hit", {
  set.seed(17)
  # 2^18 positions fill the scratch; the hits beyond come from a second look.
  n <- 7e5
  spread <- runif(n)
  spread[sample(n, 3e5)] <- NA
  inputs <- list(spread, rep(NA_real_, n), rep(NA, 3e5), c(rep(NA_integer_, 262144), 1L, NA),
                 c(rep(NA_integer_, 262145), 1L), c(rep(1L, 1000), rep(NA_integer_, 270000)))
  for (x in inputs) {
    expect_identical(which_na(x), which(is.na(x)))
    expect_identical(which_na(region_only(x)), which(is.na(x)))
  }
  named <- setNames(inputs[[4]], paste0("n", seq_along(inputs[[4]])))
  expect_identical(which_na(named), which(is.na(named)))
})
