test_that("is_even and is_odd follow the parity table", {
  # element, even?, odd?  (fallback: NA when keep_na, FALSE otherwise)
  fb <- "fallback"
  table <- list(
    list(FALSE, TRUE, FALSE), list(TRUE, FALSE, TRUE), list(NA, fb, fb),
    list(0L, TRUE, FALSE), list(-2L, TRUE, FALSE), list(-3L, FALSE, TRUE), list(1L, FALSE, TRUE),
    list(.Machine$integer.max, FALSE, TRUE), list(-.Machine$integer.max, FALSE, TRUE),
    list(NA_integer_, fb, fb),
    list(-4, TRUE, FALSE), list(0, TRUE, FALSE), list(-0, TRUE, FALSE), list(1e300, TRUE, FALSE),
    list(-1e300, TRUE, FALSE), list(2^53, TRUE, FALSE), list(2^53 + 2, TRUE, FALSE),
    list(-3, FALSE, TRUE), list(1, FALSE, TRUE), list(2^53 - 1, FALSE, TRUE),
    list(2^52 - 1, FALSE, TRUE), list(2^52, TRUE, FALSE), list(2^52 + 1, FALSE, TRUE), list(-(2^52 + 3), FALSE, TRUE),
    list(2^53 - 2, TRUE, FALSE), list(.Machine$double.xmax, TRUE, FALSE), list(2^52 - 0.5, fb, fb),
    list(2^51 + 0.5, fb, fb), list(2^-1022, fb, fb),
    list(2.5, fb, fb), list(-0.25, fb, fb), list(0.5, fb, fb), list(5e-324, fb, fb),
    list(NaN, fb, fb), list(NA_real_, fb, fb), list(Inf, fb, fb), list(-Inf, fb, fb))
  for (row in table) {
    for (keep_na in c(TRUE, FALSE)) {
      want <- lapply(row[2:3], function(v) if (identical(v, fb)) (if (keep_na) NA else FALSE) else v)
      expect_identical(is_even(row[[1]], keep_na), want[[1]], label = paste("is_even", deparse(row[[1]]), keep_na))
      expect_identical(is_odd(row[[1]], keep_na), want[[2]], label = paste("is_odd", deparse(row[[1]]), keep_na))
    }
  }
})

test_that("parity keeps names, and a matrix's dim and dimnames as x %% 2 does; empty input gives an unnamed empty result", {
  expect_identical(is_even(c(a = 2, b = 3)), c(a = TRUE, b = FALSE))
  m <- matrix(1:4, 2, dimnames = list(c("a", "b"), NULL))
  expect_identical(is_odd(m), m %% 2 == 1)
  expect_identical(is_even(array(c(2, 3, 4.5), c(1, 3, 1))), array(c(TRUE, FALSE, NA), c(1, 3, 1)))
  # The routine keeps names only, as the interface states.
  expect_identical(.Call(kelvo:::C_is_even_odd, m, TRUE, TRUE), c(TRUE, FALSE, TRUE, FALSE))
  expect_identical(is_even(setNames(integer(), character())), logical())
  expect_identical(is_odd(1:6), rep(c(TRUE, FALSE), 3))
})

test_that("the parity selectors read their first element, NA counting as set", {
  call <- function(x, odd, keep_na) .Call(kelvo:::C_is_even_odd, x, odd, keep_na)
  expect_identical(call(c(3, 2.5), NA, FALSE), c(TRUE, FALSE))
  expect_identical(call(c(3, 2.5), 0L, NA), c(FALSE, NA))
  expect_identical(call(c(3, 2.5), c(TRUE, FALSE), c(0L, 1L)), c(TRUE, FALSE))
  expect_identical(call(c(3, 2.5), 2L, -1L), c(TRUE, NA))
  # The routine's own rule for a logical NA: FALSE whatever keep_na says
  # (the R functions give it no parity, as for an integer NA).
  expect_identical(call(c(a = NA, b = TRUE), TRUE, TRUE), c(a = FALSE, b = TRUE))
  expect_identical(is_odd(c(a = NA, b = TRUE)), c(a = NA, b = TRUE))
  expect_identical(is_even(matrix(c(NA, TRUE, FALSE, NA), 2)), matrix(c(NA, TRUE, FALSE, NA), 2) %% 2 == 0)
})

test_that("parity refuses bad input and bad selectors, selectors first", {
  call <- function(x, odd = TRUE, keep_na = TRUE) .Call(kelvo:::C_is_even_odd, x, odd, keep_na)
  for (x in list(factor("a"), 1i, "1", list(1), NULL, character()))
    expect_error(call(x), "Input must be a logical or numeric vector.", fixed = TRUE)
  expect_error(call(1, logical()), "'odd' must not be empty.", fixed = TRUE)
  expect_error(call(1, TRUE, integer()), "'keep_na' must not be empty.", fixed = TRUE)
  expect_error(call(1, 1), "'odd' must be a logical or integer vector.", fixed = TRUE)
  expect_error(call(1, TRUE, "yes"), "'keep_na' must be a logical or integer vector.", fixed = TRUE)
  expect_error(call("a", NULL), "'odd' must be a logical or integer vector.", fixed = TRUE)
})

test_that("doubles taken four at a time get the parity each gets alone, in every lane and in the tail", {
  v <- c(0, -0, 1, -1, 2, -3, 0.5, 1.5, -2.5, 2^52 - 1, 2^52, 2^52 + 1, -(2^52 + 3), 2^53 - 1, 2^53, 2^53 + 2,
         .Machine$double.xmax, 2^52 - 0.5, 2^51 + 0.5, 5e-324, 2^-1022, NA, NaN, Inf, -Inf, 7, 9, 11)
  for (shift in 0:3) {
    x <- c(rep(2, shift), v, rev(v))
    for (keep_na in c(TRUE, FALSE)) {
      alone_even <- vapply(x, is_even, NA, keep_na = keep_na)
      alone_odd <- vapply(x, is_odd, NA, keep_na = keep_na)
      expect_identical(is_even(x, keep_na), alone_even, label = paste("is_even, shift", shift, keep_na))
      expect_identical(is_odd(x, keep_na), alone_odd, label = paste("is_odd, shift", shift, keep_na))
    }
  }
})

test_that("parity agrees with x %% 2 on generated numbers", {
  set.seed(3)
  inputs <- replicate(3000, if (runif(1) < 0.5) gen_double(50) else gen_integer(50), simplify = FALSE)
  for (keep_na in c(TRUE, FALSE)) {
    fallback <- if (keep_na) NA else FALSE
    base_parity <- function(x, odd) {
      whole <- is.finite(x) & x == trunc(x)
      # R warns of lost accuracy for %% beyond 2^53; those values are even anyway.
      even <- suppressWarnings(x %% 2 == 0)
      ifelse(whole, if (odd) !even else even, fallback)
    }
    expect_agrees(inputs, function(x) is_even(x, keep_na), function(x) base_parity(x, FALSE))
    expect_agrees(inputs, function(x) is_odd(x, keep_na), function(x) base_parity(x, TRUE))
  }
})

test_that("is_integerish answers for the whole vector", {
  cases <- list(
    list(c(1, 2, NA, Inf, -Inf, NaN), TRUE), list(c(1, 2.5, 3), FALSE), list(1 + 2^-52, FALSE),
    list(-0, TRUE), list(double(), TRUE), list(c(NA_real_, NA_real_), TRUE),
    list(c(1e10, 1e300), TRUE), list(c(1L, NA), TRUE), list(logical(), TRUE), list(NA, TRUE),
    list(1 + 0i, FALSE), list(complex(), FALSE), list(c(a = 1.5), FALSE), list(c(a = 1), TRUE),
    list(1:1e6, TRUE), list(seq(0.5, 10.5), FALSE),
    # Runs of 256 and more, where every lane that is not finite is passed over.
    list(rep(c(1, NA, NaN, Inf, -Inf, 2^60), 60), TRUE), list(c(rep(NaN, 100), 0.5, rep(-Inf, 200)), FALSE))
  for (case in cases) expect_identical(is_integerish(case[[1]]), case[[2]], label = deparse(case[[1]]))
  for (x in list(factor("a"), "1", list(1), NULL, character(), raw(1))) {
    expect_error(.Call(kelvo:::C_is_integerish, x), "Input must be a logical or numeric vector.", fixed = TRUE)
  }
})

test_that("is_integerish agrees with base R on generated doubles", {
  set.seed(4)
  inputs <- replicate(3000, gen_double(sample(0:8, 1)), simplify = FALSE)
  expect_agrees(inputs, is_integerish, function(x) all(x[is.finite(x)] == trunc(x[is.finite(x)])))
})

test_that("is_whole and is_wholenumber follow the tolerance rules", {
  # x, tol, is_whole, is_wholenumber
  cases <- list(
    list(c(1, 2, 3), 1e-8, TRUE, c(TRUE, TRUE, TRUE)),
    list(c(1, 2, 3), 0, FALSE, c(FALSE, FALSE, FALSE)),
    list(c(1, 2, 3), -1, FALSE, c(FALSE, FALSE, FALSE)),
    list(1.5, 0.5, FALSE, FALSE),
    list(1.5, 0.50000001, TRUE, TRUE),
    list(1 + 1e-9, 1e-8, TRUE, TRUE),
    list(1 + 1e-9, 1e-10, FALSE, FALSE),
    list(c(1, NA, Inf, NaN), 1e-8, TRUE, c(TRUE, NA, NA, NA)),
    list(c(TRUE, NA), 0, TRUE, c(TRUE, NA)),
    list(c(1L, NA), -1, TRUE, c(TRUE, NA)),
    list(c(1L, NA), NaN, TRUE, c(TRUE, NA)),
    list(complex(real = 1, imaginary = 0.5), 1e-8, FALSE, FALSE),
    list(complex(real = 1.5, imaginary = 0), 1e-8, FALSE, FALSE),
    list(complex(real = 2, imaginary = -3), 1e-8, TRUE, TRUE),
    list(complex(real = NaN, imaginary = 0.5), 1e-8, TRUE, NA),
    list(complex(real = 1, imaginary = Inf), 1e-8, TRUE, NA),
    list(0.5, NaN, TRUE, FALSE),
    list(0.5, NA_real_, TRUE, FALSE),
    list(c(2, NA), NaN, TRUE, c(FALSE, NA)),
    list(c(0.4, 7.5), Inf, TRUE, c(TRUE, TRUE)),
    list(c(0, 7), -Inf, FALSE, c(FALSE, FALSE)),
    list(1e300, 1e-8, TRUE, TRUE),
    list(2^52 - 0.5, 0.5, FALSE, FALSE),
    list(2^52 + 1, 1e-8, TRUE, TRUE),
    list(double(), 1e-8, TRUE, logical()))
  # The routines take any double tol; the R functions refuse a tol that is
  # no distance (NA, NaN, negative) and answer as the routines for the rest.
  for (case in cases) {
    label <- paste(deparse(case[[1]]), case[[2]])
    expect_identical(.Call(kelvo:::C_is_whole, case[[1]], case[[2]]), case[[3]], label = label)
    expect_identical(.Call(kelvo:::C_is_wholenumber, case[[1]], case[[2]]), case[[4]], label = label)
    if (is.na(case[[2]]) || case[[2]] < 0) {
      expect_error(is_whole(case[[1]], case[[2]]), "'tol' must be a single number, zero or more", fixed = TRUE)
      expect_error(is_wholenumber(case[[1]], case[[2]]), "'tol' must be a single number, zero or more", fixed = TRUE)
    } else {
      expect_identical(is_whole(case[[1]], case[[2]]), case[[3]], label = label)
      expect_identical(is_wholenumber(case[[1]], case[[2]]), case[[4]], label = label)
    }
  }
})

test_that("is_wholenumber keeps names, dim and dimnames; is_whole never has attributes", {
  expect_identical(is_wholenumber(c(a = 1, b = 1.5)), c(a = TRUE, b = FALSE))
  m <- matrix(c(1, 2.5), 1, dimnames = list("r", c("a", "b")))
  expect_identical(is_wholenumber(m), abs(m - round(m)) < 2^-26)
  expect_identical(.Call(kelvo:::C_is_wholenumber, m, 2^-26), c(TRUE, FALSE))
  expect_identical(is_wholenumber(setNames(double(), character())), logical())
  expect_identical(is_whole(c(a = 1)), TRUE)
})

test_that("the whole-number tests check tol before x, and take an integer tol", {
  whole <- function(x, tol) .Call(kelvo:::C_is_whole, x, tol)
  for (tol in list(TRUE, c(0.1, 0.2), double(), "a", NULL, 1i, factor("a"))) {
    expect_error(is_wholenumber("a", tol), "'tol' must be a single number", fixed = TRUE)
    expect_error(whole(1, tol), "'tol' must be a numeric scalar.", fixed = TRUE)
  }
  expect_error(whole(1, 1L), "'tol' must be a numeric scalar.", fixed = TRUE)
  expect_identical(is_whole(c(1, 2.5), tol = 1L), TRUE)
  expect_identical(is_wholenumber(c(a = 1.5, b = 3), tol = 0L), c(a = FALSE, b = FALSE))
  for (x in list("a", factor("a"), list(1), NULL, raw(1))) {
    expect_error(whole(x, 0.5), "Input must be a logical, numeric or complex vector.", fixed = TRUE)
  }
})

test_that("the whole-number tests agree with abs(x - round(x)) < tol on generated doubles", {
  set.seed(5)
  inputs <- replicate(3000, simplify = FALSE, list(
    x = gen_double(sample(0:30, 1)) + sample(c(0, 1e-9, 1e-7, 0.3), 1),
    tol = sample(c(1e-8, 1e-6, 0.25, 0.5, 0, 2^-1074, Inf), 1)))
  base_whole <- function(a) ifelse(is.finite(a$x), abs(a$x - round(a$x)) < a$tol, NA)
  expect_agrees(inputs, function(a) is_wholenumber(a$x, a$tol), base_whole)
  expect_agrees(inputs, function(a) is_whole(a$x, a$tol), function(a) !any(base_whole(a) %in% FALSE))
})

test_that("doubles from 2^52 up are whole in runs of every length", {
  # Every double there is whole; adding and taking away 2^52 does not give
  # back an odd one below 2^53.
  for (v in c(2^52, 2^52 + 1, 2^53 - 1, 2^53, -(2^52 + 3), 1e300)) for (n in c(3, 300)) {
    x <- rep(v, n)
    expect_true(is_integerish(x), label = sprintf("is_integerish(rep(%.17g, %d))", v, n))
    expect_true(is_whole(x, 2^-30), label = sprintf("is_whole(rep(%.17g, %d))", v, n))
    expect_identical(is_wholenumber(x, 2^-30), rep(TRUE, n))
  }
  # Just below 2^52 the halves are still there, and the runs must see them.
  for (v in c(2^52 - 0.5, -(2^51 + 0.5))) for (n in c(3, 300)) {
    x <- c(rep(2, n), v, rep(2, n))
    expect_false(is_integerish(x), label = sprintf("is_integerish(<%d twos, %.17g, %d twos>)", n, v, n))
    expect_false(is_whole(x, 0.25), label = sprintf("is_whole(<%d twos, %.17g, %d twos>)", n, v, n))
  }
})

test_that("the whole-number tests agree with base R at the tolerance boundaries of long vectors", {
  base_whole <- function(x, tol) { f <- x[is.finite(x)]; all(abs(f - round(f)) < tol) }
  xs <- list(rep(c(1, 2.25, 2.5, 3.75), 100), c(rep(1, 300), 2.5), rep(c(1, -0, 1e300), 100),
             c(rep(1, 511), 1 + 2^-30), c(rep(NaN, 300), Inf, 0.5))
  for (x in xs) for (tol in c(0, -1, 2^-30, 0.25, 0.5, 0.75, NaN, 1L)) {
    expected <- if (is.nan(tol)) TRUE else base_whole(x, tol)
    got <- .Call(kelvo:::C_is_whole, x, as.double(tol))
    expect_identical(got, expected, label = sprintf("is_whole(<%d>, %s)", length(x), tol))
  }
})

test_that("tolerances hold at their exact boundary, one ulp either side, for doubles and each complex part", {
  ulp <- function(v) 2^(floor(log2(abs(v))) - 52)
  cases <- list()
  for (t in c(0, 2^-20, 0.25, 0.5)) for (k in c(0, 3, -7, 2^40)) {
    at <- k + t
    for (v in unique(c(at - ulp(at), at, at + ulp(at)))) cases[[length(cases) + 1]] <- list(v = v, t = t)
  }
  base_whole <- function(v, t) abs(v - round(v)) < t
  for (case in cases) {
    v <- case$v; t <- case$t
    expected <- base_whole(v, t)
    label <- sprintf("%.17g with tol %g", v, t)
    # Alone, and inside vectors longer than one run of the fast scans, in
    # the middle and at the end, among numbers that are whole.
    for (n in c(1, 256, 300, 512, 513)) for (at in unique(c(1, (n + 1) %/% 2, n))) {
      x <- rep(1, n)
      x[at] <- v
      z <- complex(real = x, imaginary = 2)
      w <- complex(real = 2, imaginary = x)
      expect_identical(is_whole(x, t), expected, label = label)
      expect_identical(is_whole(z, t), expected, label = paste(label, "(real part)"))
      expect_identical(is_whole(w, t), expected, label = paste(label, "(imaginary part)"))
      expect_identical(is_wholenumber(x, t)[at], expected, label = label)
      expect_identical(is_wholenumber(z, t)[at], expected, label = paste(label, "(real part)"))
      expect_identical(is_wholenumber(w, t)[at], expected, label = paste(label, "(imaginary part)"))
    }
  }
})

test_that("the short ways answer plain numbers as the routines do and leave every other input to the R function", {
  ns <- asNamespace("kelvo")
  parity <- function(x, odd, keep_na) .Call(ns$C_parity_plain, x, odd, keep_na)
  whole <- function(x, tol, each) .Call(ns$C_whole_plain, x, tol, each)
  x <- c(1, 2, NA, 2.5, Inf)
  for (odd in c(FALSE, TRUE)) for (keep in c(FALSE, TRUE)) {
    for (v in list(x, c(1L, NA, 4L), double(0))) {
      expect_identical(parity(v, odd, keep), .Call(ns$C_is_even_odd, v, odd, keep))
    }
  }
  # Anything the R function shapes, checks or answers otherwise.
  for (case in list(list(c(TRUE, NA), TRUE), list(c(a = 1), TRUE), list(factor("a"), TRUE), list("1", TRUE),
                    list(matrix(1:4, 2), TRUE), list(1, NA), list(1, c(TRUE, FALSE)), list(1, logical(0)),
                    list(1, 1), list(1, "TRUE"))) {
    expect_null(parity(case[[1]], FALSE, case[[2]]))
  }
  for (each in c(FALSE, TRUE)) {
    routine <- if (each) ns$C_is_wholenumber else ns$C_is_whole
    for (v in list(x, c(1L, NA), c(TRUE, NA), complex(real = 1, imaginary = 0.5))) {
      for (tol in c(0, 1e-8, 0.5, Inf)) expect_identical(whole(v, tol, each), .Call(routine, v, tol))
    }
    for (case in list(list(c(a = 1), 0.1), list(structure(1, class = "Date"), 0.1), list("1", 0.1), list(1, -1e-300), list(1, NA_real_),
                      list(1, NaN), list(1, 1L), list(1, c(0.1, 0.2)), list(1, c(a = 0.1)), list(1, double(0)))) {
      expect_null(whole(case[[1]], case[[2]], each))
    }
  }
})
