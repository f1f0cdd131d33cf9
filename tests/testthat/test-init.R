test_that("the sixteen routines, the rows routine and the test aid are registered with their arities, and nothing else", {
  routines <- getDLLRegisteredRoutines("kelvo")
  calls <- routines$.Call
  arity <- vapply(calls, function(r) r$numParameters, integer(1))
  expect_identical(arity, c(
    C_is_wholenumber = 2L, C_is_whole = 2L, C_is_integerish = 1L, C_is_even_odd = 3L,
    C_which_na = 1L, C_which_all_min_max = 2L, C_which_last_min_max = 2L, C_anyNF = 1L,
    C_anyZchar = 1L, C_anyWS = 2L, C_repeated = 3L, C_repeated_indices = 1L,
    C_repeats = 1L, C_is_nonfinite = 1L, C_rm_suffix = 2L, C_rm_prefix = 2L,
    C_repeated_rows = 2L, C_region_only = 1L))
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
})

test_that("R refuses wrong argument counts, names given as strings and unregistered symbols", {
  expect_error(.Call(kelvo:::C_which_na, 1, 2), "Incorrect number of arguments \\(2\\), expecting 1")
  expect_error(.Call(kelvo:::C_is_even_odd, 1, TRUE), "Incorrect number of arguments \\(2\\), expecting 3")
  expect_error(.Call("C_which_na", c(1, NA), PACKAGE = "kelvo"), "not available")
  expect_error(getNativeSymbolInfo("R_init_kelvo", "kelvo"), "no such symbol")
})
