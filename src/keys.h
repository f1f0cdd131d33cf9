// What "equal" means for the repeated values, R's rules (src/main/unique.c)
// stated once, and the keys and hashes that carry them: equal values are
// exactly the equal keys.
#ifndef KELVO_KEYS_H
#define KELVO_KEYS_H

#include "kelvo.h"

namespace kelvo {

// Equality, as R's duplicate detection has it (unique.c): integers, logicals
// and raw bytes by value, NA equal to NA; doubles by value with 0 == -0,
// every NA equal to every NA and every other NaN equal to every other NaN
// (R's NA is the NaN whose low word is 1954, whatever its other bits); a
// complex number is NA when either part is, and otherwise equal part by part
// under the double rules; integer64 values by their 64 bits, nothing folded
// (its NA is one value among the others). Each value is mapped to a key, its
// bits after those folds, so that equal values are exactly the equal keys.
//
// Rows and plain lists are compared as identical() compares them, which
// differs in one place: it takes a complex number part by part, each part
// under the double rules, where a complex vector's duplicated() takes a
// number with an NA part for NA, whatever the other part (row_key below).

constexpr std::uint64_t na_key = 0x7FF00000000007A2u;   // R's NA_real_
constexpr std::uint64_t nan_key = 0x7FF8000000000000u;  // R's NaN

inline bool is_r_na(double v) {
  return is_nan_bits(v) && static_cast<std::uint32_t>(bits_of(v)) == 1954u;
}

// (On the bits alone: under -ffast-math a NaN may compare equal to 0.) With
// the sign shifted out, zeros are 0 and NaNs lie above the infinities; one
// test lets every other value through.
inline std::uint64_t double_key(double v) {
  const std::uint64_t u = bits_of(v), unsigned_bits = u << 1;
  if (unsigned_bits - 1 < 0xFFE0000000000000u) return u;  // neither a zero nor a NaN
  if (unsigned_bits == 0) return 0;                        // +0 for -0 too
  return static_cast<std::uint32_t>(u) == 1954u ? na_key : nan_key;
}

struct complex_key {
  std::uint64_t r, i;
  bool operator==(const complex_key& o) const { return r == o.r && i == o.i; }
};

inline complex_key key_of(Rcomplex v) {
  if (is_r_na(v.r) || is_r_na(v.i)) return {na_key, na_key};
  return {double_key(v.r), double_key(v.i)};
}
inline std::uint64_t key_of(double v) { return double_key(v); }
inline std::uint32_t key_of(int v) { return static_cast<std::uint32_t>(v); }
inline std::uint64_t key_of(std::int64_t v) { return static_cast<std::uint64_t>(v); }  // all 64 bits
inline std::uintptr_t key_of(SEXP v) { return reinterpret_cast<std::uintptr_t>(v); }
inline std::uint32_t key_of(Rbyte v) { return v; }

// The key of an element along a row or inside a list element (identical()).
template <class T> inline auto row_key(T v) { return key_of(v); }
inline complex_key row_key(Rcomplex v) { return {double_key(v.r), double_key(v.i)}; }

// Hashes, whose top bits choose a value's slot. A 32-bit key (an integer,
// a logical, a byte) is multiplied by 2^64 / phi, which spreads runs of
// consecutive integers evenly over the slots (Fibonacci hashing).
//
// A 64-bit key (a double, an integer64, a string's address) is multiplied
// by the same to 128 bits, and the two halves of the product XORed. A
// double varies in its top bits (sign, exponent, the first bits of the
// fraction), and a whole number or a short decimal leaves its low bits zero:
// in a 64-bit product those top bits reach the hash's top bits through a
// few low bits of the multiplier only, and doubles of a few thousand whole
// numbers crowded into runs of taken slots, walked far longer than values
// drawn at random (bench/NOTES.md). The high half of the product takes
// every bit of the key through every bit of the multiplier.
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15u;

inline std::uint64_t folded_product(std::uint64_t k) {
#if defined(__SIZEOF_INT128__) && !defined(KELVO_PORTABLE)
  __extension__ typedef unsigned __int128 wide;  // a GNU extension, said so for -Wpedantic
  const wide p = static_cast<wide>(k) * golden;
  return static_cast<std::uint64_t>(p >> 64) ^ static_cast<std::uint64_t>(p);
#else
  // The high half from 32-bit halves, for compilers without 128-bit integers.
  const std::uint64_t a = k & 0xFFFFFFFFu, b = k >> 32, c = golden & 0xFFFFFFFFu, d = golden >> 32;
  const std::uint64_t ac = a * c, ad = a * d, bc = b * c, bd = b * d;
  const std::uint64_t middle = (ac >> 32) + (ad & 0xFFFFFFFFu) + (bc & 0xFFFFFFFFu);
  const std::uint64_t high = bd + (ad >> 32) + (bc >> 32) + (middle >> 32);
  return high ^ (k * golden);
#endif
}
inline std::uint64_t hash_of(std::uint64_t k) { return folded_product(k); }
inline std::uint64_t hash_of(std::uint32_t k) { return k * golden; }
inline std::uint64_t hash_of(const complex_key& k) { return hash_of(k.r ^ hash_of(k.i)); }

// The hash of a table read from memory (table.h), one 64-bit multiply of
// the key with its high half folded in first. It cannot spread every set
// of keys as evenly, but it spreads arithmetic progressions of doubles
// better than chance at those sizes, where the folded product's second
// multiply showed in the time of random values and progressions alike
// (bench/NOTES.md).
inline std::uint64_t memory_hash_of(std::uint64_t k) { return (k ^ k >> 32) * golden; }
inline std::uint64_t memory_hash_of(std::uint32_t k) { return hash_of(k); }  // alike in both tables
inline std::uint64_t memory_hash_of(const complex_key& k) { return memory_hash_of(k.r ^ memory_hash_of(k.i)); }

// How an element becomes its key: for a vector's duplicated(), or along a
// row (identical()).
struct vector_keys {
  template <class T> auto operator()(T v) const { return key_of(v); }
};
struct row_keys {
  template <class T> auto operator()(T v) const { return row_key(v); }
};

// The key of element j of x (0-based), for the comparisons: read in place,
// or a region of one element when x has no data pointer (lazy ALTREP).
// touch(j) fetches the element ahead of its comparison.
template <int RTYPE, class Keys = vector_keys> struct element_keys {
  SEXP x;
  const elt_t<RTYPE>* data;
  explicit element_keys(SEXP v) : element_keys(v, DATAPTR_OR_NULL(v)) {}
  element_keys(SEXP v, const void* d) : x(v), data(static_cast<const elt_t<RTYPE>*>(d)) {}
  auto operator()(R_xlen_t j) const {
    elt_t<RTYPE> v;
    if (data != nullptr) v = data[j];
    else rvec<RTYPE>::region(x, j, 1, &v);
    return Keys()(v);
  }
  void touch(R_xlen_t j) const {
    if (data != nullptr) prefetch(data + j);
  }
};

}  // namespace kelvo

#endif  // KELVO_KEYS_H
