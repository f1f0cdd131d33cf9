// The rules of the extremes, shared by the whole vector's (extremes.cpp)
// and every group's (extremes_by.cpp): missing values never count, neither
// as the extreme nor as a match (missing(), scans.h, passes them over
// before any comparison); -0 == +0, as IEEE says; the maximum starts from
// the smallest value of the type and the minimum from the largest, so that
// every element that is not missing beats or ties the start.
#ifndef KELVO_EXTREMES_H
#define KELVO_EXTREMES_H

#include "kelvo.h"

namespace kelvo {

// The vector searched: x itself when it is logical, integer or double (and
// not a factor), otherwise R's coercion of x to double, so factors are
// searched by their codes and strings by their numeric values.
inline SEXP searched_vector(SEXP x) { return Rf_isNumeric(x) ? x : Rf_coerceVector(x, REALSXP); }

// (A comparison of doubles passes a NaN over by itself where the build
// keeps IEEE's rules: nan_compares_false, bits.h.)
// Whether v, which may be missing, equals `value`, which is not.
template <class T> inline bool equals(T v, T value) {
  if constexpr (std::is_same_v<T, double> && nan_compares_false) return v == value;
  else return !missing(v) && v == value;
}

template <class T, bool Max> constexpr T start_value();
template <> constexpr int start_value<int, true>() { return -2147483647 - 1; }
template <> constexpr int start_value<int, false>() { return 2147483647; }
template <> constexpr std::int64_t start_value<std::int64_t, true>() { return INT64_MIN; }
template <> constexpr std::int64_t start_value<std::int64_t, false>() { return INT64_MAX; }
template <> inline double start_value<double, true>() { return R_NegInf; }
template <> inline double start_value<double, false>() { return R_PosInf; }

// Whether v, not missing, replaces the running value `run`: when it beats
// it (every position of the extreme), or ties or beats it (the last).
template <bool Max, class T> inline bool beats(T v, T run) { return Max ? v > run : v < run; }
template <bool Max, class T> inline bool ties_or_beats(T v, T run) { return Max ? v >= run : v <= run; }

// Whether v, which may be missing, ties or beats `run`: a NaN never;
// NA, the smallest integer (integer64), only the start of a maximum,
// which it equals and leaves as it is, so that only a minimum of integers
// must pass NA over.
template <bool Max, class T> inline bool present_reaches(T v, T run) {
  constexpr bool is_double = std::is_same_v<T, double>;
  if constexpr (is_double ? nan_compares_false : Max) return ties_or_beats<Max>(v, run);
  else return !missing(v) && ties_or_beats<Max>(v, run);
}

}  // namespace kelvo

#endif  // KELVO_EXTREMES_H
