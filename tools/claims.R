# The figures of README (and of NEWS's section in progress) against the data
# files that bench/run.R wrote: each figure is worked out here from its
# file, in the words the text gives it, and looked for in the text (its
# lines joined, spaces collapsed). Prints every
# claim with what it found, and exits non-zero when one is missing, so that
# a new run of a benchmark and the text that reports it cannot drift apart.
# Usage: Rscript tools/claims.R   (from the checkout's root)
joined <- function(file) gsub("[[:space:]]+", " ", paste(readLines(file), collapse = " "))
readme <- joined("README.md")
news <- joined("NEWS.md")
ratios <- utils::read.csv("bench/ratios.csv", check.names = FALSE)
memory <- utils::read.csv("bench/memory.csv", check.names = FALSE)
sizes <- utils::read.csv("bench/sizes.csv", check.names = FALSE)

two <- function(v) sprintf("%.2f", v)
mb <- function(v) format(round(v))
span <- function(v, f) if (f(min(v)) == f(max(v))) f(min(v)) else paste(f(min(v)), "to", f(max(v)))
peak <- function(size, fun) memory$peak_mb[memory$n == size & memory$fun == fun]

# Against its base idiom (rows whose idiom names no package), at 1e7.
base <- ratios[!grepl("::", ratios$idiom, fixed = TRUE), ]
slower <- unique(base$fun[base$ratio >= 1])
claims <- c(
  sprintf("at 1e7 elements, every function but %s is faster than its base idiom",
          paste0("`", slower, "()`", collapse = ", ")),
  sprintf("(%s in the last run)", two(base$ratio[base$fun == "is_nonfinite"])),
  sprintf("at 1e6 elements %s MB, answer included, where collapse peaks at %s MB and base R at %s MB",
          span(peak(1e6, "kelvo"), mb), span(peak(1e6, "collapse"), mb), span(peak(1e6, "base"), mb)),
  sprintf("at 1e7, %s MB (the answer is %s MB) against collapse's %s MB",
          span(peak(1e7, "kelvo"), mb), mb(unique(memory$answer_mb[memory$n == 1e7])), span(peak(1e7, "collapse"), mb)))

# Repeated values against collapse by size: the large sizes, and where
# collapse is ahead.
label <- c(strings = "strings", "rows: string key + Date" = "data frames by rows", doubles = "doubles",
           integers = "integers")
large <- sizes[sizes$n >= 1e7, ]
numbers <- large[["/collapse"]][large$kind %in% c("integers", "doubles")]
others <- large[["/collapse"]][large$kind %in% c("strings", "rows: string key + Date")]
claims <- c(claims, sprintf(paste("At 1e7 and 1e8 elements integers and doubles take %s of collapse's time,",
                                  "strings and data frames by rows %s"), span(numbers, two), span(others, two)))
ahead <- sizes[sizes[["/collapse"]] > 1, ]
if (nrow(ahead)) {
  where <- vapply(intersect(names(label), ahead$kind), function(k) {
    at <- sort(ahead$n[ahead$kind == k])
    at <- sprintf("1e%d", round(log10(at)))
    paste(label[[k]], if (length(at) == 1) paste("at", at) else paste("from", at[1], "to", at[length(at)]))
  }, "")
  where <- if (length(where) == 1) where else paste(paste(where[-length(where)], collapse = ", on "), "and on", where[length(where)])
  claims <- c(claims, sprintf("collapse is still ahead on %s, by up to %s times", where,
                              sprintf("%.1f", max(ahead[["/collapse"]]))))
}

news_claims <- sprintf(paste("peaks at %s MB with its answer, collapse's `fduplicated()` at %s MB; of 1e7",
                             "elements at %s MB against %s MB"),
                       span(peak(1e6, "kelvo"), mb), span(peak(1e6, "collapse"), mb), span(peak(1e7, "kelvo"), mb),
                       span(peak(1e7, "collapse"), mb))

# The objects once described through R: a list of named numbers, against vctrs.
objects <- utils::read.csv("bench/objects.csv", check.names = FALSE)
named <- objects[objects$input == "list of named scalars", ]
sig <- function(v) format(signif(v, 2))
news_claims <- c(news_claims, sprintf("a list of named numbers takes %s ns an element, %s of vctrs' time (`bench/objects.csv`)",
                                      span(named$kelvo_ns, sig), span(named$over_vctrs, sig)))

found <- c(vapply(claims, function(k) grepl(k, readme, fixed = TRUE), NA),
           vapply(news_claims, function(k) grepl(k, news, fixed = TRUE), NA))
where <- rep(c("README", "NEWS"), c(length(claims), length(news_claims)))
claims <- c(claims, news_claims)
for (k in seq_along(claims)) cat(if (found[k]) "found" else "MISSING", " in ", where[k], ": ", claims[k], "\n", sep = "")
if (!all(found)) {
  cat("claims.R: figures differ from bench/: word them as above, or rerun the benchmark\n")
  quit(status = 1)
}
