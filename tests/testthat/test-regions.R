# Vectors without a data pointer are read a region at a time; these tests
# reach every type through that path and cross the block boundaries.

test_that("region-only vectors give the same answers as plain ones, on generated inputs", {
  set.seed(13)
  kinds <- c(atomic_kinds, "raw")
  inputs <- replicate(600, simplify = FALSE, {
    kind <- sample(kinds, 1)
    if (kind == "raw") as.raw(sample(0:3, sample(0:20, 1), TRUE)) else gen_vector(kind, 20)
  })
  expect_identical(region_disagreements(inputs), character())
})

test_that("hits at block edges are found in every type, plain and region-only", {
  for (kind in names(block_size)) {
    expect_identical(region_disagreements(edge_fixtures(kind)), character(), label = kind)
  }
})

test_that("generated vectors longer than several blocks agree, plain and region-only", {
  set.seed(14)
  inputs <- lapply(names(block_size), function(kind) {
    n <- 3 * block_size[[kind]] + 11
    switch(kind, logical = gen_logical(n), integer = gen_integer(n), double = gen_double(n),
           complex = gen_complex(n), raw = as.raw(sample(0:255, n, TRUE)), character = gen_character(n))
  })
  expect_identical(region_disagreements(inputs), character())
})

test_that("compact sequences and deferred strings over several blocks agree with base R", {
  n <- 5 * 2048 + 3
  seqs <- list(1:n, n:1, -3:n, (2^31):(2^31 + n), seq(0.5, n))
  expect_identical(region_disagreements(seqs), character())
  # as.character() of a numeric vector defers the conversion: its strings
  # are made one element at a time, never as one block of pointers.
  deferred <- lapply(edge_positions(n, 1024), function(p) {
    v <- seq_len(n)
    v[p] <- NA
    as.character(v)
  })
  blanks <- as.character(c(1:3000, NA))
  expect_identical(region_disagreements(c(deferred, list(blanks))), character())
})

test_that("more hits than the scratch holds at first, and every element a hit", {
  set.seed(15)
  x <- gen_double(20000)
  inputs <- list(rep(NA_real_, 5000), rep(NA, 9000), rep(NA_character_, 4097), x,
                 rep(1, 5000), c(rep(2L, 4097), 1L), rep(c("a", "b"), 3000))
  expect_identical(region_disagreements(inputs), character())
  expect_identical(which_na(x), which(is.na(x)))
  expect_identical(which_max_all(rep(Inf, 5000)), 1:5000)
  expect_identical(which_repeated(rep(c(1, 2), 2500)), 1:5000)
})

test_that("vectors that R knows to be sorted answer as their unmarked copies do, for every function", {
  # The boundaries of the paths the mark opens (sorted_fixtures()), missing
  # and infinite ends sorted every way, random short vectors and compact
  # sequences; base R's answers and the unmarked copies' come from copies
  # that do not carry the mark.
  ends <- list(c(3, Inf, 1), c(-Inf, 3, 1), c(NA, 3, 1, Inf), c(NaN, -Inf, 3, 3),
               c(-Inf, Inf, NA, NaN), c(3L, NA, 1L), c(2, 2, -Inf))
  inputs <- sorted_fixtures()
  for (x in ends) for (decreasing in c(FALSE, TRUE)) for (na.last in c(TRUE, FALSE, NA))
    inputs[[length(inputs) + 1]] <- sort(x, decreasing = decreasing, na.last = na.last)
  set.seed(10)
  inputs <- c(inputs, replicate(300, simplify = FALSE, {
    x <- if (runif(1) < 0.5) gen_integer(sample(1:20, 1)) else gen_double(sample(1:20, 1))
    if (is.double(x)) x <- c(x, sample(c(0, -0), 2, TRUE))
    sort(x, decreasing = runif(1) < 0.5, na.last = if (runif(1) < 0.2) TRUE else NA)
  }), list(1:10, 10:1, 5:5, (2^31):(2^31 + 3), (2^31 + 3):(2^31)))
  plain <- lapply(inputs, function(x) x[seq_along(x)])
  for (name in names(kelvo_calls)) {
    expect_identical(lapply(inputs, function(x) outcome(kelvo_calls[[name]], x)),
                     lapply(plain, function(x) outcome(kelvo_calls[[name]], x)), label = name)
  }
  expect_identical(region_disagreements(plain), character())
  expect_identical(first_nonfinite(sort(c(3, Inf, 1))), 3L)
})

test_that("sorted vectors read by region answer as their unmarked copies where runs straddle the blocks", {
  # A region-only wrapper that tells what R knows of the vector it wraps: a
  # sorted one takes the sorted paths a block at a time: blocks of 8192
  # bytes, 1024 doubles or 2048 integers. Pairs and runs of equal values
  # (and the extremes' ties) end a block, start the next one, straddle the
  # boundary, or fill a block and more; increasing and decreasing.
  inputs <- list()
  for (b in c(1024L, 2048L)) {
    runs <- list(c(b, b + 1L), c(b - 1L, b), c(b + 1L, b + 2L), (b - 2L):(b + 2L), (b - 3L):(2L * b + 5L),
                 c(1L, 2L), c(3L * b - 1L, 3L * b))
    for (at in runs) {
      v <- seq_len(3L * b)
      v[at] <- v[at[1]]  # equal values over the positions `at`
      for (decreasing in c(FALSE, TRUE)) {
        x <- sort(if (b == 1024L) as.double(v) else v, decreasing = decreasing)
        inputs[[length(inputs) + 1L]] <- x
      }
    }
    top <- c(seq_len(b - 2L), rep(b, 5L))  # the maximum's ties straddle the boundary
    inputs <- c(inputs, list(sort(if (b == 1024L) as.double(top) else top), sort(-top)))
  }
  for (name in names(kelvo_calls)) {
    f <- kelvo_calls[[name]]
    for (k in seq_along(inputs)) {
      x <- inputs[[k]]
      expect_identical(outcome(f, region_only(x, TRUE)), outcome(f, x[seq_along(x)]), label = paste(name, "input", k))
    }
  }
})
