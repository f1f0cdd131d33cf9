#!/usr/bin/env bash
# Builds the documentation site with pkgdown into docs/ (not committed), then
# checks it in headless Chromium: every page loads without a console message
# (errors and uncaught exceptions included) and without a request that the
# site cannot serve, and every internal link and resource resolves to a file
# of the site. Screenshots of the home and reference pages are saved in
# docs/screenshots/ for review. Needs pkgdown, chromium and python3 (for a
# local web server); tools/dev-deps.sh installs the first two.
# Usage: bash tools/site.sh
set -uo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# pkgdown compiles the package in place for the examples, with debugging
# flags (-O0); its object files must not be mistaken later for a real build.
clean_objects() { rm -f src/*.o src/*.so src/*.dll; }
clean_objects
# pkgdown would ask CRAN and Bioconductor whether they list the package.
if ! Rscript -e 'options(pkgdown.internet = FALSE); pkgdown::build_site(preview = FALSE, new_process = FALSE)' \
    >"$work/build.log" 2>&1; then
  clean_objects; cat "$work/build.log"; echo "site: pkgdown failed"; exit 1
fi
clean_objects
echo "site: built $(find docs -name '*.html' | wc -l) pages into docs/"

status=0
# Links: every relative href or src in every page names a file of the site.
Rscript -e '
  pages <- list.files("docs", pattern = "[.]html$", recursive = TRUE, full.names = TRUE)
  bad <- character()
  for (page in pages) {
    doc <- xml2::read_html(page)
    refs <- c(xml2::xml_attr(xml2::xml_find_all(doc, "//a[@href]"), "href"),
              xml2::xml_attr(xml2::xml_find_all(doc, "//link[@href]"), "href"),
              xml2::xml_attr(xml2::xml_find_all(doc, "//script[@src]"), "src"),
              xml2::xml_attr(xml2::xml_find_all(doc, "//img[@src]"), "src"))
    refs <- refs[!grepl("^([a-z]+:|#|//)", refs)]
    for (ref in unique(sub("[?#].*$", "", refs))) {
      if (!nzchar(ref)) next
      target <- file.path(dirname(page), ref)
      if (dir.exists(target)) target <- file.path(target, "index.html")
      if (!file.exists(target)) bad <- c(bad, sprintf("%s: %s", page, ref))
    }
  }
  cat(sprintf("site: %d pages, %d broken internal links\n", length(pages), length(bad)))
  if (length(bad)) { writeLines(bad); quit(status = 1) }' || status=1

command -v python3 >/dev/null 2>&1 || { echo "site: python3 is needed to serve the pages"; exit 1; }
port=$((20000 + RANDOM % 20000))
(cd docs && exec python3 -m http.server "$port" --bind 127.0.0.1) >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do grep -q "Serving HTTP" "$work/server.log" 2>/dev/null && break; sleep 0.1; done
sleep 0.5

chrome() {
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --enable-logging=stderr --log-level=0 \
    --virtual-time-budget=5000 "$@"
}
pages=0
while IFS= read -r page; do
  pages=$((pages + 1))
  url="http://127.0.0.1:$port/${page#docs/}"
  chrome --dump-dom "$url" >"$work/dom.html" 2>"$work/console.log"
  if ! grep -q "</html>" "$work/dom.html"; then echo "site: $url did not load"; status=1; fi
  if grep -q "CONSOLE" "$work/console.log"; then
    echo "site: console messages on $url:"; grep "CONSOLE" "$work/console.log" | sed 's/^.*CONSOLE/  CONSOLE/'
    status=1
  fi
done < <(find docs -name '*.html' | sort)
# Browsers ask for /favicon.ico by themselves; the site has none.
if grep -E '" (404|500) ' "$work/server.log" | grep -v 'GET /favicon.ico '; then
  echo "site: requests the site could not serve (above)"; status=1
fi
echo "site: $pages pages loaded in Chromium"

# The Benchmarks article's tables, as Chromium renders them, against the
# data files they are drawn from: a row each (nothing run together, as
# text taken for TeX would run rows into one cell), and each table under a
# heading that the page's "On this page" lists.
chrome --dump-dom "http://127.0.0.1:$port/articles/benchmarks.html" >"$work/bench.html" 2>/dev/null
Rscript -e '
  doc <- xml2::read_html(commandArgs(TRUE)[1])
  tables <- xml2::xml_find_all(doc, "//main//table")
  files <- c("bench/ratios.csv", "bench/small.csv", "bench/sizes.csv", "bench/describe.csv", "bench/objects.csv")
  # (describe.csv holds a row per peer: the table shows one per size, input and function.)
  rows_of <- function(f) { d <- utils::read.csv(f); if (all(c("n", "input", "fun", "peer") %in% names(d))) nrow(unique(d[c("n", "input", "fun")])) else nrow(d) }
  bad <- 0
  if (length(tables) != length(files)) {
    cat(sprintf("site: the Benchmarks article has %d tables, not %d\n", length(tables), length(files))); bad <- 1
  }
  for (k in seq_len(min(length(tables), length(files)))) {
    rows <- length(xml2::xml_find_all(tables[[k]], ".//tbody/tr"))
    want <- rows_of(files[k])
    columns <- length(xml2::xml_find_all(tables[[k]], ".//thead//th"))
    cells <- vapply(xml2::xml_find_all(tables[[k]], ".//tbody/tr"),
                    function(tr) length(xml2::xml_find_all(tr, "./td")), 1L)
    if (rows != want || any(cells != columns)) {
      cat(sprintf("site: the table of %s shows %d rows of %d, or rows of other widths\n", files[k], rows, want))
      bad <- 1
    }
  }
  # The ratios as the file holds them, in the chart order (smallest first).
  if (length(tables)) {
    shown <- trimws(xml2::xml_text(xml2::xml_find_all(tables[[1]], ".//tbody/tr/td[3]")))
    want <- as.character(signif(sort(utils::read.csv(files[1])$ratio), 2))
    if (!identical(shown, want)) { cat("site: the ratios table differs from bench/ratios.csv\n"); bad <- 1 }
  }
  headings <- xml2::xml_text(xml2::xml_find_all(doc, "//main//h2"))
  toc <- xml2::xml_text(xml2::xml_find_all(doc, "//nav[@id=\"toc\"]//a"))
  if (length(setdiff(trimws(headings), trimws(toc)))) {
    cat("site: headings missing from On this page:", setdiff(headings, toc), "\n"); bad <- 1
  }
  before <- xml2::xml_find_all(doc, "//main//table[1]/preceding::h2")
  if (!length(before)) { cat("site: the first table has no heading\n"); bad <- 1 }
  cat(sprintf("site: %d tables of the Benchmarks article checked against their data files\n", length(tables)))
  quit(status = bad)' "$work/bench.html" || status=1

# The article on repeated rows compares kelvo's answers with base R's and
# the peers' as it renders: every identical() there must have said TRUE.
chrome --dump-dom "http://127.0.0.1:$port/articles/duplicates.html" >"$work/dupes.html" 2>/dev/null
Rscript -e '
  html <- paste(readLines(commandArgs(TRUE)[1], warn = FALSE), collapse = "\n")
  blocks <- regmatches(html, gregexpr("(?s)<pre[^>]*>.*?</pre>", html, perl = TRUE))[[1]]
  text <- gsub("<[^>]+>", "", blocks)
  checks <- text[grepl("identical(", text, fixed = TRUE)]
  said <- unlist(regmatches(checks, gregexpr("#&gt; \\[1\\] (TRUE|FALSE)", checks)))
  cat(sprintf("site: %d comparisons of the repeated-rows article, %d TRUE\n", length(said), sum(grepl("TRUE", said))))
  quit(status = length(said) < 8 || !all(grepl("TRUE", said)))' "$work/dupes.html" || status=1

mkdir -p docs/screenshots
for shot in "home:index.html" "reference:reference/index.html" "benchmarks:articles/benchmarks.html" \
            "duplicates:articles/duplicates.html"; do
  chrome --window-size=1280,1100 --screenshot="$PWD/docs/screenshots/${shot%%:*}.png" \
    "http://127.0.0.1:$port/${shot#*:}" >/dev/null 2>&1
  [ -s "docs/screenshots/${shot%%:*}.png" ] || { echo "site: no screenshot of ${shot#*:}"; status=1; }
done
echo "site: screenshots in docs/screenshots/"
[ $status = 0 ] && echo "site: clean" || echo "site: FAILED"
exit $status
