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
#' elements are UTF-8 strings. The result keeps the names of `x`, as [sub()]
#' does. When `x` is empty or the affix is `""`, `x` is returned unchanged,
#' all its attributes included; otherwise the result has no attribute but
#' the names.
#'
#' @param x A character vector.
#' @param prefix,suffix A single string, not `NA`.
#' @return A character vector.
#' @family strings
#' @export
#' @examples
#' rm_prefix(c("pre_a", "pre_pre_b", "c"), "pre_")
#' rm_suffix(c(a = "data.csv", b = "notes.txt"), ".csv")
rm_prefix <- function(x, prefix) {
  if (!is.character(x)) check_character(x)
  check_string(prefix, "prefix")
  keep_names(x, .Call(C_rm_prefix, x, prefix))
}

#' @rdname rm_prefix
#' @export
rm_suffix <- function(x, suffix) {
  if (!is.character(x)) check_character(x)
  check_string(suffix, "suffix")
  keep_names(x, .Call(C_rm_suffix, x, suffix))
}

keep_names <- function(x, out) {
  # x itself comes back when nothing could change; identical() sees that first.
  if (!is.null(names(x)) && !identical(out, x)) names(out) <- names(x)
  out
}
