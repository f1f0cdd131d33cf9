# A long call stops soon after the user interrupts it. R raises an elapsed
# time limit at the same checks that see Ctrl-C (R_CheckUserInterrupt), so a
# time limit stands in for the user here. Each call runs for seconds on this
# machine; it must end with R's time-limit error within a second, and then
# the same call without a limit must give the usual answer, with its input
# unchanged: nothing was left half-done.

# The error message of f() under a time limit of `limit` seconds, and the
# seconds it took to come.
under_time_limit <- function(f, limit = 0.2) {
  started <- proc.time()[["elapsed"]]
  message <- tryCatch({
    setTimeLimit(elapsed = limit, transient = TRUE)
    f()
    "no error"
  }, error = conditionMessage, finally = setTimeLimit(elapsed = Inf))
  list(message = message, seconds = proc.time()[["elapsed"]] - started)
}

test_that("every long kernel stops at an interrupt and answers in full afterwards", {
  skip_on_cran()
  long <- 1:2.5e9                                   # compact doubles: long, never in memory
  hashed <- function() rep_len(seq_len(4e7) + 0.5, 6e7)  # 2e7 values repeated
  # Latin-1 strings, each translated to UTF-8, too many to remember answers
  # for, none of them trimmed.
  latin1_words <- iconv(paste0("\u00e9", 1:1e4), "UTF-8", "latin1")
  trimmed <- function() rep(latin1_words, 300)
  cases <- list(
    scan = list(call = function(x) first_nonfinite(x), input = function() long, answer = 0L),
    whole = list(call = function(x) is_integerish(x), input = function() long, answer = TRUE),
    extreme = list(call = function(x) which_max_last(region_only(x)), input = function() long,
                   answer = 2.5e9),
    repeated = list(call = function(x) is_repeated(x), input = hashed,
                    answer = rep(c(TRUE, FALSE, TRUE), c(2e7, 2e7, 2e7))),
    trim = list(call = function(x) rm_prefix(x, "pre_"), input = trimmed,
                answer = rep(latin1_words, 300)),
    # 6e7 elements looked up in a table of 2e7, shared among threads.
    lookup = list(call = function(x) position_in(x, seq_len(2e7) + 0.5), input = hashed,
                  answer = c(seq_len(2e7), rep(NA, 2e7), seq_len(2e7))))
  for (name in names(cases)) {
    case <- cases[[name]]
    x <- case$input()
    stopped <- under_time_limit(function() case$call(x))
    # A machine busy with other work may be late once; not twice running.
    if (stopped$seconds >= 1.2) stopped <- under_time_limit(function() case$call(x))
    took <- system.time(answer <- case$call(x))[["elapsed"]]
    expect_identical(answer, case$answer, label = name)
    expect_identical(x, case$input(), label = paste(name, "input"))
    expect_gt(took, 2 * 0.2, label = paste(name, "seconds without a limit"))  # long enough to stop
    expect_identical(stopped$message, "reached elapsed time limit", label = name)
    expect_lt(stopped$seconds, 1.2, label = paste(name, "seconds to stop"))
  }
})

test_that("a call interrupted while it holds the kept hash table gives it back", {
  skip_on_cran()
  kept <- function() .Call(kelvo:::C_kept_table)
  x <- sample.int(1e4, 4e7, TRUE) + 0.5  # 1e4 values: a table of 128 KB, the kept one
  before <- kept()
  stopped <- under_time_limit(function() is_repeated(x), 0.05)
  expect_identical(stopped$message, "reached elapsed time limit")
  after <- kept()
  expect_identical(after[["in_use"]], 0L)
  expect_identical(after[["taken"]], before[["taken"]] + 1L)
  # The next call takes the same slots again rather than fresh memory.
  y <- x[1:2e5]
  expect_identical(is_repeated(y), both_ways(y))
  expect_identical(kept()[["taken"]], before[["taken"]] + 2L)
  expect_identical(kept()[["bytes"]], after[["bytes"]])
})
