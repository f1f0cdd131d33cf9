
# x[flags]: for an object (a factor) as it comes, for anything else with
# every attribute but names dropped; an empty result unnamed.
base_repeats <- function(x) {
  flags <- both_ways(x)
  out <- x[flags]
  if (is.object(x)) {
    if (!length(out)) names(out) <- NULL
    return(out)
  }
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

test_that("what R's duplicate detection refuses is refused by name", {
  for (x in list(expression(a, b, a), pairlist(1, 1), sum, quote(a), new.env())) {
    for (f in list(is_repeated, which_repeated, repeats)) {
      expect_error(f(x), "'x' must be an atomic vector, a list or a data frame, not ", fixed = TRUE)
    }
  }
  # The routines leave these to R's duplicated(), as the interface says.
  x <- expression(a, b, a)
  expect_identical(error_of(.Call(kelvo:::C_repeats, x)), error_of(duplicated(x)))
  expect_error(.Call(kelvo:::C_repeated, pairlist(1, 1)), "applies only to vectors")
})

test_that("factors keep their class in repeats(); matrices are taken element by element", {
  f <- factor(c("b", "a", "b"))
  expect_identical(repeats(f), f[c(1, 3)])
  expect_identical(.Call(kelvo:::C_repeats, f), c(2L, 2L))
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
    flags <- both_ways(x)
    names(flags) <- names(x)
    if (length(x)) flags else logical()
  }
  expect_agrees(inputs, is_repeated, base_flags)
  expect_agrees(inputs, which_repeated, function(x) which_base(base_flags(x)))
  expect_agrees(inputs, repeats, base_repeats)
})

test_that("repeated values agree with duplicated() in both directions on awkward inputs of every type", {
  set.seed(11)
  gen <- awkward_generators()
  inputs <- list()
  for (kind in names(gen)) for (n in c(0:3, 5, 12, 40)) for (rep in 1:8) {
    x <- gen[[kind]](n)
    if (rep %% 3 == 0 && n) names(x) <- gen_names(n)
    inputs[[length(inputs) + 1]] <- x
  }
  all_same <- list(rep(NaN, 5), rep(-0, 3), rep(NA_character_, 4), rep(7L, 3), rep(as.raw(9), 2))
  all_distinct <- list(c(NA, NaN, 0, 1), c(-.Machine$integer.max, NA, .Machine$integer.max), letters,
                       complex(real = c(NA, NaN, NaN), imaginary = c(0, 1, 2)), as.raw(0:255))
  inputs <- c(inputs, all_same, all_distinct)
  flags <- function(x) {
    f <- both_ways(x)
    names(f) <- names(x)
    if (length(x)) f else logical()
  }
  expect_agrees(inputs, is_repeated, flags)
  expect_agrees(inputs, which_repeated, function(x) which_base(flags(x)))
  expect_agrees(inputs, repeats, base_repeats)
})

test_that("repeated values agree with duplicated() while the table grows several times", {
  set.seed(12)
  n <- 2e5
  inputs <- list(
    sample(1e5, n, TRUE) + 0.5, c(runif(5e4), NA, NaN, -0, 0),
    sample(c(-.Machine$integer.max, .Machine$integer.max, NA, sample(.Machine$integer.max, 4e4)), n, TRUE),
    sample(1e6, n, TRUE), sample(c(NA, 1:3e4), n, TRUE),
    as.character(sample(3e4, n, TRUE)), paste0("\u00e9", sample(2e4, n, TRUE)),
    complex(real = sample(1e4, n, TRUE), imaginary = sample(c(NA, 1, 2), n, TRUE)),
    sort(sample(1e5, n, TRUE)), as.double(sort(sample(1e5, n, TRUE))), 1:n, rev(seq(0.5, n)),
    # distinct values first: the table grows fourfold, several times
    rep(seq(0.5, 1e5), 2), rep(as.character(1:5e4), 3), c(sample(1e5), sample(1e5)) + 2^31,
    # few values where the table is sized, many after: it grows as it goes
    c(rep(0.5, 1e5), seq(1.5, 1e5), 7.5), c(rep("a", 1e5), as.character(1:1e5)),
    c(sample(-5:5, 1e5, TRUE), sample(.Machine$integer.max, 1e5), 3L))
  flags <- both_ways
  expect_agrees(inputs, is_repeated, flags)
  expect_agrees(inputs, which_repeated, function(x) which(flags(x)))
})

test_that("integers are counted up to a range of twice their length or 2^16, and hashed beyond, alike", {
  # The range is checked a run of 256 at a time: one end comes first, the
  # other (the low or the high one) only in an early run, a late one or as
  # the last element. Both ends repeat, and NA is among the values between.
  set.seed(21)
  for (n in c(600, 40000)) {
    widest <- max(2 * n, 65536)
    for (span in c(widest - 1, widest, widest + 1)) for (at in c(2, 300, n)) for (low_late in c(FALSE, TRUE)) {
      ends <- c(-7L, -7L + as.integer(span) - 1L)
      if (low_late) ends <- rev(ends)
      x <- sample(c(NA, -7L + as.integer(span %/% 2) + 0:9), n, TRUE)
      x[c(1, at)] <- ends
      if (at < n) x[at + sample.int(n - at, 1)] <- ends[2]
      x[sample(setdiff(2:n, at), 1)] <- ends[1]
      label <- sprintf("n = %d, range %d, %s end at %d", n, span, if (low_late) "low" else "high", at)
      expect_identical(is_repeated(x), both_ways(x), label = label)
    }
  }
})

test_that("values that share their slots and hash bits are told apart by their values", {
  # The table keeps only the top bits of each hash that the call asks for:
  # with none or two, every value meets every other in one slot; with
  # twelve, values meet in clusters while the table grows.
  set.seed(13)
  gen <- awkward_generators()
  gen$list <- NULL
  inputs <- list()
  for (kind in names(gen)) for (n in c(1, 2, 5, 40, 300, 2000)) inputs[[length(inputs) + 1]] <- gen[[kind]](n)
  inputs <- c(inputs, list(runif(2000), sample(1e3, 2000, TRUE) + 0.5, as.character(sample(500, 2000, TRUE)),
                           sample(.Machine$integer.max, 2000, TRUE)))
  flags <- function(x) unname(both_ways(x))
  # Slots of 64-bit positions, as vectors past 2^31 - 1 elements have them.
  for (wide in c(FALSE, TRUE)) for (bits in c(0L, 2L, 64L)) {
    expect_agrees(inputs, function(x) unname(.Call(kelvo:::C_repeated_tuned, x, bits, wide, 0L)), flags)
  }
  grown <- list(c(rep(0.5, 4e4), seq(1.5, 2e4, by = 0.5)), c(rep("a", 4e4), as.character(sample(2e4, 4e4, TRUE))),
                c(sample(-5:5, 4e4, TRUE), sample(.Machine$integer.max, 2e4, TRUE), sample(9, 2e4, TRUE)),
                # tables beyond 2 MB, which the pass reads from memory, fetching ahead
                sample(c(seq(0.5, 2.5e5), sample(seq(0.5, 2.5e5), 5e4))),
                sample(c(as.character(1:2.5e5), as.character(sample(2.5e5, 5e4)))))
  for (wide in c(FALSE, TRUE)) expect_agrees(grown, function(x) .Call(kelvo:::C_repeated_tuned, x, 12L, wide, 0L), flags)
})

test_that("the hash table kept between calls is given back by a call that ends in an error", {
  kept <- function() .Call(kelvo:::C_kept_table)
  before <- kept()
  # A table of 2^15 slots that never grows (128 KB: the kept one), given one
  # value more than it holds, stops with an error halfway through the pass.
  full <- sample(2^15 + 1) + 0.5
  expect_error(.Call(kelvo:::C_repeated_tuned, full, 64L, FALSE, 15L), "went round every slot")
  after <- kept()
  expect_identical(after[["taken"]], before[["taken"]] + 1L)
  expect_identical(after[["in_use"]], 0L)
  # A later call takes the kept slots again.
  x <- sample(1e4, 2e4, TRUE) + 0.5
  expect_identical(is_repeated(x), both_ways(x))
  expect_identical(kept()[["taken"]], before[["taken"]] + 2L)
})

test_that("a table that never grows is walked to its last free slot, and a full one stops with an error", {
  tuned <- function(x, bits) .Call(kelvo:::C_repeated_tuned, x, 64L, FALSE, bits)
  flags <- both_ways
  # Sixteen slots: up to sixteen distinct values fit, in long walks that
  # wrap round the table's end.
  set.seed(29)
  fits <- list(c(0.5, 1.5, 0.5), sample(c(1:16 + 0.5, 3.5, 9.5)), as.character(sample(c(1:16, 16:1))),
               sample(c(1:16 + 0.5, rep(7.5, 40))))
  expect_agrees(fits, function(x) tuned(x, 4L), flags)
  # A sample that sees 3e5 values where the vector holds two million: the
  # table starts beyond 2 MB (read from memory, fetched ahead) and must
  # still grow, from that loop.
  n <- 2^21
  x <- as.double(seq_len(n)) + 0.5
  x[seq(1, n, by = 128)] <- sample(3e5, n / 128, TRUE)
  expect_identical(is_repeated(x), flags(x))
  # And one that sees 100 values where the vector holds a million: the
  # table starts small (walked in place) and grows past 2 MB, keeping its
  # loop and its hash.
  n <- 2^20
  x <- as.double(seq_len(n)) + 0.5
  x[seq(1, n, by = 64)] <- sample(100, n / 64, TRUE)
  expect_identical(is_repeated(x), flags(x))
  expect_identical(is_repeated(region_only(x)), flags(x))  # read in blocks of 1024
  # A seventeenth value would walk round every slot for ever.
  for (x in list(1:17 + 0.5, as.character(c(1:17, 1:17)))) {
    expect_error(tuned(x, 4L), "a walk of its hash table went round every slot", fixed = TRUE)
  }
})

test_that("data frames are taken by rows and classed values keep their class", {
  df <- data.frame(k = c(1, 2, 1, 1), v = c("x", "y", "x", "z"))
  expect_identical(is_repeated(df), c(TRUE, FALSE, TRUE, FALSE))
  expect_identical(which_repeated(df), c(1L, 3L))
  expect_identical(repeats(df), df[c(1, 3), ])
  lt <- as.POSIXlt(c("2024-01-01 10:00", "2024-01-02", "2024-01-01 10:00"), tz = "UTC")
  expect_identical(is_repeated(lt), c(TRUE, FALSE, TRUE))
  expect_identical(repeats(lt), lt[c(1, 3)])
  d <- as.Date("2024-01-01") + c(a = 0, b = 1, c = 0)
  expect_identical(repeats(d), d[c(1, 3)])
  expect_identical(repeats(factor(c("a", "b"))), factor(character(), levels = c("a", "b")))
  expect_identical(is_repeated(list(1, "a", 1)), c(TRUE, FALSE, TRUE))  # a plain list by elements
})

test_that("data frame rows are repeated exactly where duplicated() says, for every column type", {
  set.seed(14)
  gen <- awkward_generators()
  atomic <- setdiff(names(gen), "list")
  rows_flags <- function(x) unname(both_ways(x))
  frame <- function(cols) list2DF(setNames(cols, paste0("c", seq_along(cols))))
  inputs <- list()
  for (k in 1:400) {
    n <- sample(c(0:3, 5, 12, 40, 200), 1)
    kinds <- sample(atomic, sample(2:3, 1), replace = TRUE)
    inputs[[k]] <- frame(lapply(kinds, function(kind) gen[[kind]](n)))
  }
  # Every kind alone, paired with each other kind, and with itself.
  for (a in atomic) for (b in c(NA, atomic)) {
    cols <- list(gen[[a]](30))
    if (!is.na(b)) cols[[2]] <- gen[[b]](30)
    inputs[[length(inputs) + 1]] <- frame(cols)
  }
  n <- 20
  shapes <- list(
    zero_columns = data.frame(row.names = 1:3),
    zero_rows = data.frame(a = integer(), b = character()),
    one_row = data.frame(a = 1, b = "x"),
    row_names = data.frame(a = c(1, 2, 1), b = c("x", "y", "x"), row.names = c("r", "s", "t")),
    list_column = frame(list(gen$integer_narrow(n), I(gen$list(n)))),
    matrix_column = {
      d <- frame(list(gen$integer_narrow(n)))
      d$m <- matrix(sample(0:1, 2 * n, TRUE), n)
      d
    },
    frame_column = {
      d <- frame(list(gen$logical(n)))
      d$f <- data.frame(u = gen$logical(n), v = gen$integer_narrow(n))
      d
    },
    one_matrix_column = {
      d <- data.frame(row.names = seq_len(6))
      d$m <- matrix(c(1, 2, 1, 3, 4, 3), 6, 2)
      d
    },
    one_list_column = frame(list(I(gen$list(n)))),
    compact_column = frame(list(rep_len(1:3, 10), 1:10 %% 2L)),
    lazy_column = frame(list(region_only(rep_len(c(1.5, NA, NaN), 3000)),
                             region_only(rep_len(c("a", "b"), 3000)))),
    # distinct rows first: the table grows several times
    growing = frame(list(rep(1:3e4, 2), rep(c(0.5, 1.5), each = 3e4))),
    many_columns = frame(lapply(1:20, function(j) sample(0:3, 5e3, TRUE))),
    # one text under two marks after a thousand strings (more than the
    # strings whose marks are remembered by address)
    marks_after_many = frame(list(c(sprintf("k%d", 1:1000), "caf\u00e9", latin1("caf\u00e9")), rep(1L, 1002))))
  if (requireNamespace("tibble", quietly = TRUE)) shapes$tibble <- tibble::as_tibble(inputs[[1]])
  inputs <- c(inputs, shapes)
  expect_agrees(inputs, is_repeated, rows_flags)
  expect_agrees(inputs, which_repeated, function(x) which(rows_flags(x)))
  expect_agrees(inputs, repeats, function(x) x[rows_flags(x), , drop = FALSE])
  # With two bits of hash left, rows of different values meet in the table
  # and are told apart column by column.
  compared <- Filter(function(x) length(x) >= 2, inputs)
  weak <- function(x) {
    flags <- .Call(kelvo:::C_repeated_tuned, x, 2L, FALSE, 0L)
    if (is.null(flags)) rows_flags(x) else flags
  }
  expect_agrees(compared, weak, rows_flags)
})

test_that("classes with a duplicated() method of their own go through it, trusted only forward", {
  # Methods that ignore fromLast: every occurrence is still flagged, the
  # first included.
  registerS3method("duplicated", "kelvo_frame", function(x, incomparables = FALSE, ...) duplicated(x$k))
  d <- structure(data.frame(k = c(1, 2, 1, 3), v = c("x", "y", "z", "w")), class = c("kelvo_frame", "data.frame"))
  expect_identical(is_repeated(d), c(TRUE, FALSE, TRUE, FALSE))
  expect_identical(which_repeated(d), c(1L, 3L))
  expect_identical(repeats(d), d[c(1, 3), ])
  # A class without a `[` of its own loses its class to R's `[`: the
  # reversed copy must keep it, or the method would not be called.
  registerS3method("duplicated", "kelvo_tens", function(x, incomparables = FALSE, ...) duplicated(round(unclass(x) / 10)))
  x <- structure(c(a = 11, b = 30, c = 9, d = 52), class = c("kelvo_tens", "kelvo_number"))
  expect_identical(is_repeated(x), c(a = TRUE, b = FALSE, c = TRUE, d = FALSE))
  expect_identical(which_repeated(x), c(a = 1L, c = 3L))
  expect_identical(repeats(x), x[c(1, 3)])
  skip_if_not_installed("vctrs")
  v <- vctrs::new_vctr(c(1, 2, 1, 3, 2), class = "kelvo_vctr")
  expect_identical(is_repeated(v), c(TRUE, TRUE, TRUE, FALSE, TRUE))
  expect_identical(repeats(v), v[c(1, 2, 3, 5)])
})

test_that("a data.table is taken by rows as a data frame, and repeats() gives a data.table that keeps its key", {
  skip_if_not_installed("data.table")
  skip_if_not_installed("bit64")
  suppressPackageStartupMessages(library(data.table))
  # integer64 ids whose doubles R's data-frame method would confuse: NA is
  # the bits of -0, every negative id a NaN.
  ids <- bit64::as.integer64(c(NA, "0", "7", "-1", "-2", "-3", "-1", NA))
  dt <- data.table(id = ids, v = 1)
  expect_identical(is_repeated(dt), c(TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE))
  expect_identical(which_repeated(dt), c(1L, 4L, 7L, 8L))
  # The same data as a data frame, the ids as text, for every column kind
  # and the paths through R (a list column).
  set.seed(28)
  frames <- replicate(40, simplify = FALSE, {
    n <- sample(c(0:3, 30), 1)
    data.table(a = sample(c(1:3, NA), n, TRUE), id = sample(ids, n, TRUE),
               s = sample(c("x", "y", NA), n, TRUE))
  })
  frames <- c(frames, list(data.table(a = 1:0, l = list(1, 1)), data.table(id = ids[c(4, 5, 4)], l = list(1, 1, 1)),
                           data.table(a = c(1, 1, 2)), data.table()))
  by_text <- function(x) {
    x <- as.data.frame(x)
    for (j in seq_along(x)) if (inherits(x[[j]], "integer64")) x[[j]] <- as.character(x[[j]])
    unname(both_ways(x))
  }
  expect_agrees(frames, is_repeated, by_text)
  # repeats(): a data.table of the repeated rows, in order, its key kept,
  # that takes := without a warning.
  keyed <- data.table(g = c("a", "a", "b", "c", "c", "c"), id = ids[c(4, 7, 5, 4, 6, 4)], key = "g")
  r <- repeats(keyed)
  expect_s3_class(r, "data.table")
  expect_identical(key(r), "g")
  expect_identical(as.data.frame(r), as.data.frame(keyed[c(1, 2, 4, 6)]))
  expect_no_warning(r[, w := 1L])
  expect_identical(r$w, rep(1L, 4))
  expect_identical(attr(repeats(data.table(a = 1:2, key = "a")), "sorted"), "a")
})

test_that("integer64 columns are compared by their 64 bits", {
  skip_if_not_installed("bit64")
  # R's own method compares integer64 values as the doubles their bits
  # spell: every negative number is a NaN there, and NA is -0, equal to 0.
  k <- bit64::as.integer64(c("-1", "-2", NA, "0", "-1", "9007199254740993", "9007199254740992"))
  d <- data.frame(k = k, v = 1)
  expect_identical(is_repeated(d), c(TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE))
  set.seed(15)
  pool <- bit64::as.integer64(c("-1", "-2", NA, "0", "9007199254740993", "9007199254740992"))
  inputs <- replicate(50, simplify = FALSE, {
    n <- sample(0:30, 1)
    data.frame(k = sample(pool, n, TRUE), v = sample(c(NA, 0, -0), n, TRUE))
  })
  by_text <- function(x) {
    x$k <- as.character(x$k)
    unname(both_ways(x))
  }
  expect_agrees(inputs, is_repeated, by_text)
})

test_that("plain lists are compared element by element as identical() compares them", {
  set.seed(16)
  specials <- nan_payloads()
  words <- c("\u00e9t\u00e9", "a", "NA")
  pool <- list(NULL, 1, 1L, TRUE, "a", NA, NA_real_, NaN, 0, -0, c(1, NA), c(NA, 1), 1:2, c(1, 2),
               complex(real = NA, imaginary = 0), complex(real = NA, imaginary = 1),
               complex(real = -0, imaginary = NaN), as.raw(1), raw(), character(), integer(),
               words, latin1(words), c(a = 1), factor("a"), list(1), sum, NA_character_, "NA")
  plain <- Filter(function(e) is.null(e) || (is.atomic(e) && is.null(attributes(e))), pool)
  inputs <- c(
    replicate(200, simplify = FALSE, sample(plain, sample(0:12, 1), TRUE)),
    replicate(100, simplify = FALSE, sample(pool, sample(0:12, 1), TRUE)),
    list(as.list(specials), lapply(specials, function(v) complex(real = v, imaginary = v)),
         list(1:3, c(1L, 2L, 3L), seq(1, 3), 1:3 + 0),  # compact sequences among them
         # distinct first: the table grows several times
         as.list(rep(seq(0.5, 2e4), 2)), lapply(1:3e3, function(i) c(i %% 7, i %% 5)),
         # one text under two marks after a thousand strings
         as.list(c(sprintf("k%d", 1:1000), "caf\u00e9", latin1("caf\u00e9")))))
  flags <- function(x) {
    f <- both_ways(x)
    names(f) <- names(x)
    if (length(x)) f else logical()
  }
  expect_agrees(inputs, is_repeated, flags)
  expect_agrees(inputs, repeats, base_repeats)
})

test_that("repeats() of a plain 1-d array keeps it one, as `[` does, and an empty answer has no names", {
  a <- array(c(2, 5, 2, NA), dimnames = list(c("p", "q", "r", "s")))
  expect_identical(repeats(a), a[c(TRUE, FALSE, TRUE, FALSE)])
  expect_identical(repeats(array(c(1, 2), dimnames = list(c("p", "q")))), numeric(0))
})

test_that("a sorted vector's only pair of equal neighbours may straddle two blocks", {
  # Blocks of 2^20 elements: the pair is the last of the first block and the
  # only element of the second, and neither block holds a pair of its own.
  b <- 1048576L  # 2^20
  for (x in list(sort(c(seq_len(b), b)), sort(as.double(c(seq_len(b), b))))) {
    expect_identical(which_repeated(x), c(b, b + 1L))
    expect_identical(repeats(x), x[c(b, b + 1L)])
    expect_identical(which(is_repeated(x)), c(b, b + 1L))
  }
})

# The four descriptions by their base idioms, on the vector (or the rows as
# a list, as duplicated() compares them) that holds x's values.
describe_by_idiom <- function(x, what) {
  v <- if (is.data.frame(x)) {
    # (no column: every row the same empty row)
    if (length(x)) do.call(Map, c(list(list), unname(as.list(x)))) else rep(list(list()), nrow(x))
  } else if (is.list(x)) x else as.vector(x)
  # match() takes a list's elements for their text: the first equal one by
  # identical(), as duplicated() compares them.
  m <- if (is.list(v)) vapply(seq_along(v), function(i) Position(function(e) identical(e, v[[i]]), v), 1L)
       else match(v, v)
  n <- length(v)
  out <- switch(what, first = m, count = tabulate(m, n)[m], group = match(m, unique(m)),
                nth = {
                  o <- order(m)  # stable: each value's occurrences in order
                  nth <- integer(n)
                  nth[o] <- sequence(rle(m[o])$lengths)
                  nth
                })
  out <- as.integer(out)
  if (n && !is.data.frame(x) && is.null(dim(x)) && !is.null(names(x)) && !(is.list(x) && is.object(x))) names(out) <- names(x)
  out
}
descriptions <- list(first = repeat_first, count = repeat_count, nth = repeat_nth, group = repeat_group)

# The four agree with the flags on x: counts above 1 where repeated, first
# occurrences where not duplicated, groups shared where first positions are.
expect_described <- function(x, label = deparse(substitute(x))[1]) {
  got <- lapply(descriptions, function(f) f(x))
  for (what in names(got)) expect_identical(got[[what]], describe_by_idiom(x, what), label = paste(what, label))
  flags <- unname(is_repeated(x))
  expect_identical(unname(got$count > 1), flags, label = paste("count > 1 against is_repeated,", label))
  first_time <- unname(got$first == seq_along(got$first))
  expect_identical(unname(got$nth == 1), first_time, label = paste("nth == 1 against first,", label))
  expect_identical(unname(got$group), match(unname(got$first), unique(unname(got$first))), label = paste("group against first,", label))
}

test_that("counts, first positions, occurrences and groups are the base idioms' on awkward vectors of every type", {
  latin1 <- iconv("caf\u00e9", "UTF-8", "latin1")
  inputs <- list(
    c(a = 3L, b = 1L, c = 3L, d = NA, e = 1L, f = NA), c(1.5, NaN, NA, 0, -0, NaN, 1.5, -NaN),
    c("a", "b", "a", NA, NA, ""), c("caf\u00e9", latin1, "x", latin1),  # one text in two encodings
    c(TRUE, NA, FALSE, TRUE, NA), as.raw(c(1, 2, 1, 255, 255)), complex(real = c(1, 1, NA, 0), imaginary = c(0, 0, 1, -0)),
    list(1, "a", 1, NULL, NULL, c(1, 2), c(1, 2), list(1)), list(structure(1, class = "k"), 1, structure(1, class = "k")),
    factor(c("x", "y", "x", NA)), structure(c(1, 2, 1, NA), class = "Date"), matrix(c(1, 2, 1, 2), 2), integer(0), 7, c(x = "only"))
  for (x in inputs) expect_described(x)
  # A POSIXlt time as the time it stands for (fractions of a second too),
  # as its duplicated() method compares it; a class with a method of its
  # own through R.
  lt <- as.POSIXlt(as.POSIXct(c(0, 0.5, 0, 86400, 60, 60), origin = "1970-01-01", tz = "UTC"))
  lt$sec[6] <- 60  # 00:00:60, the time of element 5 in other fields
  lt$min[6] <- 0L
  ct <- as.POSIXct(lt)
  expect_identical(repeat_first(lt), match(ct, ct))
  expect_identical(repeat_count(lt), c(2L, 1L, 2L, 1L, 2L, 2L))
  if (requireNamespace("vctrs", quietly = TRUE)) {
    v <- vctrs::new_vctr(c(3, 1, 3))
    expect_identical(repeat_group(v), c(1L, 2L, 1L))
  }
  set.seed(45)
  for (k in 1:40) expect_described(if (k %% 2) gen_double(sample(1:60, 1)) else gen_integer(sample(1:60, 1)))
})

test_that("each path of the first positions agrees: sorted runs, regions, one large table, strings R compares", {
  set.seed(7)
  big <- sample(c(runif(2.5e6), NA, NaN), 3e6, TRUE)  # a table larger than the caches, read from memory
  ints <- sample(2e6, 3e6, TRUE)
  words <- paste0("k", sample(2e5, 4e5, TRUE))
  sorted <- list(sort(c(3, 1, 3, 2, 2, 2)), sort(c(5L, 1L, 5L), decreasing = TRUE), 1:1e5, sort(rep(c(2.5, -0, 0), 3000)))
  for (x in c(sorted, list(big, ints, words))) {
    plain <- x[seq_along(x)]  # without what R knows
    for (what in names(descriptions)) {
      expect_same(descriptions[[what]](x), describe_by_idiom(plain, what), paste(what, length(x)))
    }
  }
  for (x in list(c(4, 4, 1, 4, 1), c(2L, NA, 2L, 9L), sort(c(1, 2, 2, 3)))) {
    expect_identical(repeat_first(region_only(x, TRUE)), match(x, x))
  }
  # 1:n is its own first position, group and count 1, read without a table.
  expect_same(repeat_group(1:1e6), 1:1e6, "repeat_group(1:1e6)")
  expect_identical(repeat_count(1:10), rep(1L, 10))
})

test_that("data frames, data.tables and tibbles are described by rows, by every path", {
  skip_if_not_installed("data.table")
  d <- data.frame(k = c("a", "b", "a", "a", NA, NA), v = c(1, 2, 1, 1.5, NA, NA), f = factor(c("x", "y", "x", "x", NA, NA)))
  frames <- list(d, d[c("f", "v")], data.frame(i = c(1L, 2L, 1L), l = c(TRUE, NA, TRUE)),  # exact keys
                 d["k"], d[0], data.frame(l = I(list(1, 2, 1)), k = 1),  # one column, none, a list column (R's method)
                 data.table::as.data.table(d), data.frame(t = c(1, 1), u = c(-0, 0)))
  if (requireNamespace("tibble", quietly = TRUE)) frames <- c(frames, list(tibble::as_tibble(d)))
  for (x in frames) expect_described(x, paste(class(x)[1], paste(names(x), collapse = "+")))
  # Integer columns whose sampled ranges multiply below 2^31 and whose full
  # ranges do not (the widest values where no sample falls): hashed, not
  # keyed, or b's digit would weigh 2^32 and drop out of a 32-bit key.
  wide <- data.frame(a = rep(1:10, 100), b = rep(1:20, each = 50))
  wide$a[2:3] <- c(2147483647L, -2147483647L)
  wide <- rbind(wide, wide[1:50, ])
  expect_described(wide, "integer columns of a range past 2^31")
  dt <- data.table::data.table(a = c(2, 1, 2), b = c("x", "y", "x"), key = "a")
  expect_identical(repeat_count(dt), c(1L, 2L, 2L))
  expect_identical(data.table::key(dt), "a")
})

test_that("by chooses the columns that decide, and incomparables never equal anything", {
  skip_if_not_installed("data.table")
  d <- data.frame(id = c(1, 2, 1, 3, 2, NA, NA), day = c("mon", "tue", "wed", NA, "tue", "fri", "fri"), n = 1:7)
  for (by in list("id", 1, c("id", "day"), c(2, 1), "day")) {
    chosen <- d[by]
    for (what in names(descriptions)) {
      expect_identical(descriptions[[what]](d, by = by), describe_by_idiom(chosen, what), label = paste(what, deparse(by)))
    }
    expect_identical(is_repeated(d, by = by), duplicated(chosen) | duplicated(chosen, fromLast = TRUE))
    expect_identical(which_repeated(d, by = by), which(duplicated(chosen) | duplicated(chosen, fromLast = TRUE)))
    expect_identical(repeats(d, by = by), d[duplicated(chosen) | duplicated(chosen, fromLast = TRUE), ])
  }
  # A row with a missing value among the columns compared equals no row.
  missing_row <- is.na(d$id) | is.na(d$day)
  expect_identical(repeat_count(d, by = c("id", "day"), incomparables = NA), ifelse(missing_row, 1L, repeat_count(d, by = c("id", "day"))))
  expect_identical(repeat_first(d, by = "id", incomparables = NA), ifelse(is.na(d$id), seq_len(7), match(d$id, d$id)))
  expect_identical(repeat_group(d, by = "id", incomparables = NA), c(1L, 2L, 1L, 3L, 2L, 4L, 5L))
  expect_identical(is_repeated(d, by = "id", incomparables = NA), !is.na(d$id) & d$id %in% d$id[duplicated(d$id)])
  dt <- data.table::as.data.table(d)
  data.table::setkey(dt, id)
  out <- repeats(dt, by = "day")
  expect_true(data.table::is.data.table(out))
  expect_identical(data.table::key(out), "id")
  # Vectors: values that equal nothing, as duplicated(x, incomparables = NA) takes them.
  x <- c(a = 1, b = NA, c = 1, d = NA, e = 3, f = 3)
  expect_identical(is_repeated(x, incomparables = NA), c(a = TRUE, b = FALSE, c = TRUE, d = FALSE, e = TRUE, f = TRUE))
  both <- duplicated(x, incomparables = c(NA, 3)) | duplicated(x, fromLast = TRUE, incomparables = c(NA, 3))
  expect_identical(unname(is_repeated(x, incomparables = c(NA, 3))), both)
  expect_identical(repeat_count(x, incomparables = NA), c(a = 2L, b = 1L, c = 2L, d = 1L, e = 2L, f = 2L))
  expect_identical(repeat_nth(x, incomparables = 3), c(a = 1L, b = 1L, c = 2L, d = 2L, e = 1L, f = 1L))
  expect_identical(repeats(c(2, NA, 2, NA), incomparables = NA), c(2, 2))
  expect_identical(which_repeated(c(2, NA, 2, NA), incomparables = NA), c(1L, 3L))
})

test_that("integers of a narrow range are described from a table over it, at its bound and past it, alike", {
  # A range of 2^16, or of twice the length, takes the table; one more
  # takes the hash table. NA, factors and incomparable elements on both.
  n <- 40000L
  for (top in c(65536L, 65537L)) {
    x <- c(1L, top, NA, 1L, top, NA, sample(top, 50, TRUE))
    expect_described(x, paste("range", top))
    expect_described(factor(x), paste("factor, range", top))
    off <- is.na(x)
    expected <- lapply(descriptions, function(f) f(as.double(x), incomparables = NA))
    expect_identical(lapply(descriptions, function(f) f(x, incomparables = NA)), expected, label = paste("incomparable NA, range", top))
  }
  for (span in c(2L * n, 2L * n + 1L)) {
    x <- c(1L, span, sample(span, n - 2L, TRUE))
    expect_described(x, paste("range", span, "of", n))
  }
  expect_identical(repeat_count(c(a = 3L, b = 3L, c = NA)), c(a = 2L, b = 2L, c = 1L))
})

test_that("objects answered through R are described with the flags' equality: integer64, classes' own methods, matrix columns", {
  skip_if_not_installed("bit64")
  i64 <- bit64::as.integer64(c(0, NA, 1, 0, NA))
  # By the 64 bits: NA is not 0 (as doubles, NA has the bits of -0).
  expect_identical(is_repeated(i64, incomparables = NA), c(TRUE, FALSE, FALSE, TRUE, FALSE))
  expect_identical(repeat_count(i64, incomparables = bit64::as.integer64(0)), c(1L, 2L, 1L, 1L, 2L))
  expect_identical(repeat_count(i64, incomparables = 0), c(1L, 2L, 1L, 1L, 2L))
  # A double incomparable whose text is not the integer's ("1e+05").
  big <- bit64::as.integer64(c(1e5, 1e5, 7, 7))
  expect_identical(is_repeated(big, incomparables = 1e5), c(FALSE, FALSE, TRUE, TRUE))
  expect_identical(repeat_count(big, incomparables = 1e5), c(1L, 1L, 2L, 2L))
  latin1 <- iconv("caf\u00e9", "UTF-8", "latin1")
  mixed <- data.frame(x = bit64::as.integer64(c(0, NA, 0)), s = c("caf\u00e9", latin1, latin1))  # through R
  expect_identical(repeat_count(mixed), c(2L, 1L, 2L))  # NA is not 0
  expect_identical(is_repeated(mixed), c(TRUE, FALSE, TRUE))
  expect_identical(repeat_count(mixed, by = "s"), c(3L, 3L, 3L))
  expect_identical(repeat_first(data.frame(x = bit64::as.integer64(c(1, NA, 0, 0, NA)), l = I(list(1, 1, 1, 1, 1)))),
                   c(1L, 2L, 3L, 3L, 2L))
  # A class with a duplicated() method of its own, atomic or a data frame:
  # that method's equality, as the flags have it.
  ci <- structure(c("A", "a", "b", "B", "c"), class = "kelvo_caseless")
  registerS3method("duplicated", "kelvo_caseless", function(x, incomparables = FALSE, ...) duplicated(tolower(unclass(x))))
  expect_identical(is_repeated(ci), c(TRUE, TRUE, TRUE, TRUE, FALSE))
  expect_identical(repeat_count(ci), c(2L, 2L, 2L, 2L, 1L))
  expect_identical(repeat_group(ci), c(1L, 1L, 2L, 2L, 3L))
  keyed <- structure(data.frame(a = c(1, 1, 2), b = c("x", "y", "z")), class = c("kelvo_keyed", "data.frame"))
  registerS3method("duplicated", "kelvo_keyed", function(x, incomparables = FALSE, ...) duplicated(x$a))
  expect_identical(repeat_count(keyed), c(2L, 2L, 1L))
  if (requireNamespace("vctrs", quietly = TRUE)) {
    r <- vctrs::new_rcrd(list(a = c(1, 1, 2, 1), b = c("x", "x", "y", "z")))  # its method ignores fromLast
    expect_identical(repeat_count(r), c(2L, 2L, 1L, 1L))
    expect_identical(repeat_first(r), c(1L, 1L, 3L, 4L))
  }
  # A matrix column compared by its rows, as R's method splits it.
  d <- data.frame(a = c(1, 1, 2))
  d$m <- matrix(c(1, 1, 2, 5, 5, 6), 3)
  for (x in list(d, d["m"])) {
    expect_identical(repeat_count(x), c(2L, 2L, 1L))
    expect_identical(repeat_count(x, incomparables = NA), c(2L, 2L, 1L))
  }
})

test_that("objects R alone compared before are described in the compiled code, as identical() and R's methods compare them", {
  latin1 <- function(s) iconv(s, "UTF-8", "latin1")
  set.seed(52)
  nested <- data.frame(id = 1:30)
  nested$data <- lapply(sample(4, 30, TRUE), function(v) data.frame(v = v))
  inputs <- list(
    named_scalars = lapply(sample(5, 40, TRUE), function(v) c(a = v)),
    named_or_not = list(c(a = 1), 1, c(b = 1), c(a = 1), 1),
    classed_elements = list(as.Date("2024-01-01"), 19723, as.Date("2024-01-01"), factor("a"), factor("a")),
    frames_in_a_list = list(data.frame(v = 1), data.frame(v = 2), data.frame(v = 1), data.frame(w = 1)),
    nested_lists = list(list(1, "a"), list(1, "a"), list(1, list("a")), list(1, list("a")), NULL),
    strings_in_a_list = list("caf\u00e9", latin1("caf\u00e9"), c("x", latin1("\u00e9t\u00e9")), c("x", "\u00e9t\u00e9")),
    functions_and_environments = list(sum, globalenv(), sum, emptyenv(), globalenv()),
    text_under_two_marks = data.frame(s = c("caf\u00e9", latin1("caf\u00e9"), "x", latin1("caf\u00e9")), k = c(1, 1, 1, 2)),
    list_column = data.frame(k = c(1, 1, 2, 1), l = I(list(c(a = 1), c(a = 1), 1, 1))))
  for (name in names(inputs)) {
    x <- inputs[[name]]
    expect_described(x, name)
    # The compiled code answered: the routine gives every description.
    expect_false(is.null(.Call(kelvo:::C_repeat_numbers, x, "group", is.data.frame(x), NULL)), label = name)
  }
  for (what in names(descriptions)) {
    expect_identical(descriptions[[what]](nested, by = "data"), describe_by_idiom(nested["data"], what), label = what)
  }
  # A POSIXlt, alone and as a column, as the times it stands for.
  lt <- as.POSIXlt(as.POSIXct(c(0, 60, 0, NA, 60, NA), origin = "1970-01-01", tz = "UTC"))
  lt$sec[5] <- 60
  lt$min[5] <- 0L
  ct <- as.POSIXct(lt)
  expect_identical(is_repeated(lt), duplicated(ct) | duplicated(ct, fromLast = TRUE))
  expect_identical(repeat_group(lt), match(ct, unique(ct)))
  d <- data.frame(k = c(1, 1, 1, 2, 1, 2))
  d$t <- lt
  expect_identical(repeat_first(d), match(paste(d$k, ct), paste(d$k, ct)))
  expect_identical(repeat_count(d, incomparables = NA), c(2L, 2L, 2L, 1L, 2L, 1L))
  # A version by its numbers.
  v <- numeric_version(c("1.0", "1.0.1", "1.0", "2"))
  expect_identical(repeat_count(v), c(2L, 1L, 2L, 1L))
})

test_that("incomparables follow one rule for vectors, lists and frames: a value among them, as duplicated() finds it", {
  both <- function(x, inc) duplicated(x, incomparables = inc) | duplicated(x, fromLast = TRUE, incomparables = inc)
  l <- list(NA, NA, 1, 1, "a", "a", NA_real_, NA_real_)
  for (inc in list(NA, list(1), list(NA, "a"), NA_real_)) {
    expect_identical(is_repeated(l, incomparables = inc), both(l, inc), label = deparse(inc))
    counts <- repeat_count(l, incomparables = inc)
    expect_identical(counts > 1L, both(l, inc), label = deparse(inc))
  }
  # NaN is not NA, in a vector and in a column alike; a frame takes any
  # values, each column by its own.
  x <- c(NaN, NaN, NA, NA, 1, 1)
  d <- data.frame(x = x, y = c("", "", "a", "a", "", "a"))
  expect_identical(is_repeated(d["x"], incomparables = NA), is_repeated(x, incomparables = NA))
  expect_identical(is_repeated(d["x"], incomparables = NA), c(TRUE, TRUE, FALSE, FALSE, TRUE, TRUE))
  expect_identical(repeat_count(d, incomparables = ""), c(1L, 1L, 2L, 2L, 1L, 1L))
  expect_identical(repeat_count(d, incomparables = c(NA, 1)), c(2L, 2L, 1L, 1L, 1L, 1L))
  # Matrix, data-frame and POSIXlt columns, first or not: the rows are the
  # frame's, and a missing value anywhere in such a column makes its row
  # incomparable.
  for (column in c("m", "p", "t")) for (first in c(TRUE, FALSE)) {
    f <- data.frame(k = c(1, 1, 1, 1, 1, 1))
    f$m <- matrix(c(1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6), 6)
    f$p <- data.frame(u = c(1, 1, 2, 2, 3, 3))
    f$t <- as.POSIXlt(rep("2024-01-01", 6), tz = "UTC")
    # A missing value in the first two rows of one of them.
    if (column == "m") f$m[1:2, 2] <- NA
    if (column == "p") f$p$u[1:2] <- NA
    if (column == "t") f$t[1:2] <- NA
    if (first) f <- f[c(column, setdiff(names(f), column))]
    label <- paste(column, if (first) "first" else "later")
    expect_identical(repeat_count(f), rep(2L, 6), label = label)
    expect_identical(repeat_count(f, incomparables = NA), c(1L, 1L, 2L, 2L, 2L, 2L), label = label)
    expect_identical(is_repeated(f, incomparables = NA), c(FALSE, FALSE, TRUE, TRUE, TRUE, TRUE), label = label)
  }
})

test_that("every frame is answered: no column, packed columns, grouped_df, and the last copy kept", {
  # Rows and no columns: every row equals every other, on every R.
  for (n in c(0L, 1L, 2L, 5L)) {
    d <- data.frame(row.names = seq_len(n))
    expect_identical(is_repeated(d), rep(n > 1L, n))
    expect_identical(repeat_count(d), rep(n, n))
    expect_identical(repeat_first(d), rep(1L, n))
    expect_identical(repeat_first(d, from_last = TRUE), rep(n, n))
    expect_identical(repeat_nth(d), seq_len(n))
    expect_identical(repeat_group(d), rep(1L, n))
    expect_identical(nrow(repeats(d)), if (n > 1L) n else 0L)
  }
  d <- data.frame(a = 1:3)
  d$n <- repeat_count(data.frame(row.names = 1:3))
  expect_identical(d$n, rep(3L, 3))
  # A packed data-frame column by its rows, as the same columns unpacked.
  pk <- data.frame(a = c(1, 1, 2, 2))
  pk$p <- data.frame(u = c("x", "x", "y", "z"), v = c(1, 1, 1, 1))
  flat <- data.frame(a = pk$a, u = pk$p$u, v = pk$p$v)
  for (what in names(descriptions)) expect_identical(descriptions[[what]](pk), descriptions[[what]](flat), label = what)
  expect_identical(is_repeated(pk), c(TRUE, TRUE, FALSE, FALSE))
  expect_identical(is_repeated(pk, by = "p"), c(TRUE, TRUE, FALSE, FALSE))
  # The last copy of each value, as duplicated(fromLast = TRUE) keeps it,
  # and the occurrences counted back from it.
  set.seed(3)
  for (x in list(sample(c(3, 1, NA, NaN), 30, TRUE), sample(letters[1:4], 30, TRUE), c(a = 2L, b = 2L, c = 1L),
                 data.frame(k = sample(3, 20, TRUE), v = sample(c("x", "y"), 20, TRUE)), sample(200, 500, TRUE))) {
    n <- NROW(x)
    last <- repeat_first(x, from_last = TRUE)
    expect_identical(unname(last != seq_len(n)), as.vector(duplicated(x, fromLast = TRUE)))
    reversed <- if (is.data.frame(x)) x[n:1, , drop = FALSE] else unname(x[n:1])
    expect_identical(unname(last), n + 1L - repeat_first(reversed)[n:1])
    expect_identical(unname(repeat_nth(x, from_last = TRUE)), repeat_nth(reversed)[n:1])
    expect_identical(names(last), if (!is.data.frame(x)) names(x))
  }
  expect_identical(repeat_nth(c(5, 5, NA, 5), incomparables = 5, from_last = TRUE), c(1L, 1L, 1L, 1L))
  skip_if_not_installed("dplyr")
  # A grouped_df: counts, occurrences and groups within its groups.
  g <- dplyr::group_by(data.frame(g = c(1, 1, 2, 2, 1), v = c(5, 5, 5, 6, 5)), g)
  expect_identical(repeat_count(g, by = "v"), dplyr::add_count(g, v)$n)
  expect_identical(repeat_nth(g, by = "v"), dplyr::mutate(dplyr::group_by(g, v, .add = TRUE), r = dplyr::row_number())$r)
  expect_identical(repeat_group(g, by = "v"), c(1L, 1L, 2L, 3L, 1L))
  expect_identical(is_repeated(g, by = "v"), c(TRUE, TRUE, FALSE, FALSE, TRUE))
  expect_identical(repeat_count(g), repeat_count(data.frame(g = g$g, v = g$v)))
})

test_that("repeats() hunts duplicates in one call: counted and sorted as janitor's get_dupes() lists them", {
  x <- data.frame(id = c(3, 1, 3, 2, 1, 3, 4), day = c("b", "a", "b", "c", "a", "b", "d"), n = 1:7)
  got <- repeats(x, by = c("id", "day"), count = "dupe_count", sort = TRUE)
  counts <- ave(seq_len(7), x$id, x$day, FUN = length)
  keep <- counts > 1
  want <- x[keep, ][order(-counts[keep], x$id[keep], x$day[keep]), ]
  want$dupe_count <- counts[keep][order(-counts[keep], x$id[keep], x$day[keep])]
  expect_identical(got, want)
  expect_identical(repeats(x, by = "id", count = "k")$k, c(3L, 2L, 3L, 2L, 3L))
  expect_identical(repeats(x, by = "id", sort = TRUE)$n, c(1L, 3L, 6L, 2L, 5L))
  expect_identical(repeats(c(b = 2, a = 1, c = 2, d = 1, e = 2), sort = TRUE), c(b = 2, c = 2, e = 2, a = 1, d = 1))
  expect_identical(repeats(x, incomparables = 3, by = "id", count = "k")$k, c(2L, 2L))
  if (requireNamespace("janitor", quietly = TRUE)) {
    dupes <- suppressMessages(janitor::get_dupes(x, id, day))
    plain <- function(d) {
      d <- as.data.frame(d)[c("id", "day", "dupe_count", "n")]
      rownames(d) <- NULL
      d
    }
    expect_identical(plain(got), plain(dupes))
  }
  if (requireNamespace("tibble", quietly = TRUE)) {
    tb <- repeats(tibble::as_tibble(x), by = "id", count = "dupe_count", sort = TRUE)
    expect_s3_class(tb, "tbl_df")
    expect_identical(tb$dupe_count, c(3L, 3L, 3L, 2L, 2L))
  }
  skip_if_not_installed("data.table")
  dt <- data.table::as.data.table(x)
  data.table::setkey(dt, id)
  out <- repeats(dt, by = "day", count = "dupe_count", sort = TRUE)
  expect_true(data.table::is.data.table(out))
  expect_identical(out$dupe_count, c(3L, 3L, 3L, 2L, 2L))
  out[, extra := 1]  # takes := at once
  expect_identical(out$extra, rep(1, 5))
  kept <- repeats(dt, count = "dupe_count", by = "day")
  expect_identical(data.table::key(kept), "id")
})

# What the seven functions promise of rows (or elements) whose values are
# the rows of `keys` (a plain data frame or a vector), each row flagged in
# `off` equal to nothing: from match() on the rows pasted into one string
# each (the fixtures hold no such string twice by accident).
promised_by_match <- function(keys, off) {
  key <- if (is.data.frame(keys)) do.call(paste, c(unname(as.list(keys)), sep = "\r")) else keys
  n <- length(key)
  m <- match(key, key)
  if (!is.null(off)) m[off] <- which(off)
  count <- tabulate(m, n)[m]
  nth <- as.integer(ave(seq_len(n), m, FUN = seq_along))
  list(flags = count > 1L, count = count, first = m, nth = nth, group = match(m, unique(m)),
       last = as.integer(ave(seq_len(n), m, FUN = max)), nth_last = count - nth + 1L)
}

test_that("every argument of the seven, on every container the resolver takes, keeps the answers of the plain rows", {
  d <- data.frame(k = c(1, 2, 1, NA, 2, NA, 1), s = c("x", "y", "x", "z", "q", "z", "x"))
  # The same rows in other containers: s packed into a data-frame column,
  # the frame as a data.table, a tibble.
  packed <- data.frame(k = d$k)
  packed$p <- data.frame(s = d$s)
  containers <- list(frame = d, packed = packed)
  if (requireNamespace("data.table", quietly = TRUE)) containers$data.table <- data.table::as.data.table(d)
  if (requireNamespace("tibble", quietly = TRUE)) containers$tibble <- tibble::as_tibble(d)
  args <- list(list(), list(by = "k"), list(by = 2), list(incomparables = NA), list(by = "s", incomparables = "q"),
               list(by = c("s", "k"), incomparables = NA))
  plain_by <- function(a) if (is.null(a$by)) names(d) else names(d)[if (is.numeric(a$by)) a$by else match(a$by, names(d))]
  for (name in names(containers)) for (a in args) {
    x <- containers[[name]]
    keys <- d[plain_by(a)]
    off <- if (!is.null(a$incomparables)) Reduce(`|`, lapply(keys, function(col) col %in% a$incomparables))
    want <- promised_by_match(keys, off)
    label <- paste(name, deparse(a))
    given <- a
    if (name == "packed" && is.character(a$by)) given$by[a$by == "s"] <- "p"  # (s packed into p)
    call <- function(f, ...) do.call(f, c(list(x), given, list(...)))
    expect_identical(call(is_repeated), want$flags, label = label)
    expect_identical(call(which_repeated), which(want$flags), label = label)
    out <- call(repeats)
    expect_identical(class(out), class(x), label = label)
    expect_identical(nrow(out), sum(want$flags), label = label)
    expect_identical(call(repeat_count), want$count, label = label)
    expect_identical(call(repeat_first), want$first, label = label)
    expect_identical(call(repeat_first, from_last = TRUE), want$last, label = label)
    expect_identical(call(repeat_nth), want$nth, label = label)
    expect_identical(call(repeat_nth, from_last = TRUE), want$nth_last, label = label)
    expect_identical(call(repeat_group), want$group, label = label)
    counted <- call(repeats, count = "dupe_count", sort = TRUE)
    expect_identical(counted$dupe_count, sort(want$count[want$flags], decreasing = TRUE), label = label)
  }
  # Vectors and lists, named: the same answers, named after x.
  v <- setNames(d$s, letters[1:7])
  for (x in list(v, factor(v), as.list(v))) for (a in list(list(), list(incomparables = "q"), list(incomparables = NA))) {
    label <- paste(class(x)[1], deparse(a))
    want <- promised_by_match(unname(d$s), if (length(a)) d$s %in% a$incomparables)
    named <- function(got) setNames(got, letters[1:7])
    call <- function(f, ...) do.call(f, c(list(x), a, list(...)))
    expect_identical(call(is_repeated), named(want$flags), label = label)
    expect_identical(call(which_repeated), which(named(want$flags)), label = label)
    expect_identical(call(repeats), x[want$flags], label = label)
    expect_identical(call(repeat_count), named(want$count), label = label)
    expect_identical(call(repeat_first, from_last = TRUE), named(want$last), label = label)
    expect_identical(call(repeat_nth, from_last = TRUE), named(want$nth_last), label = label)
    expect_identical(call(repeat_group), named(want$group), label = label)
  }
  skip_if_not_installed("dplyr")
  # A grouped_df: its groups join `by`.
  g <- dplyr::group_by(d, s)
  for (a in list(list(by = "k"), list(by = "k", incomparables = NA))) {
    off <- if (length(a) > 1L) is.na(d$k)
    want <- promised_by_match(d[c("s", "k")], off)
    label <- deparse(a)
    call <- function(f, ...) do.call(f, c(list(g), a, list(...)))
    expect_identical(call(is_repeated), want$flags, label = label)
    expect_identical(call(repeat_count), want$count, label = label)
    expect_identical(call(repeat_nth), want$nth, label = label)
    expect_s3_class(call(repeats), "grouped_df")
  }
})

test_that("a class's own duplicated() method that agrees with the storage is asked twice, not pair by pair", {
  calls <- 0
  registerS3method("duplicated", "kelvo_counted", function(x, incomparables = FALSE, ...) {
    calls <<- calls + 1
    duplicated(unclass(x))
  })
  registerS3method("duplicated", "kelvo_coarse", function(x, incomparables = FALSE, ...) duplicated(unclass(x) %/% 10))
  set.seed(9)
  v <- sample(c(NA, 1:40), 300, TRUE)
  counted <- structure(v, class = "kelvo_counted")
  coarse <- structure(v, class = "kelvo_coarse")
  for (what in c("first", "count", "nth", "group")) {
    calls <- 0
    got <- descriptions[[what]](counted)
    expect_lte(calls, 2)  # the two checks of the storage's groups
    expect_identical(got, described_by_duplicated(counted, what), label = what)
    # A method coarser than the storage: its own answer, pair by pair.
    expect_identical(descriptions[[what]](coarse), describe_by_idiom(v %/% 10, what), label = paste("coarse", what))
  }
  expect_identical(repeat_first(coarse, from_last = TRUE) != seq_along(v), duplicated(rev(unclass(coarse) %/% 10))[300:1])
  # A frame whose class has a method of its own, by one column.
  registerS3method("duplicated", "kelvo_by_a", function(x, incomparables = FALSE, ...) duplicated(x$a))
  f <- structure(data.frame(a = c(1, 1, 2, 1), b = c("x", "y", "x", "x")), class = c("kelvo_by_a", "data.frame"))
  expect_identical(repeat_count(f), c(3L, 3L, 1L, 3L))
  f2 <- structure(data.frame(a = c(1, 1, 2, 1), b = c("x", "y", "x", "x")), class = c("kelvo_counted", "data.frame"))
  registerS3method("duplicated", "kelvo_counted", function(x, incomparables = FALSE, ...) {
    calls <<- calls + 1
    duplicated(as.data.frame(unclass(x)))
  })
  calls <- 0
  expect_identical(repeat_count(f2), c(2L, 1L, 1L, 2L))
  expect_lte(calls, 4)
})
