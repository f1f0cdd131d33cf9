#' Even and odd numbers
#'
#' Tests each element for evenness (`is_even()`) or oddness (`is_odd()`).
#'
#' A double is even or odd only when it is a finite whole number; every
#' double of magnitude 2^53 or more is even. Integer `NA`, non-finite doubles
#' and doubles that are not whole have no parity: they give `NA` when
#' `keep_na` is `TRUE` and `FALSE` otherwise. A logical `TRUE` is odd and
#' `FALSE` even, and a logical `NA` has no parity either, as `NA %% 2 == 0`
#' says: `NA` when `keep_na` is `TRUE`, `FALSE` otherwise. An `integer64`
#' vector (package bit64) is taken as the 64-bit integers it holds.
#'
#' @param x A logical, integer or double vector (not a factor).
#' @param keep_na `TRUE` or `FALSE`: whether elements without a parity give
#'   `NA` (`TRUE`) or `FALSE`.
#' @return A logical vector with the names of `x`, and the dim and dimnames
#'   of a matrix or array, as `x %% 2 == 0` keeps them; a time series
#'   (`ts`, `zoo`, `xts`) stays one, with its index, as `x %% 2 == 0` gives
#'   it.
#' @family numeric properties
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' is_even(c(4, -4, 3, 2.5, NaN, Inf))
#' is_odd(c(-3L, -2L, 0L, NA), keep_na = FALSE)
#' is_odd(c(TRUE, NA))           # a logical NA has no parity
is_even <- function(x, keep_na = TRUE) {
  # Numbers without attributes: the routine's answer as it is.
  if (!is.null(out <- .Call(C_parity_plain, x, FALSE, keep_na))) return(out)
  if (!(is.logical(keep_na) && length(keep_na) == 1L && !is.na(keep_na))) refuse_flag(keep_na, "keep_na")
  if (is.object(x) || !(is.double(x) || is.integer(x) || is.logical(x))) numbers_only(x, "is_even")
  out <- .Call(C_is_even_odd, x, FALSE, keep_na)
  if (keep_na && is.logical(x)) out <- logical_na_parity(x, out)
  if (is.object(x)) return(indexed_like(x, out))
  if (is.null(dim(x))) out else keep_shape(x, out)
}

#' @rdname is_even
#' @export
is_odd <- function(x, keep_na = TRUE) {
  # Numbers without attributes: the routine's answer as it is.
  if (!is.null(out <- .Call(C_parity_plain, x, TRUE, keep_na))) return(out)
  if (!(is.logical(keep_na) && length(keep_na) == 1L && !is.na(keep_na))) refuse_flag(keep_na, "keep_na")
  if (is.object(x) || !(is.double(x) || is.integer(x) || is.logical(x))) numbers_only(x, "is_odd")
  out <- .Call(C_is_even_odd, x, TRUE, keep_na)
  if (keep_na && is.logical(x)) out <- logical_na_parity(x, out)
  if (is.object(x)) return(indexed_like(x, out))
  if (is.null(dim(x))) out else keep_shape(x, out)
}

# The flags of a classed x, shaped as its class's arithmetic shapes them
# (x %% 2 == 0): a time series (ts, zoo, xts) keeps its class, its index and
# tsp, through its own Ops method; other classes get names, dim and
# dimnames, as a plain vector or matrix of the same storage does.
indexed_like <- function(x, out) {
  if (!inherits(x, c("ts", "zoo"))) return(if (is.null(dim(x))) out else keep_shape(x, out))
  shape <- x == 0
  shape[] <- as.vector(out)
  shape
}

# A logical NA has no parity: NA under keep_na, as an integer NA gets (the
# routine's own rule for logical input gives it FALSE).
logical_na_parity <- function(x, out) {
  if (anyNA(x)) out[is.na(x)] <- NA
  out
}

#' Does a vector hold only whole numbers?
#'
#' `TRUE` when every finite element of `x` is exactly a whole number,
#' whatever its magnitude; non-finite elements are ignored. Logical and
#' integer vectors always pass, complex vectors never do; so do `integer64`
#' vectors (package bit64), which hold 64-bit integers.
#'
#' @param x A logical, integer, double or complex vector (not a factor).
#' @return `TRUE` or `FALSE`, never `NA`.
#' @family numeric properties
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' is_integerish(c(1, 2, NA, Inf))
#' is_integerish(c(1, 2.5))
#' is_integerish(1e300)          # every double from 2^52 up is whole
#' is_integerish(NaN)            # nothing finite to test
is_integerish <- function(x) {
  if (is.object(x) || !(is.double(x) || is.integer(x) || is.logical(x) || is.complex(x))) {
    numbers_only(x, "is_integerish", complex = TRUE)
  }
  .Call(C_is_integerish, x)
}

#' Whole numbers within a tolerance
#'
#' A number is whole within `tol` when its distance to the nearest whole
#' number is strictly less than `tol`; a complex number when both its parts
#' are. `is_whole()` answers once for the whole vector, skipping elements
#' that are missing or not finite; `is_wholenumber()` answers per element,
#' giving `NA` for those. An `integer64` vector (package bit64) is whole,
#' but for its `NA`.
#'
#' The comparison is strict, so with `tol = 0` nothing is whole, and
#' `tol = Inf` takes every finite number. A tolerance that is `NA`, `NaN`
#' or negative is refused: it is no distance.
#'
#' @param x A logical, integer, double or complex vector (not a factor).
#' @param tol A single number, zero or more, double or integer: the
#'   absolute tolerance. The default is `sqrt(.Machine$double.eps)`, 2^-26,
#'   written out.
#' @return `is_whole()`: `TRUE` or `FALSE`. `is_wholenumber()`: a logical
#'   vector with the names of `x`, and the dim and dimnames of a matrix or
#'   array; a time series (`ts`, `zoo`, `xts`) stays one, with its index
#'   and column names, as `x %% 1 == 0` gives it.
#' @family numeric properties
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' is_whole(c(1, 2, 3 + 1e-10))
#' is_whole(c(1, 2.5))
#' is_whole(c(1, 2.5), tol = 1L)
#' is_wholenumber(c(a = 1, b = 1.5, c = NA, d = 1 + 1e-9))
is_whole <- function(x, tol = 1.490116119384765625e-08) {
  if (!is.null(out <- .Call(C_whole_plain, x, tol, FALSE))) return(out)  # numbers without attributes
  tol <- tolerance(tol)
  if (is.object(x) || !(is.double(x) || is.integer(x) || is.logical(x) || is.complex(x))) {
    numbers_only(x, "is_whole", complex = TRUE)
  }
  .Call(C_is_whole, x, tol)
}

#' @rdname is_whole
#' @export
is_wholenumber <- function(x, tol = 1.490116119384765625e-08) {
  if (!is.null(out <- .Call(C_whole_plain, x, tol, TRUE))) return(out)  # numbers without attributes
  tol <- tolerance(tol)
  if (is.object(x) || !(is.double(x) || is.integer(x) || is.logical(x) || is.complex(x))) {
    numbers_only(x, "is_wholenumber", complex = TRUE)
  }
  out <- .Call(C_is_wholenumber, x, tol)
  if (is.object(x)) return(indexed_like(x, out))
  if (is.null(dim(x))) out else keep_shape(x, out)
}

# What the numeric tests take, once x has a class or is not logical, integer
# or double (or complex, where `complex` allows it): any such vector (a
# Date, a difftime, an integer64 are read from their storage; a factor is
# none, as is.integer() says); anything else is refused.
numbers_only <- function(x, fun, complex = FALSE, call = sys.call(-1)) {
  if (is.double(x) || is.integer(x) || is.logical(x) || (complex && is.complex(x))) return(invisible())
  refuse_x(x, if (complex) "a logical, numeric or complex vector" else "a logical or numeric vector", fun, call)
}
