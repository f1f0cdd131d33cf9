// Counts from first positions: how many items share each item's value,
// worked out in place from the position of its value's first occurrence,
// for repeat_count() of a whole vector (describe()) and of a part at a
// time (parts.h), where the items of a value all sit in one part.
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

}  // namespace kelvo

#endif  // KELVO_COUNTS_H
