# Vectors taken a part at a time (src/parts.h): the elements scattered into
# parts by their hash (strings: by their address), each part flagged on its
# own, the flags gathered back. The test aid C_repeated_parted() sets the
# number of parts (2^part_bits, 0 for one table, -1 as the package
# chooses), of threads, and whether items of more than 4 bytes are
# scattered in groups, so that every path is taken on small inputs.
parted <- function(x, part_bits = -1L, threads = 0L, grouped = FALSE, hash_bits = 64L) {
  unname(.Call(kelvo:::C_repeated_parted, x, as.integer(part_bits), as.integer(threads), grouped, as.integer(hash_bits)))
}
flags_of <- function(x) unname(both_ways(x))

test_that("every type and every mix of encoding marks is answered as duplicated() answers it, in parts", {
  set.seed(31)
  gen <- awkward_generators()
  gen$list <- NULL
  inputs <- list()
  for (kind in names(gen)) for (n in c(1, 2, 7, 300, 5000)) inputs[[length(inputs) + 1]] <- gen[[kind]](n)
  # Parts from 2 to 4096 (most of them empty here), on one thread or
  # several, scattered at once or in groups.
  for (bits in c(1L, 5L, 12L)) for (threads in c(1L, 3L)) for (grouped in c(FALSE, TRUE)) {
    expect_agrees(inputs, function(x) parted(x, bits, threads, grouped), flags_of)
  }
  # Hashes cut to their top 14 bits: values of a part meet in its slots and
  # are told apart by their keys.
  expect_agrees(inputs, function(x) parted(x, 5L, 2L, FALSE, 14L), flags_of)
  # A lazy vector is read by regions, on one thread; its parts may still be
  # shared.
  lazy <- list(region_only(sample(c(NA, NaN, -0, 0, runif(3e3)), 2e4, TRUE)),
               region_only(as.character(sample(5e3, 2e4, TRUE))))
  expect_agrees(lazy, function(x) parted(x, 6L, 2L, TRUE), flags_of)
})

test_that("the answer is the same for every number of threads, chosen or set by the option", {
  set.seed(32)
  # Values enough to be taken in parts as the package chooses (beyond
  # 8e5 distinct numbers, 3e5 distinct strings), with repeats.
  n <- 1e6
  inputs <- list(sample(.Machine$integer.max, n, TRUE), sample(1e7, n, TRUE) + 0.5,
                 paste0("k", sample.int(n, n, TRUE)),
                 complex(real = sample(1e6, n, TRUE), imaginary = sample(10, n, TRUE)))
  if (requireNamespace("bit64", quietly = TRUE)) inputs$int64 <- bit64::as.integer64(sample(1e8, n, TRUE)) * 1e10
  for (x in inputs) {
    one <- parted(x, -1L, 1L)
    expect_same(one, flags_of(if (inherits(x, "integer64")) unclass(x) else x))
    expect_same(parted(x, -1L, 2L), one)
    expect_same(parted(x, -1L, 5L), one)
    for (threads in list(1, 2L, 64, NULL)) {
      old <- options(kelvo.threads = threads)
      expect_same(unname(is_repeated(x)), one)
      options(old)
    }
  }
})

test_that("the threads follow the option, OMP_THREAD_LIMIT, the cores and R CMD check's limit", {
  threads <- function(option = NULL, limit = NA, check = NA) {
    old <- options(kelvo.threads = option)
    on.exit(options(old))
    env <- c(OMP_THREAD_LIMIT = limit, "_R_CHECK_LIMIT_CORES_" = check)
    saved <- Sys.getenv(names(env), unset = NA)
    on.exit(for (v in names(env)) if (is.na(saved[[v]])) Sys.unsetenv(v) else do.call(Sys.setenv, as.list(saved[v])),
            add = TRUE)
    for (v in names(env)) if (is.na(env[[v]])) Sys.unsetenv(v) else do.call(Sys.setenv, as.list(env[v]))
    .Call(kelvo:::C_part_threads)
  }
  cores <- parallel::detectCores()
  skip_if(is.na(cores), "the number of cores is unknown here")
  expect_same(threads(), min(2L, cores))            # as R's mc.cores
  expect_same(threads(1), 1L)
  expect_same(threads(1e6), as.integer(min(64L, cores)))
  expect_same(threads(3L), as.integer(min(3L, cores)))
  expect_same(threads(3L, limit = "1"), 1L)
  expect_same(threads(3L, limit = "junk"), as.integer(min(3L, cores)))
  expect_same(threads(16L, check = "TRUE"), min(2L, cores))
  expect_same(threads(16L, check = "false"), as.integer(min(16L, cores)))
})

test_that("a kelvo.threads that is not one whole number of at least 1 is refused in the user's call", {
  msg <- paste0("the option 'kelvo.threads' must be a single whole number, 1 or more, not %s: ",
                "set it with options(kelvo.threads = 2), or to NULL for the default.")
  bad <- list(list("4", "\"4\""), list(TRUE, "TRUE"), list(2.9, "2.9"), list("a", "\"a\""), list(-1, "-1"),
              list(0, "0"), list(0L, "0"), list(NA, "NA"), list(NA_integer_, "NA"), list(NaN, "NaN"),
              list(Inf, "Inf"), list(c(2, 4), "a double vector of length 2"), list(list(2), "a list"),
              list(factor("2"), "a factor"))
  df <- data.frame(a = c(1, 1), b = c("x", "x"))
  # Frames the package's own functions pass on to each other: one column
  # (taken as that column), a subclass (through the class rules).
  one <- data.frame(a = c(1, 1))
  sub <- structure(df, class = c("kelvo_subframe", "data.frame"))
  for (case in bad) {
    old <- options(kelvo.threads = case[[1]])
    # Every path of the three functions, however small the input: a data
    # frame by rows, an empty vector, a sorted one, a list.
    for (call in list(quote(is_repeated(1:3)), quote(which_repeated(c(2, 1, 2))), quote(repeats(character())),
                      quote(is_repeated(df)), quote(which_repeated(df)), quote(repeats(list(1, 1))),
                      quote(is_repeated(one)), quote(which_repeated(sub)), quote(repeats(sub)))) {
      err <- tryCatch(eval(call), error = identity)
      expect_s3_class(err, "error")
      if (inherits(err, "error")) {
        expect_identical(conditionMessage(err), sprintf(msg, case[[2]]))
        expect_identical(conditionCall(err), call)
      }
    }
    options(old)
  }
  # Whole numbers as doubles or integers are taken.
  for (ok in list(1, 2L, 3, 1e6, NULL)) {
    old <- options(kelvo.threads = ok)
    expect_identical(is_repeated(c(1, 2, 1)), c(TRUE, FALSE, TRUE))
    options(old)
  }
})

test_that("parts hold what their first tables were not sized for, and a value repeated everywhere", {
  # The sample sees 100 values where the vector holds a million: each part's
  # table starts small and grows, past the memory set aside for it.
  n <- 2^20
  x <- as.double(seq_len(n)) + 0.5
  x[seq(1, n, by = 64)] <- sample(100, n / 64, TRUE)
  for (threads in 1:2) expect_same(parted(x, 4L, threads), flags_of(x))
  # One value in nearly every element: one part holds nearly all.
  y <- c(rep(1.5, 1e5), 2.5, 3.5, 2.5)
  expect_same(parted(y, 8L, 2L, TRUE), flags_of(y))
  expect_same(parted(rep(NA_integer_, 3e4), 3L, 2L), rep(TRUE, 3e4))
})

test_that("strings are parted by address, however their addresses lie", {
  set.seed(33)
  # The parts' cells are shared out by the addresses of a sample of
  # elements spread evenly over the vector: here every sampled element is
  # the same string, and the others lie beyond the sampled range.
  n <- 2 * 2^14
  x <- rep("same", n)
  x[seq(2, n, by = 2)] <- paste0("other", sample(n / 4, n / 2, TRUE))
  expect_same(parted(x, 6L, 2L), flags_of(x))
  # Strings made at different times, shuffled together, and NA.
  early <- c(month.name, letters, "NA", NA)
  y <- sample(c(rep(early, 50), as.character(sample(2e4, 3e4, TRUE))))
  for (bits in c(2L, 9L)) expect_same(parted(y, bits, 2L, TRUE), flags_of(y))
  # A text under two marks is R's to compare, however far apart its two
  # strings lie; so is a vector with a string in the "bytes" encoding.
  latin <- iconv("caf\u00e9", "UTF-8", "latin1")
  bytes <- "caf\xe9"
  Encoding(bytes) <- "bytes"
  # (Each of them somewhere else among many others, in a part of many.)
  for (odd in list(c(latin, "caf\u00e9"), bytes)) for (k in 1:6) {
    z <- paste0("w", sample(1e4, 2e4, TRUE))
    z <- append(z, odd, sample(2e4, 1))
    expect_same(parted(z, 3L, 2L), flags_of(z))
  }
  # Unmarked text that is not ASCII met (in the order of the strings'
  # addresses, which a part follows) before the one marked string of the
  # same text: it is tested again once the mark turns up, wherever it
  # stands in the vector. Where the two lie in memory is R's to choose, so
  # twenty vectors, each with a pair of its own: about half of them meet
  # the unmarked string first.
  if (l10n_info()[["UTF-8"]]) {
    for (k in 1:20) {
      unmarked <- rawToChar(c(charToRaw("caf"), as.raw(c(0xc3, 0xa9)), charToRaw(paste0("-", k))))
      marked <- enc2utf8(unmarked)
      stopifnot(Encoding(unmarked) == "unknown", Encoding(marked) == "UTF-8")
      z <- c("a", append(paste0("w", sample(5e3, 1e4, TRUE)), c(unmarked, marked), sample(1e4, 1)))
      expect_same(parted(z, 3L, 1L), flags_of(z), paste("pair", k))
    }
  }
})

test_that("data frame rows are flagged in parts as duplicated() flags them", {
  set.seed(34)
  n <- 3e4
  frames <- list(
    data.frame(a = sample(100, n, TRUE), b = sample(c("x", "y"), n, TRUE), c = runif(n) > 0.5),
    data.frame(key = sprintf("k%d", sample(5e3, n, TRUE)), day = as.Date("2024-01-01") + sample(0:3, n, TRUE)),
    # a lazy column: rows compared on the calling thread only
    data.frame(v = region_only(sample(c(0.5, NaN, NA), n, TRUE)), w = sample(2e3, n, TRUE) + 0.5))
  for (d in frames) for (threads in c(1L, 3L)) {
    expect_same(parted(d, 5L, threads, TRUE), flags_of(d))
    # Rows' hashes cut to 6 bits: rows of different values meet in every
    # part and are told apart column by column.
    expect_same(parted(d, 3L, threads, FALSE, 6L), flags_of(d))
  }
})

test_that("the test aid refuses parts and threads beyond its range", {
  expect_error(parted(1:3, 13L), "'part_bits' must be between -1 and 12")
  expect_error(parted(1:3, -2L), "'part_bits' must be between -1 and 12")
  expect_error(parted(1:3, 1L, 65L), "'threads' must be between 0 and 64")
})

test_that("one decision from a sample: one table for few distinct values at any size, parts for many", {
  plan <- function(x) .Call(kelvo:::C_repeated_plan, x)
  set.seed(35)
  n <- 1e6
  # A frame of ten distinct rows hashed (a complex column), and a vector of
  # ten values: one small table. The same rows of a double and a string
  # column have exact keys, their columns coded: no table.
  few_rows <- data.frame(a = rep_len(complex(real = 1:10 + 0.5), n), b = rep_len(letters[1:10], n))
  few <- rep_len(c(1:10 + 0.5), n)
  coded <- data.frame(a = rep_len(1:10 + 0.5, n), b = rep_len(letters[1:10], n))
  expect_identical(plan(coded)[["parts"]], -1)
  expect_same(unname(is_repeated(coded)), rep(TRUE, n))
  for (x in list(few_rows, few)) {
    p <- plan(x)
    expect_identical(p[["parts"]], 1)
    expect_lte(p[["bits"]], 10)
    expect_lt(p[["values"]], 100)
  }
  expect_same(unname(is_repeated(few_rows)), rep(TRUE, n))
  # Many distinct rows or values: parts, shared among the threads asked for.
  many_rows <- data.frame(a = sample(n) + 0.5, b = sample(letters, n, TRUE))
  many <- sample(n) + 0.5
  for (threads in c(1, 2)) {
    old <- options(kelvo.threads = threads)
    for (x in list(many_rows, many)) {
      p <- plan(x)
      expect_gt(p[["parts"]], 1)
      expect_identical(p[["threads"]], as.double(min(threads, parallel::detectCores())))
      expect_gt(p[["values"]], 8e5)
    }
    options(old)
  }
  # A lazy column: the rows are compared by R's accessors, on the calling
  # thread alone.
  lazy_rows <- data.frame(a = region_only(complex(real = sample(n), imaginary = 1)), b = sample(letters, n, TRUE))
  expect_identical(plan(lazy_rows)[["threads"]], 1)
  # No table: a sorted vector, integers counted over their range.
  expect_identical(plan(as.double(1:1e5))[["parts"]], -1)
  expect_identical(plan(sample(1e5))[["parts"]], -1)
})

test_that("first positions in parts are those of the whole vector, for every thread count and scatter", {
  firsts <- function(x, part_bits, threads, grouped = FALSE, hash_bits = 64L) {
    .Call(kelvo:::C_firsts_parted, x, part_bits, threads, grouped, hash_bits)
  }
  set.seed(44)
  inputs <- list(sample(1e4, 3e4, TRUE) + 0.5, sample(c(1:2000 * 100003L, NA), 1e4, TRUE),
                 c(NaN, NA, -0, 0, NA, NaN, 1), complex(real = sample(100, 1e3, TRUE), imaginary = c(1, NA)),
                 sample(c(paste0("s", 1:3e3), NA), 1e4, TRUE))
  # Strings whose marks rule their addresses out, somewhere among many: the
  # parts read the marks of the distinct strings.
  latin <- iconv("caf\u00e9", "UTF-8", "latin1")
  for (k in 1:3) inputs <- c(inputs, list(append(paste0("w", sample(1e4, 2e4, TRUE)), c(latin, "caf\u00e9"), sample(2e4, 1))))
  if (requireNamespace("bit64", quietly = TRUE)) inputs <- c(inputs, list(bit64::as.integer64(sample(1e3, 5e3, TRUE))))
  for (x in inputs) {
    want <- match(x, x)
    for (bits in c(1L, 3L, 6L)) for (threads in c(1L, 3L)) for (grouped in c(FALSE, TRUE)) for (hash_bits in c(64L, 3L)) {
      expect_identical(firsts(x, bits, threads, grouped, hash_bits), want,
                       label = paste(class(x)[1], bits, threads, grouped, hash_bits))
    }
  }
  d <- data.frame(a = sample(50, 5e3, TRUE) + 0.5, b = sample(c("x", "y"), 5e3, TRUE))
  rows <- paste(d$a, d$b)
  for (threads in c(1L, 2L)) expect_identical(firsts(d, 4L, threads, FALSE, 5L), match(rows, rows))
  # More than one round of the walks (2^22 elements), where slices of
  # several rounds would put a part's items out of the vector's order.
  x <- sample(3e6, 5e6, TRUE) + 0.5
  plan <- .Call(kelvo:::C_repeated_plan, x)
  expect_gt(plan[["parts"]], 1)
  expect_gt(plan[["threads"]], 1)
  want <- match(x, x)
  expect_same(repeat_first(x), want, "repeat_first")
  for (threads in c(1L, 4L)) expect_same(firsts(x, -1L, threads), want, paste("first positions,", threads, "threads"))
  # One table (no parts), larger than the caches: read from memory.
  expect_same(firsts(x, 0L, 1L), want, "first positions through one table read from memory")
  expect_same(repeat_group(x), match(x, unique(x)), "repeat_group")
})

test_that("counts in parts are the whole vector's, and its rows', for every thread count and with incomparables", {
  count_of <- function(k) { m <- match(k, k); tabulate(m, length(k))[m] }
  set.seed(45)
  latin <- iconv("caf\u00e9", "UTF-8", "latin1")
  strings <- paste0("k", sample(6e5, 9e5, TRUE))
  inputs <- list(doubles = sample(2e6, 1.5e6, TRUE) + 0.5, integers = sample(2e9, 1e6, TRUE), strings = strings,
                 # marks that rule addresses out: the strings in UTF-8 are counted in parts again
                 "strings of two marks" = append(strings, c(latin, "caf\u00e9"), 4e5))
  frame <- data.frame(a = sample(2e6, 1.5e6, TRUE) + 0.5, b = sample(c("x", "y"), 1.5e6, TRUE))
  for (name in names(inputs)) {
    x <- inputs[[name]]
    expect_gt(.Call(kelvo:::C_repeated_plan, x)[["parts"]], 1)
    want <- count_of(x)
    for (threads in c(1L, 3L)) {
      old <- options(kelvo.threads = threads)
      expect_same(repeat_count(x), want, paste(name, threads, "threads"))
      options(old)
    }
  }
  # Text under two marks whose strings are many enough for parts, and in
  # UTF-8 few enough for one table: the counts of the pass that gave up are
  # not the second pass's.
  words <- paste0("caf\u00e9", seq_len(2e5))
  two <- sample(c(words, latin, iconv(words, "UTF-8", "latin1")))
  expect_identical(.Call(kelvo:::C_repeated_plan, two)[["parts"]], 1)  # (the plan of the second pass)
  expect_gt(.Call(kelvo:::C_repeated_plan, c(words, paste0("x", words)))[["parts"]], 1)  # (as many strings, one mark)
  expect_same(repeat_count(two), count_of(two), "two marks, one table in UTF-8")
  x <- inputs$doubles
  x[sample(length(x), 1e4)] <- NA
  want <- count_of(x)
  want[is.na(x)] <- 1L
  expect_same(repeat_count(x, incomparables = NA), want, "doubles, NA incomparable")
  expect_gt(.Call(kelvo:::C_repeated_plan, frame)[["parts"]], 1)
  expect_same(repeat_count(frame), count_of(paste(frame$a, frame$b)), "rows")
  frame$a[sample(nrow(frame), 1e3)] <- NA
  want <- count_of(paste(frame$a, frame$b))
  want[is.na(frame$a)] <- 1L
  expect_same(repeat_count(frame, incomparables = NA), want, "rows, NA incomparable")
})

test_that("lists hashed whole, list columns and strings taken in UTF-8 are answered alike in parts and on any thread", {
  set.seed(46)
  n <- 2e4
  latin <- function(s) iconv(s, "UTF-8", "latin1")
  words <- paste0("caf\u00e9", sample(3e3, n, TRUE))
  v <- sample(3e3, n, TRUE)
  ks <- sample(2L, n, TRUE)
  l <- sample(500, n, TRUE)
  # Each input, and the keys whose match() gives its first positions.
  inputs <- list(
    named = list(lapply(v, function(e) c(a = e)), v),
    two_marks = list(ifelse(ks == 1L, words, latin(words)), words),
    frame_two_marks = list(data.frame(s = ifelse(ks == 1L, words, latin(words)), k = v %% 3L), paste(words, v %% 3L)),
    list_column = list(data.frame(k = ks, l = I(lapply(l, function(e) c(a = e)))), paste(ks, l)))
  for (name in names(inputs)) {
    x <- inputs[[name]][[1]]
    key <- inputs[[name]][[2]]
    want <- match(key, key)
    flags <- want != seq_along(want) | duplicated(want, fromLast = TRUE)
    for (threads in c(1L, 3L)) {
      expect_same(parted(x, 4L, threads, FALSE, 64L), flags, paste(name, threads, "threads"))
      expect_same(parted(x, 3L, threads, TRUE, 5L), flags, paste(name, threads, "threads, 5 hash bits"))
      expect_same(.Call(kelvo:::C_firsts_parted, x, 4L, threads, FALSE, 64L), want, paste(name, "first positions"))
    }
  }
})
