# Runs the test suite against the installed kelvo and ends with one line,
# "N passed, N failed"; exits with status 1 when anything failed or errored.
args <- commandArgs(trailingOnly = TRUE)
dir <- if (length(args)) args[[1]] else "tests/testthat"

# The tests that CRAN would skip (the interrupt test runs for seconds) run
# here unless NOT_CRAN says otherwise.
if (Sys.getenv("NOT_CRAN") == "") Sys.setenv(NOT_CRAN = "true")
suppressPackageStartupMessages(library(testthat))
results <- as.data.frame(test_dir(dir, package = "kelvo", load_package = "installed",
                                  reporter = "summary", stop_on_failure = FALSE))
passed <- sum(results$passed)
failed <- sum(results$failed) + sum(results$error)
cat(sprintf("%d passed, %d failed\n", passed, failed))
quit(status = if (failed > 0) 1 else 0)
