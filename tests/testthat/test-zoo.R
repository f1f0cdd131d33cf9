zoo <- make_zoo()

# Calls fn with `args` twice and describes what went wrong, if anything: the
# call must give a value or an R error with a message, never make R report a
# protection imbalance, leave its arguments as they were, and give the same
# outcome the second time.
probe <- function(fn, args) {
  before <- serialize(args, NULL)
  call <- call("{", as.call(c(list(fn), unname(args))))
  first <- guarded(call)
  second <- guarded(call)
  problems <- character()
  if (any(grepl("stack imbalance", c(first$messages, second$messages))))
    problems <- c(problems, "stack imbalance")
  if (inherits(first$value, "error")) {
    if (!nzchar(conditionMessage(first$value))) problems <- c(problems, "error without a message")
    if (!inherits(second$value, "error")) problems <- c(problems, "second call did not fail")
  } else if (!identical(first$value, second$value)) {
    problems <- c(problems, "second call differs")
  }
  if (!identical(serialize(args, NULL), before)) problems <- c(problems, "arguments changed")
  problems
}

# Passes every zoo object in every slot of fn, the other slots keeping
# `defaults`; returns "call: problem" lines.
probe_slots <- function(fn, defaults, name) {
  problems <- character()
  for (slot in names(defaults)) {
    for (kind in names(zoo)) {
      args <- defaults
      args[slot] <- list(zoo[[kind]])
      found <- probe(fn, args)
      if (length(found))
        problems <- c(problems, sprintf("%s(%s = <%s>): %s", name, slot, kind, found))
    }
  }
  problems
}

test_that("every routine takes every kind of object in every slot without harm", {
  routines <- routines_table()
  for (routine in names(routines)) {
    fn <- get(routine, envir = asNamespace("kelvo"))
    wrapped <- function(...) .Call(fn, ...)
    expect_identical(probe_slots(wrapped, routines[[routine]]$slots, routine), character())
  }
})

test_that("every exported function takes every kind of object in every argument", {
  for (name in sort(getNamespaceExports("kelvo"))) {
    f <- getExportedValue("kelvo", name)
    defaults <- lapply(names(formals(f)), function(a) {
      switch(a, x = c(1, NA, 1), table = c(2, 1), nomatch = NA_integer_, prefix = "a", suffix = "a", empty = FALSE,
             keep_na = TRUE, tol = 1e-8, by = NULL, incomparables = FALSE, from_last = FALSE,
             count = NULL, sort = FALSE, stop("no default for ", a))
    })
    names(defaults) <- names(formals(f))
    expect_identical(probe_slots(f, defaults, name), character())
  }
})

test_that("compact sequences and deferred strings are read without being expanded", {
  compact <- function(x) any(grepl("compact|deferred", utils::capture.output(.Internal(inspect(x)))))
  x <- 1:1e6
  y <- (2^31):(2^31 + 1e5)
  s <- as.character(1:1000)
  invisible(list(which_na(x), first_nonfinite(x), which_max_all(x), which_min_all(x),
                 which_max_last(x), which_min_last(x), is_even(x), is_nonfinite(x),
                 is_wholenumber(x), is_whole(y), is_integerish(y), which_na(y), first_nonfinite(y),
                 which_max_all(y), which_max_last(y), is_odd(y)))
  expect_true(compact(x))
  expect_true(compact(y))
  expect_identical(first_empty(s), 0L)
  expect_true(compact(s))
})
