// The repeated rows of a data frame (C_repeated_rows) and the repeated
// elements of a plain list, compared as identical() compares them.
#ifndef KELVO_ROWS_H
#define KELVO_ROWS_H

#include "engine.h"

namespace kelvo {

// Flags the elements of a plain list that are identical() to another
// element, as R's duplicated() compares a list's elements; false (nothing
// decided) for more than 2147483647 elements. With config.firsts, each
// element's first position instead.
bool list_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config);

// The flags of the rows of a data frame that equal another row, as a new
// logical vector, or R_NilValue when some column is not one whose rows can
// be compared here. The test aids turn the knobs: the rows' 32-bit hashes
// keep only their low knobs.row_hash_bits bits (C_repeated_tuned), so that
// rows of different values meet and are compared in full, and the parts and
// threads are set (C_repeated_parted).
// Rows of exact keys (exact_keys_of_rows()) are flagged as the vector of
// their keys, the others by their hashes (hashed_rows()).
SEXP repeated_rows(SEXP x, const call_config& config);

// The rows of a data frame of logical, integer (factor) and raw columns as
// exact keys, an integer vector (equal keys, equal rows), where their
// ranges multiply to less than 2^31; R_NilValue otherwise, and for a frame
// without rows.
SEXP exact_keys_of_rows(SEXP x);

// The same as repeated_rows(), every row by its hash, compared in full
// where hashes are equal.
SEXP hashed_rows(SEXP x, const call_config& config);

}  // namespace kelvo

#endif  // KELVO_ROWS_H
