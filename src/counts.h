// Counts and groups from first positions: how many items share each
// item's value, or the number of its value in order of first appearance,
// worked out in place from the position of its value's first occurrence:
// counts for repeat_count() of a whole vector (describe()) and of a part
// at a time (parts.h), where the items of a value all sit in one part;
// groups for repeat_group() and the codes of a frame's columns
// (strategy.cpp).
#ifndef KELVO_COUNTS_H
#define KELVO_COUNTS_H

#include <cstdint>

namespace kelvo {

// a[0 .. n - 1] holds first positions (1-based, a[i] <= i + 1); each
// becomes the count of its value. A first occurrence keeps a tally in its
// own place while the pass runs, negative so that it is told from a later
// occurrence's first position. tick(k) is told of k items gone by (an
// interrupt check on the calling thread; nothing on another).
template <class Int, class Tick>
void counts_in_place(Int* a, std::int64_t n, Tick&& tick) {
  for (std::int64_t i = 0; i < n; ++i) {
    tick(1);
    if (a[i] == i + 1) a[i] = -1;
    else --a[a[i] - 1];
  }
  // Backwards, so that a first occurrence still holds its tally when its
  // later occurrences read it.
  for (std::int64_t i = n - 1; i >= 0; --i) {
    tick(1);
    a[i] = a[i] < 0 ? -a[i] : -a[a[i] - 1];
  }
}

// a[0 .. n - 1] holds first positions (1-based, a[i] <= i + 1); each
// becomes the number of its value in order of first appearance. Returns
// the number of values.
template <class Int, class Tick>
Int groups_in_place(Int* a, std::int64_t n, Tick&& tick) {
  Int groups = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    tick(1);
    a[i] = a[i] == i + 1 ? ++groups : a[a[i] - 1];
  }
  return groups;
}

}  // namespace kelvo

#endif  // KELVO_COUNTS_H
