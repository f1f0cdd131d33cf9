#' Elements whose value occurs more than once
#'
#' Unlike [duplicated()], which flags only the second and later
#' occurrences, these take every occurrence of a repeated value, the first
#' included: `is_repeated(x)` is `duplicated(x) | duplicated(x, fromLast =
#' TRUE)`, computed in one pass.
#'
#' Equality is R's own, as in [duplicated()]: `NA` matches `NA`, `NaN`
#' matches `NaN` but not `NA`, `0` matches `-0`, strings match by their text
#' whatever its encoding, and list elements are compared whole.
#'
#' `is_repeated()` gives one flag per element, `which_repeated()` the
#' positions of the flagged elements, `repeats()` the elements themselves,
#' as `x[is_repeated(x)]` gives them: a factor stays a factor, dates stay
#' dates. The flags and positions keep the names of `x` and no other
#' attribute; a matrix is taken element by element.
#'
#' An `integer64` vector (package bit64) is compared by its 64-bit
#' integers, and `repeats()` keeps its class. A vector whose class has its
#' own [duplicated()] method gets that method's answer, through R.
#'
#' A data frame is taken row by row, as [duplicated()] takes it: the flags
#' are those of repeated rows, and `repeats()` gives those rows. Other lists
#' with a class (a `POSIXlt` time, say) go through their [duplicated()]
#' method, so a `POSIXlt` vector gets one flag per time.
#'
#' @param x A vector: logical, integer, double, complex, character or raw,
#'   a list, or a data frame.
#' @return `is_repeated()`: a logical vector. `which_repeated()`: positions
#'   in increasing order, an integer vector (a double vector beyond position
#'   2147483647). `repeats()`: the repeated elements (or rows), of the class
#'   of `x`. Empty results have no names.
#' @family repeated values
#' @export
#' @examples
#' x <- c(a = 1, b = 2, c = 1, d = 3, e = 1)
#' is_repeated(x)
#' which_repeated(x)
#' repeats(x)
#' is_repeated(c(NA, NaN, NA))   # NA and NaN differ
#' repeats(factor(c("a", "b", "a")))
#' is_repeated(data.frame(k = c(1, 2, 1), v = c("x", "y", "x")))
is_repeated <- function(x) {
  if (is.data.frame(x)) return(repeated_rows(x))
  if (is_classed_list(x)) return(unname(duplicated(x) | duplicated(x, fromLast = TRUE)))
  if (is.object(x) && !inherits(x, "integer64") && has_own_method(x, "duplicated")) return(repeated_by_method(x))
  .Call(C_repeated, x, 64L, FALSE)
}

#' @rdname is_repeated
#' @export
which_repeated <- function(x) {
  if (is_classed_list(x)) return(which(is_repeated(x)))
  if (is.object(x) && !inherits(x, "integer64") && has_own_method(x, "duplicated")) {
    return(positions_of(repeated_by_method(x), x))
  }
  .Call(C_repeated_indices, x)
}

#' @rdname is_repeated
#' @export
repeats <- function(x) {
  if (is.data.frame(x)) return(x[is_repeated(x), , drop = FALSE])
  if (is_integer64(x)) {
    out <- .Call(C_repeats, x)
    oldClass(out) <- oldClass(x)
    return(out)
  }
  if (is.object(x)) {
    out <- x[is_repeated(x)]
    if (!length(out)) names(out) <- NULL
    return(out)
  }
  .Call(C_repeats, x)
}

# Flags of the repeated rows of a data frame, as R's duplicated() method
# gives them: two or more columns of the types the compiled code keys are
# hashed there, row by row; one column is taken alone, as R takes it; the
# rest (no column, list or matrix columns, strings whose encodings the
# compiled code cannot compare by address, a subclass with its own
# duplicated() method, such as a data.table) go through R's method.
repeated_rows <- function(x) {
  classes <- class(x)
  if (!has_method(classes[seq_len(match("data.frame", classes) - 1L)], "duplicated")) {
    if (length(x) >= 2L) {
      flags <- .Call(C_repeated_rows, x, 32L)
      if (!is.null(flags)) return(flags)
    } else if (length(x) == 1L && is.null(dim(x[[1L]]))) {
      return(unname(is_repeated(x[[1L]])))
    }
  }
  unname(duplicated(x) | duplicated(x, fromLast = TRUE))
}
