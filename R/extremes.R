#' Every position of the maximum or minimum
#'
#' All positions at which `x` holds its largest (`which_max_all()`) or
#' smallest (`which_min_all()`) value, ties included, unlike [which.max()],
#' which gives only the first.
#'
#' With `by`, the same within every group: the positions of every element
#' equal to its group's largest (smallest) value, ascending, so that
#' `df[which_max_all(df$v, by = df$g), ]` keeps the rows holding each
#' group's maximum, ties included, in the frame's order, as dplyr's
#' `slice_max(n = 1, with_ties = TRUE)` by group keeps them.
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
#' @param by `NULL`, or the groups of the elements of `x`: a vector or a
#'   factor of one group per element, a list of such vectors (their
#'   combinations are the groups, as in [ave()]), or a data frame (a
#'   tibble, a data.table) of one row per element. Elements are grouped as
#'   [repeat_group()] groups `by`: with the same equality and class rules,
#'   text equal across encodings, `NA` a group of its own, and a factor's
#'   unused levels no group. A group whose elements of `x` are all missing
#'   has no extreme.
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
#'
#' # The rows of each group's maximum, ties included:
#' d <- data.frame(g = c("a", "b", "a", "b", "a"), v = c(2, 5, 7, 5, 7))
#' d[which_max_all(d$v, by = d$g), ]
which_max_all <- function(x, by = NULL) {
  if (!is.null(by)) return(extremes_by(x, by, TRUE, FALSE, "which_max_all", sys.call()))
  .Call(C_which_all_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_max_all") else x, TRUE)
}

#' @rdname which_max_all
#' @export
which_min_all <- function(x, by = NULL) {
  if (!is.null(by)) return(extremes_by(x, by, FALSE, FALSE, "which_min_all", sys.call()))
  .Call(C_which_all_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_min_all") else x, FALSE)
}

#' Last position of the maximum or minimum
#'
#' The position at which `x` last holds its largest (`which_max_last()`) or
#' smallest (`which_min_last()`) value: among ties, the highest position
#' wins. Missing values never count. With `by`, the last position of each
#' group's extreme, one per group that holds an element not missing, in
#' increasing order.
#'
#' Input that is not logical, integer or double is searched through
#' `as.double()`, as in [which_max_all()]: strings by the numbers they spell.
#'
#' "Nothing found" (every element missing, or `x` empty) is `integer(0)`,
#' as from [which.max()], not the `0L` of [first_nonfinite()]: test it with
#' `length()`.
#'
#' @param x A vector.
#' @param by `NULL`, or the groups of the elements of `x`, as for
#'   [which_max_all()].
#' @return A length-one integer vector (a double beyond position
#'   2147483647), named after the name of `x` there; `integer(0)` when `x`
#'   has no non-missing element. With `by`, one such position per group,
#'   ascending.
#' @family extremes
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' which_max_last(c(a = 3, b = 1, c = 3))
#' which_min_last(c(TRUE, TRUE, NA))
#' w <- which_max_last(c(NA, NA))
#' if (length(w) == 0) "all missing"
#' which_max_last(c(3, 9, 9, 4, 1), by = c(1, 1, 1, 2, 2))
which_max_last <- function(x, by = NULL) {
  if (!is.null(by)) return(extremes_by(x, by, TRUE, TRUE, "which_max_last", sys.call()))
  .Call(C_which_last_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_max_last") else x, TRUE)
}

#' @rdname which_max_last
#' @export
which_min_last <- function(x, by = NULL) {
  if (!is.null(by)) return(extremes_by(x, by, FALSE, TRUE, "which_min_last", sys.call()))
  .Call(C_which_last_min_max, if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, "which_min_last") else x, FALSE)
}

# The extremes of x within the groups `by` (max: the largest; last: the
# last position of each group's). The groups are what repeat_group(by)
# groups, found in the compiled code from what resolved() compares; where
# it leaves them to R (a class's own duplicated() method), their numbers
# are found here and handed to it.
extremes_by <- function(x, by, max, last, fun, call) {
  v <- if (is.object(x) || !is.atomic(x) || is.complex(x)) searched(x, fun, call) else x
  n <- length(v)
  # (A frame of the class "data.frame" alone goes to the routine as it is,
  # as repeat_group() gives it, which leaves to resolved() what it cannot
  # read; a plain vector or factor is compared as it is.)
  if (length(oldClass(by)) == 1L && oldClass(by) == "data.frame" &&
      !is.null(out <- .Call(C_extremes_by, v, by, TRUE, max, last))) return(out)
  r <- if (is.atomic(by) && length(by) == n && (!is.object(by) || identical(oldClass(by), "factor")))
         list(kind = "elements", key = by, n = n)
       else groups_of_by(by, n, fun, call)
  out <- if (r$kind != "method") .Call(C_extremes_by, v, r$key, r$kind == "rows", max, last)
  if (is.null(out)) {
    if (r$n > 2147483647) {
      abort(sprintf(paste0("'by' has %.0f elements: %s() groups up to 2147483647 elements, or any number by a ",
                           "factor or integers of a narrow range; split x and by."), r$n, fun), call)
    }
    out <- .Call(C_extremes_by, v, described_numbers(r, "group"), FALSE, max, last)
  }
  out
}

# "1 element", "3 elements".
counted <- function(n, what) sprintf("%.0f %s%s", n, what, if (n == 1) "" else "s")

# `by` as resolved() takes it, once it is known to give one group per
# element of x (n of them): a plain list is a list of grouping vectors, its
# elements taken as a frame's columns when they all have n elements, else
# (with n elements) one group each, as repeat_group() takes a list.
groups_of_by <- function(by, n, fun, call) {
  if (!is.atomic(by) && !is_plain_list(by)) {
    abort(sprintf(paste0("'by' must be a vector, a factor, a list of vectors or a data frame with one group per ",
                         "element of 'x', not %s%s."), given(by), if (is.pairlist(by)) ": use as.list(by)" else ""),
          call)
  }
  if (is.list(by) && !is.object(by) && length(by) && all(lengths(by) == n)) {
    by <- structure(by, names = if (is.null(names(by))) paste0("V", seq_along(by)) else names(by),
                    class = "data.frame", row.names = .set_row_names(n))
  }
  m <- if (is.data.frame(by)) rows_of(by) else length(by)
  if (m != n) {
    told <- if (is.character(by) && m < n) "'by' holds the groups themselves (as d$g), not column names"
            else if (is.list(by) && !is.object(by)) "give each vector of the list one group per element of 'x'"
            else "give one group per element of 'x'"
    abort(sprintf("'by' has %s and 'x' has %s: %s.", counted(m, if (is.data.frame(by)) "row" else "element"),
                  counted(n, "element"), told), call)
  }
  resolved(by, NULL, FALSE, fun, call)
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
