# Vectors longer than 2147483647 elements. They need about 20 GB of memory,
# so they run only when KELVO_TEST_LONG=1.
skip_unless_long <- function() {
  skip_if_not(identical(Sys.getenv("KELVO_TEST_LONG"), "1"), "long vectors need about 20 GB: set KELVO_TEST_LONG=1")
}

n <- 2^31 + 10

test_that("positions in a long logical vector come back exactly, as doubles beyond 2^31 - 1", {
  skip_unless_long()
  x <- logical(n)
  x[5] <- NA
  expect_identical(which_na(x), 5L)
  expect_identical(first_nonfinite(x), 5L)
  x[5] <- FALSE
  x[n - 2] <- NA
  expect_identical(which_na(x), n - 2)
  expect_identical(first_nonfinite(x), n - 2)
  flags <- is_nonfinite(x)
  expect_identical(which(flags), n - 2)
  rm(flags)
  invisible(gc())
  x[c(3, n - 1)] <- TRUE
  expect_identical(which_max_all(x), c(3, n - 1))
  expect_identical(which_max_last(x), n - 1)
  expect_identical(which_min_last(x), n)
  expect_identical(which_min_all(x[1:10]), c(1:2, 4:10))
  rm(x)
  invisible(gc())
  x <- rep(NA, n)
  x[2] <- TRUE
  expect_identical(which_max_all(x), 2L)
  expect_identical(which_min_last(x), 2L)
})

test_that("a long raw vector is non-finite from its first element", {
  skip_unless_long()
  expect_identical(first_nonfinite(raw(n)), 1L)
})

test_that("a blank or empty string beyond 2^31 - 1 is found", {
  skip_unless_long()
  invisible(gc())
  x <- rep("a", n)
  x[n - 1] <- " "
  x[n] <- ""
  expect_identical(first_blank(x), n - 1)
  expect_identical(first_empty(x), n)
  expect_identical(first_blank(x, empty = TRUE), n - 1)
})

test_that("positions beyond 2^31 - 1 are named after the names there", {
  skip_unless_long()
  invisible(gc())
  x <- seq_len(n)              # a compact sequence: no memory for the values
  names(x) <- as.character(x)  # deferred strings, made as they are read
  expect_identical(which_max_all(x), setNames(n, as.character(n)))
  expect_identical(which_max_last(x), setNames(n, as.character(n)))
  expect_identical(which_min_all(x), c("1" = 1L))
})

test_that("positions in x beyond 2^31 - 1 come back exactly from which_in(), and position_in() reads a long x", {
  skip_unless_long()
  x <- integer(n)
  x[c(7, n - 1)] <- 5L
  expect_identical(which_in(x, c(5L, 9L)), c(7, n - 1))
  p <- position_in(x, c(9L, 5L))
  expect_identical(length(p), n)
  expect_identical(p[c(1, 7, n - 1, n)], c(NA, 2L, 2L, NA))
  rm(p, x)
  invisible(gc())
})
