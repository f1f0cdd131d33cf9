// The steps of the repeated-value routines that the test aids (aids.cpp)
// take too.
#ifndef KELVO_DUPLICATES_H
#define KELVO_DUPLICATES_H

#include "describe.h"

namespace kelvo {

// The flags of x named after it: a data frame by rows when `rows`, a
// vector or list otherwise; `done`, where given, told what the engine did.
SEXP named_flags(SEXP x, const engine_config& config, bool rows = false, outcome* done = nullptr);

// The flags of a data frame's rows, or R_NilValue where R must answer.
SEXP rows_flags(SEXP x, const engine_config& config, outcome* done = nullptr);

// The answer `what` for a frame's rows (`rows`) or a vector's elements, an
// integer vector, *count set to their number; R_NilValue where R answers.
SEXP numbers_of(SEXP x, bool rows, answer what, const engine_config& config, const int* off, R_xlen_t* count);

}  // namespace kelvo

#endif  // KELVO_DUPLICATES_H
