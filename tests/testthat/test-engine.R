# The engine's answers beyond flags and first positions (src/table.h,
# src/engine.h, src/describe.cpp): the groups made as the items are
# probed, the grouping value (the lookup that enters nothing is tested
# with the lookup functions, test-lookup.R).

plan_of <- function(x) .Call(kelvo:::C_repeated_plan, x)

test_that("groups made as the items are probed are match(x, unique(x)), one table in place, from memory, and in parts", {
  set.seed(62)
  in_place <- sample(5e3, 2e4, TRUE) + 0.5
  from_memory <- sample(6e5, 1e6, TRUE) + 0.5   # one table of more than 2^19 values, too many for the caches
  parted <- sample(3e6, 4e6, TRUE) + 0.5
  p <- plan_of(from_memory)
  expect_identical(p[["parts"]], 1)
  expect_gte(p[["bits"]], 20)
  expect_gt(plan_of(parted)[["parts"]], 1)
  for (x in list(in_place, from_memory, parted, sample(c(letters, NA), 1e4, TRUE)))
    expect_same(repeat_group(x), match(x, unique(x)), "repeat_group")
  # Incomparable elements are groups of their own, numbered where they stand.
  x <- sample(c(NA, 1:50 + 0.5), 2e3, TRUE)
  keys <- ifelse(is.na(x), paste0("na", seq_along(x)), x)
  expect_identical(repeat_group(x, incomparables = NA), match(keys, unique(keys)))
})

test_that("the grouping value numbers the groups of every way an input takes, with their count", {
  set.seed(63)
  grouping <- function(x, most = 0) .Call(kelvo:::C_grouping, x, most)
  inputs <- list(
    narrow = sample(c(NA, -3:3), 500, TRUE),
    sorted = sort(sample(100, 500, TRUE) + 0.5),
    hashed = sample(200, 500, TRUE) + 0.5,
    parted = sample(2e6, 2.5e6, TRUE) + 0.5,
    strings = sample(c(letters, NA), 500, TRUE),
    list = as.list(sample(20, 100, TRUE)),
    rows_narrow = data.frame(a = sample(3L, 500, TRUE), b = sample(c(TRUE, FALSE), 500, TRUE)),
    rows_wide_keys = data.frame(a = sample(3e4L, 500, TRUE), b = sample(1e4L, 500, TRUE)),
    rows_hashed = data.frame(a = sample(5, 500, TRUE) + 0.5, b = sample(letters[1:3], 500, TRUE)))
  for (name in names(inputs)) {
    x <- inputs[[name]]
    keys <- if (is.data.frame(x)) do.call(paste, x) else x
    g <- grouping(x)
    expect_identical(g[[1]], match(keys, unique(keys)), label = name)
    expect_identical(g[[2]], length(unique(keys)), label = paste(name, "count"))
  }
  expect_identical(grouping(integer(0)), list(integer(0), 0L, 1L, 1))
  expect_null(grouping(data.frame(a = 1:3, m = I(matrix(1:6, 3)))))
})

test_that("each input takes one way, decided once, and every way answers as R does", {
  set.seed(64)
  way <- function(x) .Call(kelvo:::C_way_of, x)
  n <- 3e3
  cases <- list(
    list(sort(sample(100, n, TRUE) + 0.5), "sorted", "double"),
    list(sample(c(NA, -3:3), n, TRUE), "narrow", "integer"),
    list(sample(c(NA, 1L, 60000L), n, TRUE), "narrow", "integer"),
    list(sample(c(NA, 1L, 1e9L), n, TRUE), "hashed", "integer"),
    list(sample(c(TRUE, FALSE, NA), n, TRUE), "narrow", "logical"),
    list(as.raw(sample(0:255, n, TRUE)), "narrow", "raw"),
    list(sample(c(nan_payloads(), 1:5), n, TRUE), "hashed", "double"),
    list(as.list(sample(9, 50, TRUE)), "list", "list"),
    list(quote(a + b)[1:2], "by_r", ""))
  for (k in seq_along(cases)) {
    x <- cases[[k]][[1]]
    expect_identical(unname(way(x)), c(cases[[k]][[2]], cases[[k]][[3]]), label = paste("case", k))
    if (!is.language(x)) expect_same(is_repeated(x), duplicated(x) | duplicated(x, fromLast = TRUE), paste("case", k))
  }
  # A frame's rows: integer columns and coded ones (strings, doubles,
  # integer64) keyed exactly, in 32 bits or 64; complex and list columns,
  # and rows too various for 64-bit keys, hashed and compared in full.
  dbl <- sample(c(nan_payloads(), sample(2000, 50) + 0.5), n, TRUE)
  str <- sample(c(NA, "NA", "caf\u00e9", iconv("caf\u00e9", "UTF-8", "latin1"), paste0("s", 1:2000)), n, TRUE)
  big <- sample(c(NA, 1:1e6), n, TRUE)
  frames <- list(
    list(data.frame(a = sample(3L, n, TRUE), b = sample(c(TRUE, NA), n, TRUE)), "narrow", "integer"),
    list(data.frame(d = dbl, s = str), "hashed", "integer"),
    list(data.frame(d = sample(dbl, 50), s = sample(str, 50))[sample(50, n, TRUE), ], "narrow", "integer"),
    list(data.frame(d = dbl, s = str, i = big), "hashed", "integer64"),
    list(data.frame(c = complex(real = sample(5, n, TRUE), imaginary = NA), s = str), "rows", ""),
    list(as.data.frame(lapply(1:6, function(j) sample(1e4, n, TRUE) + 0.5)), "rows", ""))
  if (requireNamespace("bit64", quietly = TRUE))
    frames <- c(frames, list(list(data.frame(i = bit64::as.integer64(sample(c(NA, -2^40, 2^40, 1:3), n, TRUE)), s = str),
                                  "narrow", "integer")))
  # Whole doubles over a narrow range (a Date, counts, -0 beside 0) are
  # coded by their values; a fraction, a NaN or a value past an integer's
  # range, however late, and a range past the limit leave them to be coded
  # by their groups (wider keys, or fewer entries, tell which).
  whole <- sample(c(-0, 0, -5, 12, 40), n, TRUE)
  late <- function(v) { whole[2500] <- v; whole }
  frames <- c(frames, list(
    list(data.frame(w = whole, b = sample(2L, n, TRUE)), "narrow", "integer"),
    list(data.frame(day = as.Date("2024-01-01") + sample(c(0, 300), n, TRUE), b = 1L), "narrow", "integer"),
    list(data.frame(w = late(0.5), b = 1L), "narrow", "integer"),
    list(data.frame(w = late(NaN), b = 1L), "narrow", "integer"),
    list(data.frame(w = late(2147483648), b = 1L), "narrow", "integer"),
    list(data.frame(w = sample(c(0, 65535), n, TRUE), b = 1L), "hashed", "integer"),
    list(data.frame(w = sample(c(0, 65536), n, TRUE), b = 1L), "narrow", "integer"),
    # (2048 rows: whole runs of 1024 and no shorter run after them.)
    list(data.frame(w = sample(c(0, 65536), 2048, TRUE), b = 1L), "narrow", "integer")))
  entries <- function(d) .Call(kelvo:::C_grouping, d, 1e15)[[4]]
  expect_identical(entries(frames[[length(frames) - 7]][[1]]), (46 + 1) * (2 + 1) + 1)  # -5 .. 40 by value
  expect_identical(entries(frames[[length(frames) - 6]][[1]]), (301 + 1) * 2 + 1)
  for (k in length(frames) - 5:3) expect_identical(entries(frames[[k]][[1]]), (5 + 1) * 2 + 1, label = paste("frame", k))
  for (k in seq_along(frames)) {
    d <- frames[[k]][[1]]
    expect_identical(unname(way(d)), c(frames[[k]][[2]], frames[[k]][[3]]), label = paste("frame", k))
    text <- function(col) {
      if (is.character(col)) ifelse(is.na(col), "\001NA", enc2utf8(col))
      else if (is.complex(col)) paste(format(Re(col), digits = 17), format(Im(col), digits = 17))
      else format(col, digits = 17)
    }
    keys <- do.call(paste, c(lapply(d, text), sep = "\r"))
    want <- match(keys, keys)
    expect_same(unname(is_repeated(d)), want != seq_along(want) | duplicated(want, fromLast = TRUE), paste("frame", k))
    expect_identical(repeat_group(d), match(keys, unique(keys)), label = paste("frame", k, "groups"))
    expect_identical(repeat_count(d), tabulate(want, n)[want], label = paste("frame", k, "counts"))
  }
})
