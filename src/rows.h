// The rows of data frames and the elements of plain lists, compared as
// identical() compares them: their columns classified once, their exact
// keys where they have them, their hashes otherwise.
#ifndef KELVO_ROWS_H
#define KELVO_ROWS_H

#include "engine.h"

namespace kelvo {

// A column of a frame as its rows are compared: the kind it is keyed by
// (LGLSXP, INTSXP, REALSXP, INT64SXP, CPLXSXP, STRSXP, RAWSXP or VECSXP, a
// list column), read through its data pointer where it has one.
struct column {
  int kind;
  SEXP x;
  const void* data;
  int width;      // bytes an element takes in memory (0 when the column has no data pointer)
  int codes = 0;  // a column coded as integers 1 .. codes (strategy.cpp), its range known; 0 otherwise
};

// The columns of a data frame (a list of at least two columns of one
// length, at most 2147483647 rows), classified once per call; `in_memory`
// when every column has a data pointer (rows compared without R).
struct frame_columns {
  column* cols = nullptr;
  R_xlen_t ncol = 0, n = 0;
  bool in_memory = false;
};

// False (nothing classified) when x is not such a list or some column is
// not one whose rows can be compared here: a column of another length or
// with a dim, or of another type (strings are told as they are hashed).
bool columns_of(SEXP x, frame_columns* out);

// The rows of logical, integer (factor) and raw columns as exact keys
// (equal keys, equal rows) from 0 to *largest, where their ranges multiply
// to less than 2^31: an integer vector; with `wide`, to less than 2^62: a
// double vector holding 64-bit integers. R_NilValue otherwise.
SEXP exact_row_keys(const frame_columns& f, bool wide, std::int64_t* largest);

// The answers for rows by their hashes, compared in full where hashes are
// equal (engine.h: hashed()). The test aids turn the knobs: the rows'
// 32-bit hashes keep only their low knobs.row_hash_bits bits, so that rows
// of different values meet and are compared in full, and the parts and
// threads are set.
void hashed_rows(frame_columns f, int* out, const engine_config& config, answer asked, outcome& done);

// The answers for the elements of a plain list, identical() to another
// element as R's duplicated() compares a list's elements; false (nothing
// decided) for more than 2147483647 elements.
bool list_answers(SEXP x, R_xlen_t n, int* out, const engine_config& config, answer asked, outcome& done);

}  // namespace kelvo

#endif  // KELVO_ROWS_H
