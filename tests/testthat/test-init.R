# The interface: the sixteen routines in their stored order (the order of
# their first rows in functions_table), each with its arity and one call of
# the interface's own examples and its answer.
interface <- lapply(routines_table(), function(r) list(length(r$example[[1]]), r$example[[1]], r$example[[2]]))

# Beyond the interface: the rows of a data frame, a factor's NA codes, the
# counts, first positions, occurrences and groups, the short ways of plain
# input for the R functions, the extremes by group, the lookup, and the
# test aids.
extras <- c(C_repeated_rows = 1L, C_which_na_factor = 1L, C_repeat_numbers = 4L, C_trimmed_plain = 3L, C_parity_plain = 3L,
            C_whole_plain = 3L, C_extremes_by = 5L, C_position_in = 4L, C_rows_found = 4L, C_region_only = 2L, C_repeated_tuned = 4L,
            C_kept_table = 0L, C_repeated_parted = 5L, C_firsts_parted = 5L, C_part_threads = 0L, C_repeated_plan = 1L,
            C_grouping = 2L, C_lookup_way = 1L, C_way_of = 1L)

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
