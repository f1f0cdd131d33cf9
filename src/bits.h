// Bit tests of doubles and 64-bit integers, one element at a time and, with
// SSE2, two lanes at a time: what every scan's test is made of. No R here.
#ifndef KELVO_BITS_H
#define KELVO_BITS_H

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) && defined(__GNUC__) && !defined(KELVO_PORTABLE)
#include <emmintrin.h>
#endif

namespace kelvo {

// Doubles, judged on the bits of their upper and lower 32-bit words: h holds
// the sign, the 11 exponent bits and the top of the fraction. 32-bit integer
// tests vectorise on every x86-64 (64-bit compares need SSE4.1) and do not
// depend on the floating-point environment.

inline std::uint64_t bits_of(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// Exponent all ones and fraction non-zero: R's NA_real_ and every other NaN.
inline bool is_nan_bits(double v) {
  std::uint64_t u = bits_of(v);
  std::uint32_t h = static_cast<std::uint32_t>(u >> 32) & 0x7FFFFFFFu;
  std::uint32_t l = static_cast<std::uint32_t>(u);
  return (h | (l != 0)) > 0x7FF00000u;
}

// Exponent not all ones: neither NaN nor an infinity (what R_finite says).
inline bool is_finite_bits(double v) {
  std::uint32_t h = static_cast<std::uint32_t>(bits_of(v) >> 32);
  return (h & 0x7FF00000u) != 0x7FF00000u;
}

// Every test of NaN or infinity goes through these bits, never through a
// floating-point comparison: a user who builds packages with -ffast-math
// (or -Ofast) tells the compiler that no NaN or infinity exists, and it then
// folds v != v to false and may answer a comparison with a NaN either way.
// Integer operations keep their meaning under any flags. Doubles are only
// compared with each other once both are known not to be NaN.

// ---------------------------------------------------------------------------
// Lanes. At -O2 gcc vectorises loops over 32-bit lanes but not reductions
// over doubles, so tests of doubles (and of integer64) carry an SSE2 form
// too, used on x86-64; the portable loop stays for other targets, and
// -DKELVO_PORTABLE takes it everywhere (CI tests such a build).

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

}  // namespace kelvo

#endif  // KELVO_BITS_H
