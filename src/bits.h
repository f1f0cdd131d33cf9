// Bit tests of doubles and 64-bit integers, one element at a time: what
// every scan's test is made of (lanes.h holds their forms two lanes at a
// time). No R here.
#ifndef KELVO_BITS_H
#define KELVO_BITS_H

#include <climits>
#include <cstdint>
#include <cstring>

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
// compared with each other once both are known not to be NaN, but where a
// comparison alone passes a NaN over (a NaN compares false with everything,
// as IEEE says) in a hot loop that a test of the bits would slow: such a
// loop relies on it where the build keeps IEEE's rules (nan_compares_false)
// and tests the bits as well under -ffast-math, which defines __FAST_MATH__.
#ifdef __FAST_MATH__
constexpr bool nan_compares_false = false;
#else
constexpr bool nan_compares_false = true;
#endif

}  // namespace kelvo

#endif  // KELVO_BITS_H
