// Missing and non-finite elements: which_na() and its factor form, the
// first non-finite element, and the non-finite flags of every element.
#include "kelvo.h"

using namespace kelvo;

namespace {

// Non-finite: NA for logical and integer; NA, NaN and the infinities for
// doubles; a non-finite part for complex numbers.
struct nonfinite_test {
  bool operator()(int v) const { return v == NA_INTEGER; }
  bool operator()(double v) const { return !is_finite_bits(v); }
  bool operator()(std::int64_t v) const { return v == na_int64; }  // NA only
  bool operator()(Rcomplex v) const { return !is_finite_bits(v.r) || !is_finite_bits(v.i); }
#ifdef KELVO_SSE2
  __m128d operator()(__m128d v) const { return nonfinite_lanes(v); }
  __m128d operator()(__m128i v) const { return na_int64_lanes(v); }
#endif
};
constexpr nonfinite_test nonfinite{};

// A list element (or pairlist value) is missing only when it is an atomic
// vector of length one holding a missing value; attributes play no part.
bool list_element_missing(SEXP e) {
  if (!Rf_isVector(e) || Rf_xlength(e) != 1) return false;
  switch (TYPEOF(e)) {
  case LGLSXP: return missing(LOGICAL_ELT(e, 0));
  case INTSXP: return missing(INTEGER_ELT(e, 0));
  case REALSXP: return missing(REAL_ELT(e, 0));
  case CPLXSXP: return missing(COMPLEX_ELT(e, 0));
  case STRSXP: return missing(STRING_ELT(e, 0));
  default: Rf_error("Unsupported type in list/vector for which_na.");
  }
}

template <int RTYPE, class Emit>
void scan_missing(SEXP x, R_xlen_t from, R_xlen_t n, Emit&& emit) {
  for_each_hit<RTYPE>(x, from, n, missing, emit);
}

// Emits the positions of the missing elements from index `from` on.
template <class Emit>
void scan_missing_any(SEXP x, R_xlen_t from, R_xlen_t n, Emit&& emit) {
  switch (kind_of(x)) {
  case LGLSXP: scan_missing<LGLSXP>(x, from, n, emit); break;
  case INTSXP: scan_missing<INTSXP>(x, from, n, emit); break;
  case REALSXP: scan_missing<REALSXP>(x, from, n, emit); break;
  case INT64SXP: scan_missing<INT64SXP>(x, from, n, emit); break;
  case CPLXSXP: scan_missing<CPLXSXP>(x, from, n, emit); break;
  case STRSXP: scan_missing<STRSXP>(x, from, n, emit); break;
  case VECSXP: {
    interrupt_clock clock;
    for (R_xlen_t i = from; i < n; ++i) {
      clock.tick(1);
      if (list_element_missing(VECTOR_ELT(x, i))) emit(i + 1);
    }
    break;
  }
  case LISTSXP: {
    interrupt_clock clock;
    SEXP cell = x;
    for (R_xlen_t i = 0; i < from; ++i) cell = CDR(cell);
    for (R_xlen_t i = from; i < n; ++i, cell = CDR(cell)) {
      clock.tick(1);
      if (list_element_missing(CAR(cell))) emit(i + 1);
    }
    break;
  }
  }
}

// R already knows that some vectors (compact sequences, for one) hold no NA.
// (Not for integer64, whose NA is no NaN.)
bool known_no_na(SEXP x) {
  switch (kind_of(x)) {
  case LGLSXP: return LOGICAL_NO_NA(x);
  case INTSXP: return INTEGER_NO_NA(x);
  case REALSXP: return REAL_NO_NA(x);
  default: return false;
  }
}

template <int RTYPE>
R_xlen_t first_nonfinite(SEXP x, R_xlen_t n) {
  return first_index<RTYPE>(x, n, nonfinite);
}

template <int RTYPE>
void flag_nonfinite(SEXP x, R_xlen_t n, int* out) {
  map_to_logical<RTYPE>(x, n, out, [](elt_t<RTYPE> v) { return int(nonfinite(v)); });
}

// The positions of the missing elements of x, a vector of a type that
// scan_missing_any() reads.
SEXP missing_positions(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0 || known_no_na(x)) return Rf_allocVector(INTSXP, 0);
  return gather_positions(x, [&](R_xlen_t from, auto&& emit) { scan_missing_any(x, from, n, emit); });
}

// An array keeps its dim and dimnames, any other vector its names.
void copy_labels(SEXP x, SEXP result) {
  SEXP dim = Rf_getAttrib(x, R_DimSymbol);
  if (dim != R_NilValue) Rf_setAttrib(result, R_DimSymbol, dim);
  const bool array = Rf_isArray(x);
  SEXP labels = PROTECT(Rf_getAttrib(x, array ? R_DimNamesSymbol : R_NamesSymbol));
  if (labels != R_NilValue) Rf_setAttrib(result, array ? R_DimNamesSymbol : R_NamesSymbol, labels);
  UNPROTECT(1);
}

}  // namespace

extern "C" SEXP C_which_na(SEXP x) {
  if (!(Rf_isNumber(x) || TYPEOF(x) == STRSXP || TYPEOF(x) == VECSXP || TYPEOF(x) == LISTSXP))
    Rf_error("Input must be a numeric, character, logical, or list.");
  return missing_positions(x);
}

// which_na() of a factor: the positions of its NA codes, as which(is.na(f))
// gives them, read in place (C_which_na refuses factors, and unclass() would
// copy the codes).
extern "C" SEXP C_which_na_factor(SEXP x) {
  if (!Rf_isFactor(x)) Rf_error("'x' must be a factor.");
  return missing_positions(x);
}

extern "C" SEXP C_anyNF(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  R_xlen_t first;
  switch (kind_of(x)) {
  case STRSXP:
  case RAWSXP: first = 0; break;
  // Without NA a logical or integer vector has nothing non-finite.
  case LGLSXP: first = known_no_na(x) ? n : first_nonfinite<LGLSXP>(x, n); break;
  case INTSXP: first = known_no_na(x) ? n : first_nonfinite<INTSXP>(x, n); break;
  case REALSXP: first = first_nonfinite<REALSXP>(x, n); break;
  case INT64SXP: first = first_nonfinite<INT64SXP>(x, n); break;
  case CPLXSXP: first = first_nonfinite<CPLXSXP>(x, n); break;
  default: Rf_error("default method not implemented for type '%s'", Rf_type2char(TYPEOF(x)));
  }
  return position_or_zero(first, n);
}

extern "C" SEXP C_is_nonfinite(SEXP x) {
  const R_xlen_t n = Rf_xlength(x);
  SEXP result = PROTECT(Rf_allocVector(LGLSXP, n));
  int* out = LOGICAL(result);
  switch (kind_of(x)) {
  case NILSXP: break;
  case LGLSXP: flag_nonfinite<LGLSXP>(x, n, out); break;
  case INTSXP: flag_nonfinite<INTSXP>(x, n, out); break;
  case REALSXP: flag_nonfinite<REALSXP>(x, n, out); break;
  case INT64SXP: flag_nonfinite<INT64SXP>(x, n, out); break;
  case CPLXSXP: flag_nonfinite<CPLXSXP>(x, n, out); break;
  case STRSXP:
  case RAWSXP:
    for (R_xlen_t i = 0; i < n; ++i) out[i] = TRUE;
    break;
  default: Rf_error("default method not implemented for type '%s'", Rf_type2char(TYPEOF(x)));
  }
  if (TYPEOF(x) != NILSXP) copy_labels(x, result);
  UNPROTECT(1);
  return result;
}
