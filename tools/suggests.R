# Prints the packages that DESCRIPTION suggests, one per line: what the
# tests use (testthat, and the packages whose objects they hand to kelvo or
# whose answers they set beside kelvo's). The one list of them; the tools
# read it from here.
fields <- read.dcf("DESCRIPTION", fields = "Suggests")[1, 1]
pkgs <- trimws(sub("\\(.*", "", strsplit(gsub("\n", " ", fields), ",")[[1]]))
writeLines(pkgs[nzchar(pkgs)])
