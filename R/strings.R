#' First empty or blank string
#'
#' `first_empty()` gives the position of the first empty string (`""`),
#' `first_blank()` that of the first string made only of spaces, tabs,
#' line feeds and carriage returns; `0` when there is none. Both stop at the
#' first hit.
#'
#' `NA` is never empty nor blank. Vertical tab, form feed and non-ASCII
#' spaces (such as the no-break space) are not whitespace here. "Nothing
#' found" is `0L`, as for [first_nonfinite()].
#'
#' @param x A character vector.
#' @param empty `TRUE` or `FALSE`: whether an empty string counts as blank.
#' @return A length-one integer vector (a double beyond position
#'   2147483647); `0L` when there is no hit.
#' @family strings
#' @seealso [kelvo-rules] for the rules every function follows.
#' @export
#' @examples
#' first_empty(c("a", "", ""))
#' first_blank(c("a", " \t"))
#' first_blank(c("", " "), empty = TRUE)
#' first_blank(c(NA, "\u00a0"))   # neither NA nor a no-break space is blank
first_empty <- function(x) {
  if (!is.character(x)) check_character(x)
  .Call(C_anyZchar, x)
}

#' @rdname first_empty
#' @export
first_blank <- function(x, empty = FALSE) {
  if (!is.character(x)) check_character(x)
  if (!missing(empty)) check_flag(empty, "empty")
  .Call(C_anyWS, x, empty)
}

#' Remove a prefix or a suffix
#'
#' Removes one leading `prefix` (or trailing `suffix`) from every element of
#' `x` that starts (or ends) with it. The comparison is exact and
#' case-sensitive, on the UTF-8 bytes of both, so strings in different
#' encodings that spell the same text match.
#'
#' Elements that do not match, and `NA`, are returned as they are; trimmed
#' elements are UTF-8 strings. The result keeps the names of `x`, and the
#' dim and dimnames of a matrix, as [sub()] does. When `x` is empty or the
#' affix is `""`, `x` is returned unchanged, all its attributes included;
#' otherwise the result has no other attribute.
#'
#' @param x A character vector.
#' @param prefix,suffix A single string, not `NA`.
#' @return A character vector.
#' @family strings
#' @seealso [kelvo-rules] for the rules every function follows.
#' @export
#' @examples
#' rm_prefix(c("pre_a", "pre_pre_b", "c"), "pre_")
#' rm_suffix(c(a = "data.csv", b = "notes.txt"), ".csv")
rm_prefix <- function(x, prefix) {
  if (missing(prefix)) stop("'prefix' is missing: give the string to remove from the start of each element.", call. = FALSE)
  if (!is.character(x)) check_character(x)
  check_string(prefix, "prefix")
  out <- withCallingHandlers(.Call(C_rm_prefix, x, prefix), error = function(e) affix_error(x, prefix, "prefix"))
  trimmed(x, out)
}

#' @rdname rm_prefix
#' @export
rm_suffix <- function(x, suffix) {
  if (missing(suffix)) stop("'suffix' is missing: give the string to remove from the end of each element.", call. = FALSE)
  if (!is.character(x)) check_character(x)
  check_string(suffix, "suffix")
  out <- withCallingHandlers(.Call(C_rm_suffix, x, suffix), error = function(e) affix_error(x, suffix, "suffix"))
  trimmed(x, out)
}

# The trims compare text, which strings in the "bytes" encoding do not have:
# R refuses to translate them, and the message says which argument holds
# them. Any other error goes on as it is.
affix_error <- function(x, affix, arg) {
  for (a in list(list("x", x), list(arg, affix))) {
    if (any(Encoding(a[[2]]) == "bytes")) {
      stop(sprintf("'%s' holds strings in the \"bytes\" encoding, which have no text to compare: ", a[[1]]),
           "declare their encoding with Encoding() or convert them with iconv() first.", call. = FALSE)
    }
  }
}

# The trimmed strings with the names of x, and the dim and dimnames of a
# matrix, as sub() keeps them. x itself comes back when nothing could
# change; identical() sees that first.
trimmed <- function(x, out) {
  if (identical(out, x)) return(out)
  if (!is.null(names(x))) names(out) <- names(x)
  if (is.null(dim(x))) out else keep_shape(x, out)
}
