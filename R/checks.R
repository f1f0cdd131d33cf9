# Refusals. Each says, in the user's call to the exported function (as base
# R's stop() from that function shows it, and as dplyr and rlang report it),
# which argument is wrong, what it must be, what was given and what to do.
# Every helper here takes `call`, the exported function's call: by default
# the call of the function that called the helper, evaluated only when the
# error is raised.

abort <- function(message, call) stop(simpleError(message, call))

# What a value is, for a message: "a character vector", "a factor", "NULL".
given <- function(x) {
  if (is.null(x)) return("NULL")
  if (is.data.frame(x)) return("a data frame")
  if (is.factor(x)) return("a factor")
  if (is.object(x)) return(sprintf("an object of class '%s'", class(x)[1L]))
  switch(typeof(x),
         logical = "a logical vector", integer = "an integer vector", double = "a double vector",
         complex = "a complex vector", character = "a character vector", raw = "a raw vector",
         list = "a list", pairlist = "a pairlist", expression = "an expression vector",
         closure = , builtin = , special = "a function", environment = "an environment",
         sprintf("an object of type '%s'", typeof(x)))
}

# A value given for a scalar argument: itself when it is one plain value
# (NA, -1, "yes"), else what it is and its length.
given_value <- function(x) {
  if (is.null(x)) return("NULL")
  if (is.atomic(x) && !is.object(x) && length(x) == 1L) return(if (is.character(x)) deparse(x) else format(x))
  if (is.atomic(x) && !is.object(x)) return(sprintf("%s of length %d", given(x), length(x)))
  given(x)
}

# `x` of a kind the function `fun` cannot take. A data frame is told to
# pass one column; everything else hears what it must be, what it is, and
# the conversion that would make it so.
refuse_x <- function(x, must, fun, call = sys.call(-1), what_to_do = advice(x, must)) {
  if (is.data.frame(x)) {
    abort(sprintf("'x' is a data frame: use %s for one of its columns.", on_a_column(fun, call)), call)
  }
  abort(sprintf("'x' must be %s, not %s%s.", must, given(x), what_to_do), call)
}

# The user's call of `fun` with x$column for x and its other arguments as
# they were given, as text: what to call instead on a data frame.
on_a_column <- function(fun, call) {
  f <- get0(fun, envir = environment(on_a_column), mode = "function")
  matched <- if (is.call(call) && !is.null(f)) tryCatch(match.call(f, call), error = function(e) NULL)
  if (is.null(matched)) return(sprintf("%s(x$column)", fun))
  matched[[1L]] <- as.name(fun)
  matched$x <- quote(x$column)
  # x first, as the function takes it.
  args <- as.list(matched)[-1L]
  args <- c(args["x"], args[names(args) != "x"])
  names(args)[1L] <- ""
  paste(deparse(as.call(c(as.name(fun), args)), width.cutoff = 500L), collapse = " ")
}

# What would turn x into what a function takes.
advice <- function(x, must) {
  numbers <- startsWith(must, "a logical")
  if (is.factor(x)) {
    if (numbers) return(": use as.integer(x) for its codes, or as.numeric(as.character(x)) for the numbers its levels spell")
    return(": use as.character(x) for its labels")
  }
  if (is.null(x)) return(if (numbers) ": give a vector; an empty one is numeric(0)" else ": give a vector; an empty one is character(0)")
  if (is.function(x) || is.environment(x) || isS4(x)) return(": give a vector")
  # Classed lists whose elements are not what unlist() would make numbers
  # or strings of.
  if (inherits(x, "POSIXlt")) {
    return(if (numbers) ": use as.numeric(x) for its seconds since 1970, or as.POSIXct(x)"
           else ": use format(x) for its text")
  }
  if (inherits(x, "numeric_version")) {
    return(if (numbers) ": use unlist(x) for the numbers of its components, or compare it with a version"
           else ": use as.character(x) for its text")
  }
  if (inherits(x, "sfc")) return(": use sf::st_coordinates(x) for its coordinates, or test them with sf's own functions")
  if (is.list(x)) return(": give one element, or unlist(x)")
  if (numbers && is.character(x)) return(": convert it with as.numeric() first")
  if (numbers && is.complex(x)) return(": test Re(x) and Im(x)")
  if (numbers && is.raw(x)) return(": use as.integer(x) for the byte values")
  if (!numbers) return(": convert it with as.character() first")
  ""
}

# TRUE or FALSE, given for `arg`.
refuse_flag <- function(value, arg, call = sys.call(-1)) {
  abort(sprintf("'%s' must be TRUE or FALSE, not %s.", arg, given_value(value)), call)
}

# A tolerance: one number, zero or more, not NA. An integer (or a
# whole-number double) is taken as a double.
tolerance <- function(tol, call = sys.call(-1)) {
  if ((is.double(tol) || is.integer(tol)) && !is.object(tol) && length(tol) == 1L && !is.na(tol) && tol >= 0) {
    return(as.double(tol))
  }
  abort(sprintf(paste0("'tol' must be a single number, zero or more, not %s: it is the largest distance ",
                       "to a whole number that still counts as whole (the default is 1.5e-8)."),
                given_value(tol)), call)
}

# The prefix or suffix of a trim: one string, not NA.
refuse_affix <- function(affix, arg, call = sys.call(-1)) {
  if (is.character(affix) && length(affix) == 1L) {
    abort(sprintf("'%s' must be a string, not NA: give the text to remove.", arg), call)
  }
  abort(sprintf("'%s' must be a single string, not %s: give the text to remove, as in \"%s\".",
                arg, given_value(affix), if (arg == "prefix") "pre_" else ".csv"), call)
}

# The option kelvo.threads, which is not one whole number of at least 1
# (the compiled code checks it as a call of the repeated values enters, and
# calls this to refuse it), in the call of the user's function: the
# outermost call of one of the package's functions.
refuse_threads <- function(value) {
  ns <- environment(refuse_threads)
  frames <- seq_len(sys.nframe() - 1L)
  ours <- frames[vapply(frames, function(k) identical(environment(sys.function(k)), ns), logical(1))]
  abort(sprintf(paste0("the option 'kelvo.threads' must be a single whole number, 1 or more, not %s: ",
                       "set it with options(kelvo.threads = 2), or to NULL for the default."),
                given_value(value)), if (length(ours)) sys.call(ours[1L]))
}
