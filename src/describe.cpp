// The descriptions of the repeated values from first positions, and the
// grouping value.
#include "describe.h"

#include "counts.h"

namespace kelvo {

answer answer_named(SEXP what) {
  const char* w = TYPEOF(what) == STRSXP && XLENGTH(what) == 1 ? CHAR(STRING_ELT(what, 0)) : "";
  if (std::strcmp(w, "first") == 0) return answer::firsts;
  if (std::strcmp(w, "count") == 0) return answer::counts;
  if (std::strcmp(w, "nth") == 0) return answer::nths;
  if (std::strcmp(w, "group") == 0) return answer::groups;
  if (std::strcmp(w, "last") == 0) return answer::lasts;
  if (std::strcmp(w, "nth_last") == 0) return answer::nth_lasts;
  Rf_error("'what' must be \"first\", \"count\", \"nth\", \"group\", \"last\" or \"nth_last\".");
}

// A first occurrence keeps a tally in its own place while a pass runs,
// negative so that it is told from a later occurrence's first position.
void describe(int* a, R_xlen_t n, answer what) {
  interrupt_clock clock;
  switch (what) {
  case answer::flags: case answer::firsts: break;
  case answer::lasts:
    // A first occurrence holds the last position of its value met so far,
    // negative, and gives it to the later ones on the second pass (their
    // first occurrence, before them, has turned it positive by then).
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      a[a[i] == i + 1 ? i : a[i] - 1] = -static_cast<int>(i + 1);
    }
    for (R_xlen_t i = 0; i < n; ++i) a[i] = a[i] < 0 ? -a[i] : a[a[i] - 1];
    break;
  case answer::nth_lasts: {
    int* counts = reinterpret_cast<int*>(R_alloc(n, sizeof(int)));
    std::memcpy(counts, a, n * sizeof(int));
    counts_in_place(counts, n, [&](R_xlen_t k) { clock.tick(k); });
    describe(a, n, answer::nths);
    for (R_xlen_t i = 0; i < n; ++i) a[i] = counts[i] - a[i] + 1;
    break;
  }
  case answer::counts: counts_in_place(a, n, [&](R_xlen_t k) { clock.tick(k); }); break;
  case answer::nths:
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      if (a[i] == i + 1) {
        a[i] = -1;
      } else {
        const int f = a[i] - 1;
        a[i] = 1 - a[f];
        --a[f];
      }
    }
    for (R_xlen_t i = 0; i < n; ++i) a[i] = a[i] < 0 ? 1 : a[i];
    break;
  case answer::groups: groups_in_place(a, n, [&](R_xlen_t k) { clock.tick(k); }); break;
  }
}

SEXP described_by(const strategy& s, R_xlen_t n, answer what, const engine_config& config, const int* off) {
  SEXP out = PROTECT(Rf_allocVector(INTSXP, n));
  outcome done;
  if (!answers_by(s, n, what, INTEGER(out), config, done, off)) {
    UNPROTECT(1);
    return R_NilValue;
  }
  if (done.made != what) describe(INTEGER(out), n, what);
  UNPROTECT(1);
  return out;
}

grouping grouping_of(SEXP x, bool rows, const engine_config& config, std::int64_t most_entries) {
  grouping g;
  R_xlen_t n;
  strategy s;
  int nprot = 0;
  if (rows) {
    s = strategy_of_rows(x, &n, config);
    PROTECT(s.values);
    ++nprot;
  } else {
    n = Rf_xlength(x);
    s = strategy_of(x, n);
  }
  if (s.how == way::narrow) {
    const std::int64_t entries = s.hi < s.lo ? 1 : std::int64_t(s.hi) - s.lo + 2;
    if (entries <= most_entries) {
      g = {s.values, s.kind, s.lo, entries, -1};
      UNPROTECT(nprot);
      return g;
    }
  }
  if (n < 0 || n > int_max) {
    UNPROTECT(nprot);
    return g;
  }
  SEXP ids = PROTECT(Rf_allocVector(INTSXP, n));
  ++nprot;
  g.count = groups_by(s, n, INTEGER(ids), config);
  if (g.count >= 0) {
    g.ids = ids;
    g.entries = std::int64_t(g.count) + 1;
  }
  UNPROTECT(nprot);
  return g;
}

}  // namespace kelvo
