# Every refusal of every exported function: the exact message, shown in the
# user's call to that function (never in one of the package's helpers).

df <- data.frame(a = 1)
lookup_df <- data.frame(a = 1:2, b = c("x", "y"))
# A classed list with an is.na() method and no is.finite() one, as POSIXlt
# was before R 4.3.0 (which of the two POSIXlt meets is R's to say: the
# objects test derives it).
timelike <- structure(list(1, NA), class = "kelvo_timelike")
# A list of points, as package sf makes one (without sf).
points <- structure(list(c(1, 2), c(3, 4)), class = c("sfc_POINT", "sfc"))
registerS3method("is.na", "kelvo_timelike", function(x) vapply(unclass(x), is.na, NA), envir = baseenv())
num_must <- "'x' must be a logical or numeric vector, not "
cpl_must <- "'x' must be a logical, numeric or complex vector, not "
chr_must <- "'x' must be a character vector, not "
vec_must <- "'x' must be an atomic vector, a list or a data frame, not "
factor_codes <- ": use as.integer(x) for its codes, or as.numeric(as.character(x)) for the numbers its levels spell."
tol_tail <- ": it is the largest distance to a whole number that still counts as whole (the default is 1.5e-8)."
bytes <- "\xe9"
Encoding(bytes) <- "bytes"
bytes_msg <- paste0("'%s' holds strings in the \"bytes\" encoding, which have no text to compare: ",
                    "declare their encoding with Encoding() or convert them with iconv() first.")

refusals <- list(
  # which_na
  list(quote(which_na(df)), paste0("'x' is a data frame: use which(is.na(x)) for the positions of its missing ",
                                   "cells, or which_na(x$column) for one column.")),
  list(quote(which_na(sum)), "'x' must be a logical, numeric, complex or character vector, a factor, a raw vector or a list, not a function: give a vector."),
  list(quote(which_na(expression(1))), "'x' must be a logical, numeric, complex or character vector, a factor, a raw vector or a list, not an expression vector: give a vector."),
  list(quote(which_na(new.env())), "'x' must be a logical, numeric, complex or character vector, a factor, a raw vector or a list, not an environment: give a vector."),
  # first_nonfinite, is_nonfinite
  list(quote(first_nonfinite(df)), "'x' is a data frame: use first_nonfinite(x$column) for one of its columns."),
  list(quote(first_nonfinite(list(1))), "'x' must be an atomic vector, not a list: give one element, or unlist(x)."),
  list(quote(first_nonfinite(sum)), "'x' must be an atomic vector, not a function: give a vector."),
  list(quote(first_nonfinite(timelike)),
       "'x' has class 'kelvo_timelike', whose is.na() method decides what is missing: use which_na(x) or is.na(x) for its missing values."),
  list(quote(is_nonfinite(timelike)),
       "'x' has class 'kelvo_timelike', whose is.na() method decides what is missing: use which_na(x) or is.na(x) for its missing values."),
  list(quote(is_nonfinite(df)), "'x' is a data frame: use is_nonfinite(x$column) for one of its columns."),
  list(quote(is_nonfinite(structure(list(1), class = "rec"))), "'x' must be an atomic vector, not an object of class 'rec': give one element, or unlist(x)."),
  list(quote(is_nonfinite(new.env())), "'x' must be an atomic vector, not an environment: give a vector."),
  # is_even, is_odd
  list(quote(is_even("a")), paste0(num_must, "a character vector: convert it with as.numeric() first.")),
  list(quote(is_even(factor("1"))), paste0(num_must, "a factor", factor_codes)),
  list(quote(is_even(1i)), paste0(num_must, "a complex vector: test Re(x) and Im(x).")),
  list(quote(is_even(NULL)), paste0(num_must, "NULL: give a vector; an empty one is numeric(0).")),
  list(quote(is_even(df)), "'x' is a data frame: use is_even(x$column) for one of its columns."),
  list(quote(is_odd(list(1))), paste0(num_must, "a list: give one element, or unlist(x).")),
  list(quote(is_odd(as.raw(1))), paste0(num_must, "a raw vector: use as.integer(x) for the byte values.")),
  list(quote(is_odd(as.POSIXlt("2024-01-01"))),
       paste0(num_must, "an object of class 'POSIXlt': use as.numeric(x) for its seconds since 1970, or as.POSIXct(x).")),
  list(quote(is_whole(numeric_version("1.2.3"))),
       paste0(cpl_must, "an object of class 'numeric_version': use unlist(x) for the numbers of its components, or compare it with a version.")),
  list(quote(is_even(points)),
       paste0(num_must, "an object of class 'sfc_POINT': use sf::st_coordinates(x) for its coordinates, or test them with sf's own functions.")),
  list(quote(is_even(df, keep_na = FALSE)), "'x' is a data frame: use is_even(x$column, keep_na = FALSE) for one of its columns."),
  list(quote(is_wholenumber(tol = 0.1, df)), "'x' is a data frame: use is_wholenumber(x$column, tol = 0.1) for one of its columns."),
  list(quote(is_even(1, keep_na = NA)), "'keep_na' must be TRUE or FALSE, not NA."),
  list(quote(is_odd(1, keep_na = c(TRUE, FALSE))), "'keep_na' must be TRUE or FALSE, not a logical vector of length 2."),
  list(quote(is_odd(1, keep_na = NA)), "'keep_na' must be TRUE or FALSE, not NA."),
  list(quote(is_odd(1, keep_na = 1L)), "'keep_na' must be TRUE or FALSE, not 1."),
  list(quote(is_even(1, keep_na = "yes")), "'keep_na' must be TRUE or FALSE, not \"yes\"."),
  # is_integerish, is_whole, is_wholenumber
  list(quote(is_integerish("1")), paste0(cpl_must, "a character vector: convert it with as.numeric() first.")),
  list(quote(is_integerish(factor("a"))), paste0(cpl_must, "a factor", factor_codes)),
  list(quote(is_integerish(df)), "'x' is a data frame: use is_integerish(x$column) for one of its columns."),
  list(quote(is_whole(NULL)), paste0(cpl_must, "NULL: give a vector; an empty one is numeric(0).")),
  list(quote(is_wholenumber(sum)), paste0(cpl_must, "a function: give a vector.")),
  list(quote(is_wholenumber(df)), "'x' is a data frame: use is_wholenumber(x$column) for one of its columns."),
  list(quote(is_whole(1, tol = NA)), paste0("'tol' must be a single number, zero or more, not NA", tol_tail)),
  list(quote(is_whole(1, tol = NaN)), paste0("'tol' must be a single number, zero or more, not NaN", tol_tail)),
  list(quote(is_wholenumber(1, tol = -1)), paste0("'tol' must be a single number, zero or more, not -1", tol_tail)),
  list(quote(is_wholenumber(1, tol = NA_integer_)), paste0("'tol' must be a single number, zero or more, not NA", tol_tail)),
  list(quote(is_whole(1, tol = -1e-300)), paste0("'tol' must be a single number, zero or more, not -1e-300", tol_tail)),
  list(quote(is_wholenumber(1, tol = -0.5)), paste0("'tol' must be a single number, zero or more, not -0.5", tol_tail)),
  list(quote(is_whole(1, tol = -1L)), paste0("'tol' must be a single number, zero or more, not -1", tol_tail)),
  list(quote(is_whole(1, tol = c(0.1, 0.2))), paste0("'tol' must be a single number, zero or more, not a double vector of length 2", tol_tail)),
  list(quote(is_whole(1, tol = "0.1")), paste0("'tol' must be a single number, zero or more, not \"0.1\"", tol_tail)),
  list(quote(is_wholenumber(1, tol = TRUE)), paste0("'tol' must be a single number, zero or more, not TRUE", tol_tail)),
  list(quote(is_wholenumber(1, tol = NULL)), paste0("'tol' must be a single number, zero or more, not NULL", tol_tail)),
  list(quote(is_wholenumber("a", tol = -1)), paste0("'tol' must be a single number, zero or more, not -1", tol_tail)),
  # the extremes
  list(quote(which_max_all(df)), "'x' is a data frame: use which_max_all(x$column) for the positions in one column."),
  list(quote(which_min_all(sum)), "'x' must be a vector, not a function: give a vector."),
  list(quote(which_max_last(list(1, "a", 1:2))),
       "'x' is a list whose elements are not all single numbers: use which_max_last() on one element, or on unlist(x)."),
  list(quote(which_min_last(new.env())), "'x' must be a vector, not an environment: give a vector."),
  list(quote(which_max_all(c(1+2i, 3+0i))),
       "'x' must be a vector of numbers, not a complex vector: complex numbers have no order; use which_max_all(Mod(x)), which_max_all(Re(x)) or which_max_all(Im(x))."),
  list(quote(which_min_last(factor(c("10", "9", "10")))),
       "'x' is a factor whose levels have no order, as max() says: use which_min_last(as.integer(x)) for its codes, or make it ordered with factor(x, ordered = TRUE)."),
  # ... by group
  list(quote(which_max_all(1:3, by = mean)),
       "'by' must be a vector, a factor, a list of vectors or a data frame with one group per element of 'x', not a function."),
  list(quote(which_min_all(1:3, by = globalenv())),
       "'by' must be a vector, a factor, a list of vectors or a data frame with one group per element of 'x', not an environment."),
  list(quote(which_max_last(1:3, by = pairlist(1, 2, 3))),
       "'by' must be a vector, a factor, a list of vectors or a data frame with one group per element of 'x', not a pairlist: use as.list(by)."),
  list(quote(which_max_all(1:3, by = "g")),
       "'by' has 1 element and 'x' has 3 elements: 'by' holds the groups themselves (as d$g), not column names."),
  list(quote(which_min_last(1:3, by = 1:2)), "'by' has 2 elements and 'x' has 3 elements: give one group per element of 'x'."),
  list(quote(which_max_last(1:3, by = data.frame(g = 1:4))), "'by' has 4 rows and 'x' has 3 elements: give one group per element of 'x'."),
  list(quote(which_min_all(1:3, by = list(1:3, 1:2))),
       "'by' has 2 elements and 'x' has 3 elements: give each vector of the list one group per element of 'x'."),
  list(quote(which_max_all(c(1+2i, 3+0i), by = 1:2)),
       "'x' must be a vector of numbers, not a complex vector: complex numbers have no order; use which_max_all(Mod(x)), which_max_all(Re(x)) or which_max_all(Im(x))."),
  # the repeated values
  list(quote(is_repeated(sum)), paste0(vec_must, "a function: give a vector.")),
  list(quote(which_repeated(pairlist(1, 1))), paste0(vec_must, "a pairlist: use as.list(x) first.")),
  list(quote(repeat_count(sum)), paste0(vec_must, "a function: give a vector.")),
  list(quote(repeat_first(pairlist(1, 1))), paste0(vec_must, "a pairlist: use as.list(x) first.")),
  list(quote(repeat_nth(quote(a))), paste0(vec_must, "an object of type 'symbol': give a vector.")),
  list(quote(repeat_group(expression(1))), paste0(vec_must, "an expression vector: give a vector.")),
  list(quote(repeat_first(1:3e9)),  # a compact sequence: long, but never in memory
       paste0("'x' has 3000000000 elements: repeat_first() takes up to 2147483647 (its answers are integers); ",
              "split x, or use match(x, x) for first positions.")),
  list(quote(repeat_nth(structure(1:3e9, class = "kelvo_thing"))),
       paste0("'x' has 3000000000 elements: repeat_nth() takes up to 2147483647 (its answers are integers); ",
              "split x, or use match(x, x) for first positions.")),
  list(quote(repeat_group(structure(list(a = 1:3e9, b = 1:3e9), class = "data.frame"))),  # columns never in memory
       paste0("'x' has 3000000000 rows: repeat_group() takes up to 2147483647 (its answers are integers); ",
              "split x, or use match(x, x) for first positions.")),
  # by and incomparables, in every function of the family
  list(quote(repeat_count(1:3, by = "a")),
       "'by' chooses columns of a data frame, and 'x' is an integer vector: leave 'by' out for a vector."),
  list(quote(is_repeated(df, by = "zz")),
       "'by' must name columns of 'x' or give their positions (1 to 1), not \"zz\": its columns are a."),
  list(quote(repeat_first(df, by = 3)),
       "'by' must name columns of 'x' or give their positions (1 to 1), not 3: its columns are a."),
  list(quote(repeats(df, by = character(0))),
       "'by' must name columns of 'x' or give their positions (1 to 1), not character(0): its columns are a."),
  list(quote(repeat_group(df, by = NA)),
       "'by' must name columns of 'x' or give their positions (1 to 1), not NA: its columns are a."),
  list(quote(is_repeated(factor("a"), by = "a")),
       "'by' chooses columns of a data frame, and 'x' is a factor: leave 'by' out for a vector."),
  list(quote(repeat_nth(list(1, 1), by = 1)),
       "'by' chooses columns of a data frame, and 'x' is a list: leave 'by' out for a vector."),
  list(quote(repeats(matrix(1:4, 2), by = 1)),
       "'by' chooses columns of a data frame, and 'x' is an integer vector: leave 'by' out for a vector."),
  list(quote(is_repeated(df, by = c(a, b))),
       paste0("'by' must give column names as strings, or positions: c(a, b) could not be evaluated ",
              "(object 'a' not found); quote the names, as in by = c(\"a\", \"b\").")),
  list(quote(repeat_count(df, by = a)),
       paste0("'by' must give column names as strings, or positions: a could not be evaluated ",
              "(object 'a' not found); quote the names, as in by = \"a\".")),
  list(quote(which_repeated(data.frame(a = 1, b = 2, a = 3, check.names = FALSE), by = c("b", "a"))),
       paste0("'by' names \"a\", and 'x' has two or more columns of that name (columns 1 and 3): ",
              "rename them, or give the position of the one to compare.")),
  list(quote(repeats(1:3, count = "n")),
       "'count' adds a column to a data frame, and 'x' is an integer vector: leave 'count' out, or use repeat_count(x) for the counts."),
  list(quote(repeats(df, count = NA)),
       "'count' must be NULL or the name of a new column, not NA: as in count = \"dupe_count\"."),
  list(quote(repeats(df, count = "a")),
       "'count' must name a new column, and 'x' has a column \"a\": choose another name."),
  list(quote(repeats(df, sort = "yes")), "'sort' must be TRUE or FALSE, not \"yes\"."),
  list(quote(repeat_first(1:3, from_last = NA)), "'from_last' must be TRUE or FALSE, not NA."),
  list(quote(repeat_nth(df, from_last = 1:2)),
       "'from_last' must be TRUE or FALSE, not an integer vector of length 2."),
  list(quote(which_repeated(1:3, incomparables = sum)),
       "'incomparables' must be FALSE or a vector of values of 'x', not a function."),
  list(quote(repeats(expression(a, a))), paste0(vec_must, "an expression vector: give a vector.")),
  list(quote(repeats(new.env())), paste0(vec_must, "an environment: give a vector.")),
  # the strings
  list(quote(first_empty(1)), paste0(chr_must, "a double vector: convert it with as.character() first.")),
  list(quote(first_empty(factor("a"))), paste0(chr_must, "a factor: use as.character(x) for its labels.")),
  list(quote(first_blank(NULL)), paste0(chr_must, "NULL: give a vector; an empty one is character(0).")),
  list(quote(first_blank(df)), "'x' is a data frame: use first_blank(x$column) for one of its columns."),
  list(quote(first_blank("a", empty = NA)), "'empty' must be TRUE or FALSE, not NA."),
  list(quote(rm_prefix("a")), "'prefix' is missing: give the string to remove from the start of each element."),
  list(quote(rm_suffix("a")), "'suffix' is missing: give the string to remove from the end of each element."),
  list(quote(rm_prefix(df, "p")), "'x' is a data frame: use rm_prefix(x$column, prefix = \"p\") for one of its columns."),
  list(quote(first_empty(as.POSIXlt("2024-01-01"))), paste0(chr_must, "an object of class 'POSIXlt': use format(x) for its text.")),
  list(quote(rm_prefix(1:2, "a")), paste0(chr_must, "an integer vector: convert it with as.character() first.")),
  list(quote(rm_suffix(list("a"), "a")), paste0(chr_must, "a list: give one element, or unlist(x).")),
  list(quote(rm_prefix("a", NA_character_)), "'prefix' must be a string, not NA: give the text to remove."),
  list(quote(rm_suffix("a", NA_character_)), "'suffix' must be a string, not NA: give the text to remove."),
  list(quote(rm_prefix("a", c("a", "b"))), "'prefix' must be a single string, not a character vector of length 2: give the text to remove, as in \"pre_\"."),
  list(quote(rm_suffix("a", character())), "'suffix' must be a single string, not a character vector of length 0: give the text to remove, as in \".csv\"."),
  list(quote(rm_prefix("a", 1)), "'prefix' must be a single string, not 1: give the text to remove, as in \"pre_\"."),
  list(quote(rm_prefix(c("a", bytes), "c")), sprintf(bytes_msg, "x")),
  list(quote(rm_suffix("a", bytes)), sprintf(bytes_msg, "suffix")),
  list(quote(rm_prefix("a", bytes)), sprintf(bytes_msg, "prefix")),
  # position_in, is_in, which_in
  list(quote(position_in(lookup_df, 1:2)),
       "'x' and 'table' are looked up by rows when both are data frames, and 'x' is a data frame and 'table' an integer vector: give two data frames, or a column of each."),
  list(quote(is_in(1:2, lookup_df)),
       "'x' and 'table' are looked up by rows when both are data frames, and 'x' is an integer vector and 'table' a data frame: give two data frames, or a column of each."),
  list(quote(which_in(lookup_df, data.frame(a = 1))),
       "'table' has no column \"b\", which 'x' has: rename it, or choose the columns to compare with 'by'."),
  list(quote(position_in(lookup_df, data.frame(a = "1", b = "x"))),
       "column \"a\" cannot be compared: it is an integer vector in 'x' and a character vector in 'table'; convert one to the kind of the other, or leave the column out with 'by'."),
  list(quote(position_in(data.frame(t = Sys.Date()), data.frame(t = 1))),
       "column \"t\" cannot be compared: it is an object of class 'Date' in 'x' and a double vector in 'table'; convert one to the kind of the other, or leave the column out with 'by'."),
  list(quote(position_in(lookup_df, lookup_df, by = "z")),
       "'by' must name columns of 'x' or give their positions (1 to 2), not \"z\": its columns are a, b."),
  list(quote(is_in(1:3, 2, by = "a")), "'by' chooses columns of a data frame, and 'x' is an integer vector: leave 'by' out for a vector."),
  list(quote(position_in(1, 2, nomatch = "a")),
       "'nomatch' must be a single whole number or NA, not \"a\": it is the position given to the elements that are not found, as in nomatch = 0L."),
  list(quote(position_in(1, 2, nomatch = 1.5)),
       "'nomatch' must be a single whole number or NA, not 1.5: it is the position given to the elements that are not found, as in nomatch = 0L."),
  list(quote(position_in(1, 2, nomatch = c(0L, 1L))),
       "'nomatch' must be a single whole number or NA, not an integer vector of length 2: it is the position given to the elements that are not found, as in nomatch = 0L."),
  list(quote(is_in(1, 2, incomparables = sum)), "'incomparables' must be NULL, FALSE or a vector of values of 'x', not a function."),
  list(quote(which_in(sum, 1)), "'x' must be a vector (atomic or a list) or a data frame, not a function: give a vector."),
  list(quote(is_in(1, new.env())), "'table' must be a vector (atomic or a list) or a data frame, not an environment: give a vector."),
  list(quote(position_in(data.frame(a = 1, a = 2, check.names = FALSE), lookup_df)),
       "'x' has two or more columns named \"a\": rename them, or choose the columns with 'by'."),
  list(quote(position_in(data.frame(b = "x"), data.frame(b = 1, b = "x", check.names = FALSE))),
       "'table' has two or more columns named \"b\": rename them."))

test_that("R's coercion warning from an extreme of a list is given in the user's call", {
  user <- function() which_max_all(list(1, "b"))
  w <- tryCatch(user(), warning = identity)
  expect_s3_class(w, "warning")
  expect_identical(conditionCall(w), quote(which_max_all(list(1, "b"))))
  expect_identical(conditionMessage(w), "NAs introduced by coercion")
  expect_identical(suppressWarnings(user()), 1L)
})

test_that("every refusal gives its message in the user's call to the function", {
  for (r in refusals) {
    # Called from a function of the user's, the call shown is still the
    # exported function's, as base R's stop() from that function shows it.
    user <- eval(call("function", NULL, r[[1]]))
    e <- tryCatch(user(), error = identity)
    label <- deparse(r[[1]], width.cutoff = 500L)
    # An answer where a refusal was expected fails here, naming the call,
    # rather than in conditionMessage() of that answer.
    refused <- inherits(e, "error")
    expect(refused, sprintf("%s gave an answer, not the refusal expected", label))
    if (!refused) next
    expect_identical(conditionMessage(e), r[[2]], label = label)
    expect_identical(conditionCall(e), r[[1]], label = label)
  }
  # Every exported function has its rows.
  funs <- unique(vapply(refusals, function(r) as.character(r[[1]][[1]]), ""))
  expect_setequal(funs, getNamespaceExports("kelvo"))
})

test_that("a tolerance of zero or more is taken, whole or not, double or integer", {
  for (tol in list(0, 0L, 2^-1074, 0.5, 7L, Inf)) {
    expect_identical(is_whole(c(1, 2.25), tol), .Call(kelvo:::C_is_whole, c(1, 2.25), as.double(tol)))
    expect_identical(is_wholenumber(c(a = 1, b = 2.25), tol), c(a = 0 < tol, b = 0.25 < tol))
  }
})

test_that("a handler rewords only its own error: a time limit stops a list scan at once", {
  skip_on_cran()
  # A list whose scan takes seconds; a time limit inside it must end the
  # call as soon as the routine stops, not after a search of the list.
  x <- rep(list(1), 3e7)
  started <- Sys.time()
  e <- tryCatch({
    setTimeLimit(elapsed = 0.2, transient = TRUE)
    on.exit(setTimeLimit())
    which_na(x)
  }, error = identity)
  setTimeLimit()
  expect_s3_class(e, "error")
  expect_match(conditionMessage(e), "time limit")
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 5)
})
