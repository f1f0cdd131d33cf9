# The exported functions in one table, and what the answers the help pages
# promise are made of.

refused <- structure("refused", class = "kelvo_refused")

# Whether R, as it runs the tests, has a method of `generic` for a class of
# x: what a class's own method decides can differ from one version of R
# to the next (R 4.3.0 gave POSIXlt an is.finite() method).
own_method <- function(x, generic) {
  any(vapply(class(x), function(k) !is.null(utils::getS3method(generic, k, optional = TRUE)), NA))
}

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
  # A time series keeps its class and index, as its own arithmetic keeps
  # them (x %% 2 == 0).
  if (inherits(x, c("ts", "zoo"))) {
    shape <- x == 0
    shape[] <- as.vector(out)
    return(shape)
  }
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
  flags <- both_ways(v)
  if (is.data.frame(x) || is.list(x) && is.object(x)) unname(flags) else named_flags(flags, x)
}
# What the help page of repeat_count() and kin promises, from base R's
# duplicated() alone: the first element equal to each is the first j for
# which duplicated() of the pair (j, i) flags i, asked pair by pair of the
# object taken as rows_or_elements_repeated() takes it; counts, occurrences
# and groups follow from the first positions. Names as the flags have them.
described_by_duplicated <- function(x, what) {
  v <- if (is.atomic(x) && is.array(x)) as.vector(x) else if (inherits(x, "vctrs_vctr")) unclass(x) else x
  n <- NROW(v)
  if (is.list(v)) v <- in_utf8(v)  # (as both_ways() takes them)
  pair <- function(j, i) if (is.data.frame(v)) v[c(j, i), , drop = FALSE] else v[c(j, i)]
  # A frame without columns: every row equals every other.
  first <- if (is.data.frame(v) && length(v) == 0) rep(1L, n) else vapply(seq_len(n), function(i) {
    for (j in seq_len(i - 1)) if (duplicated(pair(j, i))[2]) return(j)
    i
  }, 1L)
  out <- switch(what,
                first = first,
                count = vapply(first, function(f) sum(first == f), 1L),
                nth = vapply(seq_len(n), function(i) sum(first[seq_len(i)] == first[i]), 1L),
                group = match(first, unique(first)))
  if (is.data.frame(x) || is.list(x) && is.object(x)) out else named_flags(out, x)
}
extreme <- function(x, f, last = FALSE) {
  if (is.data.frame(x)) return(refused)
  # No order: refused, as max() refuses them.
  if (is.complex(x) || (is.factor(x) && !is.ordered(x))) return(refused)
  # Ordered factors by their codes, vctrs classes by what they store.
  v <- tryCatch(suppressWarnings(as.double(if (is.factor(x) || inherits(x, "vctrs_vctr")) unclass(x) else x)),
                error = function(e) refused)
  if (identical(v, refused)) return(refused)
  keep <- !is.na(v)
  w <- if (any(keep)) named_positions(keep & v == f(v[keep]), x) else integer()
  if (last && length(w)) w[length(w)] else w
}


parity <- function(x, remainder) {
  if (!numeric_vector(x)) return(refused)
  v <- as.vector(unclass(x))
  out <- if (is.logical(v)) v == remainder else ifelse(is.finite(v) & v == trunc(v), v %% 2 == remainder, NA)
  shaped_like(named_flags(out, x), x)
}

trim <- function(x, out) {
  if (!is.character(x)) return(refused)
  if (!length(x)) return(x)
  attributes(out) <- NULL
  if (!is.null(names(x))) names(out) <- names(x)
  shaped_like(out, x)
}


# Base R's positions of the largest (f = max) or smallest (f = min) value,
# or the last of them, in a logical or numeric vector; NULL for other types.
# max() and min() warn on an all-NA vector and give -Inf or Inf, which match
# nothing.
extreme_base <- function(f, last = FALSE) {
  function(x) {
    if (!(is.logical(x) || is.numeric(x))) return(NULL)
    w <- which_base(!is.na(x) & x == suppressWarnings(f(x, na.rm = TRUE)))
    if (!last) return(w)
    if (length(w)) w[length(w)] else integer()
  }
}

# Base R's answer of a whole-number test of a vector: TRUE for logical and
# integer vectors, whether `whole` holds for every finite double, NULL for
# other types.
whole_base <- function(whole) {
  function(x) {
    if (is.logical(x) || is.integer(x)) return(TRUE)
    if (!is.double(x)) return(NULL)
    all(whole(x[is.finite(x)]))
  }
}

# The exported functions, one row each, and a row for each other way the
# tests call one (another argument, a variant): how a test calls it on x
# alone (`call`); base R's idiom on plain vectors, or NULL for the types it
# refuses (`base`); the answer its help page promises for the objects users
# hold, or `refused` (`promised`); and the routine it reaches, with
# arguments that routine accepts (`slots`) and the interface's own example
# of a call and its answer (`example`), on the first row that reaches it.
# The generated, region, class, object, zoo and interface tests all read
# this table; a new function is a new row.
functions_table <- list(
  is_wholenumber = list(
    call = function(x) is_wholenumber(x),
    promised = function(x) {
      if (!number_vector(x)) return(refused)
      v <- as.vector(unclass(x))
      out <- if (is.complex(v)) {
        ifelse(is.finite(Re(v)) & is.finite(Im(v)),
               abs(Re(v) - round(Re(v))) < 2^-26 & abs(Im(v) - round(Im(v))) < 2^-26, NA)
      } else if (is.double(v)) ifelse(is.finite(v), abs(v - round(v)) < 2^-26, NA) else ifelse(is.na(v), NA, TRUE)
      shaped_like(named_flags(out, x), x)
    },
    routine = "C_is_wholenumber", slots = list(x = 1.5, tol = 1e-8),
    example = list(list(c(a = 1, b = 1.5, c = NA), 1e-8), c(a = TRUE, b = FALSE, c = NA))),
  is_wholenumber_quarter = list(call = function(x) is_wholenumber(x, 0.25), routine = "C_is_wholenumber"),
  is_whole = list(
    call = is_whole,
    base = whole_base(function(f) abs(f - round(f)) < sqrt(.Machine$double.eps)),
    promised = function(x) {
      if (!number_vector(x)) return(refused)
      if (!is.complex(x) && !is.double(x)) return(TRUE)
      v <- as.vector(unclass(x))
      ok <- if (is.complex(v)) is.finite(Re(v)) & is.finite(Im(v)) else is.finite(v)
      d <- if (is.complex(v)) pmax(abs(Re(v) - round(Re(v))), abs(Im(v) - round(Im(v)))) else abs(v - round(v))
      all(d[ok] < sqrt(.Machine$double.eps))
    },
    routine = "C_is_whole", slots = list(x = 1.5, tol = 1e-8),
    example = list(list(c(1, 2, NA, Inf), 1e-8), TRUE)),
  is_integerish = list(
    call = is_integerish,
    base = whole_base(function(f) f == trunc(f)),
    promised = function(x) {
      if (!number_vector(x)) return(refused)
      if (is.complex(x)) return(FALSE)
      v <- unclass(x)[is.finite(unclass(x))]
      all(v == trunc(v))
    },
    routine = "C_is_integerish", slots = list(x = 1.5),
    example = list(list(c(1, 2.5, 3)), FALSE)),
  is_even = list(
    call = is_even, promised = function(x) parity(x, 0),
    routine = "C_is_even_odd", slots = list(x = 2, odd = TRUE, keep_na = TRUE),
    example = list(list(c(-3L, -2L, 0L, NA), TRUE, FALSE), c(TRUE, FALSE, FALSE, FALSE))),
  is_odd = list(
    call = is_odd,
    base = function(x) {
      if (!(is.integer(x) || is.double(x))) return(NULL)
      whole <- is.finite(x) & x == trunc(x)
      out <- ifelse(whole, suppressWarnings(x %% 2 == 1), NA)
      if (length(out)) out else logical()
    },
    promised = function(x) parity(x, 1), routine = "C_is_even_odd"),
  is_odd_no_na = list(call = function(x) is_odd(x, keep_na = FALSE), routine = "C_is_even_odd"),
  which_na = list(
    call = which_na,
    base = function(x) which_base(is.na(x)),
    promised = function(x) {
      if (is.null(x)) return(integer())
      if (is.data.frame(x)) return(refused)
      if (is.object(x)) return(named_positions(is.na(x), x))
      if (is.list(x)) return(named_positions(vapply(x, function(e) is.atomic(e) && length(e) == 1 && is.na(e), NA), x))
      named_positions(is.na(x), x)
    },
    routine = "C_which_na", slots = list(x = c(1, NA)),
    example = list(list(c(1, NA, NaN, Inf, -Inf)), 2:3)),
  which_max_all = list(
    call = which_max_all,
    base = extreme_base(max),
    promised = function(x) extreme(x, max),
    routine = "C_which_all_min_max", slots = list(x = c(1, 3, 3), max = TRUE),
    example = list(list(c(a = 3, b = 1, c = 3), TRUE), c(a = 1L, c = 3L))),
  which_min_all = list(
    call = which_min_all,
    base = extreme_base(min),
    promised = function(x) extreme(x, min), routine = "C_which_all_min_max"),
  which_max_last = list(
    call = which_max_last,
    base = extreme_base(max, last = TRUE),
    promised = function(x) extreme(x, max, last = TRUE),
    routine = "C_which_last_min_max", slots = list(x = c(1, 3, 3), max = FALSE),
    example = list(list(c(3, 1, 3), FALSE), 2L)),
  which_min_last = list(
    call = which_min_last,
    base = extreme_base(min, last = TRUE),
    promised = function(x) extreme(x, min, last = TRUE), routine = "C_which_last_min_max"),
  first_nonfinite = list(
    call = first_nonfinite,
    base = function(x) match(TRUE, !is.finite(x), nomatch = 0L),
    promised = function(x) {
      if (is.null(x)) return(0L)
      if (!is.atomic(x) && !(is.object(x) && !is.data.frame(x) && own_method(x, "is.finite"))) return(refused)
      match(TRUE, !is.finite(x), 0L)
    },
    routine = "C_anyNF", slots = list(x = c(1, NA)),
    example = list(list(c(1, 2, Inf, NA)), 3L)),
  first_empty = list(
    call = first_empty,
    base = function(x) if (is.character(x)) match(TRUE, !is.na(x) & !nzchar(x), nomatch = 0L),
    promised = function(x) if (!is.character(x)) refused else match(TRUE, !is.na(x) & !nzchar(x), 0L),
    routine = "C_anyZchar", slots = list(x = c("a", "")),
    example = list(list(c("a", "", "")), 2L)),
  first_blank = list(
    call = first_blank,
    base = function(x) {
      if (is.character(x)) match(TRUE, !is.na(x) & grepl("^[\t\n\r ]*$", x, useBytes = TRUE) & nzchar(x), 0L)
    },
    promised = function(x) {
      if (!is.character(x)) return(refused)
      match(TRUE, !is.na(x) & nzchar(x) & grepl("^[\t\n\r ]*$", x), 0L)
    },
    routine = "C_anyWS", slots = list(x = c("a", " "), zchar = FALSE),
    example = list(list(c("", " \t"), TRUE), 1L)),
  first_blank_empty = list(call = function(x) first_blank(x, empty = TRUE), routine = "C_anyWS"),
  is_repeated = list(
    call = is_repeated,
    base = function(x) {
      flags <- both_ways(x)
      names(flags) <- names(x)
      if (length(x) || is.data.frame(x)) flags else logical()
    },
    promised = function(x) rows_or_elements_repeated(x),
    routine = "C_repeated", slots = list(x = c(1, 2, 1)),
    example = list(list(c(a = 1, b = 2, c = 1)), c(a = TRUE, b = FALSE, c = TRUE))),
  which_repeated = list(
    call = which_repeated,
    promised = function(x) {
      flags <- rows_or_elements_repeated(x)
      if (is.data.frame(x) || is.list(x) && is.object(x)) unname(which(flags)) else named_positions(flags, x)
    },
    routine = "C_repeated_indices", slots = list(x = c(1, 2, 1)),
    example = list(list(c(1, 2, 1, 3, 1)), c(1L, 3L, 5L))),
  repeats = list(
    call = repeats,
    promised = function(x) {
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
    routine = "C_repeats", slots = list(x = c(1, 2, 1)),
    example = list(list(c(3, 1, 3, 2, 1)), c(3, 1, 3, 1))),
  repeat_count = list(call = repeat_count, promised = function(x) described_by_duplicated(x, "count")),
  repeat_first = list(call = repeat_first, promised = function(x) described_by_duplicated(x, "first")),
  repeat_nth = list(call = repeat_nth, promised = function(x) described_by_duplicated(x, "nth")),
  repeat_group = list(call = repeat_group, promised = function(x) described_by_duplicated(x, "group")),
  position_in = list(call = function(x) position_in(x, lookup_table(x)),
                     promised = function(x) found_promised(x, lookup_table(x))),
  is_in = list(call = function(x) is_in(x, lookup_table(x)),
               promised = function(x) {
                 p <- found_promised(x, lookup_table(x))
                 out <- !is.na(p)
                 names(out) <- names(p)
                 out
               }),
  which_in = list(call = function(x) which_in(x, lookup_table(x)),
                  promised = function(x) named_positions(!is.na(found_promised(x, lookup_table(x))), x)),
  is_nonfinite = list(
    call = is_nonfinite,
    base = function(x) !is.finite(x),
    promised = function(x) {
      if (is.null(x)) return(logical())
      if (!is.atomic(x) && !(is.object(x) && !is.data.frame(x) && own_method(x, "is.finite"))) return(refused)
      out <- as.vector(!is.finite(x))
      if (is.array(x)) {
        dim(out) <- dim(x)
        dimnames(out) <- dimnames(x)
      } else {
        names(out) <- names(x)
      }
      out
    },
    routine = "C_is_nonfinite", slots = list(x = c(1, Inf)),
    example = list(list(c(a = 1, b = Inf, c = NA, d = NaN)), c(a = FALSE, b = TRUE, c = TRUE, d = TRUE))),
  rm_suffix = list(
    call = function(x) rm_suffix(x, "a"),
    promised = function(x) trim(x, ifelse(!is.na(x) & endsWith(x, "a"), substring(x, 1, nchar(x) - 1), x)),
    routine = "C_rm_suffix", slots = list(x = c("ab", "b"), suffix = "b"),
    example = list(list(c(a = "data.csv", b = "notes.txt"), ".csv"), c("data", "notes.txt"))),
  rm_prefix = list(
    call = function(x) rm_prefix(x, "k"),
    base = function(x) {
      if (!is.character(x) || !length(x)) return(NULL)
      hit <- !is.na(x) & startsWith(x, "k")
      x[hit] <- substring(x[hit], 2)
      x
    },
    promised = function(x) trim(x, ifelse(!is.na(x) & startsWith(x, "k"), substring(x, 2), x)),
    routine = "C_rm_prefix", slots = list(x = c("ab", "b"), prefix = "a"),
    example = list(list(c("pre_a", "pre_pre_b", "c"), "pre_"), c("a", "pre_b", "c"))),
  rm_prefix_empty = list(call = function(x) rm_prefix(x, ""), promised = function(x) if (!is.character(x)) refused else x,
                         routine = "C_rm_prefix"))

# One column of the table: a named list of the rows that fill it.
column_of <- function(field) Filter(Negate(is.null), lapply(functions_table, `[[`, field))

# The routines in the order of their first rows, which is the interface's.
routines_table <- function() {
  rows <- functions_table[!vapply(functions_table, function(r) is.null(r$example), NA)]
  setNames(lapply(rows, function(r) r[c("slots", "example")]), vapply(rows, `[[`, "", "routine"))
}

# Every call of the table as a function of x alone; base R's answers.
kelvo_calls <- column_of("call")
base_answer <- column_of("base")

# The table the lookup rows look an object up in: its elements (rows, of a
# data frame or an object of two dimensions) at odd positions, the last
# first.
lookup_table <- function(x) {
  if (length(dim(x)) == 2) return(x[rev(seq_len(nrow(x))[c(TRUE, FALSE)]), , drop = FALSE])
  x[rev(seq_along(x)[c(TRUE, FALSE)])]
}

# What the lookup functions promise: match() of a vector, its names kept
# (vctrs::vec_match() of a vctrs class);
# for data frames, match() of the rows of the columns of x pasted into one
# string each, NA told from "NA".
found_promised <- function(x, table) {
  if (is.data.frame(x)) {
    key <- function(d) {
      cols <- lapply(unname(as.list(d)), function(col) sprintf("%s:%s", is.na(col), col))
      if (!length(cols)) return(rep("", nrow(d)))
      do.call(paste, c(cols, sep = "\r"))
    }
    return(match(key(x), key(table[names(x)])))
  }
  # (A vctrs class as vctrs matches it: R-devel's match() asks it for text.)
  out <- if (inherits(x, "vctrs_vctr")) vctrs::vec_match(x, table) else match(x, table)
  if (length(dim(x)) < 2) names(out) <- names(x)
  out
}
