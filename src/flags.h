// The flags of the repeated elements of a vector, computed here in one of
// several ways by what the vector holds: the layer under the repeated-value
// routines and the rows.
#ifndef KELVO_FLAGS_H
#define KELVO_FLAGS_H

#include "probe.h"

namespace kelvo {

// Fills flags (n of them) with R's answer for x, computed here; false when
// the type or contents of x leave the answer to R's duplicated() (lists,
// strings whose addresses are not R's equality).
bool compiled_flags(SEXP x, R_xlen_t n, int* flags, const table_knobs& knobs = {});

// The flags of an integer vector: counted over a narrow range, else hashed.
void integer_flags(SEXP x, R_xlen_t n, int* flags);

}  // namespace kelvo

#endif  // KELVO_FLAGS_H
