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

# integer64 (package bit64): 64-bit integers in a double vector. The compiled
# code recognises the class and takes them natively, by their 64 bits.
is_integer64 <- function(x) is.double(x) && inherits(x, "integer64")

# How a function takes an object with a class, by what the class says about
# its elements; `generics` are the generics whose methods would change the
# answer (is.na() for which_na(), duplicated() for the repeated values, ...).
# Plain vectors never come here: the wrappers test is.object() first, as a
# closure call is most of what a short call costs.
#
#   "data frame"  a data frame (a tibble, a data.table): its rows, or refused
#   "list"        another list with a class (a POSIXlt time, say)
#   "method"      an atomic vector whose class has its own method for one of
#                 `generics`: that method's answer, through R
#   "refused"     not a vector (an environment, a function, an S4 object)
#   "storage"     anything else: read by the compiled code as it is stored.
#                 Base R's factor, Date, POSIXct, difftime, ts and table keep
#                 the meaning of their storage; integer64 is read by its 64
#                 bits; "matrix" and "array" in a class attribute name a
#                 shape, not a meaning, so a classed matrix (an mts, an xts)
#                 is taken element by element, as the same plain matrix is.
taken_as <- function(x, generics) {
  if (is.list(x)) return(if (is.data.frame(x)) "data frame" else "list")
  if (!is.atomic(x)) return("refused")
  if (!is_integer64(x) && has_method(meaning_classes(x), generics)) return("method")
  "storage"
}

# The classes of x that may say what its elements mean: all but the shapes.
meaning_classes <- function(x) {
  classes <- class(x)
  classes[classes != "matrix" & classes != "array"]
}

# Whether one of `classes` has a method for one of `generics`. Methods are
# looked up where R's dispatch finds them: registered in the S3 table of
# base, whose generics these are, or visible from this package.
# (getS3method() says the same at ten times the cost.)
has_method <- function(classes, generics) {
  if (!length(classes)) return(FALSE)  # paste0() would make one name of nothing
  registered <- .BaseNamespaceEnv[[".__S3MethodsTable__."]]
  for (method in paste0(rep(generics, each = length(classes)), ".", classes)) {
    if (exists(method, envir = registered, inherits = FALSE) ||
        exists(method, envir = topenv(), mode = "function")) return(TRUE)
  }
  FALSE
}

# The attributes of an array that base R's element-wise idioms keep
# (`m %% 2 == 0`, `sub()`): out gets the dim and dimnames of x.
keep_shape <- function(x, out) {
  d <- dim(x)
  if (!is.null(d) && length(out) == length(x)) {
    dim(out) <- d
    dimnames(out) <- dimnames(x)
  }
  out
}

# A class's own answer for "which elements are missing" or "which are not
# finite": through is.finite() when the class has a method for it, and an
# error saying what to call when it has only its own is.na().
nonfinite_by_method <- function(x) {
  if (taken_as(x, "is.finite") != "method") {
    stop(sprintf(paste0("'x' has class '%s', whose is.na() method decides what is missing: ",
                        "use which_na(x) or is.na(x) for its missing values."), class(x)[1]),
         call. = FALSE)
  }
  flags <- as.vector(!is.finite(x))
  if (is.null(dim(x))) names(flags) <- names(x)
  keep_shape(x, flags)
}

# Flags of every occurrence of a repeated value by the class's duplicated()
# method, named after x. Every method answers duplicated(x); not every one
# heeds fromLast (vctrs' classes, integer64's own), so the flags from the
# last element are the forward flags of x reversed.
repeated_by_method <- function(x) {
  n <- length(x)
  flags <- as.vector(duplicated(x))
  if (n) flags <- flags | as.vector(duplicated(reversed(x)))[n:1]
  if (n) names(flags) <- names(x)
  flags
}

# x from its last element to its first, of the class of x: a class without
# a `[` method of its own loses its class to R's default `[`, and gets it
# back by assignment into x.
reversed <- function(x) {
  y <- x[length(x):1]
  if (identical(oldClass(y), oldClass(x))) return(y)
  x[] <- y
  x
}

# Positions of the TRUE flags, named after the names of x there.
positions_of <- function(flags, x) {
  w <- which(as.vector(flags))
  if (length(w) && !is.null(names(x))) names(w) <- names(x)[w]
  w
}
