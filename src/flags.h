// The flags of the repeated elements of a vector, computed here in one of
// several ways by what the vector holds: the layer under the repeated-value
// routines and the rows.
#ifndef KELVO_FLAGS_H
#define KELVO_FLAGS_H

#include "engine.h"

namespace kelvo {

// Fills flags (n of them) with R's answer for x, computed here; false when
// the type of x leaves the answer to R's duplicated() (lists go to
// list_flags()).
bool compiled_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config);

// Whether the integers (or logicals) of x span a narrow range: up to twice
// their number, or any range up to 2^16, a table over which is no larger
// than a flag per element. The range is checked after every run of
// elements, so that integers spread wide cost a run, not a pass. Gives the
// smallest and largest values (lo > hi when all are NA) and the NAs.
template <int RTYPE>
bool narrow_range(SEXP x, R_xlen_t n, int* lo, int* hi, R_xlen_t* nas);

// The first positions (1-based) of the values of x's elements, by R's
// equality, computed here as compiled_flags() computes the flags; false
// where it leaves them to R, and for more than 2147483647 elements.
bool compiled_firsts(SEXP x, R_xlen_t n, int* firsts, const call_config& config);

// The flags of an integer vector: counted over a narrow range, else hashed.
void integer_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config);

// In a vector that R knows to be sorted and free of NA and NaN (a compact
// sequence, or what sort() returned; see sorted_without_na()), equal values
// stand next to each other: an element is repeated when it equals a
// neighbour. Calls hit(i, value) for the 0-based index of each repeated
// element, in order, deciding each one on reading the next, so that no
// flags are kept: 1:n, which cannot repeat, costs a read and nothing more.
template <int RTYPE, class Hit>
void for_each_sorted_repeat(SEXP x, R_xlen_t n, Hit&& hit) {
  using T = elt_t<RTYPE>;
  auto previous = key_of(T());
  T previous_value = T();
  bool previous_repeats = false;  // the element before equals the one before it
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    // Most blocks of most sorted vectors hold no pair of equal neighbours;
    // they are told by one branch-free look and passed over.
    bool pair = previous_repeats || (start > 0 && key_of(p[0]) == previous);
    for (R_xlen_t i = 0; i + 1 < len; ++i) pair |= key_of(p[i]) == key_of(p[i + 1]);
    if (!pair) {
      previous = key_of(p[len - 1]);
      previous_value = p[len - 1];
      return true;
    }
    for (R_xlen_t i = 0; i < len; ++i) {
      const auto k = key_of(p[i]);
      const bool equal = start + i > 0 && k == previous;  // equals the one before
      if (previous_repeats || equal) hit(start + i - 1, previous_value);
      previous_repeats = equal;
      previous = k;
      previous_value = p[i];
    }
    return true;
  });
  if (previous_repeats) hit(n - 1, previous_value);
}

}  // namespace kelvo

#endif  // KELVO_FLAGS_H
