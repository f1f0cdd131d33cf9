#' Every position of the maximum or minimum
#'
#' All positions at which `x` holds its largest (`which_max_all()`) or
#' smallest (`which_min_all()`) value, ties included, unlike [which.max()],
#' which gives only the first.
#'
#' Missing values never count, neither as the extreme nor as a match; `-0`
#' equals `0`. A logical vector's maximum is `TRUE` when it has one. An
#' `integer64` vector (package bit64) is searched in the order of its 64-bit
#' integers, its `NA` passed over.
#'
#' Input that is not logical, integer or double is searched through
#' `as.double()`: ordered factors by their codes (their order), `POSIXlt`
#' times by the times they stand for, and strings by the numbers they
#' spell, not alphabetically. A data frame is refused, with a message that
#' says to pass one column; so are complex numbers and unordered factors,
#' which have no order ([max()] refuses them too). A
#' string that spells no number becomes `NA` (with R's coercion warning)
#' and never counts; for the alphabetical extreme of strings, use
#' `which(x == max(x, na.rm = TRUE))`.
#'
#' @param x A vector.
#' @return Positions in increasing order, named after the names of `x`: an
#'   integer vector, or a double vector when a position passes 2147483647;
#'   `integer(0)` when `x` has no non-missing element.
#' @family extremes
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' which_max_all(c(a = 3, b = 1, c = 3))
#' which_min_all(c(NA, 2L, 2L))
#' which_max_all(c(NaN, NA))           # nothing to compare
#' which_max_all(c("10", "9", "10"))   # numbers spelled as strings
which_max_all <- function(x) {
  .Call(C_which_all_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_max_all") else x, TRUE)
}

#' @rdname which_max_all
#' @export
which_min_all <- function(x) {
  .Call(C_which_all_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_min_all") else x, FALSE)
}

#' Last position of the maximum or minimum
#'
#' The position at which `x` last holds its largest (`which_max_last()`) or
#' smallest (`which_min_last()`) value: among ties, the highest position
#' wins. Missing values never count.
#'
#' Input that is not logical, integer or double is searched through
#' `as.double()`, as in [which_max_all()]: strings by the numbers they spell.
#'
#' "Nothing found" (every element missing, or `x` empty) is `integer(0)`,
#' as from [which.max()], not the `0L` of [first_nonfinite()]: test it with
#' `length()`.
#'
#' @param x A vector.
#' @return A length-one integer vector (a double beyond position
#'   2147483647), named after the name of `x` there; `integer(0)` when `x`
#'   has no non-missing element.
#' @family extremes
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' which_max_last(c(a = 3, b = 1, c = 3))
#' which_min_last(c(TRUE, TRUE, NA))
#' w <- which_max_last(c(NA, NA))
#' if (length(w) == 0) "all missing"
which_max_last <- function(x) {
  .Call(C_which_last_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_max_last") else x, TRUE)
}

#' @rdname which_max_last
#' @export
which_min_last <- function(x) {
  .Call(C_which_last_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_min_last") else x, FALSE)
}

# What the compiled code searches when x has a class, is not atomic or is
# complex. Complex numbers and an unordered factor are refused, as max()
# refuses them (an ordered factor's codes are its order). A data frame is
# refused, naming what to pass instead; a list (a POSIXlt
# time, a list of single numbers) is searched as as.double() gives it,
# named as it is; other atomic vectors go as they are, and the compiled code
# coerces what is not logical, integer or double.
searched <- function(x, fun, call = sys.call(-1)) {
  if (is.complex(x)) {
    abort(sprintf("'x' must be a vector of numbers, not %s: complex numbers have no order; use %s(Mod(x)), %s(Re(x)) or %s(Im(x)).",
                  given(x), fun, fun, fun), call)
  }
  if (is.factor(x) && !is.ordered(x)) {
    abort(sprintf(paste0("'x' is a factor whose levels have no order, as max() says: use %s(as.integer(x)) for ",
                         "its codes, or make it ordered with factor(x, ordered = TRUE)."), fun), call)
  }
  if (is.null(x) || is.atomic(x)) return(x)
  if (is.data.frame(x)) abort(sprintf("'x' is a data frame: use %s(x$column) for the positions in one column.", fun), call)
  if (!is.list(x)) refuse_x(x, "a vector", fun, call, ": give a vector")
  # R's coercion warning ("NAs introduced by coercion") is given in the
  # user's call, not in the handler's.
  v <- tryCatch(withCallingHandlers(as.double(x), warning = function(w) {
    warning(simpleWarning(conditionMessage(w), call))
    invokeRestart("muffleWarning")
  }), error = function(e) {
    abort(sprintf("'x' is a list whose elements are not all single numbers: use %s() on one element, or on unlist(x).",
                  fun), call)
  })
  names(v) <- names(x)
  v
}
