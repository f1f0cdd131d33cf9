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

# ---------------------------------------------------------------------------
# By group.

# The extremes of x group by group, as base R finds them: `groups` numbers
# each element's group (found independently of the package), `f` is max or
# min of the group's elements that are not missing.
extremes_by_base <- function(x, groups, f, last = FALSE) {
  groups <- match(groups, unique(groups))  # (NA a group too)
  hits <- lapply(split(seq_along(groups), groups), function(at) {
    v <- x[at]
    keep <- !is.na(v)
    if (!any(keep)) return(integer())
    hit <- at[keep][v[keep] == f(v[keep])]
    if (last) max(hit) else hit
  })
  out <- sort(unlist(hits, use.names = FALSE))
  if (length(out) && !is.null(names(x))) names(out) <- names(x)[out]
  out
}

# The four functions by group against base R, for one x and one `by`.
expect_by_agrees <- function(x, by, groups, label, v = x) {
  for (fun in c("which_max_all", "which_min_all", "which_max_last", "which_min_last")) {
    f <- if (grepl("max", fun)) max else min
    got <- get(fun)(x, by = by)
    expect_identical(got, extremes_by_base(v, groups, f, last = grepl("last", fun)), label = paste(label, fun))
  }
}

test_that("the extremes by group agree with base R for every type of x and every form of by", {
  set.seed(54)
  n <- 3000
  g <- sample(40, n, TRUE)
  xs <- list(
    double = sample(c(NA, NaN, -0, 0, Inf, -Inf, 1:30 / 4), n, TRUE),
    integer = sample(c(NA, -2147483647L, 2147483647L, -3:25), n, TRUE),
    logical = sample(c(TRUE, FALSE, NA), n, TRUE, prob = c(0.1, 0.6, 0.3)),
    date = as.Date("2020-01-01") + sample(c(NA, 1:50), n, TRUE),
    ordered = factor(sample(c("lo", "mid", "hi", NA), n, TRUE), levels = c("lo", "mid", "hi"), ordered = TRUE),
    named = setNames(sample(c(1:9, NA), n, TRUE), paste0("e", seq_len(n))))
  for (name in names(xs)) expect_by_agrees(xs[[name]], g, g, name, v = as.double(unclass(xs[[name]])) |>
                                             setNames(names(xs[[name]])))
  x <- xs$double
  wide <- sample(.Machine$integer.max, 40)[g]
  chr <- c(letters, NA, "\u00e9t\u00e9")[pmin(g, 28)]
  chr[chr == "\u00e9t\u00e9" & seq_len(n) %% 2 == 0] <- latin1("\u00e9t\u00e9")
  f <- factor(g, levels = c(0:45))
  f[seq(5, n, 50)] <- NA
  bys <- list(
    narrow = list(g, g),
    wide = list(wide, wide),
    doubles = list(g + 0.5, g),
    factor_unused_na = list(f, as.integer(f)),
    characters_two_encodings = list(chr, match(enc2utf8(chr), unique(enc2utf8(chr)))),
    logical = list(g %% 3 == 0, g %% 3 == 0),
    raw = list(as.raw(g %% 7), g %% 7),
    list_of_vectors = list(list(g %% 4, letters[g %% 5 + 1]), paste(g %% 4, g %% 5)),
    frame = list(data.frame(a = g %% 4, b = letters[g %% 5 + 1]), paste(g %% 4, g %% 5)),
    frame_one_column = list(data.frame(a = g + 0.25), g),
    # (A matrix column, which the routine leaves to the R side: by its columns.)
    frame_matrix_column = list(local({d <- data.frame(a = g %% 2); d$m <- cbind(g %% 3, g %% 5); d}),
                               paste(g %% 2, g %% 3, g %% 5)),
    frame_date = list(data.frame(d = as.Date("2024-01-01") + g %% 6, k = letters[g %% 2 + 1]), paste(g %% 6, g %% 2)),
    frame_no_column = list(data.frame(row.names = seq_len(n)), rep(1L, n)),
    list_elements = list(as.list(g %% 6), g %% 6))
  for (name in names(bys)) expect_by_agrees(x, bys[[name]][[1]], bys[[name]][[2]], name)
  if (requireNamespace("tibble", quietly = TRUE))
    expect_by_agrees(x, tibble::tibble(a = g %% 4, b = g %% 3), paste(g %% 4, g %% 3), "tibble")
  if (requireNamespace("data.table", quietly = TRUE))
    expect_by_agrees(x, data.table::data.table(a = g %% 4, b = g %% 3), paste(g %% 4, g %% 3), "data.table")
})

test_that("by group, integer64 is searched by its 64 bits and strings by the numbers they spell", {
  skip_if_not_installed("bit64")
  set.seed(541)
  pool <- bit64::as.integer64(c(NA, "9223372036854775807", "-9223372036854775807", "9007199254740993", "9007199254740992", "0"))
  x <- pool[sample(length(pool), 500, TRUE)]
  g <- sample(7, 500, TRUE)
  expect_by_agrees(x, g, g, "integer64")
  # Two values one apart beyond a double's precision: only the larger is the maximum.
  near <- pool[c(1, 4, 5)][sample(3, 500, TRUE)]
  expect_by_agrees(near, g, g, "integer64 beyond doubles")
  expect_false(identical(which_max_all(near, by = g), suppressWarnings(which_max_all(as.double(near), by = g))))
  s <- sample(c("10", "9", "1e2", "abc", NA), 500, TRUE)
  suppressWarnings(expect_by_agrees(s, g, g, "strings", v = as.double(s)))
})

test_that("by group, each boundary: groups of one, an all-missing group, ties at a group's ends, -0", {
  x <- c(a = 5, b = NA, c = 5, d = NaN, e = -0, f = 0, g = 2)
  by <- c(1, 2, 1, 2, 3, 3, 4)
  expect_identical(which_max_all(x, by = by), c(a = 1L, c = 3L, e = 5L, f = 6L, g = 7L))
  expect_identical(which_max_last(x, by = by), c(c = 3L, f = 6L, g = 7L))
  expect_identical(which_min_last(x, by = by), c(c = 3L, f = 6L, g = 7L))
  # Every element its own group: every position not missing.
  y <- c(3, NA, 1, NaN, 2)
  for (fun in list(which_max_all, which_min_all, which_max_last, which_min_last))
    expect_identical(fun(y, by = seq_along(y)), c(1L, 3L, 5L))
  # One group: the answer of the whole vector.
  z <- sample(c(NA, 1:20), 1000, TRUE)
  expect_identical(which_max_all(z, by = rep("k", 1000)), which_max_all(z))
  expect_identical(which_min_last(z, by = factor(rep("k", 1000))), which_min_last(z))
  # NA and NaN alone: nothing; an integer NA group of a maximum matches nothing.
  expect_identical(which_max_all(c(NA, NaN), by = 1:2), integer())
  expect_identical(which_max_all(c(NA_integer_, NA), by = c(1, 1)), integer())
  expect_identical(which_min_all(c(NA, 1L, NA), by = c(1, 2, 1)), 2L)
  # Empty.
  for (fun in list(which_max_all, which_min_last)) expect_identical(fun(double(), by = integer()), integer())
  # The bits of one word and the next: elements 64 and 65, 128 and 129.
  w <- rep(0, 200)
  w[c(64, 65, 128, 129, 200)] <- 1
  expect_identical(which_max_all(w, by = rep(1:2, 100)), c(64L, 65L, 128L, 129L, 200L))
  expect_identical(which_max_last(w, by = rep(1:2, 100)), c(129L, 200L))
})

test_that("a narrow by is read as it is up to its limit of entries, numbered beyond, with the same answers", {
  grouping <- function(x, most) .Call(kelvo:::C_grouping, x, most)  # (most NULL: as the extremes take it)
  # Entries: the range of the values and one for NA.
  by <- c(3L, NA, 10L, 3L)
  expect_identical(grouping(by, 9), list(by, -1L, 3L, 9))
  expect_identical(grouping(by, 8)[1:2], list(c(1L, 2L, 3L, 1L), 3L))
  # The limit is half an entry per element and 4096: for 1000 elements, 4596.
  set.seed(542)
  x <- sample(c(NA, 1:50), 1000, TRUE)
  for (top in c(4595L, 4596L)) {
    by <- sample(c(1L, top, 7:30), 1000, TRUE)
    expect_identical(grouping(by, NULL)[[2]], if (top == 4595L) -1L else 26L)
    expect_by_agrees(x, by, by, paste("range to", top))
  }
})

test_that("by group, a region-only x or by, long blocks and threads give the same answers", {
  set.seed(543)
  n <- 20000
  x <- sample(c(NA, 1:100), n, TRUE)
  by <- sample(500L, n, TRUE)
  want <- list(which_max_all(x, by = by), which_min_last(x, by = by))
  expect_identical(list(which_max_all(region_only(x), by = region_only(by)),
                        which_min_last(region_only(x), by = region_only(by))), want)
  expect_identical(which_max_all(region_only(x), by = by + 0.5), want[[1]])
  expect_identical(want[[1]], extremes_by_base(x, by, max))
  # The groups of a large input come through the engine's parts, shared among threads.
  m <- 2.5e6
  big <- sample(2e6, m, TRUE) + 0.5
  v <- sample(1e3, m, TRUE)
  answers <- lapply(c(1, 3), function(k) {
    withr_threads <- options(kelvo.threads = k)
    on.exit(options(withr_threads))
    which_max_all(v, by = big)
  })
  expect_identical(answers[[1]], answers[[2]])
  expect_identical(answers[[1]], which(v == ave(v, match(big, unique(big)), FUN = max)))
})

test_that("by group, a class's own duplicated() method decides its groups", {
  registerS3method("duplicated", "kelvo_mod3", function(x, incomparables = FALSE, ...) duplicated(unclass(x) %% 3),
                   envir = baseenv())
  by <- structure(c(1, 4, 2, 7, 5, 3), class = "kelvo_mod3")
  x <- c(10, 30, 20, 30, 20, 1)
  expect_identical(which_max_all(x, by = by), c(2L, 3L, 4L, 5L, 6L))
  expect_identical(which_min_last(x, by = by), c(1L, 5L, 6L))
})
