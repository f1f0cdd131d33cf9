# Argument checks shared by the exported functions. Each message names the
# argument as the user wrote it, in one style: "'<argument>' must be <what>."
# The compiled routines check again, with their own messages; these run
# first, so that a user meets the argument names of the R function.

stop_arg <- function(arg, what) {
  stop(sprintf("'%s' must be %s.", arg, what), call. = FALSE)
}

check_flag <- function(value, arg) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) stop_arg(arg, "TRUE or FALSE")
}

# A single number; an integer (or a whole-number double) is taken as a double.
check_tolerance <- function(tol) {
  if (!(is.double(tol) || is.integer(tol)) || is.object(tol) || length(tol) != 1L) {
    stop_arg("tol", "a single number")
  }
  as.double(tol)
}

check_character <- function(x, arg = "x") {
  if (!is.character(x)) stop_arg(arg, "a character vector")
}

check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L) stop_arg(arg, "a single string")
  if (is.na(x)) stop_arg(arg, "a string, not NA")
}

# Logical, integer or double, not a factor (what the parity test reads).
check_numeric <- function(x) {
  if (!(is.logical(x) || is.integer(x) || is.double(x)) || is.factor(x)) {
    stop_arg("x", "a logical or numeric vector")
  }
}

# As above, or complex.
check_number <- function(x) {
  if (!(is.logical(x) || is.integer(x) || is.double(x) || is.complex(x)) || is.factor(x)) {
    stop_arg("x", "a logical, numeric or complex vector")
  }
}

# A list with a class (a data frame, a POSIXlt time, ...) is not the list of
# elements that the functions for plain lists would take it for.
is_classed_list <- function(x) is.list(x) && is.object(x)
