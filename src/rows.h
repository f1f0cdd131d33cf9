// The repeated rows of a data frame (C_repeated_rows) and the repeated
// elements of a plain list, compared as identical() compares them.
#ifndef KELVO_ROWS_H
#define KELVO_ROWS_H

#include "kelvo.h"

namespace kelvo {

// Flags the elements of a plain list that are identical() to another
// element, when every element is NULL or an atomic vector without
// attributes; false (nothing decided) otherwise, for R's duplicated().
bool list_flags(SEXP x, R_xlen_t n, int* flags);

// The flags of the rows of a data frame that equal another row, as a new
// logical vector, or R_NilValue when some column is not one whose rows can
// be compared here. The rows' 32-bit hashes keep their low `hash_bits`
// bits: 32, but in a test aid (C_repeated_tuned), which takes fewer so that
// rows of different values meet and are compared in full.
SEXP repeated_rows(SEXP x, int hash_bits);

}  // namespace kelvo

#endif  // KELVO_ROWS_H
