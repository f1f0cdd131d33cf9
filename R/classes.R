# How the functions take an object with a class: by what the class says
# about its elements. Plain vectors (and, for the repeated values, a plain
# data frame given alone) never come here: each exported function tests for
# them first and goes straight to its routine, as the closure call is most
# of what a short call costs.

# integer64 (package bit64): 64-bit integers in a double vector. The compiled
# code recognises the class and takes them natively, by their 64 bits.
is_integer64 <- function(x) is.double(x) && inherits(x, "integer64")

# `generics` are the generics whose methods would change the answer (is.na()
# for which_na(), duplicated() for the repeated values, ...).
#
#   "data frame"  a data frame (a tibble, a data.table): its rows, or refused
#   "list"        another list with a class, without a method of `generics`
#   "method"      a class with its own method for one of `generics` (an
#                 atomic vector, or a list such as an sfc or a vctrs record):
#                 that method's answer, through R
#   "refused"     not a vector (an environment, a function, an S4 object)
#   "storage"     anything else: read by the compiled code as it is stored.
#                 Base R's factor, Date, POSIXct, difftime, ts and table keep
#                 the meaning of their storage; integer64 is read by its 64
#                 bits; "matrix" and "array" in a class attribute name a
#                 shape, not a meaning, so a classed matrix (an mts, an xts)
#                 is taken element by element, as the same plain matrix is.
taken_as <- function(x, generics) {
  if (is.data.frame(x)) return("data frame")
  if (!is.atomic(x) && !is.list(x)) return("refused")
  if (!is_integer64(x) && has_method(meaning_classes(x), generics)) return("method")
  if (is.list(x)) "list" else "storage"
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

# One-dimensional or one-column: an object whose elements are its rows, so
# that its class's `[` keeps it whole when given element flags (a 1-d table
# or array, a one-column xts, zoo or mts).
one_column <- function(x) {
  d <- dim(x)
  length(d) == 1L || (length(d) == 2L && d[2L] == 1L)
}

# Positions of the TRUE flags, named after the names of x there.
positions_of <- function(flags, x) {
  w <- which(as.vector(flags))
  if (length(w) && !is.null(names(x))) names(w) <- names(x)[w]
  w
}
