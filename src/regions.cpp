// A test aid, not part of the package's interface: region_only(x) wraps an
// ordinary vector in an ALTREP object that has no data pointer and hands out
// its elements only one at a time or by region, so that the tests can run
// every function over the region-reading paths of the access layer with any
// type and any contents (and, when asked, what R knows of an integer or
// double vector: sorted, free of NA) (R itself offers such vectors only for a few types
// and contents: compact sequences and deferred strings). Asking the wrapper
// for its data pointer is an error, so a routine that reaches for the pointer
// of such a vector fails loudly instead of going unnoticed.
//
// The ALTREP classes are made when the package is loaded (R_init_kelvo hands
// over the package's DllInfo) and kept for the session: R has no way to
// remove a class once it is registered.
#include "kelvo.h"

#include <R_ext/Altrep.h>
#include <R_ext/Rdynload.h>

using namespace kelvo;

namespace {

struct classes {
  R_altrep_class_t lgl, intg, real, cplx, raw, str;
};
classes wrappers, told;  // told: integer and double wrappers that tell what R knows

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

// Elements come from the wrapped vector, one at a time or a region at a time.
template <int RTYPE> elt_t<RTYPE> elt_method(SEXP x, R_xlen_t i) {
  elt_t<RTYPE> v;
  rvec<RTYPE>::region(wrapped(x), i, 1, &v);
  return v;
}

template <int RTYPE>
R_xlen_t region_method(SEXP x, R_xlen_t i, R_xlen_t n, elt_t<RTYPE>* buf) {
  return rvec<RTYPE>::region(wrapped(x), i, n, buf);
}

// Gives a new class the methods of every wrapper and its Elt method; R has a
// setter of its own for each type.
template <int RTYPE, class SetElt>
R_altrep_class_t with_methods(R_altrep_class_t cls, SetElt set_elt) {
  R_set_altrep_Length_method(cls, length_method);
  R_set_altrep_Duplicate_method(cls, duplicate_method);
  R_set_altvec_Dataptr_method(cls, dataptr_method);
  R_set_altvec_Dataptr_or_null_method(cls, dataptr_or_null_method);
  set_elt(cls, elt_method<RTYPE>);
  return cls;
}

// What R knows of the wrapped vector (sorted, free of NA), told by the
// wrappers region_only(x, true) makes, so that the paths that knowledge
// opens are read by region too.
int is_sorted_method(SEXP x) {
  SEXP v = wrapped(x);
  return TYPEOF(v) == INTSXP ? INTEGER_IS_SORTED(v) : REAL_IS_SORTED(v);
}
int no_na_method(SEXP x) {
  SEXP v = wrapped(x);
  return TYPEOF(v) == INTSXP ? INTEGER_NO_NA(v) : REAL_NO_NA(v);
}

// ... and its Get_region method (strings have none).
template <int RTYPE, class SetElt, class SetRegion>
R_altrep_class_t with_methods(R_altrep_class_t cls, SetElt set_elt, SetRegion set_region) {
  set_region(with_methods<RTYPE>(cls, set_elt), region_method<RTYPE>);
  return cls;
}

}  // namespace

void kelvo::make_region_classes(DllInfo* dll) {
  wrappers.lgl = with_methods<LGLSXP>(R_make_altlogical_class("region_only_lgl", "kelvo", dll),
                                      R_set_altlogical_Elt_method, R_set_altlogical_Get_region_method);
  wrappers.intg = with_methods<INTSXP>(R_make_altinteger_class("region_only_int", "kelvo", dll),
                                       R_set_altinteger_Elt_method, R_set_altinteger_Get_region_method);
  wrappers.real = with_methods<REALSXP>(R_make_altreal_class("region_only_real", "kelvo", dll),
                                        R_set_altreal_Elt_method, R_set_altreal_Get_region_method);
  told.intg = with_methods<INTSXP>(R_make_altinteger_class("region_only_told_int", "kelvo", dll),
                                   R_set_altinteger_Elt_method, R_set_altinteger_Get_region_method);
  R_set_altinteger_Is_sorted_method(told.intg, is_sorted_method);
  R_set_altinteger_No_NA_method(told.intg, no_na_method);
  told.real = with_methods<REALSXP>(R_make_altreal_class("region_only_told_real", "kelvo", dll),
                                    R_set_altreal_Elt_method, R_set_altreal_Get_region_method);
  R_set_altreal_Is_sorted_method(told.real, is_sorted_method);
  R_set_altreal_No_NA_method(told.real, no_na_method);
  wrappers.cplx = with_methods<CPLXSXP>(R_make_altcomplex_class("region_only_cplx", "kelvo", dll),
                                        R_set_altcomplex_Elt_method, R_set_altcomplex_Get_region_method);
  wrappers.raw = with_methods<RAWSXP>(R_make_altraw_class("region_only_raw", "kelvo", dll),
                                      R_set_altraw_Elt_method, R_set_altraw_Get_region_method);
  wrappers.str = with_methods<STRSXP>(R_make_altstring_class("region_only_str", "kelvo", dll),
                                      R_set_altstring_Elt_method);
}

SEXP kelvo::region_only(SEXP x, bool tell) {
  R_altrep_class_t cls;
  switch (TYPEOF(x)) {
  case LGLSXP: cls = wrappers.lgl; break;
  case INTSXP: cls = tell ? told.intg : wrappers.intg; break;
  case REALSXP: cls = tell ? told.real : wrappers.real; break;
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
