#' Elements (or rows) of one input found in another
#'
#' `position_in(x, table)` gives, for each element of `x`, the position of
#' the first equal element of `table`, as [match()] does; `is_in(x, table)`
#' says whether there is one, as `%in%` does; `which_in(x, table)` gives
#' the positions of the elements of `x` that have one, as `which(x %in%
#' table)` does. The table is hashed once and looked up without being
#' changed; a table of integers over a narrow range (`1:n`, codes, years)
#' is read as an array, without hashing.
#'
#' Equality and conversions are [match()]'s: a factor by its labels, numbers
#' against strings as the strings they print as, integers against doubles
#' as numbers, a vctrs class by its equality proxy (as `vctrs::vec_match()`
#' takes it), another class as its [mtfrm()] method gives it (so a date
#' matches what `match()` matches it with in the running R), `NA` matching
#' `NA` and `NaN` matching `NaN` but not `NA`, `0` matching `-0`, strings by
#' their text whatever its encoding, and list elements as `match()` takes
#' them. An `integer64` vector (package bit64) is compared by its 64-bit
#' integers, against integers and whole doubles by their values.
#'
#' A data frame (a tibble, a data.table) is looked up by rows in a data
#' frame: a row of `x` equals a row of `table` when the columns of the same
#' names (all the columns of `x`, or those `by` chooses) hold equal values,
#' as `vctrs::vec_match()` compares them. Columns compare as vctrs combines
#' them: integers with doubles as numbers, a factor with a factor or a
#' string by its labels, a class with the same class; a column that
#' `table` lacks, or two columns of kinds that cannot be compared (text
#' and numbers, a date and a number), are refused, naming the column.
#' `is_in(x, table)` of two data frames keeps the rows of `x` that
#' `dplyr::semi_join(x, table)` keeps, and `!is_in(x, table)` those of
#' `dplyr::anti_join()`.
#'
#' `incomparables` are values that match nothing: an element of `x` among
#' them gets `nomatch`, as in [match()]; for data frames, a row with one of
#' them in a compared column (`incomparables = NA`: a row with a missing
#' value).
#'
#' @param x A vector (a factor, a date, a list) or a data frame: the
#'   elements (rows) to look up.
#' @param table A vector or, when `x` is a data frame, a data frame: where
#'   to look them up.
#' @param nomatch The position given to an element (row) of `x` that is not
#'   found: `NA` by default, or an integer such as `0L`.
#' @param incomparables `NULL` (or `FALSE`), or values that match nothing.
#' @param by For data frames, the columns of `x` (names in quotes, or
#'   positions) compared with the columns of the same names in `table`;
#'   `NULL`, the default, for all the columns of `x`.
#' @return `position_in()`: an integer vector, one position per element
#'   (row) of `x`. `is_in()`: a logical vector. `which_in()`: positions in
#'   `x`, increasing, an integer vector (a double vector beyond position
#'   2147483647). The results for a vector keep its names; those for a data
#'   frame have none.
#' @family repeated values
#' @seealso [kelvo_rules] for the rules every function follows.
#' @export
#' @examples
#' position_in(c("b", "z", "a"), letters)
#' is_in(c(1, NA, 3), c(3, NA))
#' which_in(c(a = 1, b = 5, c = 2), 1:3)
#' position_in(factor(c("x", "y")), c("y", "x"))
#' # The rows of one table that another has, and those it has not
#' new <- data.frame(id = c(1, 2, 3), day = c("mon", "tue", "wed"))
#' seen <- data.frame(day = c("tue", "mon"), id = c(2L, 9L))
#' is_in(new, seen)
#' new[!is_in(new, seen), ]
#' position_in(new, seen, by = "day")
position_in <- function(x, table, nomatch = NA_integer_, incomparables = NULL, by = NULL) {
  # Plain vectors of one type go straight to the routine, which answers NULL
  # for everything else.
  if (nargs() == 2L && !is.null(out <- .Call(C_position_in, x, table, NA_integer_, 0L))) return(out)
  looked_up(x, table, lookup_nomatch(nomatch, sys.call()), incomparables, by, 0L, "position_in", sys.call())
}

#' @rdname position_in
#' @export
is_in <- function(x, table, incomparables = NULL, by = NULL) {
  if (nargs() == 2L && !is.null(out <- .Call(C_position_in, x, table, 0L, 1L))) return(out)
  looked_up(x, table, 0L, incomparables, by, 1L, "is_in", sys.call())
}

#' @rdname position_in
#' @export
which_in <- function(x, table, incomparables = NULL, by = NULL) {
  if (nargs() == 2L && !is.null(out <- .Call(C_position_in, x, table, 0L, 2L))) return(out)
  looked_up(x, table, 0L, incomparables, by, 2L, "which_in", sys.call())
}

# `nomatch`: one integer, or NA, as match() takes it.
lookup_nomatch <- function(nomatch, call) {
  if (length(nomatch) == 1L && !is.object(nomatch) && (is.logical(nomatch) || is.numeric(nomatch)) &&
      (is.na(nomatch) || (is.finite(nomatch) && nomatch == trunc(nomatch) && abs(nomatch) <= 2147483647))) {
    return(as.integer(nomatch))
  }
  abort(sprintf(paste0("'nomatch' must be a single whole number or NA, not %s: it is the position given ",
                       "to the elements that are not found, as in nomatch = 0L."), given_value(nomatch)), call)
}

# The answer `what` for the elements (rows) of x in `table`: 0L their
# positions there (`nomatch` where there are none), 1L flags, 2L the
# positions in x of those found; those of a vector named after its
# elements.
looked_up <- function(x, table, nomatch, incomparables, by, what, fun, call) {
  if (!missing(by) && !is.null(by <- forced_by(by, fun, call)) && !is.data.frame(x)) {
    abort(sprintf("'by' chooses columns of a data frame, and 'x' is %s: leave 'by' out for a vector.", given(x)),
          call)
  }
  if (identical(incomparables, FALSE)) incomparables <- NULL
  if (!is.null(incomparables) && !is.atomic(incomparables) && !is.list(incomparables)) {
    abort(sprintf("'incomparables' must be NULL, FALSE or a vector of values of 'x', not %s.", given(incomparables)),
          call)
  }
  if (is.data.frame(x) || is.data.frame(table)) {
    return(rows_looked_up(x, table, nomatch, incomparables, by, what, fun, call))
  }
  for (arg in c("x", "table")) {
    v <- if (arg == "x") x else table
    if (!is.atomic(v) && !is_plain_list(v)) {
      abort(sprintf("'%s' must be a vector (atomic or a list) or a data frame, not %s%s.", arg, given(v),
                    if (is.pairlist(v)) ": use as.list() first" else ": give a vector"), call)
    }
  }
  out <- found_at(match_forms(x, table))
  if (!is.null(incomparables)) out[found_at(match_forms(x, incomparables)) > 0L] <- 0L
  # (names() of an object of two dimensions, a zoo or an xts, gives its
  # columns' names.)
  names(out) <- if (length(dim(x)) < 2L) names(x)
  if (what == 1L) return(out > 0L)
  if (what == 2L) return(positions_of(out > 0L, out))
  if (!identical(nomatch, 0L)) out[out == 0L] <- nomatch
  out
}

# The positions (0 for none) of what match_forms() made of x in what it
# made of table.
found_at <- function(forms) {
  out <- .Call(C_position_in, forms$x, forms$table, 0L, 0L)
  if (is.null(out)) out <- match(forms$x, forms$table, 0L)  # a table too long for the routine, as match() takes it
  if (!is.null(forms$exact)) out[out > 0L] <- forms$exact[out[out > 0L]]
  if (!is.null(forms$x_off)) out[forms$x_off] <- 0L
  out
}

# x and table as match() compares them, brought to one type: a factor by its
# labels, a vctrs class by its equality proxy, another class (but
# integer64) as its mtfrm() method gives it, then
# both coerced to the higher of their types (strings where either is a
# string, a list or raw bytes, as match() does). integer64 stays itself:
# against integers and doubles the numbers become integer64 where they are
# whole (`x_off`, those of x that are not and so match nothing; `exact`,
# the positions in the whole numbers of table of all of table's).
match_forms <- function(x, table) {
  x <- match_form(x)
  table <- match_form(table)
  x64 <- is_integer64(x)
  t64 <- is_integer64(table)
  if (x64 || t64) {
    if (x64 && t64) return(list(x = x, table = table))
    other <- if (x64) table else x
    if (!is.character(other) && !is.list(other) && !is.raw(other) && requireNamespace("bit64", quietly = TRUE)) {
      whole <- whole_integer64(other)
      if (x64) {
        at <- which(whole$exact)
        return(list(x = x, table = whole$value[at], exact = at))
      }
      return(list(x = whole$value, table = table, x_off = !whole$exact))
    }
    # Against text, integer64 is its text, as match() takes it.
    if (x64) x <- as.character(x) else table <- as.character(table)
  }
  types <- c("logical", "integer", "double", "complex")
  type <- types[max(match(c(typeof(x), typeof(table)), types, nomatch = 5L))]
  if (is.na(type)) type <- "character"
  list(x = as.vector(x, type), table = as.vector(table, type))
}

match_form <- function(v) {
  if (is.null(v)) return(logical())
  if (!is.object(v)) return(v)
  if (is.factor(v)) return(as.vector(v))
  if (is_integer64(v)) return(v)
  # A vctrs class by its equality proxy, as vctrs::vec_match() takes it
  # (R's mtfrm() asks it for text, which some refuse).
  if (inherits(v, "vctrs_vctr") && requireNamespace("vctrs", quietly = TRUE)) {
    proxy <- vctrs_equal_form(v)
    if (!is.data.frame(proxy)) return(proxy)
  }
  transform <- get0("mtfrm", baseenv(), mode = "function")  # (R 4.1 on; before, match() took the storage)
  if (is.null(transform)) return(if (inherits(v, "POSIXlt")) as.character(v) else unclass(v))
  transform(v)
}

# Numbers (not integer64) as integer64 where they are whole and within its
# range (`exact`), NA as its NA; other elements (fractions, NaN, infinities)
# have no integer64 that equals them.
whole_integer64 <- function(v) {
  v <- as.vector(v, "double")
  exact <- (is.na(v) & !is.nan(v)) | (is.finite(v) & v == trunc(v) & abs(v) < 2^63)
  list(value = bit64::as.integer64(ifelse(exact, v, NA_real_)), exact = exact)
}

# The rows of data frame x looked up in data frame table, by the columns of
# x (or `by`) and those of the same names in table: both frames' columns
# are put end to end, table's rows first, as vctrs combines them, and the
# first position of each row among all of them is its position in table
# when it lies there.
rows_looked_up <- function(x, table, nomatch, incomparables, by, what, fun, call) {
  if (!is.data.frame(x) || !is.data.frame(table)) {
    abort(sprintf(paste0("'x' and 'table' are looked up by rows when both are data frames, and 'x' is %s ",
                         "and 'table' %s: give two data frames, or a column of each."), given(x), given(table)),
          call)
  }
  columns <- names(x)
  if (!is.null(by)) {
    plain <- x
    attributes(plain) <- list(names = columns, class = "data.frame", row.names = .set_row_names(rows_of(x)))
    columns <- names(by_columns(plain, by, call))
  }
  if (anyDuplicated(columns)) {
    abort(sprintf("'x' has two or more columns named \"%s\": rename them, or choose the columns with 'by'.",
                  columns[duplicated(columns)][1L]), call)
  }
  lacking <- columns[!(columns %in% names(table))]
  if (length(lacking)) {
    abort(sprintf(paste0("'table' has no column%s %s, which 'x' has: rename %s, or choose the columns to ",
                         "compare with 'by'."), if (length(lacking) > 1L) "s" else "",
                  paste0("\"", lacking, "\"", collapse = ", "), if (length(lacking) > 1L) "them" else "it"), call)
  }
  shared <- names(table)[names(table) %in% columns]
  if (anyDuplicated(shared)) {
    abort(sprintf("'table' has two or more columns named \"%s\": rename them.", shared[duplicated(shared)][1L]), call)
  }
  nx <- rows_of(x)
  nt <- rows_of(table)
  xs <- .subset(x, columns)
  ts <- .subset(table, columns)
  # Columns without attributes, of one type in both frames (the common
  # case), put end to end and read by the routine at once.
  if (is.null(incomparables) && length(columns) &&
      all(vapply(xs, bare_column, NA)) && all(vapply(ts, bare_column, NA)) &&
      identical(vapply(xs, typeof, ""), vapply(ts, typeof, ""))) {
    both <- lapply(seq_along(xs), function(j) c(.subset2(ts, j), .subset2(xs, j)))
    firsts <- if (length(both) >= 2L) .Call(C_repeat_numbers, both, "first", TRUE, NULL)
              else .Call(C_repeat_numbers, both[[1L]], "first", FALSE, NULL)
    if (!is.null(firsts)) return(.Call(C_rows_found, firsts, nt, nomatch, what))
  }
  both <- lapply(seq_along(xs), function(j) combined_column(.subset2(ts, j), .subset2(xs, j), columns[j], call))
  frame <- structure(both, names = columns, class = "data.frame", row.names = .set_row_names(nt + nx))
  r <- resolved(frame, NULL, if (is.null(incomparables)) FALSE else incomparables, fun, call)
  if (r$n > 2147483647) refuse_too_long(r$n, TRUE, fun, call)
  .Call(C_rows_found, described_numbers(r, "first"), nt, nomatch, what)
}

# An atomic vector without attributes, as most frames' columns are.
bare_column <- function(v) is.atomic(v) && is.null(attributes(v))

# A column of table and the column of the same name of x, end to end, as
# vctrs combines them, or a refusal naming the column: numbers with numbers,
# a factor with a factor (by the union of their levels) or with strings (as
# strings), a POSIXlt as its times, a vctrs class by vctrs, a data-frame
# column by its own columns, a matrix column by its rows, and otherwise two
# columns of one class (its attributes those of table's).
combined_column <- function(a, b, name, call) {
  refuse <- function() {
    abort(sprintf(paste0("column \"%s\" cannot be compared: it is %s in 'x' and %s in 'table'; convert one ",
                         "to the kind of the other, or leave the column out with 'by'."),
                  name, given(b), given(a)), call)
  }
  if (is.data.frame(a) || is.data.frame(b)) {
    if (!is.data.frame(a) || !is.data.frame(b) || !all(names(b) %in% names(a))) refuse()
    inner <- lapply(names(b), function(k) combined_column(.subset2(a, k), .subset2(b, k), paste0(name, "$", k), call))
    return(structure(inner, names = names(b), class = "data.frame",
                     row.names = .set_row_names(rows_of(a) + rows_of(b))))
  }
  if (is.factor(a) && is.factor(b)) {
    levels <- union(levels(a), levels(b))
    return(structure(c(match(levels(a), levels)[a], match(levels(b), levels)[b]), levels = levels, class = "factor"))
  }
  if (is.factor(a) && is.character(b)) a <- as.character(a)
  if (is.factor(b) && is.character(a)) b <- as.character(b)
  if (inherits(a, "POSIXlt")) a <- as.POSIXct(a)
  if (inherits(b, "POSIXlt")) b <- as.POSIXct(b)
  if ((inherits(a, "vctrs_vctr") || inherits(b, "vctrs_vctr")) && requireNamespace("vctrs", quietly = TRUE)) {
    return(tryCatch(vctrs::vec_c(a, b), error = function(e) refuse()))
  }
  if (!identical(oldClass(a), oldClass(b))) refuse()
  if (!is.null(dim(a)) || !is.null(dim(b))) {
    if (length(dim(a)) != 2L || length(dim(b)) != 2L || ncol(a) != ncol(b) || typeof(a) != typeof(b)) refuse()
    return(unname(rbind(unclass(a), unclass(b))))
  }
  numbers <- c("logical", "integer", "double")
  if (typeof(a) != typeof(b) && !(typeof(a) %in% numbers && typeof(b) %in% numbers)) refuse()
  if (is.null(oldClass(a))) return(c(unname(a), unname(b)))
  if (inherits(a, "difftime") && !identical(units(a), units(b))) units(b) <- units(a)
  out <- c(unclass(unname(a)), unclass(unname(b)))
  kept <- attributes(a)
  attributes(out) <- kept[setdiff(names(kept), c("names", "dim", "dimnames"))]
  out
}
