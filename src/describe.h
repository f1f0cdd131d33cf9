// What the repeated values say of each element beyond its flag, described
// from the first positions of its value: its count, which occurrence it
// is, its group, the last position of its value; and the grouping value
// (group ids with their number) that other families take as it is.
#ifndef KELVO_DESCRIBE_H
#define KELVO_DESCRIBE_H

#include "strategy.h"

namespace kelvo {

// The answer an R function asks for by name ("first", "count", "nth",
// "group", "last", "nth_last"); refused otherwise.
answer answer_named(SEXP what);

// Turns `a`, the first positions of each element's value (1-based, a[i] <=
// i + 1), into `what`, in place.
void describe(int* a, R_xlen_t n, answer what);

// The answer `what` for the n items of s, as an integer vector (n at most
// 2147483647), from whichever way s takes: made as the pass goes where it
// can, described from first positions after it otherwise; R_NilValue
// where R answers. `off` as for answers_by().
SEXP described_by(const strategy& s, R_xlen_t n, answer what, const engine_config& config, const int* off);

// The groups of n elements as a grouped answer reads them: element i is in
// entry narrow_index(ids[i], lo) (strategy.h) of a table of `entries`
// entries. The ids are either the input's own values, where they are
// narrow (a factor's codes, integers over a narrow range, logicals, raw
// bytes, rows' exact keys) over at most the entries the caller allows, so
// that no group is numbered (count -1; NA entry 0), or the groups' numbers,
// 1 to `count` in order of first appearance, made by the engine (lo 1,
// entries count + 1, entry 0 unused). ids is an integer vector (or the
// logical or raw input: `kind`) that the caller protects.
struct grouping {
  SEXP ids = R_NilValue;
  int kind = INTSXP;
  int lo = 1;
  std::int64_t entries = 1;
  int count = 0;
};

// The most entries a grouped answer of n elements takes of an input's own
// values, beyond which their groups are numbered: half an entry per
// element, and a few thousand for any input, so that a table of doubles
// costs at most about four bytes per element, where the numbers cost four
// and a hash table besides.
inline std::int64_t most_own_entries(R_xlen_t n) { return std::int64_t(n) / 2 + 4096; }

// The grouping of x's elements (a frame's rows when `rows`, x the list of
// its columns, two or more), as repeat_group() groups them, its own values
// taken when they need at most `most_entries` entries; ids R_NilValue
// where R must group them.
grouping grouping_of(SEXP x, bool rows, const engine_config& config, std::int64_t most_entries = 0);

}  // namespace kelvo

#endif  // KELVO_DESCRIBE_H
