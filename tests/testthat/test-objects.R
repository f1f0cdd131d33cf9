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

# One expectation per function and object, each named after both, so that
# a failure says which call gave what.
objects <- objects_table()
promised <- column_of("promised")
ours <- column_of("call")[names(promised)]
for (f in names(ours)) {
  test_that(sprintf("%s() gives each object users hold the answer its help page promises", f), {
    for (o in names(objects)) {
      x <- objects[[o]]
      same <- if (inherits(x, "data.table")) as_frame else identity
      expected <- same(promised[[f]](same(x)))
      got <- tryCatch(same(suppressWarnings(ours[[f]](x))), error = function(e) e)
      label <- sprintf("%s(<%s>)", f, o)
      if (identical(expected, refused)) {
        expect(inherits(got, "error"), sprintf("%s gave an answer where a refusal was promised", label))
      } else {
        expect_identical(got, expected, label = label)
      }
    }
  })
}
