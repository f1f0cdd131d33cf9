#' Rules shared by every function
#'
#' kelvo's functions are small, but they follow the same few rules, stated
#' here once. This page is installed with the package, so `?kelvo_rules`
#' works offline.
#'
#' @section NA and NaN:
#' A double is missing when it is any `NaN`; R's `NA_real_` is one such
#' `NaN`. So [which_na()] finds both, as [is.na()] does; the infinities are
#' not missing but are non-finite ([first_nonfinite()], [is_nonfinite()]).
#'
#' Where values are compared with each other ([is_repeated()] and its
#' family, [position_in()] and its kin), `NA` and `NaN` are two different
#' values, as in [duplicated()] and [match()]:
#' every `NA` matches every `NA`, every `NaN` every `NaN`, and `0` matches
#' `-0`. The extremes ([which_max_all()], [which_max_last()]) pass over
#' missing values altogether: they are never the extreme nor one of its
#' ties.
#' With `by`, the extremes are those of each group, the groups being what
#' [repeat_group()] makes of `by` (so `NA` in `by` is a group of its own,
#' text in two encodings one group, and a factor's unused levels none); a
#' group whose values are all missing has no extreme.
#'
#' @section Names and shapes:
#' Results that hold one element per input element ([is_nonfinite()],
#' [is_even()], [is_odd()], [is_wholenumber()], [is_repeated()],
#' [repeat_count()] and its kin) carry the names of `x`; all but the
#' repeated values (which take a matrix element by element, as
#' [duplicated()] of a vector does) also keep the dim and
#' dimnames of a matrix or array, as `m %% 2 == 0` does. The trims
#' ([rm_prefix()], [rm_suffix()]) keep the names, dim and dimnames of `x`,
#' as [sub()] does.
#'
#' Vectors of positions ([which_na()], [which_max_all()],
#' [which_repeated()]) and the last position of an extreme
#' ([which_max_last()]) are named after the names of `x` at those
#' positions, as [which()] and [which.max()] name them. The first-hit scans
#' ([first_nonfinite()], [first_empty()], [first_blank()]) answer one
#' unnamed number, as `match(TRUE, ...)` does, so that it can be tested or
#' compared as it is. Empty results carry no names.
#'
#' @section Positions and long vectors:
#' Positions are 1-based. They are integers while they fit, that is up to
#' 2147483647; in a long vector a position beyond that comes back exactly,
#' as a double. A function that gives several positions gives doubles for
#' all of them once the last one needs it.
#'
#' @section What "nothing found" returns:
#' [first_nonfinite()], [first_empty()] and [first_blank()] give `0L`, so
#' `if (first_empty(x))` works. [which_na()], [which_max_all()],
#' [which_min_all()] and [which_repeated()] give `integer(0)`, and so do
#' [which_max_last()] and [which_min_last()], as [which.max()] does: test
#' them with `length()`.
#'
#' `NULL` has no elements: the missing-value functions treat it as an empty
#' vector (`which_na(NULL)` is `integer(0)`, `first_nonfinite(NULL)` is
#' `0L`), as do the extremes and the repeated-value functions. The numeric
#' tests and the string functions, which need a vector of their type,
#' refuse it.
#'
#' @section Strings in the extremes:
#' The extremes search numbers. A character vector is searched through
#' [as.double()], by the numbers its strings spell, not alphabetically:
#' `which_max_all(c("10", "9", "10"))` is `c(1L, 3L)`.
#'
#' @section Containers and classes:
#' A class is followed where it changes what the elements mean, never where
#' it only names a shape:
#'
#' * Plain vectors, and base R's classes that keep the meaning of their
#'   storage (factor, `Date`, `POSIXct`, `difftime`, `ts`, `table`), are
#'   read natively. A factor is searched by its codes where a function takes
#'   one (`which_na()` finds its `NA` codes, as `which(is.na(f))` does).
#' * `"matrix"` or `"array"` in a class attribute is a shape: a `ts` of
#'   several series, a table, an `xts` or any classed matrix is taken
#'   element by element, as the same plain matrix is.
#' * `integer64` (package bit64, what `data.table::fread()` gives for large
#'   integers) keeps 64-bit integers in a double vector, `NA` being the
#'   smallest of them. kelvo recognises the class (bit64 need not be loaded)
#'   and reads the 64-bit integers natively: only `NA` is missing, parity is
#'   that of the integer, the extremes follow integer order, repeated values
#'   are compared by their 64 bits, and `repeats()` keeps the class.
#' * A vector whose class has its own [is.na()] method gets that method's
#'   answer in `which_na()`; `first_nonfinite()` and `is_nonfinite()` use
#'   its [is.finite()] method, and without one they stop with a message
#'   saying to use `which_na()` or `is.na()`. A `POSIXlt` time is one such
#'   class, and which of the two it meets depends on R: from R 4.3.0 on, R
#'   has an `is.finite()` method for `POSIXlt`, and `first_nonfinite(x)` is
#'   `match(TRUE, !is.finite(x), 0L)` and `is_nonfinite(x)` is
#'   `!is.finite(x)`, one flag per time; before 4.3.0 both stop and point
#'   to `which_na()`. In the repeated-value functions a class with its own
#'   [duplicated()] method is compared as that method compares it: a
#'   `POSIXlt` time as the time it stands for, a `numeric_version` by its
#'   numbers, a vctrs class (`haven_labelled` among them) by its equality
#'   proxy, all in the compiled code; any other class through its method,
#'   in R, its flags from the method's forward answers for `x` and for `x`
#'   reversed (not every method heeds `fromLast`). The counts, first
#'   positions, occurrences and groups of such a class are those of its
#'   storage where its method, asked twice, agrees with them; where the
#'   method takes other elements for equal, they are found pair by pair, in
#'   a time that grows with the repeated values times their later
#'   occurrences (R gives no faster way to learn which elements such a
#'   method takes for equal).
#' * A data frame, a tibble or a data.table is taken by rows where that is
#'   what R does (`is_repeated()`, as [duplicated()]), its `integer64`
#'   columns by their 64 bits; `repeats()` of a data.table is a data.table
#'   that keeps its key and takes `:=` at once. Elsewhere a data frame is
#'   refused with a message that names what to pass instead (one column).
#'   The columns of a row are compared as vctrs compares them: a
#'   data-frame column (a packed tibble) and a matrix column by their own
#'   columns, a `POSIXlt` column as its times, a list column element by
#'   element; a frame of one column is that column's vector, and a frame
#'   with rows but no columns has every row equal to every other, whatever
#'   R's version says of it. A dplyr `grouped_df` is compared within its
#'   groups: its grouping columns join `by`, so that `repeat_count()`,
#'   `repeat_nth()` and `repeat_group()` count as `add_count()`,
#'   `row_number()` and `cur_group_id()` do within the groups.
#' * A plain list is a list of elements: `which_na()` finds its elements
#'   that are a single missing value, and `is_repeated()` compares whole
#'   elements, as [identical()] compares them (their attributes included).
#'
#' @section Incomparable values:
#' `incomparables` names values that equal nothing, not even themselves,
#' one rule for every object: an element (a row) is incomparable when its
#' value (the value of any column compared) is among `incomparables`, and
#' an incomparable element is never repeated, counts 1 and is its own first
#' occurrence and group.
#'
#' | `x`, or a column compared | found among `incomparables` as |
#' |---|---|
#' | an atomic vector | `x %in% incomparables`: `NA` finds `NA`, not `NaN`; text by its characters |
#' | a factor | by its labels (`%in%`), where [duplicated()] would take codes |
#' | `integer64` | by its 64 bits |
#' | a list (a list column) | as `duplicated(x, incomparables = NA)` finds it: `NA` is the element `NA` |
#' | a data frame | by each of the columns compared, a matrix or data-frame column by its own columns |
#'
#' In [position_in()], [is_in()] and [which_in()], as in [match()], an
#' element of `x` among `incomparables` matches nothing (it gets
#' `nomatch`); they are found by the same rules (a factor by its labels,
#' `NaN` as `NaN`), where `match()` takes a factor among them by its codes.
#'
#' @section ALTREP inputs:
#' R represents some vectors without storing their elements: compact
#' sequences such as `1:n`, and the strings of `as.character(1:n)`, made as
#' they are read. kelvo reads them a block at a time without expanding them,
#' and answers some questions from what R knows about them: a compact
#' sequence has no `NA`, and its extremes sit at its ends.
#'
#' @section Threads:
#' The repeated-value functions split a vector of some hundreds of thousands
#' of distinct values or more into parts, and share the parts among threads
#' (never while R itself runs anything); [position_in()] and its kin share
#' the lookups of an `x` of 65536 elements or more. The option `kelvo.threads` sets
#' how many: 2 when it is unset (or `NULL`), as R's `mc.cores`; never more
#' than 64, than the cores, than the environment variable
#' `OMP_THREAD_LIMIT`, nor than 2 under `R CMD check`. Any other value than
#' one whole number of at least 1 (`"4"`, `TRUE`, `2.9`, `0`, `NA`,
#' `c(2, 4)`) is refused by each of these functions with a message that
#' says so. The answers are the same for every number of threads;
#' `options(kelvo.threads = 1)` keeps every call on one thread.
#'
#' @name kelvo_rules
#' @aliases kelvo-rules
#' @keywords documentation
#' @examples
#' x <- c(a = 1, b = NA, c = NaN, d = Inf)
#' which_na(x)
#' first_nonfinite(x)
#' is_repeated(c(NA, NaN, NA, 0, -0))
#' which_repeated(c(a = 1, b = 2, c = 1))
#' first_empty(c(a = "x", b = ""))      # one unnamed number, as match() gives
#' is_even(matrix(1:4, 2))              # dim kept
#' which_max_last(c(NA, NA))            # integer(0): nothing to compare
#' which_na(factor(c("a", NA, "b")))
#' if (requireNamespace("bit64", quietly = TRUE)) {
#'   which_max_all(bit64::as.integer64(c("-1", NA, "9007199254740993")))
#' }
NULL
