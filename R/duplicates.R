#' Elements whose value occurs more than once
#'
#' Unlike [duplicated()], which flags only the second and later
#' occurrences, these take every occurrence of a repeated value, the first
#' included. For a vector (a factor, a date, a list) `is_repeated(x)` is
#' `duplicated(x) | duplicated(x, fromLast = TRUE)`, computed in one pass;
#' for a data frame it is the same over rows, as [duplicated()] takes them.
#' A matrix, and any object with a `dim` (a table, an `mts`, an `xts`), is
#' taken element by element: `is_repeated(m)` is `duplicated(as.vector(m))
#' | duplicated(as.vector(m), fromLast = TRUE)`, where [duplicated()] of
#' the matrix itself would compare rows.
#'
#' Equality is R's own, as in [duplicated()]: `NA` matches `NA`, `NaN`
#' matches `NaN` but not `NA`, `0` matches `-0`, strings match by their text
#' whatever its encoding, and list elements are compared whole.
#'
#' `is_repeated()` gives one flag per element, `which_repeated()` the
#' positions of the flagged elements, `repeats()` the elements themselves,
#' as `x[is_repeated(x)]` gives them: a factor stays a factor, dates stay
#' dates, and an object of one dimension or one column (a 1-d table or
#' array, a one-column `xts`, `zoo` or `mts`) is subset by its class's
#' `[`, which keeps its class and index. The flags and positions keep the
#' names of `x` and no other attribute.
#'
#' An `integer64` vector (package bit64) is compared by its 64-bit
#' integers, and `repeats()` keeps its class. A vector whose class has its
#' own [duplicated()] method (a `vctrs_vctr` class, a `haven_labelled`
#' vector) gets that method's answer, through R. `"matrix"` or `"array"` in
#' a class names a shape, not a meaning: a `ts` of several series, a
#' two-way table or an `xts` of several columns is taken element by
#' element, as the same plain matrix is, and `repeats()` gives its elements
#' as a plain vector.
#'
#' A vector of many distinct values is taken a part at a time, the parts
#' shared among threads: the option `kelvo.threads` sets how many (see
#' [kelvo_rules]); the answer is the same for any number.
#'
#' A data frame is taken row by row, as [duplicated()] takes it: the flags
#' are those of repeated rows, and `repeats()` gives those rows. So is a
#' tibble, and a data.table (its `integer64` columns by their 64 bits);
#' `repeats()` of a data.table is a data.table that takes `:=` at once and
#' keeps its key. Other lists with a class (a `POSIXlt` time, say) go
#' through their [duplicated()] method, so a `POSIXlt` vector gets one flag
#' per time.
#'
#' `by` chooses the columns of a data frame whose values decide whether two
#' rows are equal, as data.table's `duplicated(x, by = )` takes them
#' (`repeats(x, by = )` still gives whole rows, the columns' data never
#' copied). `incomparables` names values that equal nothing, not even
#' themselves, as in [duplicated()] (a factor's are its labels, where
#' [duplicated()] would take them for codes): such an element is never
#' repeated. For
#' a data frame it may be `NA`, which base R refuses there: a row with a
#' missing value in any of the columns compared equals no row.
#'
#' @param x A vector: logical, integer, double, complex, character or raw,
#'   a list, or a data frame.
#' @param by For a data frame, the columns (names or positions) that decide
#'   whether two rows are equal; `NULL`, the default, for all of them.
#' @param incomparables `FALSE`, or values of `x` that equal nothing, not
#'   even themselves, found in `x` as `%in%` finds them (a factor by its
#'   labels, an `integer64` by its 64 bits); for a data frame `NA`, which
#'   makes a row with a missing value in a column compared equal to no row.
#' @return `is_repeated()`: a logical vector. `which_repeated()`: positions
#'   in increasing order, an integer vector (a double vector beyond position
#'   2147483647). `repeats()`: the repeated elements (or rows), of the class
#'   of `x`. Empty results have no names.
#' @family repeated values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' x <- c(a = 1, b = 2, c = 1, d = 3, e = 1)
#' is_repeated(x)
#' which_repeated(x)
#' repeats(x)
#' is_repeated(c(NA, NaN, NA))   # NA and NaN differ
#' repeats(factor(c("a", "b", "a")))
#' is_repeated(data.frame(k = c(1, 2, 1), v = c("x", "y", "x")))
is_repeated <- function(x, by = NULL, incomparables = FALSE) {
  if (nargs() > 1L) return(repeated_with(x, by, incomparables, "is_repeated", sys.call()))
  if (!is.object(x)) {
    if (is.atomic(x) || is_plain_list(x)) return(.Call(C_repeated, x))
    refuse_not_vector(x, "is_repeated")
  }
  if (plain_frame(x)) return(if (is.null(flags <- .Call(C_repeated_rows, x))) rows_by_data_frame_method(x) else flags)
  switch(repeated_kind(x),
         "data frame" = repeated_rows(x),
         list = unname(repeated_by_method(x)),
         method = repeated_by_method(x),
         storage = .Call(C_repeated, x),
         refuse_not_vector(x, "is_repeated"))
}

#' @rdname is_repeated
#' @export
which_repeated <- function(x, by = NULL, incomparables = FALSE) {
  if (nargs() > 1L) return(repeated_with(x, by, incomparables, "which_repeated", sys.call()))
  if (!is.object(x)) {
    if (is.atomic(x) || is_plain_list(x)) return(.Call(C_repeated_indices, x))
    refuse_not_vector(x, "which_repeated")
  }
  if (plain_frame(x)) return(which(if (is.null(flags <- .Call(C_repeated_rows, x))) rows_by_data_frame_method(x) else flags))
  switch(repeated_kind(x),
         "data frame" = which(repeated_rows(x)),
         list = which(unname(repeated_by_method(x))),
         method = positions_of(repeated_by_method(x), x),
         storage = .Call(C_repeated_indices, x),
         refuse_not_vector(x, "which_repeated"))
}

#' @rdname is_repeated
#' @export
repeats <- function(x, by = NULL, incomparables = FALSE) {
  if (nargs() == 1L && is.atomic(x) && is.null(dim(x)) && !is.object(x)) return(.Call(C_repeats, x))
  if (nargs() > 1L) return(repeated_with(x, by, incomparables, "repeats", sys.call()))
  if (!is.object(x)) {
    if (is.atomic(x) && length(dim(x)) != 1L || is_plain_list(x)) return(.Call(C_repeats, x))
    if (is.atomic(x)) return(elements_at(x, .Call(C_repeated, x)))  # a 1-d array stays one, as `[` keeps it
    refuse_not_vector(x, "repeats")
  }
  switch(repeated_kind(x),
         "data frame" = rows_at(x, repeated_rows(x)),
         list = ,
         method = elements_at(x, repeated_by_method(x)),
         storage = {
           if (is_integer64(x)) {
             out <- .Call(C_repeats, x)
             oldClass(out) <- oldClass(x)
             out
           } else if (!is.null(dim(x)) && !one_column(x)) {
             # A classed matrix or array of several columns (a ts of
             # several series, a table, an xts) gives its elements, as a
             # plain matrix does: its class's `[` would take element flags
             # for rows.
             .Call(C_repeats, x)
           } else {
             elements_at(x, .Call(C_repeated, x))
           }
         },
         refuse_not_vector(x, "repeats"))
}

# A data frame of the class "data.frame" alone and two columns or more,
# whose rows the compiled code may compare without asking R about a class
# (C_repeated_rows() gives NULL where it cannot, and R's method for data
# frames answers, as repeated_rows() would, without asking again): the call
# costs the closure and the .Call, nothing more.
plain_frame <- function(x) identical(oldClass(x), "data.frame") && length(x) >= 2L

# How the repeated values take an object (taken_as()): a list with a class
# goes through its duplicated() method, whether its own or the default's,
# and its flags and positions are unnamed, as that method gives them.
repeated_kind <- function(x) {
  kind <- taken_as(x, "duplicated")
  if (kind == "method" && is.list(x)) "list" else kind
}

# NULL or a list, not a pairlist: with atomic vectors, what R's
# duplicated() takes (expression vectors are neither).
is_plain_list <- function(x) is.null(x) || (is.list(x) && !is.pairlist(x))

refuse_not_vector <- function(x, fun, call = sys.call(-1)) {
  refuse_x(x, "an atomic vector, a list or a data frame", fun, call,
           if (is.pairlist(x)) ": use as.list(x) first" else ": give a vector")
}

# The elements of x at the TRUE flags, by the class's own `[`; no names
# when there are none.
elements_at <- function(x, flags) {
  out <- x[unname(flags)]
  if (!length(out)) names(out) <- NULL
  out
}

# Flags of every occurrence of a repeated value by the class's duplicated()
# method, named after x. Every method answers duplicated(x); not every one
# heeds fromLast (vctrs' classes, integer64's own), so the flags from the
# last element are the forward flags of x reversed.
repeated_by_method <- function(x) {
  n <- length(x)
  flags <- as.vector(duplicated(x))
  if (n) flags <- flags | as.vector(duplicated(reversed(x)))[n:1]
  if (n) names(flags) <- names(x)
  flags
}

# x from its last element to its first, of the class of x
# (elements_of_class()).
reversed <- function(x) elements_of_class(x, length(x):1)

# The rows of a data frame at the TRUE flags. A data.table is subset by its
# own `[` as data.table-aware code subsets it (see .datatable.aware), so that
# the result takes `:=` at once and keeps its key, as the rows keep their
# order.
rows_at <- function(x, flags) x[flags, , drop = FALSE]

# The package's R code may give a data.table to data.table's own methods
# (`[`, duplicated()) and get data.table's answers, not the data-frame
# fallbacks that data.table keeps for code unaware of it. data.table looks
# for this variable in the namespace of the calling code; nothing else
# reads it, and data.table need not be installed.
.datatable.aware <- TRUE

# Flags of the repeated rows of a data frame, as R's duplicated() method
# gives them: two or more columns of the types the compiled code keys are
# hashed there, row by row; one column is taken alone, as R takes it. The
# rest (no column, list or matrix columns, strings whose encodings the
# compiled code cannot compare by address) go through R's method for data
# frames. A data.table's duplicated() means the same as that method (rows
# over all columns) and is answered alike; another subclass with its own
# duplicated() method gets that method's answer.
repeated_rows <- function(x) {
  if (rows_by_own_method(x)) {
    n <- nrow(x)
    back <- if (n) duplicated(x[n:1, , drop = FALSE])[n:1] else logical()
    return(unname(as.vector(duplicated(x)) | back))
  }
  if (length(x) >= 2L) {
    flags <- .Call(C_repeated_rows, x)
    if (!is.null(flags)) return(flags)
  } else if (length(x) == 1L && is.null(dim(x[[1L]]))) {
    return(unname(is_repeated(x[[1L]])))
  }
  rows_by_data_frame_method(x)
}

# An integer64 column as its text, which R's methods compare exactly (as
# doubles, its bits would make every negative value a NaN and NA 0); any
# other column as it is.
integer64_as_text <- function(column) {
  if (is_integer64(column) && requireNamespace("bit64", quietly = TRUE)) as.character(column) else column
}

# Whether a data frame's class, before "data.frame", has a duplicated()
# method of its own (a data.table's means what R's method means).
rows_by_own_method <- function(x) {
  own <- class(x)
  own <- own[seq_len(match("data.frame", own) - 1L)]
  length(own) > 0L && has_method(own[own != "data.table"], "duplicated")
}

# R's duplicated() method for data frames, both ways, on a plain data frame
# of the same columns (a data.table's own method refuses list columns). That
# method would take an integer64 column's bits for doubles (every negative
# value a NaN, NA the bits of -0): such columns go as their text, which is
# exact.
rows_by_data_frame_method <- function(x) {
  class(x) <- "data.frame"
  for (j in seq_along(x)) x[[j]] <- integer64_as_text(x[[j]])
  unname(duplicated(x) | duplicated(x, fromLast = TRUE))
}

# is_repeated(), which_repeated() or repeats() (`fun`) with `by` or
# `incomparables` given: the flags of the columns chosen, each incomparable
# element (or row) unflagged, since it equals nothing; repeats() gives the
# whole rows of a data frame.
repeated_with <- function(x, by, incomparables, fun, call) {
  y <- if (is.null(by)) x else by_columns(x, by, call)
  off <- incomparable_flags(y, incomparables, call)
  flags <- is_repeated(y)
  if (!is.null(off)) flags[off] <- FALSE
  switch(fun,
         is_repeated = flags,
         which_repeated = which(flags),
         repeats = if (is.data.frame(x)) rows_at(x, unname(flags))
                   else if (!is.null(dim(x)) && !one_column(x)) as.vector(x)[unname(flags)]
                   else elements_at(x, flags))
}

# The columns `by` of a data frame, as a plain data frame of the same
# columns (nothing copied), or a refusal in the user's call.
by_columns <- function(x, by, call) {
  if (!is.data.frame(x)) {
    abort(sprintf("'by' chooses columns of a data frame, and 'x' is %s: leave 'by' out for a vector.", given(x)),
          call)
  }
  columns <- names(x)
  at <- if (is.character(by) && !anyNA(by)) match(by, columns)
        else if (is.numeric(by) && !is.object(by) && all(is.finite(by)) && all(by == trunc(by)) &&
                 all(abs(by) <= length(x))) as.integer(by)
  if (!length(by) || is.null(at) || anyNA(at) || any(at < 1L | at > length(x))) {
    shown <- if (length(columns) > 6L) c(columns[1:6], "...") else columns
    abort(sprintf("'by' must name columns of 'x' or give their positions (1 to %d), not %s: its columns are %s.",
                  length(x), if (is.character(by)) paste(deparse(by), collapse = "") else given_value(by),
                  paste(shown, collapse = ", ")), call)
  }
  out <- .subset(x, at)
  attributes(out) <- list(names = columns[at], class = "data.frame", row.names = .set_row_names(nrow(x)))
  out
}

# Which elements (or rows) of x equal nothing, as a logical vector, or NULL
# when `incomparables` is FALSE: an element among `incomparables` (by R's
# matching); for a data frame, with `incomparables = NA`, a row with a
# missing value in any column.
incomparable_flags <- function(x, incomparables, call) {
  if (identical(incomparables, FALSE)) return(NULL)
  if (is.data.frame(x)) {
    if (!(is.atomic(incomparables) && length(incomparables) == 1L && is.na(incomparables))) {
      abort(sprintf(paste0("'incomparables' of a data frame must be NA (a row with a missing value equals no ",
                           "row) or FALSE, not %s."), given_value(incomparables)), call)
    }
    missing_any <- logical(nrow(x))
    for (column in x) {
      m <- is.na(column)
      if (!is.null(dim(m))) m <- rowSums(m) > 0
      missing_any <- missing_any | m
    }
    return(missing_any)
  }
  if (!is.atomic(incomparables) && !is.list(incomparables)) {
    abort(sprintf("'incomparables' must be FALSE or a vector of values of 'x', not %s.", given(incomparables)), call)
  }
  # (A copy element by element: match() would expand a deferred string
  # vector of the caller's in place.)
  if (is.character(incomparables)) incomparables <- incomparables[seq_along(incomparables)]
  # integer64 by its 64 bits: R's %in% would match the bits as doubles (NA
  # as 0).
  if (is_integer64(x) && requireNamespace("bit64", quietly = TRUE)) {
    return(as.character(x) %in% as.character(bit64::as.integer64(incomparables)))
  }
  as.vector(x %in% incomparables)
}

#' How each element repeats: its count, its first occurrence, which
#' occurrence it is, its group
#'
#' Where [is_repeated()] says whether an element's value occurs more than
#' once, these say more of each element (or row), with the same equality,
#' the same class rules and the same names:
#'
#' * `repeat_count(x)`: how many elements equal it, itself included; 1 for a
#'   value that occurs once. Base idiom: `m <- match(x, x); tabulate(m,
#'   length(x))[m]`; dplyr's `add_count()`, data.table's `.N` by group.
#' * `repeat_first(x)`: the position of the first element equal to it, its
#'   own for a first occurrence. Base idiom: `match(x, x)`.
#' * `repeat_nth(x)`: which occurrence of its value it is, counting from 1
#'   in order: data.table's `rowid(x)`.
#' * `repeat_group(x)`: the number of its value, the distinct values
#'   numbered 1, 2, ... in order of first appearance. Base idiom: `match(x,
#'   unique(x))`.
#'
#' They agree with the flags: `repeat_count(x) > 1` exactly where
#' `is_repeated(x)`, `repeat_nth(x) == 1` exactly where `!duplicated(x)`.
#' A data frame is taken by rows, a matrix element by element, as
#' [is_repeated()] takes them; `by` chooses the columns that decide whether
#' two rows are equal. An element among `incomparables` (for a data frame
#' with `incomparables = NA`, a row with a missing value) equals nothing: it
#' counts 1, is its own first occurrence and its own group, where
#' `match(x, x, incomparables = )` would give it `NA`.
#'
#' @inheritParams is_repeated
#' @return An integer vector, one number per element (or row), named after
#'   the elements of `x` as [is_repeated()]'s flags are (a data frame without
#'   columns gives `integer(0)`, as [duplicated()] has it). Objects that only
#'   R compares (lists whose elements carry attributes, classes with a
#'   [duplicated()] method of their own) are answered through R, in a time
#'   that grows with the number of distinct repeated values. More than
#'   2147483647 elements (or rows) are refused, with what to do instead:
#'   their answers would not fit an integer vector.
#' @family repeated values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' x <- c("b", "a", "b", "c", "a", "b")
#' repeat_count(x)
#' repeat_first(x)
#' repeat_nth(x)
#' repeat_group(x)
#' d <- data.frame(id = c(1, 2, 1, 3), day = c("mon", "tue", "mon", NA))
#' repeat_count(d)
#' repeat_group(d, by = "id")
#' repeat_count(d, by = "day", incomparables = NA)
repeat_count <- function(x, by = NULL, incomparables = FALSE) {
  # An atomic vector without a class, alone: the routine's answer as it is.
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "count", FALSE, NULL))
  described(x, "count", by, incomparables, "repeat_count", sys.call())
}

#' @rdname repeat_count
#' @export
repeat_first <- function(x, by = NULL, incomparables = FALSE) {
  # An atomic vector without a class, alone: the routine's answer as it is.
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "first", FALSE, NULL))
  described(x, "first", by, incomparables, "repeat_first", sys.call())
}

#' @rdname repeat_count
#' @export
repeat_nth <- function(x, by = NULL, incomparables = FALSE) {
  # An atomic vector without a class, alone: the routine's answer as it is.
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "nth", FALSE, NULL))
  described(x, "nth", by, incomparables, "repeat_nth", sys.call())
}

#' @rdname repeat_count
#' @export
repeat_group <- function(x, by = NULL, incomparables = FALSE) {
  # An atomic vector without a class, alone: the routine's answer as it is.
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "group", FALSE, NULL))
  described(x, "group", by, incomparables, "repeat_group", sys.call())
}

# What the repeated values say of each element of x (`what`: "first",
# "count", "nth" or "group"), taken as is_repeated() takes it.
described <- function(x, what, by, incomparables, fun, call) {
  # A plain data frame alone: the routine's answer as it is (NULL for rows
  # it leaves to R; too many rows are refused below, in the user's call).
  if (is.null(by) && identical(incomparables, FALSE) && plain_frame(x) && length(x[[1L]]) <= 2147483647 &&
      !is.null(out <- .Call(C_repeat_numbers, x, what, TRUE, NULL))) {
    return(out)
  }
  if (!is.null(by)) x <- by_columns(x, by, call)
  described_object(x, what, incomparable_flags(x, incomparables, call), fun, call)
}

# The same, `off` flagging the incomparable elements (or NULL).
described_object <- function(x, what, off, fun, call) {
  # (Worded as the routine words it for a plain vector.)
  # (A frame's rows: its first column's, which no row names can count
  # beyond 2147483647.)
  n <- if (!is.data.frame(x)) length(x) else if (length(x)) NROW(x[[1L]]) else nrow(x)
  if (n > 2147483647) {
    abort(sprintf(paste0("'x' has %.0f %s: %s() takes up to 2147483647 (its answers are integers); ",
                         "split x, or use match(x, x) for first positions."), n,
                  if (is.data.frame(x)) "rows" else "elements", fun), call)
  }
  if (!is.object(x)) {
    if (!is.atomic(x) && !is_plain_list(x)) refuse_not_vector(x, fun, call)
    return(described_vector(x, what, off))
  }
  switch(repeated_kind(x),
         "data frame" = described_rows(x, what, off, fun, call),
         # A POSIXlt time is compared as the time it stands for, as its
         # duplicated() method compares it, in the compiled code (its
         # method, asked of pairs, would give the same more slowly).
         list = unname(if (inherits(x, "POSIXlt")) described_vector(as.POSIXct(x), what, off)
                       else described_in_r(x, what, off)),
         method = described_in_r(x, what, off),
         storage = described_vector(x, what, off),
         refuse_not_vector(x, fun, call))
}

described_vector <- function(x, what, off) {
  out <- .Call(C_repeat_numbers, x, what, FALSE, off)
  if (is.null(out)) described_in_r(x, what, off) else out
}

# Rows as repeated_rows() takes them: in the compiled code where it can,
# one column alone, else as R's method for data frames compares them (each
# row a list of its values).
described_rows <- function(x, what, off, fun, call) {
  own_method <- rows_by_own_method(x)
  if (!own_method) {
    if (length(x) >= 2L) {
      out <- .Call(C_repeat_numbers, x, what, TRUE, off)
      if (!is.null(out)) return(out)
    } else if (length(x) == 1L && is.null(dim(x[[1L]]))) {
      return(unname(described_object(x[[1L]], what, off, fun, call)))
    }
  }
  # (No column: no rows to compare, as R's method says.)
  if (!length(x)) return(integer())
  firsts <- if (own_method) {
    # The class's own method, asked of each later row and a candidate.
    firsts_by(duplicated_forward(x), repeated_rows(x), function(k, i) duplicated_forward(x[c(k, i), , drop = FALSE])[2L])
  } else {
    list_firsts(rows_as_r_compares_them(x))
  }
  unname(described_from(firsts, what, off))
}

# The rows of a data frame as the elements of a list, as R's method for
# data frames builds them to compare them: a factor by its codes, a matrix
# column split by rows; an integer64 column as its text, which is exact
# (as in rows_by_data_frame_method()). One column alone: its elements (a
# matrix column: its rows).
rows_as_r_compares_them <- function(x) {
  n <- nrow(x)
  x <- unclass(x)
  for (j in seq_along(x)) {
    x[[j]] <- integer64_as_text(x[[j]])
    if (length(x) != 1L && is.factor(x[[j]])) x[[j]] <- as.numeric(x[[j]])
    if (length(dim(x[[j]])) == 2L) x[[j]] <- split.data.frame(x[[j]], seq_len(n))
  }
  if (length(x) == 1L) return(if (is.list(x[[1L]])) x[[1L]] else as.list(x[[1L]]))
  do.call(Map, c(list(list), unname(x)))
}

# What the repeated values say of each element through R: a list's elements
# compared as identical() compares them, a class with a duplicated() method
# of its own by that method, anything else by R's match().
described_in_r <- function(x, what, off) {
  firsts <- if (has_method(meaning_classes(x), "duplicated") && !is_integer64(x)) {
    firsts_by(duplicated_forward(x), repeated_by_method(x), function(k, i) duplicated_forward(pair_of(x, k, i))[2L])
  } else if (is.list(x)) {
    list_firsts(x)
  } else {
    match(x, x)
  }
  out <- described_from(firsts, what, off)
  if (length(x) && !is.null(names(x))) names(out) <- names(x)
  out
}

# The description `what` from the first positions, each incomparable
# element (off) an occurrence of its own.
described_from <- function(firsts, what, off) {
  n <- length(firsts)
  if (!is.null(off)) firsts[off] <- which(off)
  as.integer(switch(what,
    first = firsts,
    count = tabulate(firsts, n)[firsts],
    nth = {
      o <- order(firsts)
      nth <- integer(n)
      nth[o] <- sequence(rle(firsts[o])$lengths)
      nth
    },
    group = match(firsts, unique(firsts))))
}

duplicated_forward <- function(x) as.vector(duplicated(x))

# Elements k and i of x, of its class.
pair_of <- function(x, k, i) elements_of_class(x, c(k, i))

# x[at], of the class of x: one without a `[` method of its own loses its
# class (and its other attributes) to R's default `[`, and gets them back.
elements_of_class <- function(x, at) {
  y <- x[at]
  if (identical(oldClass(y), oldClass(x))) return(y)
  kept <- attributes(x)
  kept <- kept[setdiff(names(kept), c("names", "dim", "dimnames"))]
  attributes(y) <- c(attributes(y)["names"], kept)
  y
}

# The first position of each element of a list among the elements
# identical() to it.
list_firsts <- function(x) {
  later <- duplicated(x)
  firsts_by(later, later | duplicated(x, fromLast = TRUE), function(k, i) identical(x[[k]], x[[i]]))
}

# First positions from the forward flags of the later occurrences and the
# flags of every occurrence of a repeated value: each later occurrence is
# looked up, by same(k, i), among the first occurrences of repeated values
# before it. (The time grows with the number of repeated values times the
# later occurrences: the path of objects the compiled code cannot compare.)
firsts_by <- function(later, repeated, same) {
  firsts <- seq_along(later)
  heads <- which(repeated & !later)
  for (i in which(later)) {
    for (k in heads) {
      if (k > i) break
      if (same(k, i)) {
        firsts[i] <- k
        break
      }
    }
  }
  firsts
}
