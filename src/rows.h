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

}  // namespace kelvo

#endif  // KELVO_ROWS_H
