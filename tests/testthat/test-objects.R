# The objects users hold, crossed with every exported function: each answer
# is the base R expression that the help page promises, or the documented
# error. One table of objects, one of functions, one test.

# A classed matrix whose `[` takes rows, as an xts's does, and that prints
# its own way: "matrix" in its class names only its shape.
registerS3method("[", "kelvo_sheet", function(x, i, j, ..., drop = FALSE) {
  out <- unclass(x)[i, , drop = FALSE]
  class(out) <- class(x)
  out
})
registerS3method("format", "kelvo_grid", function(x, ...) format(unclass(x), ...))

# The same data with integer64 columns as text, rows numbered from 1: what a
# data.table is compared as.
as_frame <- function(x) {
  if (!is.data.frame(x)) return(x)
  x <- as.data.frame(x)
  for (j in seq_along(x)) if (inherits(x[[j]], "integer64")) x[[j]] <- as.character(x[[j]])
  rownames(x) <- NULL
  x
}

objects_table <- function() {
  lt <- as.POSIXlt(c("2024-01-01 10:00", NA, "2024-01-01 10:00", "2024-03-01"), tz = "UTC")
  named_lt <- lt
  names(named_lt) <- c("a", "b", "c", "d")
  objects <- list(
    double = c(1, NA, NaN, Inf, -0, 0, 2.5, 1, 4),
    named_double = c(a = 3, b = NA, c = 3, d = -1),
    integer = c(2L, NA, 5L, 2L, -3L),
    logical = c(TRUE, NA, FALSE, TRUE),
    character = c(x = "a", y = NA, z = "", w = " \t", v = "a", u = "k1"),
    complex = complex(real = c(1, NA, 1, 2.5), imaginary = c(0, 1, 0, 0.5)),
    raw = as.raw(c(0, 1, 255, 1)),
    matrix = matrix(c(1, NA, 3, 1, 2.5, 3), 2, dimnames = list(c("r1", "r2"), c("a", "b", "c"))),
    character_matrix = matrix(c("k1", "b", "k1", ""), 2),
    factor = factor(c("b", NA, "a", "b")),
    date = as.Date("2024-02-29") + c(a = 0, b = NA, c = 1, d = 0),
    posixct = as.POSIXct("2024-01-01", tz = "UTC") + c(NA, 5, 5, 60),
    difftime = as.difftime(c(1, 2, NA, 1), units = "hours"),
    posixlt = lt,
    posixlt_named = named_lt,
    posixlt_no_na = lt[-2],
    one_column = data.frame(k = c(1, 2, 1)),
    two_columns = data.frame(k = c(1, 2, 1, 1), v = c("x", "y", "x", "z")),
    list = list(1, NA, "a", NULL, 1, c(1, 2)),
    named_list = list(a = NA, b = 2, c = 2),
    null = NULL,
    factor_named = factor(c(a = "x", b = NA, c = "y", d = "x")),
    ts = ts(c(3, NA, 1, 3, 2.5), start = 2000),
    mts = ts(matrix(c(1, 2, 1, NA, 5, 2), 3, dimnames = list(NULL, c("a", "b"))), start = 2000),
    table = table(c("a", "b", "a", "c", "c"), c("x", "y", "x", "y", "y")),
    # One dimension, or one column: their elements are their rows.
    table_1d = table(c("a", "b", "a", "c", "c", "d", "d")),
    array_1d = array(c(2, 5, 2, NA), dimnames = list(c("p", "q", "r", "s"))),
    mts_one_column = ts(matrix(c(4, 1, 4, NA), 4, dimnames = list(NULL, "a")), start = 2000),
    matrix_one_column = matrix(c(1, 3, 1), 3),
    # A classed list without an is.na() method of its own.
    record = structure(list(a = NA, b = 1, c = "x", d = NA_real_), class = "kelvo_record"),
    classed_matrix = structure(matrix(c(1, 3, 1, NA, 2, 3), 2, dimnames = list(c("r1", "r2"), NULL)),
                               class = c("kelvo_grid", "kelvo_sheet", "matrix", "array")))
  if (requireNamespace("zoo", quietly = TRUE)) {
    objects$zoo <- zoo::zoo(c(3, 1, 3, NA), as.Date("2024-01-01") + 0:3)
    objects$zoo_one_column <- zoo::zoo(matrix(c(3, 1, 3, NA), 4, dimnames = list(NULL, "v")), as.Date("2024-01-01") + 0:3)
  }
  if (requireNamespace("xts", quietly = TRUE)) {
    objects$xts_one_column <- xts::xts(c(2, 2, 5, NA), as.Date("2024-01-01") + 0:3)
    objects$xts_two_columns <- xts::xts(matrix(c(2, 2, 5, NA, 1, 2, 3, 4), 4), as.Date("2024-01-01") + 0:3)
  }
  if (requireNamespace("tibble", quietly = TRUE)) objects$tibble <- tibble::as_tibble(objects$two_columns)
  # A vctrs class (haven_labelled is one), whose duplicated() method
  # ignores fromLast.
  if (requireNamespace("vctrs", quietly = TRUE))
    objects$vctr <- vctrs::new_vctr(c(a = 1, b = 2, c = 1, d = NA), class = "kelvo_vctr")
  if (requireNamespace("data.table", quietly = TRUE) && requireNamespace("bit64", quietly = TRUE)) {
    objects$data.table <- data.table::data.table(
      id = bit64::as.integer64(c(NA, "0", "-1", "9007199254740993", "-1", NA)),
      g = c("a", "b", "c", "a", "c", "a"), key = "g")
  }
  shaped <- vapply(objects, function(x) !is.null(dim(x)) && !is.data.frame(x), NA)
  empty <- lapply(objects[!vapply(objects, is.null, NA) & !shaped],
                  function(x) if (is.data.frame(x)) x[0, , drop = FALSE] else x[0])
  names(empty) <- paste0(names(empty), "_empty")
  c(objects, empty)
}

refused <- structure("refused", class = "kelvo_refused")

# Kinds of object, as the help pages sort them.
numeric_vector <- function(x) (is.logical(x) || is.integer(x) || is.double(x)) && !is.factor(x)
number_vector <- function(x) numeric_vector(x) || is.complex(x)
# (names() of a zoo or xts with a dim gives its column names.)
named_positions <- function(flags, x) {
  w <- which(as.vector(flags))
  if (length(w) && !is.null(names(x)) && length(dim(x)) < 2) names(w) <- names(x)[w] else names(w) <- NULL
  w
}
named_flags <- function(flags, x) {
  flags <- as.vector(flags)
  if (length(flags) && length(dim(x)) < 2) names(flags) <- names(x)
  flags
}
shaped_like <- function(out, x) {
  if (is.array(x)) {
    dim(out) <- dim(x)
    dimnames(out) <- dimnames(x)
  }
  out
}
rows_or_elements_repeated <- function(x) {
  # A matrix element by element; a vctrs class by the values it stores (its
  # duplicated() method ignores fromLast).
  v <- if (is.atomic(x) && is.array(x)) as.vector(x) else if (inherits(x, "vctrs_vctr")) unclass(x) else x
  flags <- duplicated(v) | duplicated(v, fromLast = TRUE)
  if (is.data.frame(x) || is.list(x) && is.object(x)) unname(flags) else named_flags(flags, x)
}
extreme <- function(x, f, last = FALSE) {
  if (is.data.frame(x)) return(refused)
  # Factors by their codes, vctrs classes by what they store.
  v <- tryCatch(suppressWarnings(as.double(if (is.factor(x) || inherits(x, "vctrs_vctr")) unclass(x) else x)),
                error = function(e) refused)
  if (identical(v, refused)) return(refused)
  keep <- !is.na(v)
  w <- if (any(keep)) named_positions(keep & v == f(v[keep]), x) else integer()
  if (last && length(w)) w[length(w)] else w
}

promised <- list(
  which_na = function(x) {
    if (is.null(x)) return(integer())
    if (is.data.frame(x) || is.raw(x)) return(refused)
    if (is.object(x)) return(named_positions(is.na(x), x))
    if (is.list(x)) return(named_positions(vapply(x, function(e) is.atomic(e) && length(e) == 1 && is.na(e), NA), x))
    named_positions(is.na(x), x)
  },
  first_nonfinite = function(x) {
    if (is.null(x)) return(0L)
    if (!is.atomic(x)) return(refused)
    match(TRUE, !is.finite(x), 0L)
  },
  is_nonfinite = function(x) {
    if (is.null(x)) return(logical())
    if (!is.atomic(x)) return(refused)
    out <- as.vector(!is.finite(x))
    if (is.array(x)) {
      dim(out) <- dim(x)
      dimnames(out) <- dimnames(x)
    } else {
      names(out) <- names(x)
    }
    out
  },
  is_even = function(x) parity(x, 0),
  is_odd = function(x) parity(x, 1),
  is_integerish = function(x) {
    if (!number_vector(x)) return(refused)
    if (is.complex(x)) return(FALSE)
    v <- unclass(x)[is.finite(unclass(x))]
    all(v == trunc(v))
  },
  is_whole = function(x) {
    if (!number_vector(x)) return(refused)
    if (!is.complex(x) && !is.double(x)) return(TRUE)
    v <- as.vector(unclass(x))
    ok <- if (is.complex(v)) is.finite(Re(v)) & is.finite(Im(v)) else is.finite(v)
    d <- if (is.complex(v)) pmax(abs(Re(v) - round(Re(v))), abs(Im(v) - round(Im(v)))) else abs(v - round(v))
    all(d[ok] < sqrt(.Machine$double.eps))
  },
  is_wholenumber = function(x) {
    if (!number_vector(x)) return(refused)
    v <- as.vector(unclass(x))
    out <- if (is.complex(v)) {
      ifelse(is.finite(Re(v)) & is.finite(Im(v)),
             abs(Re(v) - round(Re(v))) < 2^-26 & abs(Im(v) - round(Im(v))) < 2^-26, NA)
    } else if (is.double(v)) ifelse(is.finite(v), abs(v - round(v)) < 2^-26, NA) else ifelse(is.na(v), NA, TRUE)
    shaped_like(named_flags(out, x), x)
  },
  which_max_all = function(x) extreme(x, max),
  which_min_all = function(x) extreme(x, min),
  which_max_last = function(x) extreme(x, max, last = TRUE),
  which_min_last = function(x) extreme(x, min, last = TRUE),
  is_repeated = function(x) {
    if (is.data.frame(x) && length(x) == 0) return(logical())
    rows_or_elements_repeated(x)
  },
  which_repeated = function(x) {
    flags <- rows_or_elements_repeated(x)
    if (is.data.frame(x) || is.list(x) && is.object(x)) unname(which(flags)) else named_positions(flags, x)
  },
  repeats = function(x) {
    flags <- rows_or_elements_repeated(x)
    if (is.data.frame(x)) return(x[flags, , drop = FALSE])
    one_column <- length(dim(x)) == 1 || length(dim(x)) == 2 && ncol(x) == 1
    # (zoo's `[` takes a flag per row only without names.)
    out <- if (is.array(x) && !one_column) as.vector(x)[flags] else x[unname(flags)]
    if (!is.object(x) && length(dim(x)) != 1) {
      keep <- names(out)
      attributes(out) <- NULL
      if (length(out)) names(out) <- keep
    }
    if (!length(out)) names(out) <- NULL
    out
  },
  first_empty = function(x) if (!is.character(x)) refused else match(TRUE, !is.na(x) & !nzchar(x), 0L),
  first_blank = function(x) {
    if (!is.character(x)) return(refused)
    match(TRUE, !is.na(x) & nzchar(x) & grepl("^[\t\n\r ]*$", x), 0L)
  },
  rm_prefix = function(x) trim(x, ifelse(!is.na(x) & startsWith(x, "k"), substring(x, 2), x)),
  rm_suffix = function(x) trim(x, ifelse(!is.na(x) & endsWith(x, "a"), substring(x, 1, nchar(x) - 1), x)),
  rm_prefix_empty = function(x) if (!is.character(x)) refused else x)

parity <- function(x, remainder) {
  if (!numeric_vector(x)) return(refused)
  v <- as.vector(unclass(x))
  out <- if (is.logical(v)) !is.na(v) & v == remainder else ifelse(is.finite(v) & v == trunc(v), v %% 2 == remainder, NA)
  shaped_like(named_flags(out, x), x)
}

trim <- function(x, out) {
  if (!is.character(x)) return(refused)
  if (!length(x)) return(x)
  attributes(out) <- NULL
  if (!is.null(names(x))) names(out) <- names(x)
  shaped_like(out, x)
}

# Each of the nineteen functions on its own.
ours <- list(
  which_na = which_na, first_nonfinite = first_nonfinite, is_nonfinite = is_nonfinite,
  is_even = is_even, is_odd = is_odd, is_integerish = is_integerish, is_whole = is_whole,
  is_wholenumber = is_wholenumber, which_max_all = which_max_all, which_min_all = which_min_all,
  which_max_last = which_max_last, which_min_last = which_min_last, is_repeated = is_repeated,
  which_repeated = which_repeated, repeats = repeats, first_empty = first_empty, first_blank = first_blank,
  rm_prefix = function(x) rm_prefix(x, "k"), rm_suffix = function(x) rm_suffix(x, "a"),
  rm_prefix_empty = function(x) rm_prefix(x, ""))

test_that("every function gives each object users hold the answer its help page promises", {
  objects <- objects_table()
  differ <- character()
  for (f in names(ours)) {
    for (o in names(objects)) {
      x <- objects[[o]]
      same <- if (inherits(x, "data.table")) as_frame else identity
      expected <- same(promised[[f]](same(x)))
      got <- tryCatch(same(suppressWarnings(ours[[f]](x))), error = function(e) e)
      ok <- if (identical(expected, refused)) inherits(got, "error") else identical(got, expected)
      if (!ok) differ <- c(differ, sprintf("%s(<%s>)", f, o))
    }
  }
  expect_identical(differ, character())
})
