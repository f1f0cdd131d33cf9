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
#' own [duplicated()] method gets that method's answer: a vctrs class (a
#' `haven_labelled` vector) by its equality proxy, a `POSIXlt` as its
#' times, in the compiled code; another class through its method, in R
#' ([kelvo_rules]). `"matrix"` or `"array"` in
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
#' keeps its key. A data-frame column (a packed tibble) or a matrix column
#' is compared by its own columns, as vctrs compares it, and a frame with
#' rows but no columns has every row equal to every other. A `POSIXlt`
#' vector gets one flag per time, as its [duplicated()] method compares
#' them.
#'
#' `by` chooses the columns of a data frame whose values decide whether two
#' rows are equal, as data.table's `duplicated(x, by = )` takes them
#' (`repeats(x, by = )` still gives whole rows, the columns' data never
#' copied); a dplyr `grouped_df` adds its grouping columns. `incomparables`
#' names values that equal nothing, not even themselves, as in
#' [duplicated()]: such an element is never repeated. For a data frame,
#' which base R refuses them for, a row is incomparable when a column
#' compared holds one of them (`incomparables = NA`: a row with a missing
#' value). The rule for each kind of object is on [kelvo_rules].
#'
#' `repeats()` is also the duplicate hunter's one call, as
#' `janitor::get_dupes()` or `add_count() |> filter(n > 1) |> arrange()`:
#' `count = "dupe_count"` adds each repeated row's count as a column of
#' that name, and `sort = TRUE` lists the rows by count, largest first,
#' then by the columns compared, then in order of first appearance (the
#' class kept: a tibble, a data.table with its key where the order keeps
#' it).
#'
#' @param x A vector: logical, integer, double, complex, character or raw,
#'   a list, or a data frame.
#' @param by For a data frame, the columns (names in quotes, or positions)
#'   that decide whether two rows are equal; `NULL`, the default, for all of
#'   them.
#' @param incomparables `FALSE`, or values that equal nothing, not even
#'   themselves: found in an atomic vector as `%in%` finds them (a factor by
#'   its labels, an `integer64` by its 64 bits), in a list as
#'   `duplicated(x, incomparables = NA)` finds them, and in a data frame in
#'   any column compared (`NA`: a row with a missing value equals no row).
#' @param count For `repeats()` of a data frame, `NULL` or the name of a new
#'   column that gets each repeated row's count.
#' @param sort For `repeats()`, `TRUE` to list the elements (rows) by their
#'   count, largest first, then by value (the columns compared), then in
#'   order of first appearance; `FALSE` keeps the order of `x`.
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
#' # The duplicates of mtcars by cylinders and gears, counted, most first
#' head(repeats(mtcars, by = c("cyl", "gear"), count = "dupe_count", sort = TRUE))
is_repeated <- function(x, by = NULL, incomparables = FALSE) {
  if (nargs() == 1L) {
    if (!is.object(x) && (is.atomic(x) || is_plain_list(x))) return(.Call(C_repeated, x))
    if (length(oldClass(x)) == 1L && oldClass(x) == "data.frame" && !is.null(out <- .Call(C_repeated_rows, x))) return(out)
  }
  repeated_flags(resolved(x, by, incomparables, "is_repeated", sys.call()))
}

#' @rdname is_repeated
#' @export
which_repeated <- function(x, by = NULL, incomparables = FALSE) {
  if (nargs() == 1L && !is.object(x) && (is.atomic(x) || is_plain_list(x))) return(.Call(C_repeated_indices, x))
  r <- resolved(x, by, incomparables, "which_repeated", sys.call())
  if (r$kind == "elements" && r$named && is.null(r$off)) return(.Call(C_repeated_indices, r$key))
  which(repeated_flags(r))
}

#' @rdname is_repeated
#' @export
repeats <- function(x, by = NULL, incomparables = FALSE, count = NULL, sort = FALSE) {
  if (nargs() == 1L && is.atomic(x) && is.null(dim(x)) && !is.object(x)) return(.Call(C_repeats, x))
  call <- sys.call()
  r <- resolved(x, by, incomparables, "repeats", call)
  if (!is.null(count) && !(is.character(count) && length(count) == 1L && !is.na(count) && nzchar(count))) {
    abort(sprintf("'count' must be NULL or the name of a new column, not %s: as in count = \"dupe_count\".",
                  given_value(count)), call)
  }
  if (!is.null(count) && !is.data.frame(x)) {
    abort(sprintf(paste0("'count' adds a column to a data frame, and 'x' is %s: leave 'count' out, ",
                         "or use repeat_count(x) for the counts."), given(x)), call)
  }
  if (!is.null(count) && count %in% names(x)) {
    abort(sprintf("'count' must name a new column, and 'x' has a column \"%s\": choose another name.", count), call)
  }
  if (!(isTRUE(sort) || isFALSE(sort))) refuse_flag(sort, "sort", call)
  if (is.null(count) && !sort) return(repeated_part(x, repeated_flags(r)))
  # The counts, and with them the flags, from the first positions: one
  # call of the routine.
  firsts <- unname(described_numbers(r, "first"))
  counts <- tabulate(firsts, length(firsts))[firsts]
  at <- which(counts > 1L)
  if (sort) {
    # Largest count first, then by the columns compared (those that have
    # an order), then by first appearance, as janitor's get_dupes() lists
    # them.
    keys <- if (r$kind == "rows") unclass(r$key) else list(r$key)
    keys <- Filter(function(k) is.atomic(k) && is.null(dim(k)), keys)
    o <- do.call(order, c(list(-counts[at]), lapply(unname(keys), function(k) k[at]), list(firsts[at]),
                          list(method = "radix")))
    at <- at[o]
  }
  out <- repeated_part(x, at)
  if (!is.null(count)) {
    if (inherits(out, "data.table")) data.table::set(out, j = count, value = counts[at])
    else out[[count]] <- counts[at]
  }
  out
}

# NULL or a list, not a pairlist: with atomic vectors, what R's
# duplicated() takes (expression vectors are neither).
is_plain_list <- function(x) is.null(x) || (is.list(x) && !is.pairlist(x))

refuse_not_vector <- function(x, fun, call = sys.call(-1)) {
  refuse_x(x, "an atomic vector, a list or a data frame", fun, call,
           if (is.pairlist(x)) ": use as.list(x) first" else ": give a vector")
}

# What the repeated values compare for x, found once per call, with `by`
# and `incomparables`: a list of
#   kind   "elements": key is a vector or list, compared element by element
#          in the compiled code; "rows": key is a list of columns (two or
#          more), compared row by row there; "method": key is an object
#          whose class has a duplicated() method of its own, answered by
#          that method through R.
#   key    what is compared.
#   named  whether the answers carry the names of key (x's own).
#   off    NULL, or a logical vector: the elements (rows) that equal
#          nothing.
#   n      the number of elements (rows).
#
# The rules, each here once: a data frame by rows, `by` choosing its
# columns and a grouped_df's groups joining them; the columns compared as
# vctrs compares them (a matrix column by its columns, a data-frame column
# by its own columns, a POSIXlt column as its times); no column leaves
# every row equal to every other, one column is taken alone; a matrix
# element by element (its storage); a class by what it says of its
# elements (resolved_vector()).
resolved <- function(x, by, incomparables, fun, call) {
  if (!missing(by) && !is.null(by <- forced_by(by, fun, call))) x <- by_columns(x, by, call)
  if (!is.data.frame(x)) {
    r <- resolved_vector(x, fun, call)
    r$off <- incomparable_flags(x, incomparables, call)
    return(r)
  }
  n <- rows_of(x)
  cols <- compared_columns(x)
  r <- if (rows_by_own_method(x)) list(kind = "method", key = x, named = FALSE, n = n)
       else if (length(cols) >= 2L) list(kind = "rows", key = cols, named = FALSE, n = n)
       else if (length(cols) == 1L) resolved_vector(cols[[1L]], fun, call, named = FALSE)
       else list(kind = "elements", key = integer(n), named = FALSE, n = n)
  if (!identical(incomparables, FALSE)) {
    # A row equals nothing when any column compared holds a value among
    # the incomparables.
    r$off <- logical(n)
    for (col in cols) r$off <- r$off | incomparable_flags(col, incomparables, call)
  }
  r
}

# A vector or list, taken as its class says (taken_as()): plain vectors,
# lists and the classes whose storage keeps its meaning (factor, Date,
# integer64, a matrix) as they are; a POSIXlt as its times and a version
# by its numbers, as their duplicated() methods compare them; a vctrs
# class by the values its equality proxy gives; any other class with a
# duplicated() method of its own by that method.
resolved_vector <- function(x, fun, call, named = TRUE) {
  if (!is.object(x)) {
    if (!is.atomic(x) && !is_plain_list(x)) refuse_not_vector(x, fun, call)
    return(list(kind = "elements", key = x, named = named, n = length(x)))
  }
  kind <- taken_as(x, "duplicated")
  if (kind == "method") {
    if (inherits(x, "POSIXlt")) return(resolved_vector(as.POSIXct(x), fun, call, named = FALSE))
    if (inherits(x, "numeric_version")) return(resolved_vector(unclass(x), fun, call, named = FALSE))
    if (by_vctrs_method(x)) {
      proxy <- vctrs_equal_form(x)
      if (is.data.frame(proxy)) {
        cols <- compared_columns(proxy)
        if (length(cols) >= 2L) return(list(kind = "rows", key = cols, named = FALSE, n = length(x)))
        proxy <- cols[[1L]]
      }
      r <- resolved_vector(proxy, fun, call, named = named && is.atomic(x))
      if (r$named && !identical(names(proxy), names(x))) r$named <- FALSE
      return(r)
    }
    return(list(kind = "method", key = x, named = is.atomic(x), n = length(x)))
  }
  if (kind == "refused") refuse_not_vector(x, fun, call)
  list(kind = "elements", key = x, named = named && !is.list(x), n = length(x))
}

# Whether the duplicated() method x dispatches to is vctrs' own.
by_vctrs_method <- function(x) {
  classes <- meaning_classes(x)
  own <- classes[seq_len(match("vctrs_vctr", classes, 0L))]
  length(own) > 0L && !has_method(own[-length(own)], "duplicated") && requireNamespace("vctrs", quietly = TRUE)
}

# What vctrs compares of x: its equality proxy, a data frame (a record's
# fields) or the data the proxy holds, without its class.
vctrs_equal_form <- function(x) {
  p <- vctrs::vec_proxy_equal(x)
  if (is.data.frame(p)) p else vctrs::vec_data(p)
}

# The rows of a data frame, from its row names (no dispatch); a frame
# without them (built by hand) by its first column.
rows_of <- function(x) {
  n <- .row_names_info(x, 2L)
  if (n == 0L && length(x)) NROW(.subset2(x, 1L)) else n
}

# The columns of a data frame as its rows are compared, a list of vectors
# (atomic or lists without a class) of one element per row: a matrix
# column by its columns, a data-frame column by its own (each in turn), a
# column with a class as resolved_vector() takes it (a POSIXlt as its
# times, a vctrs class by its proxy, another class by its storage, as R's
# method for data frames compares a row's elements).
compared_columns <- function(x) {
  out <- list()
  for (col in unclass(x)) {
    if (is.data.frame(col)) {
      out <- c(out, compared_columns(col))
    } else if (length(dim(col)) >= 2L) {
      out <- c(out, lapply(seq_len(prod(dim(col)[-1L])), function(j, m) m[, j], matrix(col, nrow(col))))
    } else if (is.object(col)) {
      r <- resolved_vector(col, "is_repeated", NULL)
      key <- if (r$kind == "method") col else r$key
      out <- c(out, if (r$kind == "rows") key else list(if (is.list(key)) unclass(key) else key))
    } else {
      out <- c(out, list(col))
    }
  }
  out
}

# The flags of every occurrence of a repeated value (row), as resolved(),
# the incomparable ones unflagged.
repeated_flags <- function(r) {
  flags <- switch(r$kind,
    elements = .Call(C_repeated, r$key),
    rows = .Call(C_repeated_rows, r$key),
    method = repeated_by_method(r$key))
  if (!r$named && !is.null(names(flags))) names(flags) <- NULL
  if (!is.null(r$off)) flags[r$off] <- FALSE
  flags
}

# The elements (rows) of x at `at`, flags or positions: a data frame's
# rows; a matrix or array of several columns element by element, as a
# plain vector (its class's `[` would take element flags for rows); other
# objects by their class's `[`, which keeps the class (a factor, a date,
# integer64, a 1-d table or a one-column xts).
repeated_part <- function(x, at) {
  at <- unname(at)
  if (is.data.frame(x)) return(rows_at(x, at))
  if (!is.null(dim(x)) && !one_column(x)) return(as.vector(x)[at])
  # (integer64 by its bits, of its class, whether bit64's `[` is there or
  # not.)
  out <- if (is_integer64(x)) `oldClass<-`(unclass(x)[at], oldClass(x)) else x[at]
  if (!length(out)) names(out) <- NULL
  out
}

# `by` as given, or a refusal in the user's call when it cannot be
# evaluated: bare column names (by = c(cyl, gear), as dplyr takes them)
# are found nowhere.
forced_by <- function(by, fun, call) {
  tryCatch(by, error = function(e) {
    f <- get0(fun, envir = environment(forced_by), mode = "function")
    given <- tryCatch(match.call(f, call)$by, error = function(e) NULL)
    names <- if (is.null(given)) character() else all.vars(given)
    quoted <- paste0("\"", names, "\"", collapse = ", ")
    abort(sprintf(paste0("'by' must give column names as strings, or positions: %s could not be evaluated (%s); ",
                         "quote the names, as in by = %s."),
                  paste(deparse(given, width.cutoff = 500L), collapse = " "), conditionMessage(e),
                  if (length(names) == 1L) quoted else if (length(names)) sprintf("c(%s)", quoted) else "c(\"a\", \"b\")"),
          call)
  })
}

# The columns `by` of a data frame, as a plain data frame of the same
# columns (nothing copied), a grouped_df's grouping columns among them, or
# a refusal in the user's call.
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
  if (is.character(by)) {
    for (b in by) {
      if (sum(columns == b) > 1L) {
        abort(sprintf(paste0("'by' names \"%s\", and 'x' has two or more columns of that name (columns %s): ",
                             "rename them, or give the position of the one to compare."),
                      b, paste(which(columns == b), collapse = " and ")), call)
      }
    }
  }
  # A grouped_df (dplyr) is compared within its groups, as add_count() and
  # row_number() count within them.
  if (inherits(x, "grouped_df")) at <- union(match(setdiff(names(attr(x, "groups")), ".rows"), columns), at)
  out <- .subset(x, at)
  attributes(out) <- list(names = columns[at], class = "data.frame", row.names = .set_row_names(rows_of(x)))
  out
}

# Which elements of x equal nothing, as a logical vector, or NULL when
# `incomparables` is FALSE: those whose value is among `incomparables`.
# An atomic vector's are found as %in% finds them (a factor by its labels;
# integer64 by its 64 bits, where %in% would match its text against a
# double's, "100000" against "1e+05");
# a list's as duplicated(x, incomparables = NA) finds them (R coerces
# incomparables to a list, so NA is the element NA). That method leaves
# an incomparable element unflagged, so the incomparable elements are
# those it leaves that the flags without incomparables take, from either
# end; an element that occurs once is answered alike either way.
incomparable_flags <- function(x, incomparables, call) {
  if (identical(incomparables, FALSE) || is.null(incomparables)) return(NULL)
  if (!is.atomic(incomparables) && !is.list(incomparables)) {
    abort(sprintf("'incomparables' must be FALSE or a vector of values of 'x', not %s.", given(incomparables)), call)
  }
  if (is.list(x)) {
    if (!length(x)) return(logical())
    later <- duplicated(x) & !duplicated(x, incomparables = incomparables)
    earlier <- duplicated(x, fromLast = TRUE) & !duplicated(x, fromLast = TRUE, incomparables = incomparables)
    return(as.vector(later | earlier))
  }
  # (A copy element by element: match() would expand a deferred string
  # vector of the caller's in place.)
  if (is.character(incomparables)) incomparables <- incomparables[seq_along(incomparables)]
  if (is_integer64(x) && requireNamespace("bit64", quietly = TRUE)) {
    return(as.character(x) %in% as.character(bit64::as.integer64(incomparables)))
  }
  as.vector(x %in% incomparables)
}

# Flags of every occurrence of a repeated value by the class's duplicated()
# method (a data frame's: of its rows), named after x. Every method answers
# duplicated(x); not every one heeds fromLast (vctrs' classes, integer64's
# own), so the flags from the last element are the forward flags of x
# reversed.
repeated_by_method <- function(x) {
  n <- NROW(x)
  flags <- as.vector(duplicated(x))
  if (n) flags <- flags | as.vector(duplicated(elements_of_class(x, n:1)))[n:1]
  if (n && is.atomic(x)) names(flags) <- names(x)
  flags
}

# The rows of a data frame at `at` (flags or positions). A data.table is
# subset by its own `[` as data.table-aware code subsets it (see
# .datatable.aware), so that the result takes `:=` at once and keeps its
# key, as the rows keep their order.
rows_at <- function(x, at) x[at, , drop = FALSE]

# The package's R code may give a data.table to data.table's own methods
# (`[`, duplicated()) and get data.table's answers, not the data-frame
# fallbacks that data.table keeps for code unaware of it. data.table looks
# for this variable in the namespace of the calling code; nothing else
# reads it, and data.table need not be installed.
.datatable.aware <- TRUE

# Whether a data frame's class, before "data.frame", has a duplicated()
# method of its own (a data.table's means what R's method means).
rows_by_own_method <- function(x) {
  own <- class(x)
  own <- own[seq_len(match("data.frame", own) - 1L)]
  length(own) > 0L && has_method(own[own != "data.table"], "duplicated")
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
#'   own for a first occurrence. Base idiom: `match(x, x)`. With
#'   `from_last = TRUE`, the last: `duplicated(x, fromLast = TRUE)` is
#'   `repeat_first(x, from_last = TRUE) != seq_along(x)`, which keeps the
#'   last copy of each value, as `unique(dt, fromLast = TRUE)` does.
#' * `repeat_nth(x)`: which occurrence of its value it is, counting from 1
#'   in order: data.table's `rowid(x)`. With `from_last = TRUE`, counting
#'   from the last element back.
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
#' `match(x, x, incomparables = NA)` would give it `NA`.
#'
#' @inheritParams is_repeated
#' @param from_last For `repeat_first()` and `repeat_nth()`, `TRUE` to look
#'   from the last element: the last position of each value, and the
#'   occurrences counted from the end.
#' @return An integer vector, one number per element (or row), named after
#'   the elements of `x` as [is_repeated()]'s flags are. Every object is
#'   answered in a time that grows with its size, but a class with a
#'   [duplicated()] method of its own that takes for equal what its storage
#'   does not ([kelvo_rules]), whose answers come through that method in a
#'   time that grows with its repeated values times their later
#'   occurrences. More than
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
#' repeat_first(x, from_last = TRUE)   # the last of each value
#' repeat_nth(x, from_last = TRUE)
repeat_count <- function(x, by = NULL, incomparables = FALSE) {
  # x alone, a vector without a class or a frame of the class "data.frame"
  # alone, goes to the routine as it is: the one call into C, but where the
  # routine, reading the columns' kinds only, leaves the frame to
  # resolved() (fewer than two columns; a matrix, data-frame or POSIXlt
  # column). (length() of a frame would dispatch, at half a microsecond.) (Written out in each function:
  # a closure call would be most of what the R layer costs.)
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "count", FALSE, NULL))
  if (nargs() == 1L && length(oldClass(x)) == 1L && oldClass(x) == "data.frame" &&
      !is.null(out <- .Call(C_repeat_numbers, x, "count", TRUE, NULL))) return(out)
  described(x, "count", by, incomparables, "repeat_count", sys.call())
}

#' @rdname repeat_count
#' @export
repeat_first <- function(x, by = NULL, incomparables = FALSE, from_last = FALSE) {
  # (x alone: as in repeat_count().)
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "first", FALSE, NULL))
  if (nargs() == 1L && length(oldClass(x)) == 1L && oldClass(x) == "data.frame" &&
      !is.null(out <- .Call(C_repeat_numbers, x, "first", TRUE, NULL))) return(out)
  described(x, if (from_last_flag(from_last, sys.call())) "last" else "first", by, incomparables, "repeat_first",
            sys.call())
}

#' @rdname repeat_count
#' @export
repeat_nth <- function(x, by = NULL, incomparables = FALSE, from_last = FALSE) {
  # (x alone: as in repeat_count().)
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "nth", FALSE, NULL))
  if (nargs() == 1L && length(oldClass(x)) == 1L && oldClass(x) == "data.frame" &&
      !is.null(out <- .Call(C_repeat_numbers, x, "nth", TRUE, NULL))) return(out)
  described(x, if (from_last_flag(from_last, sys.call())) "nth_last" else "nth", by, incomparables, "repeat_nth",
            sys.call())
}

#' @rdname repeat_count
#' @export
repeat_group <- function(x, by = NULL, incomparables = FALSE) {
  # (x alone: as in repeat_count().)
  if (nargs() == 1L && is.atomic(x) && !is.object(x)) return(.Call(C_repeat_numbers, x, "group", FALSE, NULL))
  if (nargs() == 1L && length(oldClass(x)) == 1L && oldClass(x) == "data.frame" &&
      !is.null(out <- .Call(C_repeat_numbers, x, "group", TRUE, NULL))) return(out)
  described(x, "group", by, incomparables, "repeat_group", sys.call())
}

from_last_flag <- function(from_last, call) {
  if (isTRUE(from_last) || isFALSE(from_last)) return(from_last)
  refuse_flag(from_last, "from_last", call)
}

# What the repeated values say of each element (row) of x (`what`:
# "first", "count", "nth", "group", or from the last element "last" and
# "nth_last"), taken as resolved() takes it.
described <- function(x, what, by, incomparables, fun, call) {
  r <- resolved(x, by, incomparables, fun, call)
  if (r$n > 2147483647) refuse_too_long(r$n, is.data.frame(x), fun, call)
  described_numbers(r, what)
}

# More than 2147483647 elements (rows), whose answers would not fit an
# integer vector, refused in the user's call. The routine calls it too, for
# a vector given alone, so that the short way into it checks no length.
refuse_too_long <- function(n, rows, fun, call = sys.call(-1)) {
  abort(sprintf(paste0("'x' has %.0f %s: %s() takes up to 2147483647 (its answers are integers); ",
                       "split x, or use match(x, x) for first positions."), n, if (rows) "rows" else "elements", fun),
        call)
}

# The same of what resolved() found, in one call of the routine.
described_numbers <- function(r, what) {
  out <- switch(r$kind,
    elements = .Call(C_repeat_numbers, r$key, what, FALSE, r$off),
    rows = .Call(C_repeat_numbers, r$key, what, TRUE, r$off),
    method = described_by_method(r$key, what, r$off))
  if (!r$named && !is.null(names(out))) names(out) <- NULL
  out
}

# Through a class's own duplicated() method (of an atomic vector, a list
# or a data frame). Most such methods take for equal what is stored alike,
# and the first positions of x's storage (its elements, or its columns'
# rows, compared in the compiled code) are then the method's: they are
# taken when the method agrees with them (storage_firsts()). Otherwise each
# later occurrence is looked up, by the method asked of a pair, among the
# first occurrences of repeated values before it, in a time that grows
# with the repeated values times the later occurrences: R gives no faster
# way to learn which elements a method takes for equal.
described_by_method <- function(x, what, off) {
  firsts <- storage_firsts(x)
  if (is.null(firsts)) {
    firsts <- firsts_by(duplicated_forward(x), unname(repeated_by_method(x)),
                        function(k, i) duplicated_forward(elements_of_class(x, c(k, i)))[2L])
  }
  out <- described_from(firsts, what, off)
  if (is.atomic(x) && length(x) && !is.null(names(x))) names(out) <- names(x)
  out
}

# The first positions of x's storage, or NULL where x's duplicated() method
# takes other elements for equal. The storage's groups are the method's
# when the method, given x's elements a group after another (each group's
# in their order), flags every element of each group but the first, and
# the same with the groups in the opposite order: the first element of
# each of the method's groups is then unflagged either way, so that it
# heads a group of the storage's, with no element of its group in a group
# before or after; each of the method's groups lies in one of the
# storage's, and each of the storage's heads one of the method's.
storage_firsts <- function(x) {
  storage <- if (is.data.frame(x)) x else unclass(x)
  class(storage) <- if (is.data.frame(x)) "data.frame"
  m <- unname(described_numbers(resolved(storage, NULL, FALSE, "repeat_first", NULL), "first"))
  n <- length(m)
  if (n < 2L) return(m)
  for (o in list(order(m, method = "radix"), order(-m, method = "radix"))) {
    if (!identical(duplicated_forward(elements_of_class(x, o)), c(FALSE, m[o][-1L] == m[o][-n]))) return(NULL)
  }
  m
}

# The description `what` from the first positions, each incomparable
# element (off) an occurrence of its own.
described_from <- function(firsts, what, off) {
  n <- length(firsts)
  if (!is.null(off)) firsts[off] <- which(off)
  nth <- function() {
    o <- order(firsts)
    out <- integer(n)
    out[o] <- sequence(rle(firsts[o])$lengths)
    out
  }
  as.integer(switch(what,
    first = firsts,
    last = {
      last <- integer(n)
      last[firsts] <- seq_len(n)  # (the last assignment to each stands)
      last[firsts]
    },
    count = tabulate(firsts, n)[firsts],
    nth = nth(),
    nth_last = tabulate(firsts, n)[firsts] - nth() + 1L,
    group = match(firsts, unique(firsts))))
}

duplicated_forward <- function(x) as.vector(duplicated(x))

# x[at], of the class of x (a data frame's rows at `at`): one without a
# `[` method of its own loses its class (and its other attributes) to R's
# default `[`, and gets them back.
elements_of_class <- function(x, at) {
  if (is.data.frame(x)) return(x[at, , drop = FALSE])
  y <- x[at]
  if (identical(oldClass(y), oldClass(x))) return(y)
  kept <- attributes(x)
  kept <- kept[setdiff(names(kept), c("names", "dim", "dimnames"))]
  attributes(y) <- c(attributes(y)["names"], kept)
  y
}

# First positions from the forward flags of the later occurrences and the
# flags of every occurrence of a repeated value: each later occurrence is
# looked up, by same(k, i), among the first occurrences of repeated values
# before it.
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

