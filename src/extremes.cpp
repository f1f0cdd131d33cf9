// The extremes: every position of the largest or smallest value, or the
// last one, of logical, integer, double and integer64 vectors (others are
// searched as R's coercion to double gives them). A vector R knows to be
// sorted is read at its ends alone.
#include "extremes.h"

using namespace kelvo;

namespace {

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
      if (missing(v)) continue;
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

// The extreme of the run of run_length doubles at q, NaN passed over.
template <bool Max>
inline double run_extreme(const double* q) {
#ifdef KELVO_SSE2
  return lanes_extreme<Max, run_length>(q, start_value<double, Max>());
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

// Whether an element of the run at q could tie or beat `best`, the extreme
// so far (start_value() before any); if so, *m is the run's extreme.
// `lanes` allows the images above.
template <bool Max>
inline bool run_reaching(const std::int64_t* q, std::int64_t best, bool lanes, std::int64_t* m) {
#ifdef KELVO_INT64_LANES
  if (lanes) {
    bool taken = false, reached;
    if (Max) {
      reached = best > 0 ? reach_by_image<false, 0, true, run_length>(q, best, &taken, m)
                         : reach_by_image<true, 0, false, run_length>(q, best, &taken, m);
    } else {
      reached = best > 0 ? reach_by_image<false, -1, false, run_length>(q, best, &taken, m)
                         : reach_by_image<true, 1, true, run_length>(q, best, &taken, m);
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
      if (!missing(p[b])) take(p[b], start + b, start + b + 1);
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

// The test of the second look, with lane forms: where the extreme occurs
// far apart (a vector of few distinct values, say) that look reads most of
// the vector again. `value` is never missing (see all_extreme_located()).
template <class T> struct equal_to {
  T value;
  bool operator()(T v) const { return equals(v, value); }
#ifdef KELVO_SSE2
  template <class U = T, class = std::enable_if_t<std::is_same_v<U, double>>>
  __m128d operator()(__m128d v) const {
    return equal_double_lanes(v, value);
  }
  template <class U = T, class = std::enable_if_t<std::is_same_v<U, std::int64_t>>>
  __m128d operator()(__m128i v) const {
    return equal_lanes(v, _mm_set1_epi64x(value));
  }
#endif
};

template <int RTYPE, bool Max>
SEXP all_extreme_located(SEXP x, R_xlen_t n) {
  using T = elt_t<RTYPE>;
  const located<T> e = locate_extreme<RTYPE, Max>(x, n);
  // The maximum of integer64 elements that are all NA is NA, the start value.
  if (e.from < 0 || missing(e.value)) return Rf_allocVector(INTSXP, 0);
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
  for_each_hit<RTYPE>(x, n, [=](T v) { return (v == value) & !missing(v); }, emit);
}

template <int RTYPE, bool Max>
SEXP all_extreme(SEXP x, R_xlen_t n) {
  extreme<elt_t<RTYPE>> e;
  if constexpr (RTYPE == LGLSXP) e = find_extreme_logical<Max>(x, n);
  else e = find_extreme<RTYPE, Max>(x, n);
  if (e.count == 0) return Rf_allocVector(INTSXP, 0);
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
      if (!missing(p[i]) && ties_or_beats<Max>(p[i], run)) {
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

// Element i of an integer or double vector, read through R's accessor
// (ALTREP-aware), for the few elements at either end of a sorted vector.
template <int RTYPE>
inline elt_t<RTYPE> element(SEXP x, R_xlen_t i) {
  if constexpr (RTYPE == INTSXP) return INTEGER_ELT(x, i);
  else return REAL_ELT(x, i);
}

// In a vector R knows to be sorted without missing values (see
// sorted_without_na()) the extremes sit in a run at either end, found without
// reading the rest: the 0-based range [*from, *to] of elements equal to the
// first (at_start) or the last element.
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

// x is logical, integer, double or integer64 (searched_vector()).
template <bool Max>
SEXP all_extreme_any(SEXP x, R_xlen_t n) {
  R_xlen_t from, to;
  if (sorted_extreme_run<Max>(x, n, &from, &to)) {
    return fill_positions(x, to - from + 1, to + 1, [&](auto&& emit) {
      for (R_xlen_t i = from; i <= to; ++i) emit(i + 1);
    });
  }
  switch (kind_of(x)) {
  case LGLSXP: return all_extreme<LGLSXP, Max>(x, n);
  case INTSXP: return all_extreme<INTSXP, Max>(x, n);
  case INT64SXP: return all_extreme_located<INT64SXP, Max>(x, n);
  default: return all_extreme_located<REALSXP, Max>(x, n);
  }
}

template <bool Max>
R_xlen_t last_extreme_any(SEXP x, R_xlen_t n) {
  R_xlen_t from, to;
  if (sorted_extreme_run<Max>(x, n, &from, &to)) return to;
  switch (kind_of(x)) {
  case LGLSXP: return last_extreme_logical<Max>(x, n);
  case INTSXP: return last_extreme<INTSXP, Max>(x, n);
  case INT64SXP: return last_equal<INT64SXP>(x, locate_extreme<INT64SXP, Max>(x, n));
  default: return last_equal<REALSXP>(x, locate_extreme<REALSXP, Max>(x, n));
  }
}

}  // namespace

extern "C" SEXP C_which_all_min_max(SEXP x, SEXP max) {
  const bool want_max = flag_value(max, "max") != 0;
  SEXP s = PROTECT(searched_vector(x));
  R_xlen_t n = Rf_xlength(s);
  SEXP result = n == 0 ? Rf_allocVector(INTSXP, 0) : want_max ? all_extreme_any<true>(s, n) : all_extreme_any<false>(s, n);
  UNPROTECT(1);
  return result;
}

extern "C" SEXP C_which_last_min_max(SEXP x, SEXP max) {
  const bool want_max = flag_value(max, "max") != 0;
  SEXP s = PROTECT(searched_vector(x));
  R_xlen_t n = Rf_xlength(s);
  R_xlen_t candidate = n == 0 ? -1 : want_max ? last_extreme_any<true>(s, n) : last_extreme_any<false>(s, n);
  SEXP result = candidate < 0 ? Rf_allocVector(INTSXP, 0) : named_position(s, candidate);
  UNPROTECT(1);
  return result;
}
