#' kelvo: fast vector utilities
#'
#' Positions of missing or non-finite values ([which_na()],
#' [first_nonfinite()], [is_nonfinite()]), parity and whole-number tests
#' ([is_even()], [is_integerish()], [is_whole()], [is_wholenumber()]), the
#' positions of a maximum or minimum ([which_max_all()], [which_max_last()]),
#' repeated values ([is_repeated()], [which_repeated()], [repeats()], and
#' how each repeats: [repeat_count()], [repeat_first()], [repeat_nth()],
#' [repeat_group()]) and
#' string scans and trims ([first_empty()], [first_blank()], [rm_prefix()],
#' [rm_suffix()]).
#'
#' The work is done in compiled code, in one pass over the input for the
#' scans and element-wise tests (two for the positions of every maximum or
#' minimum, and for `which_na()` when it finds more than a few thousand
#' hits), without full-length temporaries beyond the result (the
#' repeated-value functions keep a table of the distinct values). Compact
#' sequences such as `1:n` are read without being expanded. Positions beyond
#' 2147483647 in long vectors come back as doubles.
#'
#' @keywords internal
#' @useDynLib kelvo, .registration = TRUE
"_PACKAGE"
