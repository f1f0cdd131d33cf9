# The interface: the sixteen routines in their stored order, each with its
# arity and one call of the interface's own examples and its answer.
interface <- list(
  C_is_wholenumber = list(2L, list(c(a = 1, b = 1.5, c = NA), 1e-8), c(a = TRUE, b = FALSE, c = NA)),
  C_is_whole = list(2L, list(c(1, 2, NA, Inf), 1e-8), TRUE),
  C_is_integerish = list(1L, list(c(1, 2.5, 3)), FALSE),
  C_is_even_odd = list(3L, list(c(-3L, -2L, 0L, NA), TRUE, FALSE), c(TRUE, FALSE, FALSE, FALSE)),
  C_which_na = list(1L, list(c(1, NA, NaN, Inf, -Inf)), 2:3),
  C_which_all_min_max = list(2L, list(c(a = 3, b = 1, c = 3), TRUE), c(a = 1L, c = 3L)),
  C_which_last_min_max = list(2L, list(c(3, 1, 3), FALSE), 2L),
  C_anyNF = list(1L, list(c(1, 2, Inf, NA)), 3L),
  C_anyZchar = list(1L, list(c("a", "", "")), 2L),
  C_anyWS = list(2L, list(c("", " \t"), TRUE), 1L),
  C_repeated = list(1L, list(c(a = 1, b = 2, c = 1)), c(a = TRUE, b = FALSE, c = TRUE)),
  C_repeated_indices = list(1L, list(c(1, 2, 1, 3, 1)), c(1L, 3L, 5L)),
  C_repeats = list(1L, list(c(3, 1, 3, 2, 1)), c(3, 1, 3, 1)),
  C_is_nonfinite = list(1L, list(c(a = 1, b = Inf, c = NA, d = NaN)), c(a = FALSE, b = TRUE, c = TRUE, d = TRUE)),
  C_rm_suffix = list(2L, list(c(a = "data.csv", b = "notes.txt"), ".csv"), c("data", "notes.txt")),
  C_rm_prefix = list(2L, list(c("pre_a", "pre_pre_b", "c"), "pre_"), c("a", "pre_b", "c")))

# Beyond the interface: the rows of a data frame and a factor's NA codes
# for the R functions, and three test aids.
extras <- c(C_repeated_rows = 1L, C_which_na_factor = 1L, C_region_only = 1L, C_repeated_tuned = 4L,
            C_kept_table = 0L)

test_that("the interface's sixteen routines come first, in its order and with its arities; nothing else is registered", {
  routines <- getDLLRegisteredRoutines("kelvo")
  arity <- vapply(routines$.Call, function(r) r$numParameters, integer(1))
  expect_identical(arity, c(vapply(interface, `[[`, integer(1), 1), extras))
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
})

test_that("every routine answers the interface's example when called as the interface states it", {
  ns <- asNamespace("kelvo")
  got <- lapply(names(interface), function(name) do.call(.Call, c(list(get(name, ns)), interface[[name]][[2]])))
  expect_identical(setNames(got, names(interface)), lapply(interface, `[[`, 3))
})

test_that("R refuses wrong argument counts, names given as strings and unregistered symbols", {
  ns <- asNamespace("kelvo")
  for (name in names(interface)) {
    routine <- get(name, ns)
    args <- interface[[name]][[2]]
    n <- length(args)
    expect_error(do.call(.Call, c(list(routine), args, list(1))),
                 sprintf("Incorrect number of arguments (%d), expecting %d", n + 1L, n), fixed = TRUE)
    expect_error(do.call(.Call, c(list(routine), args[-n])),
                 sprintf("Incorrect number of arguments (%d), expecting %d", n - 1L, n), fixed = TRUE)
  }
  expect_error(.Call("C_which_na", c(1, NA), PACKAGE = "kelvo"), "not available")
  expect_error(getNativeSymbolInfo("R_init_kelvo", "kelvo"), "no such symbol")
})
