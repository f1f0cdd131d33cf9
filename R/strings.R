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
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' first_empty(c("a", "", ""))
#' first_blank(c("a", " \t"))
#' first_blank(c("", " "), empty = TRUE)
#' first_blank(c(NA, "\u00a0"))   # neither NA nor a no-break space is blank
first_empty <- function(x) {
  if (!is.character(x)) refuse_x(x, "a character vector", "first_empty")
  .Call(C_anyZchar, x)
}

#' @rdname first_empty
#' @export
first_blank <- function(x, empty = FALSE) {
  if (!is.character(x)) refuse_x(x, "a character vector", "first_blank")
  if (!missing(empty) && !(is.logical(empty) && length(empty) == 1L && !is.na(empty))) refuse_flag(empty, "empty")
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
#' Strings in the `"bytes"` encoding, in `x` or as the affix, have no text
#' to compare and are refused, with a message that says which argument
#' holds them: declare their encoding with [Encoding()] or convert them with
#' [iconv()] first.
#'
#' @param x A character vector.
#' @param prefix,suffix A single string, not `NA`.
#' @return A character vector.
#' @family strings
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' rm_prefix(c("pre_a", "pre_pre_b", "c"), "pre_")
#' rm_suffix(c(a = "data.csv", b = "notes.txt"), ".csv")
rm_prefix <- function(x, prefix) {
  # Strings without attributes and one string to remove: the routine's
  # answer as it is.
  if (!missing(prefix) && !is.null(out <- .Call(C_trimmed_plain, x, prefix, FALSE))) return(out)
  if (missing(prefix)) abort("'prefix' is missing: give the string to remove from the start of each element.", sys.call())
  if (!is.character(x)) refuse_x(x, "a character vector", "rm_prefix")
  if (!is.character(prefix) || length(prefix) != 1L || is.na(prefix)) refuse_affix(prefix, "prefix")
  out <- .Call(C_rm_prefix, x, prefix)
  if (is.null(attributes(x))) out else trimmed(x, out)
}

#' @rdname rm_prefix
#' @export
rm_suffix <- function(x, suffix) {
  # Strings without attributes and one string to remove: the routine's
  # answer as it is.
  if (!missing(suffix) && !is.null(out <- .Call(C_trimmed_plain, x, suffix, TRUE))) return(out)
  if (missing(suffix)) abort("'suffix' is missing: give the string to remove from the end of each element.", sys.call())
  if (!is.character(x)) refuse_x(x, "a character vector", "rm_suffix")
  if (!is.character(suffix) || length(suffix) != 1L || is.na(suffix)) refuse_affix(suffix, "suffix")
  out <- .Call(C_rm_suffix, x, suffix)
  if (is.null(attributes(x))) out else trimmed(x, out)
}

# The trimmed strings with the names of x, and the dim and dimnames of a
# matrix, as sub() keeps them. x itself comes back when nothing could
# change (x empty, or the affix empty).
trimmed <- function(x, out) {
  if (identical(out, x)) return(out)
  if (!is.null(names(x))) names(out) <- names(x)
  if (is.null(dim(x))) out else keep_shape(x, out)
}
