// How the repeated values of one input are found, decided once per call
// (strategy_of()), and the answers each way gives: one row per way, one
// column per answer (answers_by()), so that a new answer is a new column.
#ifndef KELVO_STRATEGY_H
#define KELVO_STRATEGY_H

#include "rows.h"

namespace kelvo {

// The ways, from the cheapest:
//   sorted   a vector R knows to be sorted and free of NA and NaN: equal
//            values are neighbours
//   narrow   integers over a narrow range (narrow_range()), logicals and
//            raw bytes (a few values each), a frame's rows by their exact
//            keys (rows.h) over a narrow range: a table entry per value
//   hashed   the hash table of distinct values (engine.h), for a vector,
//            or for a frame's exact keys over a wide range (64-bit keys
//            beyond 2^31)
//   rows     a frame's rows by their hashes, compared in full (complex
//            and list columns)
//   list     a plain list's elements, compared as identical() does
//   by_r     R's duplicated() (other types, more than 2147483647 list
//            elements, frames whose columns are not taken here)
enum class way { sorted, narrow, hashed, rows, list, by_r };

struct strategy {
  way how = way::by_r;
  SEXP values = R_NilValue;  // what is read: the input, or its rows' exact keys
  int kind = 0;              // kind_of() of the values
  int lo = 0, hi = -1;       // narrow: the range of the values (lo > hi: only NA)
  frame_columns rows;        // rows: the frame's columns
};

// The way of a vector or list x of n elements.
strategy strategy_of(SEXP x, R_xlen_t n);

// The way of a data frame's rows (x a list of its columns, at least two;
// *n set to the number of rows, -1 where R answers). The exact keys it may
// make (through the engine, for the columns it codes) are s.values, which
// the caller protects at once.
strategy strategy_of_rows(SEXP x, R_xlen_t* n, const engine_config& config);

// Whether the integers (or logicals) of x span a narrow range: up to twice
// their number, or any range up to 2^16, a table over which is no larger
// than a flag per element. The range is checked after every run of
// elements, so that integers spread wide cost a run, not a pass. Gives the
// smallest and largest values (lo > hi when all are NA).
bool narrow_range(SEXP x, R_xlen_t n, int* lo, int* hi);

// The way of a lookup's table (nt elements of kind_of() `kind`): narrow
// when its integers span a narrow range (narrow_range()), or it is
// logical, lo and hi then the range (a logical's 0 and 1); hashed
// otherwise.
bool narrow_table(SEXP table, R_xlen_t nt, int kind, int* lo, int* hi);

// The answers `asked` for the n items of s into out (flags: 0 or 1 each),
// and in `done` what out holds (first positions where the answer was not
// made as the pass went: describe.h describes them); false where R must
// answer (s.how by_r, or answers other than flags for more than 2147483647
// items). `off`, nullptr or a flag per item, marks the incomparable items
// (not for flags), each an occurrence of its own.
bool answers_by(const strategy& s, R_xlen_t n, answer asked, int* out, const engine_config& config, outcome& done,
                const int* off = nullptr);

// The groups of the n items of s (at most 2147483647) into out: the
// number of each item's value in order of first appearance, made as the
// pass goes or from its first positions after it. Returns how many
// groups, or -1 where R must answer.
int groups_by(const strategy& s, R_xlen_t n, int* out, const engine_config& config);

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

// Calls f(kind), an integer kind of narrow values (LGLSXP, INTSXP, RAWSXP)
// as a compile-time constant.
template <class F> inline void with_narrow_kind(int kind, F&& f) {
  if (kind == RAWSXP) f(std::integral_constant<int, RAWSXP>());
  else if (kind == LGLSXP) f(std::integral_constant<int, LGLSXP>());
  else f(std::integral_constant<int, INTSXP>());
}

// The entry of a narrow value in a table over lo .. hi, NA first.
inline std::int64_t narrow_index(int v, int lo) { return v == NA_INTEGER ? 0 : std::int64_t(v) - lo + 1; }
inline std::int64_t narrow_index(Rbyte v, int) { return std::int64_t(v) + 1; }

}  // namespace kelvo

#endif  // KELVO_STRATEGY_H
