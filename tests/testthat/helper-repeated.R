# Fixtures of the repeated values (test-duplicates.R, test-parts.R).

# Doubles R tells apart or not only by their bits: NA and NaN with other
# payloads and signs, and both zeros.
nan_payloads <- function() {
  bits <- function(hi, lo) readBin(writeBin(c(lo, hi), raw()), "double")
  c(NA, NaN, -NaN, bits(0x7FF00000L, 1954L), bits(-1048576L, 1954L), bits(0x7FF00000L, 7L),
    bits(0x7FF80000L, 1954L), bits(0x7FF12345L, 0L), 0 / 0, Inf - Inf, suppressWarnings(log(-1)), 0, -0)
}

# Generators of awkward vectors of every type, n elements each, from small
# pools, so that values repeat.
awkward_generators <- function() {
  specials <- nan_payloads()
  words <- c("\u00e9t\u00e9", "caf\u00e9", "a", "NA", "")
  bytes <- function(s) { Encoding(s) <- "bytes"; s }
  native <- function(s) { Encoding(s) <- "unknown"; s }
  long <- c(paste0(strrep("x", 10), "\u00e9", strrep("x", 10)), paste0(strrep("x", 17), "\u00e9", strrep("x", 6)),
            paste0(strrep("x", 25), "\u00e9"), strrep("y", 40))
  list(
    double = function(n) sample(c(specials, -2:2, Inf, -Inf, 2^53, 2^53 + 2), n, TRUE),
    double_wide = function(n) sample(c(specials, runif(50)), n, TRUE),
    complex = function(n) complex(real = sample(c(NA, NaN, 0, -0, 1), n, TRUE),
                                  imaginary = sample(c(NA, NaN, 0, -0, 2, specials[4:6]), n, TRUE)),
    integer_narrow = function(n) sample(c(NA, -3:3), n, TRUE),
    integer_wide = function(n) sample(c(NA, -.Machine$integer.max, .Machine$integer.max, 0L,
                                        sample(.Machine$integer.max, 5)), n, TRUE),
    logical = function(n) sample(c(TRUE, FALSE, NA), n, TRUE),
    raw = function(n) as.raw(sample(c(0, 1, 255), n, TRUE)),
    utf8 = function(n) sample(c(words, NA), n, TRUE),
    latin1 = function(n) sample(c(latin1(words), "x", NA), n, TRUE),
    mixed_marks = function(n) sample(c(words, latin1(words), NA), n, TRUE),
    native_and_utf8 = function(n) sample(c(words, native(words[1:2]), "NA", NA), n, TRUE),
    native = function(n) sample(c(native(words), "b", NA), n, TRUE),
    native_and_latin1 = function(n) sample(c(native(words[1:2]), latin1(words), "a", NA), n, TRUE),
    every_mark = function(n) sample(c(words, latin1(words), native(words), bytes("caf\xe9"), NA), n, TRUE),
    with_bytes = function(n) sample(c(words, bytes(c("caf\xe9", "\xe9t\xe9")), NA), n, TRUE),
    # Longer text, one accented letter within its first 16 bytes, in the
    # eight bytes after them, or in the bytes after the last eight; under
    # two marks, or marked and unmarked (whose text is then read: one place
    # of the accent a vector, so that no other gives the text away).
    long_marks = function(n) sample(c(long, latin1(long), NA), n, TRUE),
    long_unmarked = function(n) {
      k <- sample(3, 1)
      sample(c(long[k], native(long[k]), long[4], NA), n, TRUE)
    },
    list = function(n) sample(list(1, 1L, "a", NULL, c(1, NA), NA), n, TRUE),
    factor = function(n) factor(sample(c("a", "b", NA), n, TRUE), levels = c("a", "b", "unused")),
    date = function(n) as.Date("2024-01-01") + sample(c(NA, 0:2), n, TRUE))
}

# identical(), told in a line: a diff of a million answers would take
# minutes (and a fault planted in a kernel would make every run that long).
expect_same <- function(got, want, label = "flags") {
  same <- identical(got, want)
  expect(same, if (same) "" else sprintf("%s: %s values where %d were expected; %d differ", label, length(got),
                                         length(want), sum(got != want, na.rm = TRUE)))
}
