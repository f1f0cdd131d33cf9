#' Positions of missing values
#'
#' The positions of the missing elements of `x`, like `which(is.na(x))` but
#' without the full-length logical temporary.
#'
#' An element is missing when it is `NA` (logical, integer, character), any
#' `NaN` (double), or has a `NaN` part (complex); the string `"NA"` is not
#' missing, and neither are infinities. In a plain list or pairlist an
#' element counts as missing only when it is itself an atomic vector of
#' length one holding a missing value; longer or empty elements, `NULL`,
#' non-vectors and elements that are lists or raw vectors (of length one
#' too) never count, as [is.na()] says.
#'
#' A factor's missing elements are its `NA` codes, as `which(is.na(f))`
#' finds them. An `integer64` vector (package bit64) holds 64-bit integers,
#' of which only `NA` is missing. A vector or list whose class has its own
#' `is.na()` method (a `POSIXlt` time, a vctrs record, an `sfc` where sf
#' defines one) gets that method's answer, through R; another list with a
#' class is searched as a plain list, as `is.na()`'s default method takes
#' it. A data frame is refused: `which(is.na(df))` gives the positions of
#' its missing cells, `which_na(df$col)` those of one column. `NULL` has no
#' elements, so nothing is missing in it.
#'
#' @param x A logical, integer, double, complex, character or raw vector
#'   (raw bytes are never missing), a factor, a list or a pairlist.
#'   Expression vectors are refused.
#' @return An integer vector of positions in increasing order, named after
#'   the names of `x` at those positions; `integer(0)` when nothing is
#'   missing. Positions above 2147483647 (in long vectors) make it a double
#'   vector.
#' @family missing values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' which_na(c(a = 1, b = NA, c = NaN, d = Inf))
#' which_na(list(NA, 1:2, NULL, "a", NA_character_))
#' which_na(c("NA", NA))         # the text "NA" is not missing
#' which_na(NULL)
#' if (requireNamespace("bit64", quietly = TRUE)) {
#'   which_na(bit64::as.integer64(c("-1", NA)))   # -1 is no NaN here
#' }
which_na <- function(x) {
  if (!is.object(x) && (is.double(x) || is.integer(x) || is.logical(x) || is.character(x) || is.complex(x))) {
    return(.Call(C_which_na, x))
  }
  if (is.null(x)) return(integer())
  if (is.object(x)) {
    switch(taken_as(x, "is.na"),
           "data frame" = abort(paste0("'x' is a data frame: use which(is.na(x)) for the positions of its ",
                                       "missing cells, or which_na(x$column) for one column."), sys.call()),
           list = return(which_na_list(unclass(x))),
           method = return(positions_of(is.na(x), x)),
           refused = refuse_x(x, "a vector", "which_na", what_to_do = ": give a vector"),
           storage = if (is.factor(x)) return(.Call(C_which_na_factor, x)))
  }
  if (is.list(x)) return(which_na_list(x))
  if (is.raw(x)) return(integer())  # raw bytes are never missing, as is.na() says
  if (!(is.logical(x) || is.integer(x) || is.double(x) || is.complex(x) || is.character(x))) {
    refuse_x(x, "a logical, numeric, complex or character vector, a factor, a raw vector or a list", "which_na",
             what_to_do = ": give a vector")
  }
  .Call(C_which_na, x)
}

# A plain list: an element that is a vector of length one of a type with no
# missing value of its own (a list, a raw byte, an expression) stops the
# compiled scan; such a list is then answered as which(is.na(x)) answers it,
# those elements not missing. Any other error (an interrupt's, say) goes on
# as it is.
which_na_list <- function(x) {
  tryCatch(.Call(C_which_na, x), error = function(e) {
    if (!identical(conditionMessage(e), "Unsupported type in list/vector for which_na.")) stop(e)
    positions_of(is.na(x), x)
  })
}

#' First non-finite element
#'
#' The position of the first element of `x` that is missing or not finite,
#' stopping there; `0` when there is none. `first_nonfinite(x) > 0` answers
#' `!all(is.finite(x))` without reading past the first hit.
#'
#' Doubles count when they are `NA`, `NaN`, `Inf` or `-Inf`; complex numbers
#' when either part does; logical and integer values (factor codes included)
#' when they are `NA`. Every element of a character or raw vector counts, so
#' a non-empty one gives `1`. `NULL` has no elements and gives `0`. Of an
#' `integer64` vector only `NA` counts. A class with its own `is.finite()`
#' method gets `!is.finite(x)`, through R; one with its own `is.na()` and
#' no `is.finite()` is refused, with a message naming what to call.
#'
#' "Nothing found" is `0L`, a number, as for [first_empty()] and
#' [first_blank()], so the answer can be tested with `> 0` or used in
#' `if ()` directly.
#'
#' @param x An atomic vector: logical, integer, double, complex, character or
#'   raw; or `NULL`.
#' @return A length-one integer vector (a double beyond position
#'   2147483647); `0L` when every element is finite.
#' @family missing values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' first_nonfinite(c(1, 2, Inf, NA))
#' first_nonfinite(c(1, 2, 3))
#' if (first_nonfinite(c(1, NaN))) "not all finite"
first_nonfinite <- function(x) {
  if (!is.object(x)) {
    if (is.null(x)) return(0L)
    if (!is.atomic(x)) refuse_x(x, "an atomic vector", "first_nonfinite")
  } else if (!is_integer64(x) && by_method(x, "first_nonfinite")) {
    return(match(TRUE, nonfinite_by_method(x), 0L))
  }
  .Call(C_anyNF, x)
}

#' Flag missing and non-finite elements
#'
#' One flag per element: `TRUE` where the element is missing or not finite,
#' like `!is.finite(x)`.
#'
#' Doubles are flagged when `NA`, `NaN`, `Inf` or `-Inf`; complex numbers
#' when either part is; logical and integer values when `NA`. Every element
#' of a character or raw vector is flagged. Classes are taken as by
#' [first_nonfinite()]: `integer64` natively, only its `NA` flagged.
#'
#' @param x An atomic vector (logical, integer, double, complex, character
#'   or raw) or `NULL`.
#' @return A logical vector without `NA`, with the dim and dimnames of an
#'   array `x`, or the names of any other `x`; `logical(0)` for `NULL`.
#' @family missing values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' is_nonfinite(c(a = 1, b = Inf, c = NA, d = NaN))
#' is_nonfinite(matrix(c(1, NA, 3, -Inf), 2))
#' is_nonfinite(c("1", "a"))     # strings are never finite numbers
is_nonfinite <- function(x) {
  if (!is.object(x)) {
    if (!is.atomic(x) && !is.null(x)) refuse_x(x, "an atomic vector", "is_nonfinite")
  } else if (!is_integer64(x) && by_method(x, "is_nonfinite")) {
    return(nonfinite_by_method(x))
  }
  .Call(C_is_nonfinite, x)
}

# Whether the non-finite scans take x, an object, through its class's own
# methods (TRUE) or from its storage (FALSE); data frames, lists and what
# is not a vector are refused.
by_method <- function(x, fun, call = sys.call(-1)) {
  switch(taken_as(x, c("is.na", "is.finite")),
         method = TRUE,
         storage = FALSE,
         refuse_x(x, "an atomic vector", fun, call))
}

# A class's own answer for "which elements are not finite": through
# is.finite() when the class has a method for it, and an error saying what
# to call when it has only its own is.na().
nonfinite_by_method <- function(x, call = sys.call(-1)) {
  if (!has_method(meaning_classes(x), "is.finite")) {
    abort(sprintf(paste0("'x' has class '%s', whose is.na() method decides what is missing: ",
                         "use which_na(x) or is.na(x) for its missing values."), class(x)[1L]), call)
  }
  flags <- as.vector(!is.finite(x))
  if (is.null(dim(x))) names(flags) <- names(x)
  keep_shape(x, flags)
}
