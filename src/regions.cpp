// A test aid, not part of the package's interface: C_region_only(x) wraps an
// ordinary vector in an ALTREP object that has no data pointer and hands out
// its elements only one at a time or by region, so that the tests can run
// every function over the region-reading paths of the access layer with any
// type and any contents (R itself offers such vectors only for a few types
// and contents: compact sequences and deferred strings). Asking the wrapper
// for its data pointer is an error, so a routine that reaches for the pointer
// of such a vector fails loudly instead of going unnoticed.
//
// The ALTREP classes are made on the first call and kept for the session:
// R has no way to remove a class once it is registered.
#include "kelvo.h"

#include <R_ext/Altrep.h>
#include <R_ext/Rdynload.h>

namespace {

struct classes {
  bool made;
  R_altrep_class_t lgl, intg, real, cplx, raw, str;
};
classes wrappers;

inline SEXP wrapped(SEXP x) { return R_altrep_data1(x); }

R_xlen_t length_method(SEXP x) { return Rf_xlength(wrapped(x)); }

void* dataptr_method(SEXP, Rboolean) {
  Rf_error("a region-only test vector has no data pointer");
}

const void* dataptr_or_null_method(SEXP) { return nullptr; }

// A copy of the wrapper wraps the same vector; R copies the attributes.
SEXP duplicate_method(SEXP x, Rboolean deep) {
  SEXP data = deep ? Rf_duplicate(wrapped(x)) : wrapped(x);
  PROTECT(data);
  SEXP copy = R_new_altrep(R_altrep_class_t{R_altrep_data2(x)}, data, R_altrep_data2(x));
  UNPROTECT(1);
  return copy;
}

int lgl_elt(SEXP x, R_xlen_t i) { return LOGICAL_ELT(wrapped(x), i); }
int int_elt(SEXP x, R_xlen_t i) { return INTEGER_ELT(wrapped(x), i); }
double real_elt(SEXP x, R_xlen_t i) { return REAL_ELT(wrapped(x), i); }
Rcomplex cplx_elt(SEXP x, R_xlen_t i) { return COMPLEX_ELT(wrapped(x), i); }
Rbyte raw_elt(SEXP x, R_xlen_t i) { return RAW_ELT(wrapped(x), i); }
SEXP str_elt(SEXP x, R_xlen_t i) { return STRING_ELT(wrapped(x), i); }

R_xlen_t lgl_region(SEXP x, R_xlen_t i, R_xlen_t n, int* buf) {
  return LOGICAL_GET_REGION(wrapped(x), i, n, buf);
}
R_xlen_t int_region(SEXP x, R_xlen_t i, R_xlen_t n, int* buf) {
  return INTEGER_GET_REGION(wrapped(x), i, n, buf);
}
R_xlen_t real_region(SEXP x, R_xlen_t i, R_xlen_t n, double* buf) {
  return REAL_GET_REGION(wrapped(x), i, n, buf);
}
R_xlen_t cplx_region(SEXP x, R_xlen_t i, R_xlen_t n, Rcomplex* buf) {
  return COMPLEX_GET_REGION(wrapped(x), i, n, buf);
}
R_xlen_t raw_region(SEXP x, R_xlen_t i, R_xlen_t n, Rbyte* buf) {
  return RAW_GET_REGION(wrapped(x), i, n, buf);
}

void common_methods(R_altrep_class_t cls) {
  R_set_altrep_Length_method(cls, length_method);
  R_set_altrep_Duplicate_method(cls, duplicate_method);
  R_set_altvec_Dataptr_method(cls, dataptr_method);
  R_set_altvec_Dataptr_or_null_method(cls, dataptr_or_null_method);
}

void make_classes() {
  DllInfo* dll = R_getDllInfo("kelvo");
  wrappers.lgl = R_make_altlogical_class("region_only_lgl", "kelvo", dll);
  common_methods(wrappers.lgl);
  R_set_altlogical_Elt_method(wrappers.lgl, lgl_elt);
  R_set_altlogical_Get_region_method(wrappers.lgl, lgl_region);

  wrappers.intg = R_make_altinteger_class("region_only_int", "kelvo", dll);
  common_methods(wrappers.intg);
  R_set_altinteger_Elt_method(wrappers.intg, int_elt);
  R_set_altinteger_Get_region_method(wrappers.intg, int_region);

  wrappers.real = R_make_altreal_class("region_only_real", "kelvo", dll);
  common_methods(wrappers.real);
  R_set_altreal_Elt_method(wrappers.real, real_elt);
  R_set_altreal_Get_region_method(wrappers.real, real_region);

  wrappers.cplx = R_make_altcomplex_class("region_only_cplx", "kelvo", dll);
  common_methods(wrappers.cplx);
  R_set_altcomplex_Elt_method(wrappers.cplx, cplx_elt);
  R_set_altcomplex_Get_region_method(wrappers.cplx, cplx_region);

  wrappers.raw = R_make_altraw_class("region_only_raw", "kelvo", dll);
  common_methods(wrappers.raw);
  R_set_altraw_Elt_method(wrappers.raw, raw_elt);
  R_set_altraw_Get_region_method(wrappers.raw, raw_region);

  wrappers.str = R_make_altstring_class("region_only_str", "kelvo", dll);
  common_methods(wrappers.str);
  R_set_altstring_Elt_method(wrappers.str, str_elt);
  wrappers.made = true;
}

}  // namespace

extern "C" SEXP C_region_only(SEXP x) {
  if (!wrappers.made) make_classes();
  R_altrep_class_t cls;
  switch (TYPEOF(x)) {
  case LGLSXP: cls = wrappers.lgl; break;
  case INTSXP: cls = wrappers.intg; break;
  case REALSXP: cls = wrappers.real; break;
  case CPLXSXP: cls = wrappers.cplx; break;
  case RAWSXP: cls = wrappers.raw; break;
  case STRSXP: cls = wrappers.str; break;
  default: Rf_error("only atomic vectors can be wrapped");
  }
  // data2 keeps the class, so that a copy can be made of the same class.
  SEXP out = PROTECT(R_new_altrep(cls, x, cls.ptr));
  SHALLOW_DUPLICATE_ATTRIB(out, x);
  UNPROTECT(1);
  return out;
}
