// The scans every family is built on: the first element that passes a
// test, every element that does, a test mapped to a logical result; and the
// test of a missing value, which several families share.
#ifndef KELVO_SCANS_H
#define KELVO_SCANS_H

#include "access.h"
#include "lanes.h"

namespace kelvo {

// Elements are taken in runs of a fixed length. gcc vectorises at -O2 only
// loops whose trip count is a known multiple of the vector width, so a full
// run gets a constant count and only the tail is left to a plain loop. At
// -O2 gcc 12 vectorises a reduction over 32-bit lanes (logical, integer)
// but not one over doubles, whose lanes are 64 bits: tests of doubles carry
// an SSE2 form as well, a function of two doubles at a time that answers in
// the sign bit of each lane, and x86-64 runs that. The portable loop stays
// for other targets; building with -DKELVO_PORTABLE uses it everywhere, and
// CI runs the test suite against such a build.
constexpr R_xlen_t run_length = 256;

// Missing: NA for logical and integer (an integer NA is INT_MIN, which no
// comparison passes over by itself), the smallest value for integer64, any
// NaN for doubles, tested on the bits (a build with -ffast-math may fold a
// comparison with a NaN either way), a NaN in either part for complex
// numbers. Strings compare by identity with NA_STRING, so the text "NA" is
// not missing. Doubles and integer64 have lane forms too.
struct missing_test {
  bool operator()(int v) const { return v == NA_INTEGER; }
  bool operator()(double v) const { return is_nan_bits(v); }
  bool operator()(std::int64_t v) const { return v == na_int64; }
  bool operator()(Rcomplex v) const { return is_nan_bits(v.r) || is_nan_bits(v.i); }
  bool operator()(SEXP v) const { return v == NA_STRING; }
#ifdef KELVO_SSE2
  __m128d operator()(__m128d v) const { return nan_lanes(v); }
  __m128d operator()(__m128i v) const { return na_int64_lanes(v); }
#endif
};
constexpr missing_test missing{};

// Whether any of the run_length elements at q is a hit.
template <class T, class Pred>
inline bool run_hits(const T* q, const Pred& hit) {
#ifdef KELVO_SSE2
  if constexpr (has_lanes<T, Pred>) {
    // Two accumulators, so that consecutive loads do not wait on each other.
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    for (R_xlen_t k = 0; k < run_length; k += 4) {
      a = _mm_or_pd(a, lanes_at(q + k, hit));
      b = _mm_or_pd(b, lanes_at(q + k + 2, hit));
    }
    return _mm_movemask_pd(_mm_or_pd(a, b)) != 0;
  }
#endif
  unsigned any = 0;
  for (R_xlen_t k = 0; k < run_length; ++k) any |= hit(q[k]);
  return any != 0;
}

// 0-based index of the first element for which exact(element) holds, or n,
// for a test `exact` that only holds where a cheaper test `rough` holds too.
// Each run is tested whole with `rough`, with no branch out of the loop; only
// a run with a rough hit is tested with `exact`, and only a run that holds
// an exact hit is searched element by element.
template <int RTYPE, class Rough, class Exact>
inline R_xlen_t first_index(SEXP x, R_xlen_t n, Rough rough, Exact exact) {
  using T = elt_t<RTYPE>;
  const bool stream = streamed<T>(n);
  R_xlen_t found = n;
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t b = 0;
    while (b + run_length <= len) {
      if (stream) fetch_ahead(p + b, run_length);
      if (run_hits(p + b, rough) && run_hits(p + b, exact)) break;
      b += run_length;
    }
    while (b < len && !exact(p[b])) ++b;
    if (b == len) return true;
    found = start + b;  // the first exact hit
    return false;
  });
  return found;
}

// The same for one test, which is then its own rough test (the run that
// holds the first hit is tested twice). Strings are pointers to string
// objects scattered over the heap: when the test reads them (Prefetch), they
// are taken one at a time and fetched a little ahead, so that the cache
// misses overlap.
template <int RTYPE, bool Prefetch = false, class Pred>
inline R_xlen_t first_index(SEXP x, R_xlen_t n, Pred hit) {
  if constexpr (!Prefetch) {
    return first_index<RTYPE>(x, n, hit, hit);
  } else {
    using T = elt_t<RTYPE>;
    constexpr R_xlen_t ahead = 16;
    R_xlen_t found = n;
    for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
      R_xlen_t b = 0;
      for (; b < len && !hit(p[b]); ++b)
        if (b + ahead < len) prefetch(p[b + ahead]);
      if (b == len) return true;
      found = start + b;  // the first hit
      return false;
    });
    return found;
  }
}

// Calls emit(position), 1-based and in order, for every element from index
// `from` to n - 1 for which hit(element) holds. Tests with an SSE2 form look
// at sixteen elements at a time and emit the hits from the bits of one mask.
template <int RTYPE, class Pred, class Emit>
inline void for_each_hit(SEXP x, R_xlen_t from, R_xlen_t n, const Pred& hit, Emit&& emit) {
  using T = elt_t<RTYPE>;
  const bool stream = streamed<T>(n - from);
  for_blocks_from<RTYPE>(x, from, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t i = 0;
#ifdef KELVO_SSE2
    if constexpr (has_lanes<T, Pred>) {
      // Sixteen elements are tested at once; only when one of them hits are
      // the lanes' masks gathered into bits.
      for (; i + 16 <= len; i += 16) {
        if (stream) fetch_ahead(p + i, 16);
        __m128d lanes[8];
        for (int j = 0; j < 8; ++j) lanes[j] = lanes_at(p + i + 2 * j, hit);
        const __m128d any = _mm_or_pd(_mm_or_pd(_mm_or_pd(lanes[0], lanes[1]), _mm_or_pd(lanes[2], lanes[3])),
                                      _mm_or_pd(_mm_or_pd(lanes[4], lanes[5]), _mm_or_pd(lanes[6], lanes[7])));
        if (_mm_movemask_pd(any) == 0) continue;
        unsigned m = 0;
        for (int j = 0; j < 8; ++j) m |= static_cast<unsigned>(_mm_movemask_pd(lanes[j])) << (2 * j);
        while (m != 0) {
          emit(start + i + __builtin_ctz(m) + 1);
          m &= m - 1;
        }
      }
    }
#endif
    while (i < len) {
      const R_xlen_t end = len - i < run_length ? len : i + run_length;
      if (stream) fetch_ahead(p + i, end - i);
      for (; i < end; ++i)
        if (hit(p[i])) emit(start + i + 1);
    }
    return true;
  });
}

template <int RTYPE, class Pred, class Emit>
inline void for_each_hit(SEXP x, R_xlen_t n, const Pred& hit, Emit&& emit) {
  for_each_hit<RTYPE>(x, R_xlen_t(0), n, hit, emit);
}

// out[i] = f(element i), for a logical result of the same length as x.
template <int RTYPE, class F>
inline void map_to_logical(SEXP x, R_xlen_t n, int* out, F f) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    R_xlen_t i = 0;
    for (; i + run_length <= len; i += run_length)
      for (R_xlen_t k = 0; k < run_length; ++k) o[i + k] = f(p[i + k]);
    for (; i < len; ++i) o[i] = f(p[i]);
    return true;
  });
}

// The smallest and largest of the integers (or logicals) of x, NA left out
// (lo > hi when all are NA), checked after every run: false, the scan
// stopped, as soon as they span more than `widest` values, looked at after
// each run of elements. NA (the smallest int) never raises the largest
// value and is taken for the largest one in the smallest, without a branch.
inline bool int_range(SEXP x, R_xlen_t n, std::int64_t widest, int* lo_, int* hi_) {
  int lo = 2147483647, hi = -2147483647;
  static_assert(run_length % 4 == 0, "runs of whole lanes");
  const bool within = for_blocks<INTSXP>(x, n, [&](const int* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t from = 0; from < len; from += run_length) {
      const R_xlen_t m = len - from < run_length ? len - from : run_length, whole = m / 4 * 4;
      int_lanes_range(p + from, whole, &lo, &hi);
      for (R_xlen_t i = from + whole; i < from + m; ++i) {
        int v = p[i];
        hi = v > hi ? v : hi;
        v = v == NA_INTEGER ? 2147483647 : v;
        lo = v < lo ? v : lo;
      }
      if (hi >= lo && std::int64_t(hi) - lo + 1 > widest) return false;
    }
    return true;
  });
  *lo_ = lo;
  *hi_ = hi;
  return within;
}

}  // namespace kelvo

#endif  // KELVO_SCANS_H
