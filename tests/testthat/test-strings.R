test_that("first_empty and first_blank find the first hit, or 0", {
  cases <- list(
    # x, first_empty, first_blank(empty = FALSE), first_blank(empty = TRUE)
    list(character(), 0L, 0L, 0L),
    list(c("a", "", ""), 2L, 0L, 2L),
    list(c(NA, ""), 2L, 0L, 2L),
    list(c(NA_character_, NA), 0L, 0L, 0L),
    list(c("a", " \t"), 0L, 2L, 2L),
    list(c("", " "), 1L, 2L, 1L),
    list("\r\n", 0L, 1L, 1L),
    list(c("\v", "\f", "\u00a0", latin1("\u00a0"), " a", "a "), 0L, 0L, 0L),
    list(c(x = "a", y = " "), 0L, 2L, 2L))
  for (case in cases) {
    label <- deparse(case[[1]])
    expect_identical(first_empty(case[[1]]), case[[2]], label = label)
    expect_identical(first_blank(case[[1]]), case[[3]], label = label)
    expect_identical(first_blank(case[[1]], empty = TRUE), case[[4]], label = label)
  }
  expect_identical(first_blank(as.character(c(1:1000, NA))), 0L)
})

test_that("the string scans refuse non-character input and a bad flag, in that order", {
  for (x in list(NULL, factor("a"), list("a"), 1L)) {
    expect_error(first_empty(x), "'x' must be a character vector, not ", fixed = TRUE)
    expect_error(.Call(kelvo:::C_anyZchar, x), "Input must be a character vector", fixed = TRUE)
  }
  expect_error(first_blank(1, empty = NA), "'x' must be a character vector, not ", fixed = TRUE)
  expect_error(.Call(kelvo:::C_anyWS, 1, NA), "Input must be a character vector", fixed = TRUE)
  for (empty in list(NA, c(TRUE, FALSE), logical(), 1L, 0, "TRUE")) {
    expect_error(first_blank("a", empty), "'empty' must be TRUE or FALSE, not ", fixed = TRUE)
    expect_error(.Call(kelvo:::C_anyWS, "a", empty), "'zchar' must be TRUE or FALSE", fixed = TRUE)
  }
})

test_that("first_blank agrees with grepl on generated strings", {
  set.seed(8)
  pool <- c(" ", "\t", "\n", "\r", "\v", "a", "\u00e9", "", "\u00a0")
  inputs <- replicate(3000, simplify = FALSE, {
    n <- sample(0:8, 1)
    x <- vapply(seq_len(n), function(k) paste(sample(pool, sample(0:3, 1), TRUE), collapse = ""), "")
    swap <- runif(n) < 0.3
    x[swap] <- latin1(x[swap])
    x[runif(n) < 0.1] <- NA
    x
  })
  for (empty in c(FALSE, TRUE)) {
    base_blank <- function(x) {
      hit <- !is.na(x) & grepl("^[\t\n\r ]*$", x, useBytes = TRUE) & (empty | nzchar(x))
      match(TRUE, hit, nomatch = 0L)
    }
    expect_agrees(inputs, function(x) first_blank(x, empty), base_blank)
  }
  expect_agrees(inputs, first_empty, function(x) match(TRUE, !is.na(x) & !nzchar(x), nomatch = 0L))
})

test_that("rm_prefix and rm_suffix remove one copy of the affix", {
  expect_identical(rm_prefix(c("aab", "a", "ba", "", NA, "ABC"), "a"), c("ab", "", "ba", "", NA, "ABC"))
  expect_identical(rm_suffix(c("abb", "b", "bab", "", NA, "ABC"), "b"), c("ab", "", "ba", "", NA, "ABC"))
  expect_identical(rm_prefix("pre_pre_x", "pre_"), "pre_x")
  expect_identical(rm_suffix("x.csv.csv", ".csv"), "x.csv")
  expect_identical(rm_prefix(c("ab", "a"), "abc"), c("ab", "a"))
})

test_that("the trims return x itself when nothing can change, and keep only names otherwise", {
  x <- c(a = "ax", b = "y")
  expect_identical(rm_prefix(x, ""), x)
  expect_identical(rm_suffix(x, ""), x)
  # x itself: a Latin-1 string keeps its mark, and a "bytes" one is never
  # translated (which would be an error).
  latin <- "caf\xe9"
  Encoding(latin) <- "latin1"
  raw_bytes <- "caf\xe9"
  Encoding(raw_bytes) <- "bytes"
  for (s in list(latin, raw_bytes)) {
    expect_identical(Encoding(rm_prefix(s, "")), Encoding(s))
    expect_identical(Encoding(rm_suffix(s, "")), Encoding(s))
  }
  e <- setNames(character(), character())
  expect_identical(rm_prefix(e, "a"), e)
  expect_identical(rm_prefix(x, "a"), c(a = "x", b = "y"))
  expect_identical(rm_suffix(x, "z"), c(a = "ax", b = "y"))
  expect_identical(rm_prefix(x, "a"), sub("^a", "", x))
  expect_identical(.Call(kelvo:::C_rm_prefix, x, "a"), c("x", "y"))
  m <- matrix(c("ab", "cd"), 1, dimnames = list("r", c("p", "q")))
  expect_identical(rm_prefix(m, "c"), sub("^c", "", m))
  expect_identical(rm_suffix(m, "b"), sub("b$", "", m))
})

test_that("the trims check their arguments in order", {
  for (fn in c("prefix", "suffix")) {
    f <- get(paste0("rm_", fn))
    for (bad in list(list(1L, "a"), list(list("a"), "a"), list(NULL, "a"), list(1, NA)))
      expect_error(f(bad[[1]], bad[[2]]), "'x' must be a character vector, not ", fixed = TRUE)
    for (affix in list(1, character(), c("a", "b"), NULL))
      expect_error(f("a", affix), sprintf("'%s' must be a single string, not ", fn), fixed = TRUE)
    expect_error(f(character(), NA_character_), sprintf("'%s' must be a string, not NA", fn), fixed = TRUE)
    f <- function(x, affix) .Call(get(paste0("C_rm_", fn), asNamespace("kelvo")), x, affix)
    cap <- paste0(toupper(substr(fn, 1, 1)), substr(fn, 2, nchar(fn)))
    type_msg <- sprintf("Both 'x' and '%s' must be character vectors.", fn)
    for (bad in list(list(1L, "a"), list(list("a"), "a"), list(NULL, "a"), list("a", 1), list(1, NA)))
      expect_error(f(bad[[1]], bad[[2]]), type_msg, fixed = TRUE)
    for (affix in list(character(), c("a", "b")))
      expect_error(f("a", affix), sprintf("%s must be a character vector of length 1.", cap), fixed = TRUE)
    expect_error(f("a", NA_character_), sprintf("%s cannot be NA.", cap), fixed = TRUE)
    expect_error(f(character(), NA_character_), sprintf("%s cannot be NA.", cap), fixed = TRUE)
  }
})

test_that("the trims compare UTF-8 bytes, whatever the encodings", {
  x <- c(latin1("\u00e9t\u00e9"), "\u00e9t\u00e9", "\u00e9", "ete")
  expect_identical(rm_prefix(x, "\u00e9"), c("t\u00e9", "t\u00e9", "", "ete"))
  expect_identical(rm_suffix(x, latin1("\u00e9")), c("\u00e9t", "\u00e9t", "", "ete"))
  expect_identical(rm_prefix("\u65e5\u672c\u8a9e", "\u65e5"), "\u672c\u8a9e")
  expect_identical(Encoding(rm_prefix("a\u00e9", "a")), "UTF-8")
  bytes <- "caf\xe9"
  Encoding(bytes) <- "bytes"
  # No translation: the routines refuse such strings before R would, naming
  # the argument that holds them (whole messages: test-checks.R).
  expect_error(.Call(kelvo:::C_rm_prefix, bytes, "c"), "'x' holds strings in the \"bytes\" encoding", fixed = TRUE)
  expect_error(.Call(kelvo:::C_rm_suffix, "a", bytes), "'suffix' holds strings in the \"bytes\" encoding", fixed = TRUE)
  expect_error(rm_prefix(c("a", bytes), "c"), "'x' holds strings in the \"bytes\" encoding", fixed = TRUE)
  expect_error(rm_suffix("a", bytes), "'suffix' holds strings in the \"bytes\" encoding", fixed = TRUE)
  ascii_bytes <- "cafe"
  expect_identical(rm_prefix(c(ascii_bytes, "x"), "ca"), c("fe", "x"))
})

test_that("unchanged elements are the strings of x, and trimmed text survives a C locale", {
  x <- c(latin1("\u00e9t\u00e9"), "b")
  expect_identical(Encoding(rm_prefix(x, "z")), c("latin1", "unknown"))
  old <- Sys.getlocale("LC_CTYPE")
  on.exit(Sys.setlocale("LC_CTYPE", old), add = TRUE)
  suppressWarnings(Sys.setlocale("LC_CTYPE", "C"))
  out <- rm_prefix(c(latin1("\u00e9t\u00e9"), "\u00e9t\u00e9!"), "\u00e9")
  expect_identical(Encoding(out), c("UTF-8", "UTF-8"))
  expect_identical(charToRaw(out[1]), charToRaw(enc2utf8("t\u00e9")))
  expect_identical(charToRaw(out[2]), charToRaw(enc2utf8("t\u00e9!")))
  out <- rm_suffix(latin1("\u00e9t\u00e9s"), "s")
  expect_identical(Encoding(out), "UTF-8")
  expect_identical(charToRaw(out), charToRaw(enc2utf8("\u00e9t\u00e9")))
})

test_that("the trims agree with startsWith/endsWith and substring on generated strings", {
  set.seed(9)
  pool <- c("a", "b", "\u00e9", "\u65e5", " ")
  gen <- function(n) vapply(seq_len(n), function(k) paste(sample(pool, sample(0:4, 1), TRUE), collapse = ""), "")
  inputs <- replicate(3000, simplify = FALSE, {
    x <- gen(sample(1:10, 1))
    as_latin1 <- suppressWarnings(latin1(x))
    swap <- !is.na(as_latin1) & runif(length(x)) < 0.3
    x[swap] <- as_latin1[swap]
    x[runif(length(x)) < 0.1] <- NA
    affix <- ""
    while (!nzchar(affix)) affix <- gen(1)
    list(x = x, affix = affix)
  })
  base_prefix <- function(a) {
    hit <- !is.na(a$x) & startsWith(a$x, a$affix)
    a$x[hit] <- substring(a$x[hit], nchar(a$affix) + 1)
    a$x
  }
  base_suffix <- function(a) {
    hit <- !is.na(a$x) & endsWith(a$x, a$affix)
    a$x[hit] <- substring(a$x[hit], 1, nchar(a$x[hit]) - nchar(a$affix))
    a$x
  }
  expect_agrees(inputs, function(a) rm_prefix(a$x, a$affix), base_prefix)
  expect_agrees(inputs, function(a) rm_suffix(a$x, a$affix), base_suffix)
})

test_that("an empty string is found however R made it", {
  rds <- tempfile(fileext = ".rds")
  txt <- tempfile(fileext = ".txt")
  on.exit(unlink(c(rds, txt)))
  saveRDS(c("x", ""), rds)
  writeLines(c("x", ""), txt)
  as_encoding <- function(s, enc) { Encoding(s) <- enc; s }
  empties <- list(
    "", character(1), substr("abc", 2, 1), sub("a", "", "a"), paste0("", ""), sprintf("%s", ""),
    enc2utf8(""), enc2native(""), iconv("", "UTF-8", "latin1"), as_encoding("", "UTF-8"),
    as_encoding("", "latin1"), as_encoding("", "bytes"), readLines(txt)[2], readRDS(rds)[2],
    strsplit(",a", ",")[[1]][1], trimws("  "), toupper(""),
    format("", width = 0), rawToChar(raw(0)))
  for (e in empties) {
    expect_identical(first_empty(c("a", e, "")), 2L, label = deparse(e))
    expect_identical(first_blank(c("a", e), empty = TRUE), 2L)
  }
})

test_that("NA is never trimmed, even by an affix its two letters would match", {
  expect_identical(rm_prefix(c(NA, "Nx"), "N"), c(NA, "x"))
  expect_identical(rm_suffix(c(NA, "xA"), "A"), c(NA, "x"))
})

test_that("blank is exactly tab, line feed, carriage return and space: every byte, and some spaces that are not", {
  # Every one-byte string, alone, after a space and before a tab; marked
  # "bytes" so that no byte needs to be valid text.
  one_byte <- vapply(1:255, function(b) rawToChar(as.raw(b)), "")
  Encoding(one_byte) <- "bytes"
  blank_byte <- 1:255 %in% c(9, 10, 13, 32)
  for (wrap in list(function(s) s, function(s) paste0(" ", s), function(s) paste0(s, "\t"))) {
    strings <- wrap(one_byte)
    expect_identical(vapply(strings, first_blank, 0L, USE.NAMES = FALSE), as.integer(blank_byte))
  }
  # Many strings in one vector: the scan reads them ahead of the test.
  expect_identical(first_blank(c(one_byte[!blank_byte], "\r\n")), as.integer(sum(!blank_byte) + 1))
  spaces <- c("\u00a0", "\u2003", "\u3000", "\u200b", "\u0085", " \u00a0", latin1("\u00a0"), "\v", "\f")
  expect_identical(vapply(spaces, first_blank, 0L, USE.NAMES = FALSE), integer(length(spaces)))
})

test_that("the string functions agree with base R on every pair of encodings, in UTF-8 and in C", {
  skip_if_not(l10n_info()$`UTF-8`, "the session's locale is not UTF-8")
  words <- c("\u00e9t\u00e9", "k\u00e9", "\u00e9k", "k", "")
  bytes <- function(s) { Encoding(s) <- "bytes"; s }
  native <- function(s) { Encoding(s) <- "unknown"; s }
  kinds <- list(ascii = c("k", "ka", "ak", "", " ", "a k"), utf8 = words, latin1 = latin1(words),
                bytes = bytes(c("k\xe9", "\xe9k", "k")), native = native(words))
  pairs <- combn(names(kinds), 2, simplify = FALSE)
  set.seed(21)
  inputs <- lapply(pairs, function(p) c(sample(c(kinds[[p[1]]], kinds[[p[2]]], NA), 40, TRUE)))
  # Base R compares text; the bytes of "bytes" strings are compared as they
  # stand, which is what the trims refuse to translate.
  trims_take <- function(x) !any(Encoding(x) == "bytes" & !is.na(x) & grepl("[^ -~]", x, useBytes = TRUE))
  oracle_trim <- function(x, prefix) {
    u <- enc2utf8(x)
    hit <- !is.na(u) & if (prefix) startsWith(u, "k") else endsWith(u, "k")
    u[hit] <- if (prefix) substring(u[hit], 2) else substring(u[hit], 1, nchar(u[hit]) - 1)
    u
  }
  for (locale in c("C", "")) {
    old <- Sys.getlocale("LC_CTYPE")
    if (locale == "C") Sys.setlocale("LC_CTYPE", "C")
    for (k in seq_along(inputs)) {
      x <- inputs[[k]]
      label <- paste(c(pairs[[k]], if (locale == "C") "in C"), collapse = " + ")
      expect_identical(first_empty(x), match(TRUE, !is.na(x) & !nzchar(x, type = "bytes"), 0L), label = label)
      expect_identical(first_blank(x), match(TRUE, !is.na(x) & grepl("^[\t\n\r ]+$", x, useBytes = TRUE), 0L),
                       label = label)
      if (locale == "" && trims_take(x)) {
        expect_identical(rm_prefix(x, "k"), oracle_trim(x, TRUE), label = label)
        expect_identical(rm_suffix(x, "k"), oracle_trim(x, FALSE), label = label)
      }
      if (!trims_take(x)) expect_error(rm_prefix(x, "k"), "bytes", label = label)
    }
    Sys.setlocale("LC_CTYPE", old)
  }
})

test_that("the short way answers plain strings as the routines do and leaves every other input to the R function", {
  ns <- asNamespace("kelvo")
  trimmed <- function(x, affix, suffix) .Call(ns$C_trimmed_plain, x, affix, suffix)
  s <- c("pre_a.csv", NA, "", "pre_", "b.csv")
  for (affix in c("pre_", ".csv", "")) {
    expect_identical(trimmed(s, affix, FALSE), .Call(ns$C_rm_prefix, s, affix))
    expect_identical(trimmed(s, affix, TRUE), .Call(ns$C_rm_suffix, s, affix))
  }
  for (case in list(list(c(a = "pre_a"), "pre_"), list(matrix("pre_a"), "pre_"), list(factor("pre_a"), "pre_"),
                    list(1, "pre_"), list("pre_a", NA_character_), list("pre_a", c("p", "q")), list("pre_a", character(0)),
                    list("pre_a", 1))) {
    expect_null(trimmed(case[[1]], case[[2]], FALSE))
  }
})
