#' kelvo: fast vector utilities
#'
#' Positions of missing or non-finite values ([which_na()],
#' [first_nonfinite()], [is_nonfinite()]), parity and whole-number tests
#' ([is_even()], [is_integerish()], [is_whole()], [is_wholenumber()]), the
#' positions of a maximum or minimum ([which_max_all()], [which_max_last()]),
#' repeated values ([is_repeated()], [which_repeated()], [repeats()]) and
#' string scans and trims ([first_empty()], [first_blank()], [rm_prefix()],
#' [rm_suffix()]).
#'
#' Every function reads its input once, in compiled code, and reads compact
#' sequences such as `1:n` without expanding them. Positions beyond
#' 2147483647 in long vectors come back as doubles.
#'
#' @keywords internal
#' @useDynLib kelvo, .registration = TRUE
"_PACKAGE"
