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

// The groups of n elements: ids from 1 to `count`, in order of first
// appearance, one per element, in an integer vector the caller protects.
struct grouping {
  SEXP ids = R_NilValue;
  int count = 0;
};

// The grouping of x's elements (a frame's rows when `rows`), as
// repeat_group() groups them; ids R_NilValue where R must group them.
grouping grouping_of(SEXP x, bool rows, const engine_config& config);

}  // namespace kelvo

#endif  // KELVO_DESCRIBE_H
