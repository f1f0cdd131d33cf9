test_that("which_max_all and which_min_all follow the per-type rules", {
  # x, positions of the maximum, positions of the minimum
  cases <- list(
    list(double(), integer(), integer()),
    list(c(NA_integer_, NA), integer(), integer()),
    list(c(a = NA, b = NA), integer(), integer()),
    list(c(a = NaN, b = NA), integer(), integer()),
    list(c(3, 1, 3), c(1L, 3L), 2L),
    list(c(NA, 2L, 2L), 2:3, 2:3),
    list(c(FALSE, NA, FALSE), c(1L, 3L), c(1L, 3L)),
    list(c(TRUE, NA), 1L, 1L),
    list(c(TRUE, FALSE, TRUE, NA), c(1L, 3L), 2L),
    list(c(0, -0), 1:2, 1:2),
    list(c(Inf, NaN, Inf), c(1L, 3L), c(1L, 3L)),
    list(c(-Inf, NA), 1L, 1L),
    list(c(NA, .Machine$integer.max), 2L, 2L),
    list(c(NA, -.Machine$integer.max, 0L), 3L, 2L),
    list(c(a = 1, b = 5, c = 5), c(b = 2L, c = 3L), c(a = 1L)),
    list(c("10", "9", "x", "10"), c(1L, 4L), 2L),
    list(factor(c("b", "a", "b"), levels = c("a", "b"), ordered = TRUE), c(1L, 3L), 2L),
    list(factor(c("lo", "hi", "lo"), levels = c("lo", "hi"), ordered = TRUE), 2L, c(1L, 3L)),
    list(1:10, 10L, 1L),
    list(10:1, 1L, 10L))
  for (case in cases) {
    x <- case[[1]]
    label <- deparse(x)
    expect_identical(suppressWarnings(which_max_all(x)), case[[2]], label = label)
    expect_identical(suppressWarnings(which_min_all(x)), case[[3]], label = label)
  }
})

test_that("which_max_last and which_min_last follow the per-type rules", {
  # x, last position of the maximum, last position of the minimum
  cases <- list(
    list(double(), integer(), integer()),
    list(c(a = NA_integer_, b = NA), integer(), integer()),
    list(c(NA, NA), integer(), integer()),
    list(c(a = NaN, b = NaN), integer(), integer()),
    list(c(3, 1, 3), 3L, 2L),
    list(c(1, 3, 1), 2L, 3L),
    list(c(5L, NA, 5L), 3L, 3L),
    list(c(1, NaN, 1), 3L, 3L),
    list(c(0, -0), 2L, 2L),
    list(c(-0, 0), 2L, 2L),
    list(c(Inf, Inf), 2L, 2L),
    list(c(-Inf, NaN), 1L, 1L),
    list(c(TRUE, NA), 1L, 1L),
    list(c(FALSE, TRUE, FALSE, NA), 2L, 3L),
    list(c(TRUE, TRUE, NA), 2L, 2L),
    list(c(NA, FALSE, NA), 2L, 2L),
    list(c(NA, .Machine$integer.max, NA), 2L, 2L),
    list(c(a = 1, b = 5, c = 5), c(c = 3L), c(a = 1L)),
    list(setNames(c(2, 1, 2), c("x", NA, NA)), setNames(3L, NA), setNames(2L, NA)),
    list(factor(c("b", "a", "b", "a"), ordered = TRUE), 3L, 4L),
    list(c("1", "3", "2"), 2L, 1L),
    list(1:10, 10L, 1L))
  for (case in cases) {
    x <- case[[1]]
    label <- deparse(x)
    expect_identical(which_max_last(x), case[[2]], label = label)
    expect_identical(which_min_last(x), case[[3]], label = label)
  }
})

test_that("the direction flag reads its first element and NA means the maximum", {
  x <- c(1, 5, 5, 1)
  expect_identical(.Call(kelvo:::C_which_all_min_max, x, NA), 2:3)
  expect_identical(.Call(kelvo:::C_which_last_min_max, x, NA), 3L)
  expect_identical(.Call(kelvo:::C_which_all_min_max, x, c(0L, 1L)), c(1L, 4L))
  expect_identical(.Call(kelvo:::C_which_last_min_max, x, 7L), 3L)
  expect_error(.Call(kelvo:::C_which_all_min_max, x, logical()), "'max' must not be empty.", fixed = TRUE)
  expect_error(.Call(kelvo:::C_which_last_min_max, x, NULL), "'max' must not be empty.", fixed = TRUE)
  expect_error(.Call(kelvo:::C_which_last_min_max, x, 1), "INTEGER()", fixed = TRUE)
})

test_that("non-numeric input goes through R's coercion to double", {
  expect_identical(which_max_all(list(1, 3, 3)), 2:3)
  expect_identical(which_max_all(list(a = 1, b = 3, c = "3")), c(b = 2L, c = 3L))
  # What as.double() refuses is refused by name, data frames of any shape
  # included; the routine itself leaves the error to R's coercion.
  expect_error(which_max_last(list(1, "a", 1:2)), "'x' is a list whose elements are not all single numbers", fixed = TRUE)
  for (df in list(data.frame(a = 3, b = 5), data.frame(a = 1:3, b = 3:1), data.frame()))
    expect_error(which_max_all(df), "'x' is a data frame: use which_max_all(x$column)", fixed = TRUE)
  x <- list(1, "a", 1:2)
  expect_identical(error_of(.Call(kelvo:::C_which_last_min_max, x, TRUE)), error_of(as.double(x)))
  expect_identical(which_max_all(NULL), integer())
  # Complex numbers have no order (max() refuses them); the routine takes
  # their real parts, after R's warning.
  expect_error(which_min_last(c(a = 2 + 0i, b = 1 + 0i)), "complex numbers have no order", fixed = TRUE)
  expect_error(max(1i))
  expect_identical(suppressWarnings(.Call(kelvo:::C_which_last_min_max, c(a = 2 + 0i, b = 1 + 0i), FALSE)), c(b = 2L))
})

# All four functions against base R (extreme_base()). The oracle reads a
# plain copy (x[seq_along(x)] carries no sorted mark): a strict-barrier
# build of R refuses x == max(x) on some length-one sort() results, a fault
# of R's, not of the function under test.
expect_extremes_agree <- function(inputs) {
  plain <- function(oracle) function(x) oracle(x[seq_along(x)])
  expect_agrees(inputs, which_max_all, plain(extreme_base(max)))
  expect_agrees(inputs, which_min_all, plain(extreme_base(min)))
  expect_agrees(inputs, which_max_last, plain(extreme_base(max, last = TRUE)))
  expect_agrees(inputs, which_min_last, plain(extreme_base(min, last = TRUE)))
}

test_that("the extreme positions agree with base R on generated vectors", {
  set.seed(6)
  inputs <- replicate(3000, simplify = FALSE, {
    x <- gen_vector(sample(c("logical", "integer", "double"), 1))
    if (is.double(x) && length(x)) x[sample(length(x), 1)] <- sample(c(0, -0), 1)
    x
  })
  expect_extremes_agree(inputs)
})

test_that("ties of the extreme are all found, however many runs apart", {
  # The extreme in k runs of 256 scattered over 40 (about the 16 runs kept
  # one by one, and more), in runs side by side, in the tail past the last
  # full run; and a value tied in many runs that a later, larger one
  # replaces. Negated, the same for the minimum.
  set.seed(16)
  n <- 256 * 40 + 100
  base <- function() {
    x <- round(runif(n, -100, 100))
    x[sample(n, 60)] <- NA
    x
  }
  inputs <- list()
  for (k in c(1, 2, 15, 16, 17, 20)) {
    x <- base()
    runs <- if (k <= 2) sort(sample(0:39, k)) else round(seq(0, 39, length.out = k))  # none side by side
    x[runs * 256 + sample(256, k, TRUE)] <- 500
    if (k %% 2 == 1) x[n - sample(0:99, 1)] <- 500
    inputs <- c(inputs, list(x, -x))
  }
  x <- base()
  x[(5:24) * 256 + 7] <- 500  # twenty runs side by side
  x[c(3, 39) * 256 + 1] <- 500
  y <- base()
  y[(0:19) * 2 * 256 + 9] <- 400  # twenty runs apart, then beaten
  y[c(30, 38) * 256 + 200] <- 500
  # More ties than the positions gathered in one go (2^18), in one span
  # and in three far apart.
  z <- rep(c(1, 2, 2, 1), 1e5)
  w <- c(rep(5, 1e5), rep(1, 1000), rep(5, 1e5), rep(1, 1000), rep(5, 1e5))
  inputs <- c(inputs, list(x, -x, y, -y, z, w, -w))
  expect_extremes_agree(inputs)
})

test_that("a sorted vector's extremes keep their names", {
  expect_identical(which_max_all(sort(c(b = 2, a = 1, c = 2))), c(b = 2L, c = 3L))
})
