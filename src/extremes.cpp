#include "kelvo.h"

using namespace kelvo;

namespace {

// The vector searched: x itself when it is logical, integer or double (and
// not a factor), otherwise R's coercion of x to double, so factors are
// searched by their codes and strings by their numeric values. The copy is
// protected; *nprot counts it.
SEXP searched_vector(SEXP x, int* nprot) {
  if (Rf_isNumeric(x)) return x;
  SEXP copy = PROTECT(Rf_coerceVector(x, REALSXP));
  ++*nprot;
  return copy;
}

// Missing values never count. An integer NA is INT_MIN, an integer64 NA
// INT64_MIN, and must be skipped by name; a double NaN is skipped by its
// bits, before any comparison: it fails every comparison under IEEE rules,
// but not in a build with -ffast-math, which assumes there is none. -0 ==
// +0, as IEEE says.
inline bool skipped(int v) { return v == NA_INTEGER; }
inline bool skipped(std::int64_t v) { return v == na_int64; }
inline bool skipped(double v) { return is_nan_bits(v); }

// Whether v, which may be missing, equals `value`, which is not.
template <class T> inline bool equals(T v, T value) { return !skipped(v) && v == value; }

template <class T, bool Max> constexpr T start_value();
template <> constexpr int start_value<int, true>() { return -2147483647 - 1; }
template <> constexpr int start_value<int, false>() { return 2147483647; }
template <> constexpr std::int64_t start_value<std::int64_t, true>() { return INT64_MIN; }
template <> constexpr std::int64_t start_value<std::int64_t, false>() { return INT64_MAX; }
template <> inline double start_value<double, true>() { return R_NegInf; }
template <> inline double start_value<double, false>() { return R_PosInf; }

template <bool Max, class T> inline bool beats(T v, T run) { return Max ? v > run : v < run; }
template <bool Max, class T> inline bool ties_or_beats(T v, T run) { return Max ? v >= run : v <= run; }

// The extreme of a vector, how many elements equal it and the index of the
// last of them (count 0 when every element is missing).
template <class T> struct extreme {
  T value;
  R_xlen_t count;
  R_xlen_t last;
};

// One pass over an integer or double vector finds the largest (Max) or
// smallest value and counts its ties, so that the positions can then be
// written straight into a result of the right size.
template <int RTYPE, bool Max>
extreme<elt_t<RTYPE>> find_extreme(SEXP x, R_xlen_t n) {
  using T = elt_t<RTYPE>;
  extreme<T> e{start_value<T, Max>(), 0, -1};
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const T v = p[i];
      if (skipped(v)) continue;
      if (beats<Max>(v, e.value)) {
        e = {v, 1, start + i};
      } else if (v == e.value) {
        ++e.count;
        e.last = start + i;
      }
    }
    return true;
  });
  return e;
}

// A logical vector's maximum is TRUE when it holds a TRUE, else FALSE (and
// the other way round for the minimum); the search for it stops at the first
// hit. Then one pass counts the ties.
template <bool Max>
extreme<int> find_extreme_logical(SEXP x, R_xlen_t n) {
  const int wanted = Max ? TRUE : FALSE;
  const bool found = first_index<LGLSXP>(x, n, [=](int v) { return v == wanted; }) < n;
  extreme<int> e{found ? wanted : !wanted, 0, -1};
  for_blocks<LGLSXP>(x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      if (p[i] == e.value) {
        ++e.count;
        e.last = start + i;
      }
    }
    return true;
  });
  return e;
}

// Doubles and integer64: one pass takes the extreme of each run of
// run_length elements (for doubles SSE2 maxpd/minpd, which return their
// second operand when either is NaN, so a NaN is passed over as the portable
// loop passes it over) and keeps the value with the range [from, to) of runs
// that hold it, from the first such run to the last, and while they are
// few, the runs themselves (adjacent ones joined). Only those runs, or that
// range, are searched again for the positions, so on most inputs the second
// look is a run or two, however far apart.
template <class T> struct located {
  static constexpr int most_spans = 16;
  T value;
  R_xlen_t from, to;  // from < 0: no element seen
  int spans;          // how many of span_from/span_to are set; -1: too many
  R_xlen_t span_from[most_spans], span_to[most_spans];

  void reset(T m, R_xlen_t run_from, R_xlen_t run_to) {
    value = m;
    from = span_from[0] = run_from;
    to = span_to[0] = run_to;
    spans = 1;
  }
  void extend(R_xlen_t run_from, R_xlen_t run_to) {
    if (from < 0) from = run_from;
    to = run_to;
    if (spans > 0 && span_to[spans - 1] == run_from) {
      span_to[spans - 1] = run_to;
    } else if (spans >= 0 && spans < most_spans) {
      span_from[spans] = run_from;
      span_to[spans++] = run_to;
    } else {
      spans = -1;
    }
  }
};

#ifdef KELVO_SSE2
// Under -ffinite-math-only gcc takes maxpd and minpd to be commutative and
// may swap their operands, so there the NaN lanes are replaced by the start
// value first, on their bits.
template <bool Max>
inline __m128d load_for_extreme(const double* q) {
  const __m128d v = _mm_loadu_pd(q);
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  const __m128d nan = full_lanes(nan_lanes(v));
  return _mm_or_pd(_mm_andnot_pd(nan, v), _mm_and_pd(nan, _mm_set1_pd(start_value<double, Max>())));
#else
  return v;
#endif
}
#endif

template <bool Max>
inline double run_extreme(const double* q) {
#ifdef KELVO_SSE2
  __m128d a = _mm_set1_pd(start_value<double, Max>()), b = a;
  for (R_xlen_t k = 0; k < run_length; k += 4) {
    if constexpr (Max) {
      a = _mm_max_pd(load_for_extreme<Max>(q + k), a);
      b = _mm_max_pd(load_for_extreme<Max>(q + k + 2), b);
    } else {
      a = _mm_min_pd(load_for_extreme<Max>(q + k), a);
      b = _mm_min_pd(load_for_extreme<Max>(q + k + 2), b);
    }
  }
  a = Max ? _mm_max_pd(a, b) : _mm_min_pd(a, b);
  b = _mm_unpackhi_pd(a, a);
  return _mm_cvtsd_f64(Max ? _mm_max_sd(a, b) : _mm_min_sd(a, b));
#else
  double m = start_value<double, Max>();
  for (R_xlen_t k = 0; k < run_length; ++k) m = !is_nan_bits(q[k]) && beats<Max>(q[k], m) ? q[k] : m;
  return m;
#endif
}

// integer64 has no SSE2 comparison; eight running values keep the loop from
// waiting on one. NA, the smallest value, never beats the start of the
// maximum; for the minimum it is taken for the largest value instead.
template <bool Max>
inline std::int64_t run_extreme(const std::int64_t* q) {
  auto pick = [](std::int64_t v, std::int64_t m) {
    if (!Max) v = v == na_int64 ? INT64_MAX : v;
    return beats<Max>(v, m) ? v : m;
  };
  std::int64_t m0 = start_value<std::int64_t, Max>(), m1 = m0, m2 = m0, m3 = m0, m4 = m0, m5 = m0, m6 = m0,
               m7 = m0;
  for (R_xlen_t k = 0; k < run_length; k += 8) {
    m0 = pick(q[k], m0);
    m1 = pick(q[k + 1], m1);
    m2 = pick(q[k + 2], m2);
    m3 = pick(q[k + 3], m3);
    m4 = pick(q[k + 4], m4);
    m5 = pick(q[k + 5], m5);
    m6 = pick(q[k + 6], m6);
    m7 = pick(q[k + 7], m7);
  }
  return pick(pick(pick(m0, m1), pick(m2, m3)), pick(pick(m4, m5), pick(m6, m7)));
}

#if defined(KELVO_SSE2) && !(defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#define KELVO_INT64_LANES 1
// Once a best value is known, a run of integer64 elements is searched with
// the double comparisons of SSE2, on images of the elements: non-negative
// 64-bit integers up to the bits of infinity order as the doubles with
// those bits do. Each element v becomes w = (v ^ Flip) + Add, one of v,
// v - 1, ~v and -v, chosen with the best value so that every element that
// could tie or beat it has such an image (w larger when Larger, smaller
// otherwise) and NA's image can never win. maxpd and minpd return their
// second operand, the running value, when the element is a NaN, so the
// elements that cannot matter and have NaN bits are passed over; those
// that could matter but whose image leaves the range raise a flag, and
// the run is then taken by the plain loop:
//
//   maximum, best > 0:  w = v,      maxpd, flag w >= the bits of infinity
//   minimum, best > 0:  w = v - 1,  minpd, flag w < 0 (NA's image is a NaN)
//   maximum, best < 0:  w = ~v,     minpd, flag w < 0 (NA's image is a NaN)
//   minimum, best < 0:  w = -v,     maxpd, flag w >= the bits of infinity
//
// The running value starts one step short of best's image, so that a tie
// shows as reaching it; a best value of 0, or one whose image has no room
// below or above it, leaves the run to the plain loop. Not where the
// compiler may assume NaN away (it may then swap the operands of maxpd),
// nor where denormals are taken for zero (most images are denormals):
// there the plain loop takes every run.
constexpr std::int64_t infinity_bits = 0x7FF0000000000000;

template <bool Flip, int Add>
inline std::int64_t image_of(std::int64_t v) {
  const std::uint64_t u = static_cast<std::uint64_t>(v) ^ (Flip ? ~std::uint64_t(0) : 0);
  return static_cast<std::int64_t>(u + static_cast<std::uint64_t>(std::int64_t(Add)));
}

template <bool Flip, int Add>
inline __m128i image_lanes(__m128i v) {
  if constexpr (Flip && Add == 1) return _mm_sub_epi64(_mm_setzero_si128(), v);
  else if constexpr (Flip) return _mm_xor_si128(v, _mm_set1_epi64x(-1));
  else if constexpr (Add != 0) return _mm_add_epi64(v, _mm_set1_epi64x(Add));
  else return v;
}

// The extreme image of the run at q, from `start`, or false when the flag
// was raised.
template <bool Flip, int Add, bool Larger>
inline bool image_extreme(const std::int64_t* q, std::int64_t start, std::int64_t* image) {
  auto step = [](__m128d run, __m128i w) {
    return Larger ? _mm_max_pd(_mm_castsi128_pd(w), run) : _mm_min_pd(_mm_castsi128_pd(w), run);
  };
  // What leaves the range: Larger, an image at or past the bits of infinity,
  // seen in the largest of the top 16 bits; otherwise a negative one, seen
  // in the sign bits of all the images or'ed together.
  auto gather = [](__m128i seen, __m128i w) { return Larger ? _mm_max_epi16(seen, w) : _mm_or_si128(seen, w); };
  auto load = [&](R_xlen_t k) {
    return image_lanes<Flip, Add>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k)));
  };
  __m128d a = _mm_castsi128_pd(_mm_set1_epi64x(start)), b = a;
  __m128i f = _mm_setzero_si128(), g = f;
  // Two running values of four steps an iteration: each step but the last
  // lands in the register of the image it took (maxpd and minpd overwrite
  // their first operand), so only the last is moved back, and the loop
  // keeps within the sixteen SSE registers.
  for (R_xlen_t k = 0; k < run_length; k += 16) {
    const __m128i w0 = load(k), w1 = load(k + 2), w2 = load(k + 4), w3 = load(k + 6);
    const __m128i w4 = load(k + 8), w5 = load(k + 10), w6 = load(k + 12), w7 = load(k + 14);
    f = gather(gather(gather(gather(f, w0), w1), w2), w3);
    g = gather(gather(gather(gather(g, w4), w5), w6), w7);
    a = step(step(step(step(a, w0), w2), w4), w6);
    b = step(step(step(step(b, w1), w3), w5), w7);
  }
  if constexpr (Larger) {
    const __m128i top = _mm_cmpgt_epi16(gather(f, g), _mm_set1_epi16(static_cast<short>(infinity_bits >> 48) - 1));
    if (_mm_movemask_epi8(top) & 0xC0C0) return false;  // the top 16 bits of each lane
  } else {
    if (_mm_movemask_pd(_mm_castsi128_pd(gather(f, g)))) return false;
  }
  a = step(a, _mm_castpd_si128(b));
  a = step(a, _mm_castpd_si128(_mm_unpackhi_pd(a, a)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(image), _mm_castpd_si128(a));
  return true;
}

// Through the images of one row of the table above: false when no element
// of the run reaches `best`, else *m is the run's extreme (which reaches it).
template <bool Flip, int Add, bool Larger>
inline bool reach_by_image(const std::int64_t* q, std::int64_t best, bool* taken, std::int64_t* m) {
  const std::int64_t target = image_of<Flip, Add>(best);
  if (Larger ? target < 1 || target > infinity_bits : target < 0 || target >= infinity_bits) return false;
  const std::int64_t start = Larger ? target - 1 : target + 1;
  std::int64_t image;
  if (!image_extreme<Flip, Add, Larger>(q, start, &image)) return false;
  *taken = true;
  if (image == start) return false;
  // The inverse of image_of().
  *m = static_cast<std::int64_t>((static_cast<std::uint64_t>(image) - static_cast<std::uint64_t>(std::int64_t(Add))) ^
                                 (Flip ? ~std::uint64_t(0) : 0));
  return true;
}

inline bool denormals_kept() { return (_mm_getcsr() & 0x8040) == 0; }  // neither DAZ nor FTZ
#endif

// Whether an element of the run at q could tie or beat `best`, the extreme
// so far (start_value() before any); if so, *m is the run's extreme.
// `lanes` allows the images above.
template <bool Max>
inline bool run_reaching(const std::int64_t* q, std::int64_t best, bool lanes, std::int64_t* m) {
#ifdef KELVO_INT64_LANES
  if (lanes) {
    bool taken = false, reached;
    if (Max) {
      reached = best > 0 ? reach_by_image<false, 0, true>(q, best, &taken, m)
                         : reach_by_image<true, 0, false>(q, best, &taken, m);
    } else {
      reached = best > 0 ? reach_by_image<false, -1, false>(q, best, &taken, m)
                         : reach_by_image<true, 1, true>(q, best, &taken, m);
    }
    if (taken) return reached;
  }
#else
  (void)best;
  (void)lanes;
#endif
  *m = run_extreme<Max>(q);
  return true;
}

template <int RTYPE, bool Max>
located<elt_t<RTYPE>> locate_extreme(SEXP x, R_xlen_t n) {
  using T = elt_t<RTYPE>;
  located<T> e;
  e.value = start_value<T, Max>();
  e.from = e.to = -1;
  e.spans = 0;
  auto take = [&](T m, R_xlen_t from, R_xlen_t to) {
    if (beats<Max>(m, e.value)) e.reset(m, from, to);
    else if (m == e.value) e.extend(from, to);  // a tie, or (at the start value) perhaps only missing values
  };
#ifdef KELVO_INT64_LANES
  const bool lanes = denormals_kept();
#else
  const bool lanes = false;
#endif
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t b = 0;
    for (; b + run_length <= len; b += run_length) {
      if constexpr (std::is_same_v<T, std::int64_t>) {
        T m;
        if (run_reaching<Max>(p + b, e.value, lanes, &m)) take(m, start + b, start + b + run_length);
      } else {
        take(run_extreme<Max>(p + b), start + b, start + b + run_length);
      }
    }
    for (; b < len; ++b)
      if (!skipped(p[b])) take(p[b], start + b, start + b + 1);
    return true;
  });
  return e;
}

// Index of the last element equal to e.value, or -1. The range ends with
// the last run that holds the value, so the walk back stops within a run.
template <int RTYPE>
R_xlen_t last_equal(SEXP x, const located<elt_t<RTYPE>>& e) {
  R_xlen_t last = -1;
  if (e.from < 0) return last;
  for_blocks_from<RTYPE, true>(x, e.from, e.to, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = len - 1; i >= 0; --i) {
      if (equals(p[i], e.value)) {
        last = start + i;
        return false;
      }
    }
    return true;
  });
  return last;
}

// The test of the second look, with SSE2 forms: where the extreme occurs
// far apart (a vector of few distinct values, say) that look reads most of
// the vector again. `value` is never missing (see all_extreme_located()), so
// a NaN fails the comparison of doubles and an integer64 NA that of 64-bit
// integers; only where the compiler may assume NaN away are NaN lanes
// cleared, by their bits.
template <class T> struct equal_to {
  T value;
  bool operator()(T v) const { return equals(v, value); }
#ifdef KELVO_SSE2
  template <class U = T, class = std::enable_if_t<std::is_same_v<U, double>>>
  __m128d operator()(__m128d v) const {
    const __m128d equal = _mm_cmpeq_pd(v, _mm_set1_pd(value));
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
    return _mm_andnot_pd(nan_lanes(v), equal);
#else
    return equal;
#endif
  }
  template <class U = T, class = std::enable_if_t<std::is_same_v<U, std::int64_t>>>
  __m128d operator()(__m128i v) const {
    return equal_lanes(v, _mm_set1_epi64x(value));
  }
#endif
};

#ifdef KELVO_INT64_LANES
// Equality to an integer64 `value` through the double comparison, on the
// images v (Flip false, for a positive value) or ~v (for a negative one):
// where value's image has the bits of a double that is neither zero nor
// NaN, an image equals it as a double exactly when their bits are equal.
template <bool Flip> struct equal_image {
  std::int64_t value;
  bool operator()(std::int64_t v) const { return equals(v, value); }
  __m128d operator()(__m128i v) const {
    const __m128i w = Flip ? _mm_xor_si128(v, _mm_set1_epi64x(-1)) : v;
    return _mm_cmpeq_pd(_mm_castsi128_pd(w), _mm_castsi128_pd(_mm_set1_epi64x(Flip ? ~value : value)));
  }
};
#endif

template <int RTYPE, bool Max>
SEXP all_extreme_located(SEXP x, R_xlen_t n) {
  using T = elt_t<RTYPE>;
  const located<T> e = locate_extreme<RTYPE, Max>(x, n);
  // The maximum of integer64 elements that are all NA is NA, the start value.
  if (e.from < 0 || skipped(e.value)) return PROTECT(Rf_allocVector(INTSXP, 0));
  auto second_look = [&](const auto& equal) {
    return gather_positions(x, [&](R_xlen_t from, auto&& emit) {
      if (e.spans < 0) {
        for_each_hit<RTYPE>(x, from > e.from ? from : e.from, e.to, equal, emit);
        return;
      }
      for (int k = 0; k < e.spans; ++k) {
        const R_xlen_t begin = from > e.span_from[k] ? from : e.span_from[k];
        if (begin < e.span_to[k]) for_each_hit<RTYPE>(x, begin, e.span_to[k], equal, emit);
      }
    });
  };
#ifdef KELVO_INT64_LANES
  if constexpr (RTYPE == INT64SXP) {
    const std::int64_t image = e.value > 0 ? e.value : ~e.value;
    if (image > 0 && image <= infinity_bits && denormals_kept()) {
      return e.value > 0 ? second_look(equal_image<false>{e.value}) : second_look(equal_image<true>{e.value});
    }
  }
#endif
  return second_look(equal_to<T>{e.value});
}

// Emits the position of every element equal to `value`.
template <int RTYPE, class Emit>
void scan_equal(SEXP x, R_xlen_t n, elt_t<RTYPE> value, Emit&& emit) {
  using T = elt_t<RTYPE>;
  for_each_hit<RTYPE>(x, n, [=](T v) { return (v == value) & !skipped(v); }, emit);
}

template <int RTYPE, bool Max>
SEXP all_extreme(SEXP x, R_xlen_t n) {
  extreme<elt_t<RTYPE>> e;
  if constexpr (RTYPE == LGLSXP) e = find_extreme_logical<Max>(x, n);
  else e = find_extreme<RTYPE, Max>(x, n);
  if (e.count == 0) return PROTECT(Rf_allocVector(INTSXP, 0));
  // Nothing past the last tie needs reading.
  return fill_positions(x, e.count, e.last + 1, [&](auto&& emit) {
    scan_equal<RTYPE>(x, e.last + 1, e.value, emit);
  });
}

// Index of the last extreme element, or -1 when every element is missing.
// A later element that ties the running value takes over.
template <int RTYPE, bool Max>
R_xlen_t last_extreme(SEXP x, R_xlen_t n) {
  using T = elt_t<RTYPE>;
  T run = start_value<T, Max>();
  R_xlen_t candidate = -1;
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      if (!skipped(p[i]) && ties_or_beats<Max>(p[i], run)) {
        run = p[i];
        candidate = start + i;
      }
    }
    return true;
  });
  return candidate;
}

// Logical vectors are walked from the end: the last element holding the
// sought value (TRUE for the maximum) wins; without one, the last element
// that is not NA, which then holds the other value.
template <bool Max>
R_xlen_t last_extreme_logical(SEXP x, R_xlen_t n) {
  const int wanted = Max ? TRUE : FALSE;
  R_xlen_t last_seen = -1, candidate = -1;
  for_blocks<LGLSXP, true>(x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = len - 1; i >= 0; --i) {
      if (p[i] == wanted) {
        candidate = start + i;
        return false;
      }
      if (last_seen < 0 && p[i] != NA_LOGICAL) last_seen = start + i;
    }
    return true;
  });
  return candidate >= 0 ? candidate : last_seen;
}

// In a vector R knows to be sorted without missing values (see
// sorted_without_na()) the extremes sit in a run at either end, found without
// reading the rest: the 0-based range [*from, *to] of elements equal to the
// first (at_start) or the last element.
template <int RTYPE>
inline elt_t<RTYPE> element(SEXP x, R_xlen_t i) {
  if constexpr (RTYPE == INTSXP) return INTEGER_ELT(x, i);
  else return REAL_ELT(x, i);
}

template <int RTYPE>
void end_run(SEXP x, R_xlen_t n, bool at_start, R_xlen_t* from, R_xlen_t* to) {
  interrupt_clock clock;  // a run can be the whole vector
  if (at_start) {
    const elt_t<RTYPE> v = element<RTYPE>(x, 0);
    R_xlen_t i = 1;
    for (; i < n && element<RTYPE>(x, i) == v; ++i) clock.tick(1);
    *from = 0;
    *to = i - 1;
  } else {
    const elt_t<RTYPE> v = element<RTYPE>(x, n - 1);
    R_xlen_t i = n - 2;
    for (; i >= 0 && element<RTYPE>(x, i) == v; --i) clock.tick(1);
    *from = i + 1;
    *to = n - 1;
  }
}

// The extreme's run in a vector known to be sorted, or false when x is not
// known to be sorted or may hold missing values.
template <bool Max>
bool sorted_extreme_run(SEXP x, R_xlen_t n, R_xlen_t* from, R_xlen_t* to) {
  bool increasing;
  if (!sorted_without_na(x, &increasing)) return false;
  if (TYPEOF(x) == INTSXP) end_run<INTSXP>(x, n, Max != increasing, from, to);
  else end_run<REALSXP>(x, n, Max != increasing, from, to);
  return true;
}

template <bool Max>
SEXP all_extreme_any(SEXP x, R_xlen_t n) {
  R_xlen_t from, to;
  if (sorted_extreme_run<Max>(x, n, &from, &to)) {
    return fill_positions(x, to - from + 1, to + 1, [&](auto&& emit) {
      for (R_xlen_t i = from; i <= to; ++i) emit(i + 1);
    });
  }
  if (is_integer64(x)) return all_extreme_located<INT64SXP, Max>(x, n);
  switch (TYPEOF(x)) {
  case LGLSXP: return all_extreme<LGLSXP, Max>(x, n);
  case INTSXP: return all_extreme<INTSXP, Max>(x, n);
  default: return all_extreme_located<REALSXP, Max>(x, n);
  }
}

template <bool Max>
R_xlen_t last_extreme_any(SEXP x, R_xlen_t n) {
  R_xlen_t from, to;
  if (sorted_extreme_run<Max>(x, n, &from, &to)) return to;
  if (is_integer64(x)) return last_equal<INT64SXP>(x, locate_extreme<INT64SXP, Max>(x, n));
  switch (TYPEOF(x)) {
  case LGLSXP: return last_extreme_logical<Max>(x, n);
  case INTSXP: return last_extreme<INTSXP, Max>(x, n);
  default: return last_equal<REALSXP>(x, locate_extreme<REALSXP, Max>(x, n));
  }
}

}  // namespace

extern "C" SEXP C_which_all_min_max(SEXP x, SEXP max) {
  const bool want_max = flag_value(max, "max") != 0;
  int nprot = 0;
  SEXP s = searched_vector(x, &nprot);
  R_xlen_t n = Rf_xlength(s);
  SEXP result;
  if (n == 0) {
    result = PROTECT(Rf_allocVector(INTSXP, 0));
  } else {
    result = want_max ? all_extreme_any<true>(s, n) : all_extreme_any<false>(s, n);
  }
  UNPROTECT(nprot + 1);
  return result;
}

extern "C" SEXP C_which_last_min_max(SEXP x, SEXP max) {
  const bool want_max = flag_value(max, "max") != 0;
  int nprot = 0;
  SEXP s = searched_vector(x, &nprot);
  R_xlen_t n = Rf_xlength(s);
  R_xlen_t candidate = n == 0 ? -1 : want_max ? last_extreme_any<true>(s, n) : last_extreme_any<false>(s, n);
  SEXP result;
  if (candidate < 0) {
    result = PROTECT(Rf_allocVector(INTSXP, 0));
  } else {
    result = PROTECT(scalar_position(candidate + 1));
    SEXP names = Rf_getAttrib(s, R_NamesSymbol);
    if (names != R_NilValue) {
      SEXP name = PROTECT(Rf_ScalarString(STRING_ELT(names, candidate)));
      Rf_setAttrib(result, R_NamesSymbol, name);
      UNPROTECT(1);
    }
  }
  UNPROTECT(nprot + 1);
  return result;
}
