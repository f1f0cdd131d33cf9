// Lanes: the bit tests of bits.h, and the extremes' reductions, two
// elements at a time with SSE2. At -O2 gcc vectorises loops over 32-bit
// lanes but not reductions over doubles, so tests of doubles (and of
// integer64) carry an SSE2 form too, used on x86-64; the portable loop
// stays for other targets, and -DKELVO_PORTABLE takes it everywhere (CI
// tests such a build). No R here.
#ifndef KELVO_LANES_H
#define KELVO_LANES_H

#include <cstring>
#include <type_traits>
#include <utility>

#include "bits.h"

#if defined(__SSE2__) && defined(__GNUC__) && !defined(KELVO_PORTABLE)
#include <emmintrin.h>
#endif

namespace kelvo {

#if defined(__SSE2__) && defined(__GNUC__) && !defined(KELVO_PORTABLE)
#define KELVO_SSE2 1
// A test has lanes for doubles when it takes an __m128d, for integer64 when
// it takes an __m128i. (The void cast keeps the vector type, whose
// attributes a template argument would drop with a warning, out of the
// template arguments.)
template <class Pred, class = void> struct has_double_lanes : std::false_type {};
template <class Pred>
struct has_double_lanes<Pred, decltype(static_cast<void>(std::declval<const Pred&>()(_mm_setzero_pd())))>
    : std::true_type {};
template <class Pred, class = void> struct has_int64_lanes : std::false_type {};
template <class Pred>
struct has_int64_lanes<Pred, decltype(static_cast<void>(std::declval<const Pred&>()(_mm_setzero_si128())))>
    : std::true_type {};

template <class T, class Pred>
constexpr bool has_lanes = (std::is_same_v<T, double> && has_double_lanes<Pred>::value) ||
                           (std::is_same_v<T, std::int64_t> && has_int64_lanes<Pred>::value);

// The test of the two elements at q.
template <class T, class Pred>
inline __m128d lanes_at(const T* q, const Pred& hit) {
  if constexpr (std::is_same_v<T, double>) return hit(_mm_loadu_pd(q));
  else return hit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
}
#endif

#ifdef KELVO_SSE2
// The bit tests two lanes at a time. A lane form of a test answers in the
// sign bit of each 64-bit lane (set where the element hits), which is what
// _mm_movemask_pd reads; the lane forms combine with and, or and andnot.
// With the sign cleared, a double's bits as an integer exceed those of
// infinity exactly when it is a NaN, and reach them exactly when it is not
// finite: adding the complement of either bound carries into the sign bit.
inline __m128i magnitude_bits(__m128d v) {
  return _mm_and_si128(_mm_castpd_si128(v), _mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
}
inline __m128d nan_lanes(__m128d v) {
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  return _mm_castsi128_pd(_mm_add_epi64(magnitude_bits(v), _mm_set1_epi64x(0x000FFFFFFFFFFFFF)));
#else
  return _mm_cmpunord_pd(v, v);  // one instruction, where the compiler may not assume NaN away
#endif
}
inline __m128d nonfinite_lanes(__m128d v) {
  return _mm_castsi128_pd(_mm_add_epi64(magnitude_bits(v), _mm_set1_epi64x(0x0010000000000000)));
}
// All ones in the lanes whose sign bit is set, zero elsewhere.
inline __m128d full_lanes(__m128d sign) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_srai_epi32(_mm_castpd_si128(sign), 31), 0xF5));
}
// 64-bit integers equal to `value`: SSE2 compares 32 bits at a time, and a
// lane is equal when both its halves are.
inline __m128d equal_lanes(__m128i v, __m128i value) {
  const __m128i halves = _mm_cmpeq_epi32(v, value);
  return _mm_castsi128_pd(_mm_and_si128(halves, _mm_slli_epi64(halves, 32)));
}
inline __m128d na_int64_lanes(__m128i v) { return equal_lanes(v, _mm_set1_epi64x(INT64_MIN)); }
// The value unchanged, hidden from the optimiser: what it cannot see it
// cannot fold, so (a + 2^52) - 2^52 stays a rounding under -ffast-math.
inline __m128d opaque(__m128d v) {
  __asm__("" : "+x"(v));
  return v;
}
#endif


// ---------------------------------------------------------------------------
// The extremes in lanes (extremes.cpp).

#ifdef KELVO_SSE2
// The elements at q, for the extreme of doubles: maxpd and minpd return
// their second operand, the running value, when either is NaN, so a NaN is
// passed over. Under -ffinite-math-only gcc takes them to be commutative and
// may swap their operands, so there the NaN lanes are replaced by `start`
// (the extreme's start value, which every element ties or beats) first, on
// their bits.
inline __m128d load_for_extreme(const double* q, double start) {
  const __m128d v = _mm_loadu_pd(q);
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  const __m128d nan = full_lanes(nan_lanes(v));
  return _mm_or_pd(_mm_andnot_pd(nan, v), _mm_and_pd(nan, _mm_set1_pd(start)));
#else
  (void)start;
  return v;
#endif
}

// The largest (Max) or smallest of the N doubles at q that are not NaN, or
// `start` when none beats it.
template <bool Max, int N>
inline double lanes_extreme(const double* q, double start) {
  __m128d a = _mm_set1_pd(start), b = a;
  for (int k = 0; k < N; k += 4) {
    if constexpr (Max) {
      a = _mm_max_pd(load_for_extreme(q + k, start), a);
      b = _mm_max_pd(load_for_extreme(q + k + 2, start), b);
    } else {
      a = _mm_min_pd(load_for_extreme(q + k, start), a);
      b = _mm_min_pd(load_for_extreme(q + k + 2, start), b);
    }
  }
  a = Max ? _mm_max_pd(a, b) : _mm_min_pd(a, b);
  b = _mm_unpackhi_pd(a, a);
  return _mm_cvtsd_f64(Max ? _mm_max_sd(a, b) : _mm_min_sd(a, b));
}

// Doubles equal to `value`, which is not NaN: a NaN fails the comparison;
// only where the compiler may assume NaN away are NaN lanes cleared, by
// their bits.
inline __m128d equal_double_lanes(__m128d v, double value) {
  const __m128d equal = _mm_cmpeq_pd(v, _mm_set1_pd(value));
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  return _mm_andnot_pd(nan_lanes(v), equal);
#else
  return equal;
#endif
}
#endif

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

inline bool denormals_kept() { return (_mm_getcsr() & 0x8040) == 0; }  // neither DAZ nor FTZ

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

// The extreme image of the N elements at q, from `start`, or false when
// the flag was raised.
template <bool Flip, int Add, bool Larger, int N>
inline bool image_extreme(const std::int64_t* q, std::int64_t start, std::int64_t* image) {
  auto step = [](__m128d run, __m128i w) {
    return Larger ? _mm_max_pd(_mm_castsi128_pd(w), run) : _mm_min_pd(_mm_castsi128_pd(w), run);
  };
  // What leaves the range: Larger, an image at or past the bits of infinity,
  // seen in the largest of the top 16 bits; otherwise a negative one, seen
  // in the sign bits of all the images or'ed together.
  auto gather = [](__m128i seen, __m128i w) { return Larger ? _mm_max_epi16(seen, w) : _mm_or_si128(seen, w); };
  auto load = [&](int k) {
    return image_lanes<Flip, Add>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k)));
  };
  __m128d a = _mm_castsi128_pd(_mm_set1_epi64x(start)), b = a;
  __m128i f = _mm_setzero_si128(), g = f;
  // Two running values of four steps an iteration: each step but the last
  // lands in the register of the image it took (maxpd and minpd overwrite
  // their first operand), so only the last is moved back, and the loop
  // keeps within the sixteen SSE registers.
  for (int k = 0; k < N; k += 16) {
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
// of the N at q reaches `best`, else *m is their extreme (which reaches it).
// *taken tells whether the images could answer at all.
template <bool Flip, int Add, bool Larger, int N>
inline bool reach_by_image(const std::int64_t* q, std::int64_t best, bool* taken, std::int64_t* m) {
  const std::int64_t target = image_of<Flip, Add>(best);
  if (Larger ? target < 1 || target > infinity_bits : target < 0 || target >= infinity_bits) return false;
  const std::int64_t start = Larger ? target - 1 : target + 1;
  std::int64_t image;
  if (!image_extreme<Flip, Add, Larger, N>(q, start, &image)) return false;
  *taken = true;
  if (image == start) return false;
  // The inverse of image_of().
  *m = static_cast<std::int64_t>((static_cast<std::uint64_t>(image) - static_cast<std::uint64_t>(std::int64_t(Add))) ^
                                 (Flip ? ~std::uint64_t(0) : 0));
  return true;
}

// Equality to an integer64 `value`, never NA, through the double
// comparison, on the images v (Flip false, for a positive value) or ~v (for
// a negative one): where value's image has the bits of a double that is
// neither zero nor NaN, an image equals it as a double exactly when their
// bits are equal.
template <bool Flip> struct equal_image {
  std::int64_t value;
  bool operator()(std::int64_t v) const { return v == value; }
  __m128d operator()(__m128i v) const {
    const __m128i w = Flip ? _mm_xor_si128(v, _mm_set1_epi64x(-1)) : v;
    return _mm_cmpeq_pd(_mm_castsi128_pd(w), _mm_castsi128_pd(_mm_set1_epi64x(Flip ? ~value : value)));
  }
};
#endif

// The smallest and largest of `count` (a multiple of 4) 32-bit integers at
// p, folded into *lo and *hi, NA (INT_MIN) left out of the smallest (taken
// for INT_MAX there) and never raising the largest: four lanes at a time
// with SSE2 (whose compares and masks stand in for SSE4.1's min and max),
// one at a time otherwise.
inline void int_lanes_range(const int* p, std::int64_t count, int* lo, int* hi) {
#ifdef KELVO_SSE2
  const __m128i na = _mm_set1_epi32(INT_MIN), na_to_max = _mm_set1_epi32(INT_MIN ^ INT_MAX);
  __m128i l = _mm_set1_epi32(*lo), h = _mm_set1_epi32(*hi);
  for (std::int64_t i = 0; i < count; i += 4) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    const __m128i bigger = _mm_cmpgt_epi32(v, h);
    h = _mm_or_si128(_mm_and_si128(bigger, v), _mm_andnot_si128(bigger, h));
    v = _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi32(v, na), na_to_max));
    const __m128i smaller = _mm_cmplt_epi32(v, l);
    l = _mm_or_si128(_mm_and_si128(smaller, v), _mm_andnot_si128(smaller, l));
  }
  int ls[4], hs[4];
  std::memcpy(ls, &l, sizeof ls);
  std::memcpy(hs, &h, sizeof hs);
  for (int k = 0; k < 4; ++k) {
    *lo = ls[k] < *lo ? ls[k] : *lo;
    *hi = hs[k] > *hi ? hs[k] : *hi;
  }
#else
  int l = *lo, h = *hi;
  for (std::int64_t i = 0; i < count; ++i) {
    int v = p[i];
    h = v > h ? v : h;
    v = v == INT_MIN ? INT_MAX : v;
    l = v < l ? v : l;
  }
  *lo = l;
  *hi = h;
#endif
}

}  // namespace kelvo

#endif  // KELVO_LANES_H
