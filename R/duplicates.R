#' Elements whose value occurs more than once
#'
#' Unlike [duplicated()], which flags only the second and later
#' occurrences, these take every occurrence of a repeated value, the first
#' included. Equality is R's own, as in [duplicated()]: `NA` matches `NA`,
#' `NaN` matches `NaN`, and list elements are compared whole.
#'
#' `is_repeated()` gives one flag per element, `which_repeated()` the
#' positions of the flagged elements, `repeats()` the elements themselves.
#' Names are kept; every other attribute (dim, class, levels) is dropped, so
#' a factor gives its integer codes.
#'
#' @param x A vector: logical, integer, double, complex, character, raw or a
#'   list.
#' @return `is_repeated()`: a logical vector. `which_repeated()`: an integer
#'   vector of positions (a double vector beyond position 2147483647).
#'   `repeats()`: a vector of the type of `x`.
#' @export
#' @examples
#' x <- c(a = 1, b = 2, c = 1, d = 3, e = 1)
#' is_repeated(x)
#' which_repeated(x)
#' repeats(x)
is_repeated <- function(x) .Call(C_repeated, x)

#' @rdname is_repeated
#' @export
which_repeated <- function(x) .Call(C_repeated_indices, x)

#' @rdname is_repeated
#' @export
repeats <- function(x) .Call(C_repeats, x)
