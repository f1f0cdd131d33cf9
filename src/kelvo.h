// The one header of the package's source files: R's API and the layers the
// families are built on, from the bottom up.
//   bits.h     bit tests of doubles and 64-bit integers; SSE2 lanes
//   access.h   typed read-only access to R vectors (ALTREP-aware), block walks
//              with interrupt checks
//   scans.h    first hit, every hit, a test mapped to a logical result
//   results.h  positions, names and flags as R objects
#ifndef KELVO_H
#define KELVO_H

#ifndef R_NO_REMAP  // R CMD check --as-cran defines it from R 4.5 on
#define R_NO_REMAP
#endif
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

#include "access.h"
#include "bits.h"
#include "results.h"
#include "scans.h"

namespace kelvo {

// Registers the ALTREP classes of the region-only test vectors
// (src/regions.cpp) for the package's DLL, once, as the package is loaded.
void make_region_classes(DllInfo* dll);

// Lets go of the hash table slots kept between calls (src/table.cpp), as
// the package is unloaded.
void release_kept_table();

}  // namespace kelvo

// ---------------------------------------------------------------------------
// The registered routines.

extern "C" {
SEXP C_is_wholenumber(SEXP x, SEXP tol);
SEXP C_is_whole(SEXP x, SEXP tol);
SEXP C_is_integerish(SEXP x);
SEXP C_is_even_odd(SEXP x, SEXP odd, SEXP keep_na);
SEXP C_which_na(SEXP x);
SEXP C_which_all_min_max(SEXP x, SEXP max);
SEXP C_which_last_min_max(SEXP x, SEXP max);
SEXP C_anyNF(SEXP x);
SEXP C_anyZchar(SEXP x);
SEXP C_anyWS(SEXP x, SEXP zchar);
SEXP C_repeated(SEXP x);
SEXP C_repeated_indices(SEXP x);
SEXP C_repeats(SEXP x);
SEXP C_repeated_rows(SEXP x, SEXP hash_bits);
SEXP C_is_nonfinite(SEXP x);
SEXP C_rm_suffix(SEXP x, SEXP suffix);
SEXP C_rm_prefix(SEXP x, SEXP prefix);
SEXP C_which_na_factor(SEXP x);                            // which_na() of a factor
SEXP C_region_only(SEXP x);                                 // test aid
SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide, SEXP fixed_bits);  // test aid
}

#endif  // KELVO_H
