base_repeated <- function(x) duplicated(x) | duplicated(x, fromLast = TRUE)

# x[flags] with every attribute but names dropped, and an unnamed empty result.
base_repeats <- function(x) {
  flags <- base_repeated(x)
  out <- x[flags]
  keep <- names(out)
  attributes(out) <- NULL
  if (is.pairlist(out)) out <- as.list(out)
  if (length(out)) names(out) <- keep
  out
}

test_that("every occurrence of a repeated value is taken, in order", {
  x <- c(1, 2, 1, 3, 1)
  expect_identical(is_repeated(x), c(TRUE, FALSE, TRUE, FALSE, TRUE))
  expect_identical(which_repeated(x), c(1L, 3L, 5L))
  expect_identical(repeats(c(3, 1, 3, 2, 1)), c(3, 1, 3, 1))
  expect_identical(repeats(c(a = 1, b = 2, c = 1)), c(a = 1, c = 1))
  expect_identical(is_repeated(c(a = 1, b = 2, c = 1)), c(a = TRUE, b = FALSE, c = TRUE))
  expect_identical(which_repeated(c(a = 1, b = 2, c = 1)), c(a = 1L, c = 3L))
})

test_that("empty input and all-distinct input give unnamed empty results", {
  for (x in list(NULL, logical(), setNames(integer(), character()), character(), list())) {
    expect_identical(is_repeated(x), logical())
    expect_identical(which_repeated(x), integer())
    expect_identical(repeats(x), unname(x[0]), label = deparse(x))
  }
  x <- c(a = 1, b = 2)
  expect_identical(is_repeated(x), c(a = FALSE, b = FALSE))
  expect_identical(which_repeated(x), integer())
  expect_identical(repeats(x), double())
  expect_identical(repeats(as.raw(1:3)), raw())
})

test_that("repeats keeps the type of x for every supported type", {
  l <- list(1, "a", 1)
  expect_identical(repeats(l), list(1, 1))
  expect_true(identical(repeats(l)[[1]], l[[1]]))
  expect_identical(repeats(c(TRUE, NA, TRUE, NA)), c(TRUE, NA, TRUE, NA))
  expect_identical(repeats(c(2L, 1L, 2L)), c(2L, 2L))
  expect_identical(repeats(c(1 + 2i, 3i, 1 + 2i)), c(1 + 2i, 1 + 2i))
  expect_identical(repeats(c("x", "y", "x")), c("x", "x"))
  expect_identical(repeats(as.raw(c(1, 2, 1))), as.raw(c(1, 1)))
  expect_identical(repeats(c(NaN, NA, NaN, 0, -0)), c(NaN, NaN, 0, -0))
  expect_identical(1 / repeats(c(0, -0)), c(Inf, -Inf))
})

test_that("what R's duplicate detection refuses raises R's error", {
  x <- expression(a, b, a)
  expect_identical(error_of(repeats(x)), error_of(duplicated(x)))
  # R's message for non-vectors differs from duplicated()'s by its quotes.
  expect_error(repeats(pairlist(1, 1)), "applies only to vectors")
  expect_error(is_repeated(sum), "applies only to vectors")
})

test_that("factors and matrices lose every attribute but names", {
  f <- factor(c("b", "a", "b"))
  expect_identical(repeats(f), c(2L, 2L))
  expect_identical(is_repeated(f), c(TRUE, FALSE, TRUE))
  m <- matrix(c(1, 2, 1, 3), 2, dimnames = list(c("a", "b"), c("x", "y")))
  expect_identical(is_repeated(m), c(TRUE, FALSE, TRUE, FALSE))
  expect_identical(which_repeated(m), c(1L, 3L))
  expect_identical(repeats(m), c(1, 1))
})

test_that("flags, positions and elements agree with duplicated() on generated vectors", {
  set.seed(7)
  gen_list <- function(n) lapply(sample(0:3, n, TRUE), function(k) if (k) seq_len(k) else NULL)
  gen_raw <- function(n) as.raw(sample(0:3, n, TRUE))
  inputs <- replicate(3000, simplify = FALSE, {
    kind <- sample(c(atomic_kinds, "list", "raw"), 1)
    x <- switch(kind, list = gen_list(sample(0:10, 1)), raw = gen_raw(sample(0:10, 1)), gen_vector(kind, 12))
    if (runif(1) < 0.3 && length(x)) names(x) <- gen_names(length(x))
    x
  })
  base_flags <- function(x) {
    flags <- base_repeated(x)
    names(flags) <- names(x)
    if (length(x)) flags else logical()
  }
  expect_agrees(inputs, is_repeated, base_flags)
  expect_agrees(inputs, which_repeated, function(x) which_base(base_flags(x)))
  expect_agrees(inputs, repeats, base_repeats)
})
