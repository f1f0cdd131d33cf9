#' Positions of missing values
#'
#' The positions of the missing elements of `x`, like `which(is.na(x))` but
#' without the full-length logical temporary.
#'
#' An element is missing when it is `NA` (logical, integer, character), any
#' `NaN` (double), or has a `NaN` part (complex); the string `"NA"` is not
#' missing, and neither are infinities. In a list or pairlist an element
#' counts as missing only when it is itself an atomic vector of length one
#' holding a missing value; longer or empty elements, `NULL` and non-vectors
#' never count, and a length-one raw vector or list inside is an error.
#'
#' @param x A logical, integer, double, complex or character vector, a list
#'   or a pairlist. Factors, raw vectors, expression vectors and `NULL` are
#'   refused.
#' @return An integer vector of positions in increasing order, named after
#'   the names of `x` at those positions. Positions above 2147483647 (in
#'   long vectors) make it a double vector.
#' @export
#' @examples
#' which_na(c(a = 1, b = NA, c = NaN, d = Inf))
#' which_na(list(NA, 1:2, NULL, "a", NA_character_))
which_na <- function(x) .Call(C_which_na, x)

#' First non-finite element
#'
#' The position of the first element of `x` that is missing or not finite,
#' stopping there; `0` when there is none. `first_nonfinite(x) > 0` answers
#' `!all(is.finite(x))` without reading past the first hit.
#'
#' Doubles count when they are `NA`, `NaN`, `Inf` or `-Inf`; complex numbers
#' when either part does; logical and integer values (factor codes included)
#' when they are `NA`. Every element of a character or raw vector counts, so
#' a non-empty one gives `1`.
#'
#' @param x An atomic vector: logical, integer, double, complex, character or
#'   raw.
#' @return A length-one integer vector (a double beyond position
#'   2147483647).
#' @export
#' @examples
#' first_nonfinite(c(1, 2, Inf, NA))
#' first_nonfinite(c(1, 2, 3))
first_nonfinite <- function(x) .Call(C_anyNF, x)

#' Flag missing and non-finite elements
#'
#' One flag per element: `TRUE` where the element is missing or not finite,
#' like `!is.finite(x)`.
#'
#' Doubles are flagged when `NA`, `NaN`, `Inf` or `-Inf`; complex numbers
#' when either part is; logical and integer values when `NA`. Every element
#' of a character or raw vector is flagged.
#'
#' @param x An atomic vector (logical, integer, double, complex, character
#'   or raw) or `NULL`.
#' @return A logical vector without `NA`, with the dim and dimnames of an
#'   array `x`, or the names of any other `x`.
#' @export
#' @examples
#' is_nonfinite(c(a = 1, b = Inf, c = NA, d = NaN))
#' is_nonfinite(matrix(c(1, NA, 3, -Inf), 2))
is_nonfinite <- function(x) .Call(C_is_nonfinite, x)
