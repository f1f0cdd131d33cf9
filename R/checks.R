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

# integer64 (package bit64): 64-bit integers in a double vector. The compiled
# code recognises the class and takes them natively, by their 64 bits.
is_integer64 <- function(x) is.double(x) && inherits(x, "integer64")

# Whether x is an atomic vector whose class has its own method for one of
# `generics` (integer64 aside): what its elements mean is then that method's
# answer, not what their storage holds, and the function goes through R.
# (The wrappers skip the call for an integer64 with one inherits(): a
# closure call is most of what a short call costs.)
# A factor, a Date or a POSIXct has none: they are answered from storage.
#
# Methods are looked up where R's dispatch finds them: registered in the S3
# table of base, whose generics these are, or visible from this package.
# (getS3method() says the same at ten times the cost.)
has_own_method <- function(x, generics) {
  is.object(x) && is.atomic(x) && !is_integer64(x) && has_method(class(x), generics)
}

# Whether one of `classes` has a method for one of `generics`.
has_method <- function(classes, generics) {
  registered <- .BaseNamespaceEnv[[".__S3MethodsTable__."]]
  for (method in paste0(rep(generics, each = length(classes)), ".", classes)) {
    if (exists(method, envir = registered, inherits = FALSE) ||
        exists(method, envir = topenv(), mode = "function")) return(TRUE)
  }
  FALSE
}

# A class's own answer for "which elements are missing" or "which are not
# finite": through is.finite() when the class has a method for it, and an
# error saying what to call when it has only its own is.na().
nonfinite_by_method <- function(x) {
  if (!has_own_method(x, "is.finite")) {
    stop(sprintf(paste0("'x' has class '%s', whose is.na() method decides what is missing: ",
                        "use which_na(x) or is.na(x) for its missing values."), class(x)[1]),
         call. = FALSE)
  }
  flags <- as.vector(!is.finite(x))
  if (!is.null(dim(x))) {
    dim(flags) <- dim(x)
    dimnames(flags) <- dimnames(x)
  } else if (length(flags)) {
    names(flags) <- names(x)
  }
  flags
}

# Flags of every occurrence of a repeated value by the class's duplicated()
# method, named after x.
repeated_by_method <- function(x) {
  flags <- as.vector(duplicated(x) | duplicated(x, fromLast = TRUE))
  if (length(flags)) names(flags) <- names(x)
  flags
}

# Positions of the TRUE flags, named after the names of x there.
positions_of <- function(flags, x) {
  w <- which(as.vector(flags))
  if (length(w) && !is.null(names(x))) names(w) <- names(x)[w]
  w
}
