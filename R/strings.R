#' First empty or blank string
#'
#' `first_empty()` gives the position of the first empty string (`""`),
#' `first_blank()` that of the first string made only of spaces, tabs,
#' line feeds and carriage returns; `0` when there is none. Both stop at the
#' first hit.
#'
#' `NA` is never empty nor blank. Vertical tab, form feed and non-ASCII
#' spaces (such as the no-break space) are not whitespace here.
#'
#' @param x A character vector.
#' @param empty `TRUE` or `FALSE`: whether an empty string counts as blank.
#' @return A length-one integer vector (a double beyond position
#'   2147483647).
#' @export
#' @examples
#' first_empty(c("a", "", ""))
#' first_blank(c("a", " \t"))
#' first_blank(c("", " "), empty = TRUE)
first_empty <- function(x) .Call(C_anyZchar, x)

#' @rdname first_empty
#' @export
first_blank <- function(x, empty = FALSE) .Call(C_anyWS, x, empty)

#' Remove a prefix or a suffix
#'
#' Removes one leading `prefix` (or trailing `suffix`) from every element of
#' `x` that starts (or ends) with it. The comparison is exact and
#' case-sensitive, on the UTF-8 bytes of both, so strings in different
#' encodings that spell the same text match.
#'
#' Elements that do not match, and `NA`, are returned as they are; trimmed
#' elements are UTF-8 strings. When `x` is empty or the affix is `""`, `x`
#' is returned unchanged, attributes included; otherwise the result is a
#' plain character vector without attributes.
#'
#' @param x A character vector.
#' @param prefix,suffix A single string, not `NA`.
#' @return A character vector.
#' @export
#' @examples
#' rm_prefix(c("pre_a", "pre_pre_b", "c"), "pre_")
#' rm_suffix(c("data.csv", "notes.txt"), ".csv")
rm_prefix <- function(x, prefix) .Call(C_rm_prefix, x, prefix)

#' @rdname rm_prefix
#' @export
rm_suffix <- function(x, suffix) .Call(C_rm_suffix, x, suffix)
