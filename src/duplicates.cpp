#include "kelvo.h"

using namespace kelvo;

namespace {

// Flags every occurrence of a value that occurs more than once: an element is
// repeated when R's duplicate detection finds an equal element before it or
// after it. Equality is entirely R's (NA, NaN, strings, lists alike).
// Returns the forward flags, protected, with the backward flags ORed in.
// *count, when given, receives the number of flags set.
SEXP repeated_flags(SEXP x, R_xlen_t n, R_xlen_t* count) {
  SEXP forward = PROTECT(Rf_duplicated(x, FALSE));
  SEXP backward = Rf_duplicated(x, TRUE);  // nothing allocates while it is read
  int* f = LOGICAL(forward);
  const int* b = LOGICAL_RO(backward);
  R_xlen_t k = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    f[i] |= b[i];
    k += f[i];
  }
  if (count != nullptr) *count = k;
  return forward;
}

// The elements of x whose flag is set, in order, as a new vector of the type
// of x and length k. Strings and list elements are shared, not copied.
template <int RTYPE>
void copy_flagged(SEXP x, R_xlen_t n, const int* flags, elt_t<RTYPE>* out) {
  R_xlen_t j = 0;
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    const int* f = flags + start;
    for (R_xlen_t i = 0; i < len; ++i)
      if (f[i]) out[j++] = p[i];
    return true;
  });
}

SEXP subset_logical(SEXP x, const int* flags, R_xlen_t k) {
  R_xlen_t n = Rf_xlength(x);
  SEXP result = PROTECT(Rf_allocVector(TYPEOF(x), k));
  switch (TYPEOF(x)) {
  case LGLSXP: copy_flagged<LGLSXP>(x, n, flags, LOGICAL(result)); break;
  case INTSXP: copy_flagged<INTSXP>(x, n, flags, INTEGER(result)); break;
  case REALSXP: copy_flagged<REALSXP>(x, n, flags, REAL(result)); break;
  case CPLXSXP: copy_flagged<CPLXSXP>(x, n, flags, COMPLEX(result)); break;
  case RAWSXP: copy_flagged<RAWSXP>(x, n, flags, RAW(result)); break;
  case STRSXP:
    for (R_xlen_t i = 0, j = 0; i < n; ++i)
      if (flags[i]) SET_STRING_ELT(result, j++, STRING_ELT(x, i));
    break;
  case VECSXP:
  case EXPRSXP:
    for (R_xlen_t i = 0, j = 0; i < n; ++i)
      if (flags[i]) SET_VECTOR_ELT(result, j++, VECTOR_ELT(x, i));
    break;
  default: Rf_error("subset_logical: unimplemented type %s", Rf_type2char(TYPEOF(x)));
  }
  return result;
}

}  // namespace

extern "C" SEXP C_repeated(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(LGLSXP, 0);
  SEXP flags = repeated_flags(x, n, nullptr);
  copy_names(x, flags);
  UNPROTECT(1);
  return flags;
}

extern "C" SEXP C_repeated_indices(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  // The flags are counted as they are combined, so the positions go straight
  // into a result of the right size; nothing past the last flag is read.
  R_xlen_t k;
  SEXP flags = repeated_flags(x, n, &k);
  const int* f = LOGICAL_RO(flags);
  R_xlen_t last = n;
  while (last > 0 && !f[last - 1]) --last;
  SEXP result = fill_positions(x, k, last, [&](auto&& emit) {
    for (R_xlen_t i = 0; i < last; ++i)
      if (f[i]) emit(i + 1);
  });
  UNPROTECT(2);
  return result;
}

extern "C" SEXP C_repeats(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(TYPEOF(x), 0);
  R_xlen_t k;
  SEXP flags = repeated_flags(x, n, &k);
  const int* f = LOGICAL_RO(flags);
  SEXP result = subset_logical(x, f, k);
  if (k > 0) {
    SEXP names = Rf_getAttrib(x, R_NamesSymbol);
    if (names != R_NilValue) {
      PROTECT(names);
      SEXP kept = PROTECT(Rf_allocVector(STRSXP, k));
      for (R_xlen_t i = 0, j = 0; i < n; ++i)
        if (f[i]) SET_STRING_ELT(kept, j++, STRING_ELT(names, i));
      Rf_setAttrib(result, R_NamesSymbol, kept);
      UNPROTECT(2);
    }
  }
  UNPROTECT(2);
  return result;
}
