# One object of every kind R has, short and long (AddressSanitizer sees
# overruns only past R's small-vector pools, so the long ones matter).

make_zoo <- function() {
  big <- 600
  set.seed(42)
  d <- gen_double(big)
  zoo <- list(
    NULL = NULL,
    symbol = quote(a),
    pairlist = pairlist(a = NA, 2, b = "x"),
    closure = function(x) x,
    builtin = sum,
    special = `if`,
    environment = new.env(),
    language = quote(f(x, 1)),
    logical = c(a = TRUE, b = NA, c = FALSE),
    integer = c(1L, NA, 3L, 1L),
    double = c(1, NA, NaN, Inf, -Inf, -0, 0, 2.5, 1),
    complex = complex(real = c(1, NA, 1, 0), imaginary = c(0, 1, 0, NaN)),
    character = c(x = "a", y = NA, z = "", w = " \t", v = "a"),
    latin1 = latin1(c("\u00e9t\u00e9", "caf\u00e9", "\u00a0")),
    list = list(1, "a", NULL, NA, 1:2, 1),
    expression = expression(a, 1, a),
    raw = as.raw(c(0, 1, 255, 1)),
    externalptr = new("externalptr"),
    S4 = methods::getClass("numeric"),
    factor = factor(c("b", NA, "a", "b")),
    data.frame = data.frame(a = c(1, NA), b = c("x", "y")),
    matrix = matrix(c(1, NA, 3, 1), 2, dimnames = list(c("r1", "r2"), c("c1", "c2"))),
    array1d = array(c(1, NA, 1), 3, dimnames = list(c("a", "b", "c"))),
    logical0 = logical(), integer0 = integer(), double0 = double(), complex0 = complex(),
    character0 = character(), list0 = list(), expression0 = expression(), raw0 = raw(),
    intseq = 1:1000,
    intseq_down = 1000:1,
    realseq = (2^31):(2^31 + 999),
    deferred = as.character(1:1000),
    big_logical = sample(c(TRUE, FALSE, NA), big, TRUE),
    big_integer = gen_integer(big),
    big_double = d,
    big_named = setNames(d, paste0("n", seq_len(big))),
    big_complex = gen_complex(big),
    big_character = gen_character(big),
    big_list = as.list(d),
    big_raw = as.raw(sample(0:255, big, TRUE)),
    big_factor = factor(sample(c(letters, NA), big, TRUE)))
  zoo
}


# Runs `call` in the interpreter (where R checks the protection stack as
# `{` returns) and returns the value or the error, with whatever R printed
# to the message stream.
guarded <- function(call) {
  messages <- character()
  value <- withCallingHandlers(
    tryCatch(
      {
        con <- textConnection("messages", "w", local = TRUE)
        sink(con, type = "message")
        on.exit({ sink(type = "message"); close(con) }, add = TRUE)
        eval(call, envir = globalenv())
      },
      error = function(e) e),
    warning = function(w) invokeRestart("muffleWarning"))
  list(value = value, messages = messages)
}
