// The extremes of every group: the positions of every element equal to
// its group's largest or smallest value, or the last such position of each
// group, ascending, by the rules of the whole vector's extremes
// (extremes.h). The groups come as the grouping value gives them
// (describe.h): an input's own narrow values (a factor's codes) read as
// they are, or the engine's group numbers. One pass keeps each group's
// extreme, in a table of one entry per group; a second emits the
// positions. Nothing of x is copied.
#include "describe.h"
#include "extremes.h"

using namespace kelvo;

namespace {

// The running value of each entry, at the start value while no element of
// its group has been seen.
template <class T, bool Max>
T* start_table(std::int64_t entries) {
  T* best = reinterpret_cast<T*>(R_alloc(static_cast<std::size_t>(entries), sizeof(T)));
  std::fill(best, best + entries, start_value<T, Max>());
  return best;
}

// A bit per element: where it may be (is, once the answer is made) a
// position of the answer.
struct element_bits {
  std::uint64_t* words;
  std::size_t count;
};

element_bits bits_for(R_xlen_t n) {
  const std::size_t count = static_cast<std::size_t>(n / 64 + 1);
  std::uint64_t* words = reinterpret_cast<std::uint64_t*>(R_alloc(count, sizeof(std::uint64_t)));
  std::fill(words, words + count, std::uint64_t(0));
  return {words, count};
}

// The positions of the bits set, `count` of them, the highest `highest`,
// ascending and named after x.
SEXP positions_of(SEXP x, const element_bits& at, R_xlen_t count, R_xlen_t highest) {
  return fill_positions(x, count, highest, [&](auto&& emit) {
    for (std::size_t w = 0; w < at.count; ++w) {
      for (std::uint64_t bits = at.words[w]; bits != 0; bits &= bits - 1)
        emit(R_xlen_t(w) * 64 + __builtin_ctzll(bits) + 1);
    }
  });
}

// Every position of each group's extreme. An element equal to its group's
// extreme ties or beats the group's running value when it is read, which
// only grows (shrinks) as the pass goes; so one pass keeps the extremes and
// sets the bit of each element that reaches its group's running value, few
// of them in most inputs, and a second pass looks again at those alone,
// keeping the ones equal to their group's extreme. (A group of missing
// values alone keeps none: equals() passes them over.)
template <int RTYPE, int GTYPE, bool Max>
SEXP all_by(SEXP x, R_xlen_t n, const grouping& g) {
  using T = elt_t<RTYPE>;
  using G = elt_t<GTYPE>;
  T* best = start_table<T, Max>(g.entries);
  const element_bits at = bits_for(n);
  const int lo = g.lo;
  // (Blocks start at multiples of 64 elements.)
  for_paired_blocks_from<RTYPE, GTYPE>(x, g.ids, 0, n, [&](const T* p, const G* q, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t b = 0; b < len; b += 64) {
      const R_xlen_t m = len - b < 64 ? len - b : 64;
      std::uint64_t bits = 0;
      for (R_xlen_t k = 0; k < m; ++k) {
        const T v = p[b + k];
        T& run = best[narrow_index(q[b + k], lo)];
        if (present_reaches<Max>(v, run)) {  // rarely, on most inputs
          run = v;
          bits |= std::uint64_t(1) << k;
        }
      }
      at.words[(start + b) / 64] = bits;
    }
  });
  R_xlen_t count = 0, highest = 0;
  for_paired_blocks_from<RTYPE, GTYPE>(x, g.ids, 0, n, [&](const T* p, const G* q, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t w = start / 64; w * 64 < start + len; ++w) {
      std::uint64_t kept = at.words[w];
      for (std::uint64_t bits = kept; bits != 0; bits &= bits - 1) {
        const int k = __builtin_ctzll(bits);
        const R_xlen_t i = w * 64 + k - start;
        if (!equals(p[i], best[narrow_index(q[i], lo)])) kept &= ~(std::uint64_t(1) << k);
      }
      at.words[w] = kept;
      if (kept != 0) {
        count += __builtin_popcountll(kept);
        highest = w * 64 + 64 - __builtin_clzll(kept);
      }
    }
  });
  return positions_of(x, at, count, highest);
}

// The last position of each group's extreme: a later element that ties
// the running value takes over, as in the whole vector's. One position per
// group that holds an element not missing.
template <int RTYPE, int GTYPE, bool Max>
SEXP last_by(SEXP x, R_xlen_t n, const grouping& g) {
  using T = elt_t<RTYPE>;
  using G = elt_t<GTYPE>;
  T* best = start_table<T, Max>(g.entries);
  R_xlen_t* last = reinterpret_cast<R_xlen_t*>(R_alloc(static_cast<std::size_t>(g.entries), sizeof(R_xlen_t)));
  std::fill(last, last + g.entries, R_xlen_t(-1));
  const int lo = g.lo;
  for_paired_blocks_from<RTYPE, GTYPE>(x, g.ids, 0, n, [&](const T* p, const G* q, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const std::int64_t e = narrow_index(q[i], lo);
      if (!missing(p[i]) && ties_or_beats<Max>(p[i], best[e])) {
        best[e] = p[i];
        last[e] = start + i;
      }
    }
  });
  const element_bits at = bits_for(n);
  R_xlen_t count = 0, highest = 0;
  for (std::int64_t e = 0; e < g.entries; ++e) {
    if (last[e] < 0) continue;
    at.words[last[e] / 64] |= std::uint64_t(1) << (last[e] % 64);
    ++count;
    if (last[e] + 1 > highest) highest = last[e] + 1;
  }
  return positions_of(x, at, count, highest);
}

template <bool Max, bool Last>
SEXP extremes_by(SEXP x, R_xlen_t n, const grouping& g) {
  SEXP out = R_NilValue;
  auto by_kind = [&](auto xkind) {
    constexpr int RTYPE = decltype(xkind)::value;
    with_narrow_kind(g.kind, [&](auto gkind) {
      constexpr int GTYPE = decltype(gkind)::value;
      out = Last ? last_by<RTYPE, GTYPE, Max>(x, n, g) : all_by<RTYPE, GTYPE, Max>(x, n, g);
    });
  };
  switch (kind_of(x)) {
  case LGLSXP: by_kind(std::integral_constant<int, LGLSXP>()); break;
  case INTSXP: by_kind(std::integral_constant<int, INTSXP>()); break;
  case INT64SXP: by_kind(std::integral_constant<int, INT64SXP>()); break;
  default: by_kind(std::integral_constant<int, REALSXP>()); break;
  }
  return out;
}

}  // namespace

// x as the R functions searched it (a vector, not yet coerced to numbers);
// by the groups, one per element of x, a vector or list, or the list of a
// frame's columns (two or more) when `rows`. NULL where R must group by.
extern "C" SEXP C_extremes_by(SEXP x, SEXP by, SEXP rows, SEXP max, SEXP last) {
  const bool want_max = flag_value(max, "max") != 0, want_last = flag_value(last, "last") != 0;
  const bool by_rows = Rf_asLogical(rows) == TRUE;
  if (by_rows && (TYPEOF(by) != VECSXP || Rf_xlength(by) < 2)) return R_NilValue;
  const engine_config config = configured();
  SEXP s = PROTECT(searched_vector(x));
  const R_xlen_t n = Rf_xlength(s);
  const grouping g = grouping_of(by, by_rows, config, most_own_entries(n));
  PROTECT(g.ids);
  if (g.ids == R_NilValue || Rf_xlength(g.ids) != n) {
    UNPROTECT(2);
    return R_NilValue;
  }
  SEXP out;
  if (n == 0) out = Rf_allocVector(INTSXP, 0);
  else if (want_max) out = want_last ? extremes_by<true, true>(s, n, g) : extremes_by<true, false>(s, n, g);
  else out = want_last ? extremes_by<false, true>(s, n, g) : extremes_by<false, false>(s, n, g);
  UNPROTECT(2);
  return out;
}
