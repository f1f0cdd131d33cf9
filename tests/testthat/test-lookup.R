# One input looked up in another (R/lookup.R, src/lookup.cpp): match() and
# %in% on every type, conversion and encoding, the table's ways, rows
# against vctrs and pasted rows, and the refusals' edges.

lookup_way <- function(table) .Call(kelvo:::C_lookup_way, table)

# The three functions against match(), %in% and which(), names kept as the
# family keeps them. An element among the incomparables (as %in% finds it)
# matches nothing: match(incomparables = ) takes a factor by its codes, and
# misses some NaN after removing another value from its table.
expect_matches <- function(x, table, label, incomparables = NULL) {
  want <- match(x, table)
  if (!is.null(incomparables) && !identical(incomparables, FALSE)) want[x %in% incomparables] <- NA
  if (length(dim(x)) < 2) names(want) <- names(x)
  expect_identical(position_in(x, table, incomparables = incomparables), want, label = label)
  want0 <- replace(want, is.na(want), 0L)
  expect_identical(position_in(x, table, nomatch = 0L, incomparables = incomparables), want0, label = label)
  expect_identical(position_in(x, table, nomatch = -7, incomparables = incomparables),
                   replace(want0, want0 == 0L, -7L), label = label)
  flags <- want0 > 0L
  expect_identical(is_in(x, table, incomparables = incomparables), flags, label = label)
  expect_identical(which_in(x, table, incomparables = incomparables), named_positions(flags, x), label = label)
}

test_that("vectors of every type are looked up as match() looks them up, in place and from memory", {
  set.seed(71)
  specials <- nan_payloads()
  cases <- list(
    doubles = function(n) sample(c(specials, sample(n, n, TRUE) + 0.5), n, TRUE),
    narrow_integers = function(n) sample(c(NA, -5:(n %/% 2)), n, TRUE),
    wide_integers = function(n) sample(c(NA, sample(.Machine$integer.max, n), -.Machine$integer.max), n, TRUE),
    logicals = function(n) sample(c(TRUE, FALSE, NA), n, TRUE),
    strings = function(n) sample(c(NA, "NA", "", paste0("s", seq_len(n))), n, TRUE),
    complex = function(n) complex(real = sample(c(NA, NaN, 0, -0, 1:5), n, TRUE), imaginary = sample(c(NA, 0, -0, 2), n, TRUE)))
  for (name in names(cases)) {
    for (n in c(0, 1, 50, 3e3)) {
      table <- cases[[name]](n)
      x <- c(cases[[name]](n), table[seq_len(min(n, 10))])
      if (length(x)) names(x) <- paste0("e", seq_along(x))
      expect_matches(x, table, paste(name, n))
      expect_matches(unname(x), table, paste(name, n, "unnamed"))
    }
  }
  # Tables of 2^21 slots and more are read from memory, fetching ahead.
  table <- sample(2e6, 1e6) + 0.25
  x <- c(table[1], sample(table, 5e4), sample(2e6, 5e4) + 0.75, NA, -0, table[1e6])
  expect_identical(position_in(x, table), match(x, table))
  words <- paste0("w", sample(3e6, 1e6))
  x <- c(sample(words, 5e4), paste0("v", 1:5e4))
  expect_identical(position_in(x, words), match(x, words))
  expect_identical(position_in(integer(0), 1:3), integer(0))
  expect_identical(is_in(c(a = 1), numeric(0)), c(a = FALSE))
  expect_identical(which_in(1:3, NULL), integer(0))
})

test_that("a table of integers over a narrow range is read as an array, up to its bounds", {
  set.seed(72)
  # narrow_range(): a range of up to twice the number of elements, or of
  # up to 2^16 values.
  inside <- c(1L, 80000L, sample(80000L, 39998L, TRUE))   # 40000 elements over 80000 values
  wide <- c(1L, 80001L, sample(80000L, 39998L, TRUE))     # over 80001
  spread <- c(0L, 65535L, sample(100L, 20L, TRUE))        # 2^16 values, few elements
  beyond <- c(0L, 65536L, sample(100L, 20L, TRUE))
  expect_identical(lapply(list(wide, inside, spread, beyond, c(TRUE, NA), 1:1e6, c(NA_integer_, NA)), lookup_way),
                   list("hashed", "narrow", "narrow", "hashed", "narrow", "narrow", "narrow"))
  x <- c(NA, -1L, 0L, 1L, 4095L, 4096L, 4097L, 80000L, 80001L, 65535L, 65536L, .Machine$integer.max, -.Machine$integer.max, sample(81000L, 500L, TRUE))
  for (table in list(wide, inside, spread, beyond, c(NA, 3L, 3L), c(NA_integer_, NA), c(.Machine$integer.max, NA),
                     c(-.Machine$integer.max, 3L), 5:1e5, rev(1:3e4),
                     # 4096 entries with NA's, the most held on the stack, and one more
                     c(1L, 4095L, NA, 7L), c(1L, 4096L, NA, 7L)))
    expect_matches(x, table, paste(head(table), collapse = " "))
  expect_matches(c(TRUE, NA, FALSE), c(NA, TRUE), "logicals")
  expect_matches(c(TRUE, NA, FALSE), logical(0), "empty logical table")
  # A compact sequence and a vector read by region only.
  expect_identical(position_in(c(0L, 7L, 1e6L, NA), 1:1e6), c(NA, 7L, 1e6L, NA))
  big <- sample(c(NA, 1:5e3), 2e4, TRUE)
  expect_identical(position_in(region_only(big), region_only(rev(big))), match(big, rev(big)))
  dbl <- big + 0.5
  expect_identical(position_in(region_only(dbl), region_only(rev(dbl))), match(dbl, rev(dbl)))
  txt <- as.character(big)
  expect_identical(position_in(region_only(txt), region_only(rev(txt))), match(txt, rev(txt)))
})

test_that("conversions are match()'s: factors by labels, numbers against text, integers against doubles, classes by mtfrm()", {
  f <- factor(c("b", NA, "a", "c"), levels = c("c", "b", "a"))
  g <- factor(c("a", "z", NA, "b"))
  lt <- as.POSIXlt(c("2024-01-01 10:00", NA, "2024-03-01"), tz = "UTC")
  pairs <- list(
    factors = list(f, g), factor_text = list(f, c("a", NA, "b")), text_factor = list(c("a", "q", NA), g),
    numbers_text = list(c(1e5, 0.1 + 0.2, 1, NA, NaN, -0), c("1e+05", "0.3", "1", "NA", "NaN", "0")),
    integers_doubles = list(c(1L, NA, 3L, -2L), c(3, 1.5, NA, 1, -2)), doubles_integers = list(c(1, 1.5, NA, NaN), c(NA, 1L)),
    logical_numbers = list(c(TRUE, FALSE, NA), c(0, 1, NA)), logical_text = list(c(TRUE, NA), c("TRUE", "NA")),
    complex_numbers = list(c(1 + 0i, 2 + 1i, NA), c(2, 1, NA)), raw = list(as.raw(c(1, 2, 255)), as.raw(c(255, 1))),
    raw_text = list(as.raw(c(1, 16)), c("10", "01")), lists = list(list(1, "a", 2L, NULL, c(1, 2)), list(2, 1L, "a", c(1, 2))),
    list_text = list(list("a", 1), c("1", "a")), null = list(NULL, 1:3), dates = list(as.Date("2024-01-01") + c(0, 0.5, 2, NA), as.Date("2024-01-01") + c(2, 0.5)),
    date_number = list(as.Date("2024-01-01"), 19723), posixct = list(as.POSIXct(c(0, 60, NA), origin = "1970-01-01", tz = "UTC"), as.POSIXct(c(60, NA), origin = "1970-01-01", tz = "UTC")),
    posixlt = list(lt, rev(lt)), matrix = list(matrix(c(1, 2, 3, 1), 2), c(3, 1)))
  for (name in names(pairs)) expect_matches(pairs[[name]][[1]], pairs[[name]][[2]], name)
  # Named elements keep their names, as the family's flags keep them.
  expect_identical(position_in(c(a = "x", b = "y"), factor("y")), c(a = NA, b = 1L))
  # A class with its own mtfrm() method is looked up by what it gives.
  registerS3method("mtfrm", "kelvo_parity", function(x) as.character(unclass(x) %% 2), envir = baseenv())
  odd <- structure(c(1, 2, 3, 4), class = "kelvo_parity")
  expect_matches(odd, structure(c(7, 9), class = "kelvo_parity"), "mtfrm method")
  expect_identical(position_in(odd, structure(8, class = "kelvo_parity")), c(NA, 1L, NA, 1L))
})

test_that("incomparables match nothing, converted as match() converts them", {
  x <- c(1, NA, 2, 3, NaN)
  for (inc in list(NA, c(2, NaN), "3", FALSE, NULL, factor("2"))) expect_matches(x, c(3, 2, NA, NaN, 1), deparse(inc), inc)
  expect_matches(c("a", "b", NA), c(NA, "b", "a"), "strings", incomparables = c("a", NA))
  expect_matches(factor(c("a", "b")), c("b", "a"), "factor", incomparables = "b")
})

test_that("text is equal across encodings, marks noted before and after the first one met", {
  e_utf8 <- "caf\u00e9"
  e_latin1 <- latin1(e_utf8)
  unmarked <- e_utf8
  Encoding(unmarked) <- "unknown"  # the same bytes, native text in a UTF-8 locale
  cases <- list(
    list(c(e_utf8, "a", NA), c("b", e_latin1, NA)),
    list(c(e_latin1, "b"), c(e_utf8, "b")),
    list(c("x", e_utf8), c("x", "y", e_latin1, "z")),
    # A native string met before the first mark, in the table and in x.
    list(c(unmarked, "q"), c(unmarked, "a", e_latin1)),
    list(c("a", unmarked, e_latin1), c("a", "b")),
    list(c(unmarked, e_utf8), c(e_utf8, "k")),
    # A table of native text alone, unmarked: x's marked strings are read.
    list(c(e_utf8, "k", e_latin1), c(unmarked, "k")))
  skip_if_not(l10n_info()[["UTF-8"]], "native text is UTF-8 only in a UTF-8 locale")
  for (k in seq_along(cases)) expect_matches(cases[[k]][[1]], cases[[k]][[2]], paste("case", k))
  # Many strings, one of another encoding among them late in x.
  table <- c(paste0("k", 1:5000), e_utf8)
  x <- c(paste0("k", sample(6000)), e_latin1)
  expect_matches(x, table, "late latin1")
  expect_identical(position_in(e_latin1, table), 5001L)
})

test_that("integer64 is compared by its 64 bits, against integers and whole doubles by value", {
  skip_if_not_installed("bit64")
  i64 <- bit64::as.integer64
  big <- i64(c("9007199254740993", "9007199254740992", NA, "-1", "0"))
  expect_identical(position_in(big, rev(big)), 5:1)
  expect_identical(position_in(i64(c("9007199254740993", "1")), i64("9007199254740992")), c(NA_integer_, NA))
  # (The bits of NA are those of -0: NA matches NA and 0 matches 0, never each other.)
  expect_identical(position_in(i64(c(NA, 0)), i64(c(0, NA))), c(2L, 1L))
  expect_identical(position_in(i64(c(1, 2, NA, 5)), c(2.5, 2, NaN, NA, 1L, 5)), c(5L, 2L, 4L, 6L))
  expect_identical(position_in(c(2.5, 2, NaN, NA, 5, 2^70), i64(c(5, 2, NA))), c(NA, 2L, NA, 3L, 1L, NA))
  expect_identical(position_in(c(3L, NA, 7L), i64(c(7, 3))), c(2L, NA, 1L))
  expect_identical(is_in(i64(c(5, 6)), c("5", "7")), c(TRUE, FALSE))
  expect_identical(which_in(i64(1:4), c(2, 4.5, 4)), c(2L, 4L))
})

test_that("rows are looked up by the columns of x, as vctrs::vec_match() and pasted rows find them", {
  set.seed(73)
  n <- 400
  x <- data.frame(id = sample(c(NA, 1:30), n, TRUE), s = sample(c(NA, "NA", letters[1:5]), n, TRUE),
                  d = sample(c(0.5, NA, NaN, 2), n, TRUE))
  table <- x[sample(n, 150), c("d", "s", "id")]
  table$extra <- seq_len(nrow(table))
  want <- found_promised(x, table)
  expect_identical(position_in(x, table), want)
  expect_identical(is_in(x, table), !is.na(want))
  expect_identical(which_in(x, table), which(!is.na(want)))
  if (requireNamespace("vctrs", quietly = TRUE)) expect_identical(position_in(x, table), vctrs::vec_match(x, table[names(x)]))
  expect_identical(position_in(x, table, by = c("s", "id")), found_promised(x[c("s", "id")], table))
  expect_identical(position_in(x, table, by = 2), found_promised(x["s"], table))
  expect_identical(position_in(x, table, nomatch = 0L), replace(want, is.na(want), 0L))
  # incomparables = NA: a row with NA (not NaN) matches nothing.
  off <- Reduce(`|`, lapply(x, function(col) col %in% NA))
  expect_identical(position_in(x, table, incomparables = NA), replace(want, off, NA))
  # The same rows in other containers, and columns that compare as vctrs
  # combines them: integers with doubles, factors with factors or text.
  kinds <- list(frame = identity, factor = function(d) transform(d, s = factor(s)),
                double_id = function(d) transform(d, id = as.double(id)))
  if (requireNamespace("tibble", quietly = TRUE)) kinds$tibble <- tibble::as_tibble
  if (requireNamespace("data.table", quietly = TRUE)) kinds$data.table <- data.table::as.data.table
  for (kx in names(kinds)) for (kt in names(kinds)) {
    expect_identical(position_in(kinds[[kx]](x), kinds[[kt]](table)), want, label = paste(kx, "in", kt))
  }
  # Packed and matrix columns by their own columns.
  px <- data.frame(id = x$id)
  px$p <- data.frame(s = x$s, d = x$d)
  pt <- data.frame(id = table$id)
  pt$p <- data.frame(d = table$d, s = table$s)
  expect_identical(position_in(px, pt), want)
  mx <- data.frame(k = 1:3)
  mx$m <- matrix(c(1, 2, 3, 4, 5, 6), 3)
  mt <- mx[c(3, 1), ]
  expect_identical(position_in(mx, mt), c(2L, NA, 1L))
  # Lists, dates, integer64 and factors of other levels as columns.
  lx <- data.frame(k = 1:3)
  lx$l <- list(1, "a", c(1, 2))
  lt <- lx[c(3, 2), ]
  expect_identical(position_in(lx, lt), c(NA, 2L, 1L))
  dx <- data.frame(day = as.Date("2024-01-01") + 0:2, f = factor(c("a", "b", "a")))
  dt <- data.frame(f = factor(c("a", "q"), levels = c("q", "a")), day = as.Date("2024-01-01") + c(2, 0))
  expect_identical(position_in(dx, dt), c(NA, NA, 1L))
  expect_identical(position_in(dx, dt, by = "f"), c(1L, NA, 1L))
  if (requireNamespace("bit64", quietly = TRUE)) {
    ix <- data.frame(k = bit64::as.integer64(c("9007199254740993", "1")), s = c("a", "b"))
    it <- data.frame(s = c("a", "a"), k = bit64::as.integer64(c("9007199254740992", "9007199254740993")))
    expect_identical(position_in(ix, it), c(2L, NA))
  }
  # Durations in other units, by their lengths.
  hx <- data.frame(d = as.difftime(c(60, 30, NA), units = "mins"))
  hx$k <- 1:3
  ht <- data.frame(k = c(3L, 1L), d = as.difftime(c(NA, 1), units = "hours"))
  expect_identical(position_in(hx, ht), c(2L, NA, 1L))
  # Text in two encodings, in one column.
  ex <- data.frame(s = c("caf\u00e9", "b"), k = 1:2)
  et <- data.frame(s = latin1("caf\u00e9"), k = 1L)
  expect_identical(position_in(ex, et), c(1L, NA))
})

test_that("frames without columns or rows are answered as vctrs answers them", {
  empty_cols <- data.frame(a = 1:3)[, 0]
  expect_identical(position_in(empty_cols, data.frame(a = 1:2)[, 0]), c(1L, 1L, 1L))
  expect_identical(position_in(empty_cols, data.frame(a = 1)[0, , drop = FALSE][, 0]), rep(NA_integer_, 3))
  expect_identical(position_in(data.frame(a = 1)[0, , drop = FALSE], data.frame(a = 1:3)), integer(0))
  expect_identical(position_in(data.frame(a = c(2, 5)), data.frame(a = 1:3)[0, , drop = FALSE]), c(NA_integer_, NA))
  expect_identical(which_in(data.frame(a = c(2, 5)), data.frame(a = 1:3)), 1L)
  # x's first row missing from table is its own first occurrence, one past
  # the table's rows.
  expect_identical(which_in(data.frame(a = c(5, 2, 5)), data.frame(a = 1:3)), 2L)
  expect_identical(which_in(data.frame(a = c(5, 2), b = "k"), data.frame(a = 1:3, b = "k")), 2L)
  expect_identical(is_in(data.frame(a = c(5, 2), b = "k"), data.frame(b = "k", a = 1:3)), c(FALSE, TRUE))
})

test_that("chunks of x shared among threads give the same answers for any number of threads", {
  set.seed(74)
  # Two chunks of 2^15 elements and more are shared; strings in a table of
  # ASCII text read no mark of x's, others those of x's strings it lacks.
  n <- 2^17 + 5
  words <- paste0("w", 1:1e5)
  accented <- c(words, "caf\u00e9")
  inputs <- list(
    integers = list(sample(1e9, n, TRUE), sample(1e9, 5e4)),
    doubles = list(sample(1e5, n, TRUE) + 0.5, sample(2e5, 5e4) + 0.5),
    ascii = list(sample(c(words, paste0("v", 1:100)), n, TRUE), sample(words, 5e4)),
    accented = list(sample(c(accented, "na\u00efve"), n, TRUE), accented),
    latin1_in_x = list(c(sample(words, n, TRUE), latin1("caf\u00e9")), accented),
    latin1_in_table = list(c(sample(accented, n, TRUE)), c(words, latin1("caf\u00e9"))),
    edge = list(sample(10, 2 * 2^15, TRUE) + 0.5, 1:5 + 0.5))
  old <- options(kelvo.threads = 1)
  on.exit(options(old))
  for (name in names(inputs)) {
    x <- inputs[[name]][[1]]
    table <- inputs[[name]][[2]]
    want <- match(x, table)
    for (threads in c(1, 2, 3)) {
      options(kelvo.threads = threads)
      expect_identical(position_in(x, table), want, label = paste(name, threads))
      expect_identical(is_in(x, table), !is.na(want), label = paste(name, threads))
    }
  }
})
