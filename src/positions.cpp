// Positions named after the elements they point at: the names of a vector
// of positions, and a single named position (results.h declares both).
#include "kelvo.h"

namespace kelvo {

void names_at_positions(SEXP input, SEXP positions) {
  SEXP names = Rf_getAttrib(input, R_NamesSymbol);
  if (names == R_NilValue) return;
  PROTECT(names);  // a pairlist's names are built afresh from its tags
  R_xlen_t k = Rf_xlength(positions);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, k));
  interrupt_clock clock;
  switch (TYPEOF(positions)) {
  case INTSXP: {
    const int* p = INTEGER_RO(positions);
    for (R_xlen_t i = 0; i < k; ++i) {
      clock.tick(1);
      SET_STRING_ELT(out, i, STRING_ELT(names, p[i] - 1));
    }
    break;
  }
  case REALSXP: {
    const double* p = REAL_RO(positions);
    for (R_xlen_t i = 0; i < k; ++i) {
      clock.tick(1);
      R_xlen_t at = static_cast<R_xlen_t>(p[i]) - 1;
      SET_STRING_ELT(out, i, STRING_ELT(names, at));
    }
    break;
  }
  default:
    UNPROTECT(2);
    Rf_error("Expected an integer or double index vector.");
  }
  Rf_setAttrib(positions, R_NamesSymbol, out);
  UNPROTECT(2);
}

SEXP named_position(SEXP input, R_xlen_t index) {
  SEXP result = PROTECT(scalar_position(index + 1));
  SEXP names = Rf_getAttrib(input, R_NamesSymbol);
  if (names != R_NilValue) {
    PROTECT(names);
    SEXP name = PROTECT(Rf_ScalarString(STRING_ELT(names, index)));
    Rf_setAttrib(result, R_NamesSymbol, name);
    UNPROTECT(2);
  }
  UNPROTECT(1);
  return result;
}

}  // namespace kelvo
