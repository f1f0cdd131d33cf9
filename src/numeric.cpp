// Numeric properties: parity, whole numbers within a tolerance, and
// whether a vector holds only whole numbers, each exact on the bits of
// doubles whatever the floating-point flags of the build.
#include "kelvo.h"

#include <cmath>

using namespace kelvo;

namespace {

// A selector of is_even_odd: a logical or integer vector whose first element
// is read; NA counts as set.
int selector(SEXP s, const char* name) {
  if (TYPEOF(s) != LGLSXP && TYPEOF(s) != INTSXP)
    Rf_error("'%s' must be a logical or integer vector.", name);
  return flag_value(s, name);
}

// From 2^52 up every double is a whole number; below, a whole number
// converts to a 64-bit integer and back unchanged, and a - trunc(a) is
// exact. Nothing here rests on the floating-point environment or on
// arithmetic that an optimiser allowed to reassociate (-ffast-math) could
// fold. None of these helpers is meant for NaN or the infinities; callers
// test finiteness on the bits first.
constexpr double two52 = 4503599627370496.0;

// |v| below 2^52, or 0 for larger magnitudes (which are whole).
inline double below_two52(double v) {
  const double a = std::fabs(v);
  return a < two52 ? a : 0.0;
}

inline double trunc_small(double a) { return static_cast<double>(static_cast<std::int64_t>(a)); }

// Distance to the nearest whole number, in [0, 0.5]: |v - round(v)|, exactly.
// A half is 0.5 away whichever way it is rounded.
inline double whole_distance(double v) {
  const double a = below_two52(v);
  const double f = a - trunc_small(a);  // in [0, 1)
  return f < 0.5 ? f : 1.0 - f;         // 1 - f is exact from 0.5 up
}

#ifdef KELVO_SSE2
// The same, two lanes at a time. SSE2 converts no double lane to a 64-bit
// integer: below 2^52 adding and then subtracting 2^52 rounds a non-negative
// double to the nearest whole number (halves to even), exactly, as long as
// the optimiser does not see through it (opaque()). Lanes of NaN and the
// infinities come out as garbage, for the callers to mask on the bits.
inline __m128d abs_lanes(__m128d v) { return _mm_castsi128_pd(magnitude_bits(v)); }

inline __m128d nearest_whole(__m128d a) {
  const __m128d big = _mm_set1_pd(two52);
  return opaque(_mm_sub_pd(opaque(_mm_add_pd(a, big)), big));  // nor a - r into (a + 2^52) - ...
}

// min(a, 2^52) lane by lane. Every lane it moves (2^52 and up, the
// infinities, NaN, for which MINPD gives its second operand) is one the
// whole-number tests pass over, and 2^52 is whole.
inline __m128d at_most_two52(__m128d a) { return _mm_min_pd(a, _mm_set1_pd(two52)); }

inline __m128d whole_distance(__m128d v) {
  const __m128d a = at_most_two52(abs_lanes(v));  // zero from 2^52 up
  return abs_lanes(_mm_sub_pd(a, nearest_whole(a)));
}

// The lower 32 bits of each 64-bit lane of a, then of b: four lane masks
// (or 32-bit results) from two pairs.
inline __m128i halves(__m128d a, __m128d b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m128d finite_lanes(__m128d v) { return _mm_andnot_pd(nonfinite_lanes(v), _mm_castsi128_pd(_mm_set1_epi64x(-1))); }
#endif

// Parity of a finite double: 0 even, 1 odd, -1 not a whole number. Below 2^53
// a whole number converts to int64 exactly; from 2^53 up every double is even.
inline int parity(double v) {
  double a = std::fabs(v);
  if (a >= 2 * two52) return 0;
  std::int64_t i = static_cast<std::int64_t>(a);
  if (static_cast<double>(i) != a) return -1;
  return static_cast<int>(i & 1);
}

// The two whole-number tests of a double, each with an SSE2 form that is the
// scalar one lane by lane.

// Finite and not a whole number.
struct not_whole {
  bool operator()(double v) const {
    if (!is_finite_bits(v)) return false;
    const double a = below_two52(v);
    return trunc_small(a) != a;
  }
#ifdef KELVO_SSE2
  __m128d operator()(__m128d v) const {
    // Clamped rather than masked: a mask of the finite lanes below 2^52
    // took two steps more (bench/NOTES.md). Where -ffinite-math-only lets
    // gcc swap MINPD's operands, a NaN lane comes out a hit, and sends its
    // run to the exact test: slower, never wrong.
    const __m128d a = at_most_two52(abs_lanes(v));
    return _mm_cmpneq_pd(nearest_whole(a), a);
  }
#endif
};

// Finite and at least t away from the nearest whole number (t not NaN).
struct far_from_whole {
  double t;
  bool operator()(double v) const { return is_finite_bits(v) && whole_distance(v) >= t; }
#ifdef KELVO_SSE2
  __m128d operator()(__m128d v) const {
    return _mm_and_pd(finite_lanes(v), _mm_cmpge_pd(whole_distance(v), _mm_set1_pd(t)));
  }
#endif
};

// is_wholenumber() of doubles: TRUE where finite and closer than t to a
// whole number, FALSE where finite and not, NA where not finite. With SSE2,
// four elements at a time (gcc converts no double lane to an integer at
// -O2, so the scalar loop does not vectorise): the lane tests answer in
// full 64-bit masks, whose lower halves make four 32-bit results.
inline int whole_within(double v, double t) { return is_finite_bits(v) ? int(t > whole_distance(v)) : NA_LOGICAL; }

void whole_within_all(SEXP x, R_xlen_t n, int* out, double t) {
  for_blocks<REALSXP>(x, n, [&](const double* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    R_xlen_t i = 0;
#ifdef KELVO_SSE2
    const __m128d tt = _mm_set1_pd(t);
    for (; i + 4 <= len; i += 4) {
      const __m128d a = _mm_loadu_pd(p + i), b = _mm_loadu_pd(p + i + 2);
      const __m128i nonfinite = halves(full_lanes(nonfinite_lanes(a)), full_lanes(nonfinite_lanes(b)));
      const __m128i near = halves(_mm_cmpgt_pd(tt, whole_distance(a)), _mm_cmpgt_pd(tt, whole_distance(b)));
      const __m128i r = _mm_or_si128(_mm_and_si128(nonfinite, _mm_set1_epi32(NA_LOGICAL)),
                                     _mm_andnot_si128(nonfinite, _mm_and_si128(near, _mm_set1_epi32(1))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), r);
    }
#endif
    for (; i < len; ++i) o[i] = whole_within(p[i], t);
    return true;
  });
}

double tolerance(SEXP tol) {
  if (!Rf_isReal(tol) || Rf_length(tol) != 1) Rf_error("'tol' must be a numeric scalar.");
  return REAL_ELT(tol, 0);
}

void check_number(SEXP x) {
  if (!Rf_isNumber(x)) Rf_error("Input must be a logical, numeric or complex vector.");
}

// is_even() or is_odd() of doubles: 1 where the parity is the one asked for,
// 0 where it is the other, `fallback` where there is none (not finite, not
// whole). With SSE2, four elements at a time, as whole_within_all() takes
// them: a whole a = |v| below 2^53 is odd exactly when a / 2 (exact) is not
// whole, and from 2^53 up every double is even, as min(a / 2, 2^52) says.
inline int parity_of(double v, bool odd, int fallback) {
  const int p = is_finite_bits(v) ? parity(v) : -1;
  return p < 0 ? fallback : int(p == int(odd));
}

void parity_all(SEXP x, R_xlen_t n, int* out, bool odd, int fallback) {
  for_blocks<REALSXP>(x, n, [&](const double* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    R_xlen_t i = 0;
#ifdef KELVO_SSE2
    const __m128i none = _mm_set1_epi32(fallback), flip = _mm_set1_epi32(odd ? 0 : 1), one = _mm_set1_epi32(1);
    const __m128d half = _mm_set1_pd(0.5);
    auto no_parity = [](__m128d v) {  // not finite, or finite and not whole
      const __m128d c = at_most_two52(abs_lanes(v));
      return _mm_or_pd(full_lanes(nonfinite_lanes(v)), _mm_cmpneq_pd(nearest_whole(c), c));
    };
    auto odd_lanes = [&](__m128d v) {  // of a whole v
      const __m128d h = at_most_two52(_mm_mul_pd(abs_lanes(v), half));
      return _mm_cmpneq_pd(nearest_whole(h), h);
    };
    for (; i + 4 <= len; i += 4) {
      const __m128d a = _mm_loadu_pd(p + i), b = _mm_loadu_pd(p + i + 2);
      const __m128i bad = halves(no_parity(a), no_parity(b));
      const __m128i hit = _mm_xor_si128(_mm_and_si128(halves(odd_lanes(a), odd_lanes(b)), one), flip);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                       _mm_or_si128(_mm_and_si128(bad, none), _mm_andnot_si128(bad, hit)));
    }
#endif
    for (; i < len; ++i) o[i] = parity_of(p[i], odd, fallback);
    return true;
  });
}

// The logical result of an element-wise test: empty without names for an
// empty x, otherwise filled by fill(out) and given the names of x.
template <class Fill>
SEXP elementwise(SEXP x, Fill fill) {
  R_xlen_t n = Rf_xlength(x);
  SEXP result = PROTECT(Rf_allocVector(LGLSXP, n));
  if (n > 0) {
    fill(LOGICAL(result), n);
    copy_names(x, result);
  }
  UNPROTECT(1);
  return result;
}

}  // namespace

extern "C" SEXP C_is_even_odd(SEXP x, SEXP odd_, SEXP keep_na) {
  const bool odd = selector(odd_, "odd") != 0;
  const int fallback = selector(keep_na, "keep_na") != 0 ? NA_LOGICAL : FALSE;
  if (!Rf_isNumeric(x)) Rf_error("Input must be a logical or numeric vector.");

  return elementwise(x, [&](int* out, R_xlen_t n) {
    switch (kind_of(x)) {
    case LGLSXP: {
      // A logical NA has no parity and is never selected: keep_na plays no part.
      const int wanted = odd ? TRUE : FALSE;
      map_to_logical<LGLSXP>(x, n, out, [=](int v) { return int(v == wanted); });
      break;
    }
    case INTSXP:
      // The lowest two's-complement bit gives the parity of negatives too.
      map_to_logical<INTSXP>(x, n, out, [=](int v) {
        return v == NA_INTEGER ? fallback : int(((v & 1) != 0) == odd);
      });
      break;
    case INT64SXP:
      map_to_logical<INT64SXP>(x, n, out, [=](std::int64_t v) {
        return v == na_int64 ? fallback : int(((v & 1) != 0) == odd);
      });
      break;
    case REALSXP: parity_all(x, n, out, odd, fallback); break;
    }
  });
}

extern "C" SEXP C_is_integerish(SEXP x) {
  if (!Rf_isNumber(x)) Rf_error("Input must be a logical or numeric vector.");
  bool answer;
  switch (kind_of(x)) {
  case REALSXP: {
    // Non-finite elements are skipped; a finite one must be exactly whole,
    // whatever its magnitude.
    R_xlen_t n = Rf_xlength(x);
    answer = first_index<REALSXP>(x, n, not_whole()) == n;
    break;
  }
  case CPLXSXP: answer = false; break;
  default: answer = true; break;  // logical, integer and integer64
  }
  return Rf_ScalarLogical(answer);
}

// C_is_whole rejects on `d >= t` and C_is_wholenumber accepts on `t > d`.
// The two agree for every numeric t; a NaN tolerance would make both
// comparisons false, so C_is_whole then rejects nothing and
// C_is_wholenumber accepts nothing. Both say so before any comparison.

extern "C" SEXP C_is_whole(SEXP x, SEXP tol) {
  const double t = tolerance(tol);
  check_number(x);
  R_xlen_t n = Rf_xlength(x);
  bool answer;
  // A NaN tolerance makes every comparison false: nothing is rejected. Said
  // here, on the bits, so that no comparison with a NaN is left to compile.
  if (is_nan_bits(t)) return Rf_ScalarLogical(TRUE);
  switch (kind_of(x)) {
  case REALSXP:
    // With a positive tolerance only a number that is not whole can be far
    // from whole: runs of whole numbers pass the cheaper test alone.
    answer = (t > 0 ? first_index<REALSXP>(x, n, not_whole(), far_from_whole{t})
                    : first_index<REALSXP>(x, n, far_from_whole{t})) == n;
    break;
  case CPLXSXP:
    answer = first_index<CPLXSXP>(x, n, [=](Rcomplex v) {
               return is_finite_bits(v.r) && is_finite_bits(v.i) &&
                      (whole_distance(v.r) >= t || whole_distance(v.i) >= t);
             }) == n;
    break;
  default: answer = true; break;  // logical, integer and integer64
  }
  return Rf_ScalarLogical(answer);
}

extern "C" SEXP C_is_wholenumber(SEXP x, SEXP tol) {
  double t = tolerance(tol);
  check_number(x);
  // A NaN tolerance accepts no finite element, as -Inf does; -Inf compares.
  if (is_nan_bits(t)) t = R_NegInf;
  return elementwise(x, [&](int* out, R_xlen_t n) {
    // Logical and integer values (64-bit ones too) are whole; only NA is
    // left undecided.
    auto whole_unless = [](auto na) { return [=](decltype(na) v) { return v == na ? NA_LOGICAL : TRUE; }; };
    switch (kind_of(x)) {
    case LGLSXP: map_to_logical<LGLSXP>(x, n, out, whole_unless(NA_INTEGER)); break;
    case INTSXP: map_to_logical<INTSXP>(x, n, out, whole_unless(NA_INTEGER)); break;
    case INT64SXP: map_to_logical<INT64SXP>(x, n, out, whole_unless(na_int64)); break;
    case REALSXP: whole_within_all(x, n, out, t); break;
    case CPLXSXP:
      map_to_logical<CPLXSXP>(x, n, out, [=](Rcomplex v) {
        if (!is_finite_bits(v.r) || !is_finite_bits(v.i)) return NA_LOGICAL;
        return int(t > whole_distance(v.r) && t > whole_distance(v.i));
      });
      break;
    }
  });
}

// The R functions' short way for what most calls give: numbers without
// attributes, whose answer is the routine's as it stands, and a flag or a
// tolerance the R function would take as it is. NULL for anything else,
// which the R function checks and shapes itself. The checks cost a short
// call nothing beside R's own.
namespace {
bool plain_numbers(SEXP x, bool logical_too, bool complex_too) {
  const int type = TYPEOF(x);
  return !has_attributes(x) && (type == INTSXP || type == REALSXP || (logical_too && type == LGLSXP) ||
                                (complex_too && type == CPLXSXP));
}
}  // namespace

// is_even() or is_odd() (`odd` TRUE) of integers or doubles, keep_na one
// TRUE or FALSE. (A logical vector's NA under keep_na is the R function's.)
extern "C" SEXP C_parity_plain(SEXP x, SEXP odd, SEXP keep_na) {
  if (!plain_numbers(x, false, false) || TYPEOF(keep_na) != LGLSXP || XLENGTH(keep_na) != 1 ||
      LOGICAL_ELT(keep_na, 0) == NA_LOGICAL)
    return R_NilValue;
  return C_is_even_odd(x, odd, keep_na);
}

// is_whole(), or is_wholenumber() when `each` is TRUE, of numbers (complex
// ones too), tol one double, zero or more.
extern "C" SEXP C_whole_plain(SEXP x, SEXP tol, SEXP each) {
  if (!plain_numbers(x, true, true) || TYPEOF(tol) != REALSXP || XLENGTH(tol) != 1 || has_attributes(tol))
    return R_NilValue;
  const double t = REAL_ELT(tol, 0);
  if (is_nan_bits(t) || t < 0) return R_NilValue;  // NaN told on its bits, whatever the build assumes
  return LOGICAL_ELT(each, 0) == TRUE ? C_is_wholenumber(x, tol) : C_is_whole(x, tol);
}
