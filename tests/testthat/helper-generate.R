# Generators of awkward inputs, shared by the comparisons against base R.

special_doubles <- c(NA, NaN, Inf, -Inf, 0, -0, 1, -1, 2, -2, 2.5, -0.25, 0.5,
                     1e300, -1e300, 2^52 + 1, 2^53, 2^53 + 2, 1e-300, 5e-324, 1 + 2^-52)

gen_double <- function(n) {
  if (n == 0) return(double())
  plain <- round(rnorm(n, sd = 20), sample(0:2, n, replace = TRUE))
  odd <- sample(special_doubles, n, replace = TRUE)
  ifelse(runif(n) < 0.4, odd, plain)
}

gen_integer <- function(n) {
  x <- sample(c(-5:5, .Machine$integer.max, -.Machine$integer.max), n, replace = TRUE)
  x[runif(n) < 0.15] <- NA
  x
}

gen_logical <- function(n) sample(c(TRUE, FALSE, NA), n, replace = TRUE)

gen_complex <- function(n) complex(real = gen_double(n), imaginary = sample(c(0, 1, NA, NaN, Inf, 0.5), n, TRUE))

latin1 <- function(s) {
  out <- iconv(s, "UTF-8", "latin1")
  Encoding(out) <- "latin1"
  out
}

gen_character <- function(n) {
  pool <- c("a", "b", "NA", "", " ", "\t", "ab", "\u00e9t\u00e9", "\u65e5\u672c", " a",
            latin1(c("\u00e9t\u00e9", "caf\u00e9")))
  x <- sample(pool, n, replace = TRUE)
  x[runif(n) < 0.1] <- NA
  x
}

gen_names <- function(n) {
  nm <- sample(c(letters, "", NA), n, replace = TRUE)
  nm
}

# A random vector of the given kind, of random length (0 included),
# sometimes named.
gen_vector <- function(kind, max_len = 30) {
  n <- sample(0:max_len, 1)
  x <- switch(kind,
    logical = gen_logical(n), integer = gen_integer(n), double = gen_double(n),
    complex = gen_complex(n), character = gen_character(n))
  if (runif(1) < 0.5) names(x) <- gen_names(n)
  x
}

atomic_kinds <- c("logical", "integer", "double", "complex", "character")

# which() names an empty result with an empty names vector; kelvo leaves an
# empty result unnamed.
which_base <- function(flags) {
  w <- which(flags)
  if (!length(w)) names(w) <- NULL
  w
}

# Compares kelvo with an independent base R answer on every input at once:
# one expectation, whose diff names the inputs that disagree.
expect_agrees <- function(inputs, ours, oracle) {
  expect_identical(lapply(inputs, ours), lapply(inputs, oracle))
}
