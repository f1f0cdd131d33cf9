// The routines of the repeated values: the flags of every occurrence of a
// value that occurs more than once, and what is built on them (positions,
// the elements themselves, the rows of a frame), and what the repeated
// values say of each element (repeat_first() and kin).
#include "duplicates.h"

using namespace kelvo;

namespace {

// R's answer through its own duplicate detection, run forward and from the
// last element: lists of more than 2147483647 elements, and objects of
// other types given to the routines (which R refuses, or answers). Returns
// the forward flags with the backward flags ORed in.
SEXP duplicated_both_ways(SEXP x, R_xlen_t n) {
  SEXP forward = PROTECT(Rf_duplicated(x, FALSE));
  SEXP backward = Rf_duplicated(x, TRUE);  // nothing allocates while it is read
  int* f = LOGICAL(forward);
  const int* b = LOGICAL_RO(backward);
  for (R_xlen_t i = 0; i < n; ++i) f[i] |= b[i];
  UNPROTECT(1);
  return forward;
}

// Flags every occurrence of a value that occurs more than once (an element
// is repeated when some other element equals it, by R's equality), as a new
// logical vector.
// `done`, where given, is told what the engine did.
SEXP flags_by(const strategy& s, SEXP x, R_xlen_t n, const engine_config& config, outcome* done = nullptr) {
  if (s.how != way::by_r) {
    SEXP flags = PROTECT(Rf_allocVector(LGLSXP, n));
    outcome here;
    const bool decided = answers_by(s, n, answer::flags, LOGICAL(flags), config, done != nullptr ? *done : here);
    UNPROTECT(1);
    if (decided) return flags;
  }
  return duplicated_both_ways(x, n);
}

R_xlen_t count_flags(const int* f, R_xlen_t n) {
  R_xlen_t k = 0;
  for (R_xlen_t i = 0; i < n; ++i) k += f[i];
  return k;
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

// The elements of x whose flag is set, as a new vector of k elements.
SEXP subset_logical(SEXP x, const int* flags, R_xlen_t k) {
  R_xlen_t n = Rf_xlength(x);
  SEXP result = PROTECT(Rf_allocVector(TYPEOF(x), k));
  switch (TYPEOF(x)) {
  case LGLSXP: copy_flagged<LGLSXP>(x, n, flags, LOGICAL(result)); break;
  case INTSXP: copy_flagged<INTSXP>(x, n, flags, INTEGER(result)); break;
  case REALSXP: copy_flagged<REALSXP>(x, n, flags, REAL(result)); break;
  case CPLXSXP: copy_flagged<CPLXSXP>(x, n, flags, COMPLEX(result)); break;
  case RAWSXP: copy_flagged<RAWSXP>(x, n, flags, RAW(result)); break;
  case STRSXP: {
    interrupt_clock clock;
    for (R_xlen_t i = 0, j = 0; i < n; ++i) {
      clock.tick(1);
      if (flags[i]) SET_STRING_ELT(result, j++, STRING_ELT(x, i));
    }
    break;
  }
  case VECSXP:
  case EXPRSXP: {
    interrupt_clock clock;
    for (R_xlen_t i = 0, j = 0; i < n; ++i) {
      clock.tick(1);
      if (flags[i]) SET_VECTOR_ELT(result, j++, VECTOR_ELT(x, i));
    }
    break;
  }
  default: Rf_error("subset_logical: unimplemented type %s", Rf_type2char(TYPEOF(x)));
  }
  UNPROTECT(1);
  return result;
}

// The positions, or the elements, of the repeats of a vector R knows to be
// sorted without NA, read from it twice (a count, then the answer) without
// flags: nothing is held beyond the answer.
template <int RTYPE>
SEXP sorted_positions(SEXP x, R_xlen_t n) {
  R_xlen_t k = 0, last = 0;
  for_each_sorted_repeat<RTYPE>(x, n, [&](R_xlen_t i, elt_t<RTYPE>) { ++k; last = i + 1; });
  return fill_positions(x, k, last, [&](auto&& emit) {
    for_each_sorted_repeat<RTYPE>(x, last, [&](R_xlen_t i, elt_t<RTYPE>) { emit(i + 1); });
  });
}

template <int RTYPE>
SEXP sorted_elements(SEXP x, R_xlen_t n) {
  R_xlen_t k = 0;
  for_each_sorted_repeat<RTYPE>(x, n, [&](R_xlen_t, elt_t<RTYPE>) { ++k; });
  int nprot = 0;
  SEXP result = PROTECT(Rf_allocVector(RTYPE, k));
  ++nprot;
  SEXP names = Rf_getAttrib(x, R_NamesSymbol);
  SEXP picked = R_NilValue;
  if (k > 0 && names != R_NilValue) {
    PROTECT(names);
    ++nprot;
    picked = PROTECT(Rf_allocVector(STRSXP, k));
    ++nprot;
    Rf_setAttrib(result, R_NamesSymbol, picked);
  }
  elt_t<RTYPE>* out;
  if constexpr (RTYPE == INTSXP) out = INTEGER(result);
  else out = REAL(result);
  R_xlen_t j = 0;
  if (k > 0) for_each_sorted_repeat<RTYPE>(x, n, [&](R_xlen_t i, elt_t<RTYPE> v) {
    if (picked != R_NilValue) SET_STRING_ELT(picked, j, STRING_ELT(names, i));
    out[j++] = v;
  });
  UNPROTECT(nprot);
  return result;
}

// A vector of n elements, more than its answers can number, refused by the
// R function that refuses it (refuse_too_long() in R/duplicates.R), in the
// call of the user's function that called the routine.
[[noreturn]] void refuse_too_long(R_xlen_t n, answer as) {
  const char* fun = as == answer::counts ? "repeat_count"
                    : as == answer::groups ? "repeat_group"
                    : as == answer::nths || as == answer::nth_lasts ? "repeat_nth"
                                                                     : "repeat_first";
  SEXP ns = PROTECT(R_FindNamespace(PROTECT(Rf_mkString("kelvo"))));
  SEXP call = PROTECT(Rf_lang4(Rf_install("refuse_too_long"), PROTECT(Rf_ScalarReal(static_cast<double>(n))),
                               Rf_ScalarLogical(FALSE), PROTECT(Rf_mkString(fun))));
  Rf_eval(call, ns);
  UNPROTECT(5);
  Rf_error("'x' has more than 2147483647 elements.");  // (refuse_too_long() does not return)
}

}  // namespace

// The flags of x named after it: a data frame by rows when `rows` (the
// test aids), a vector or list otherwise.
SEXP kelvo::named_flags(SEXP x, const engine_config& config, bool rows, outcome* done) {
  if (rows && Rf_inherits(x, "data.frame")) return rows_flags(x, config, done);
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(LGLSXP, 0);
  SEXP flags = PROTECT(flags_by(strategy_of(x, n), x, n, config, done));
  copy_names(x, flags);
  UNPROTECT(1);
  return flags;
}

// The flags of the rows of a data frame that equal another row, as a new
// logical vector, or R_NilValue when some column is not one whose rows can
// be compared here.
SEXP kelvo::rows_flags(SEXP x, const engine_config& config, outcome* done) {
  R_xlen_t n;
  const strategy s = strategy_of_rows(x, &n, config);
  PROTECT(s.values);
  if (s.how == way::by_r) {
    UNPROTECT(1);
    return R_NilValue;
  }
  SEXP flags = PROTECT(Rf_allocVector(LGLSXP, n));
  outcome here;
  if (n > 0) answers_by(s, n, answer::flags, LOGICAL(flags), config, done != nullptr ? *done : here);
  UNPROTECT(2);
  return flags;
}

// The answer `what` of a frame's rows (`rows`) or of a vector's elements,
// an integer vector; R_NilValue where R answers.
SEXP kelvo::numbers_of(SEXP x, bool rows, answer what, const engine_config& config, const int* off, R_xlen_t* count) {
  R_xlen_t n;
  strategy s;
  if (rows) {
    s = strategy_of_rows(x, &n, config);
  } else {
    n = Rf_xlength(x);
    s = strategy_of(x, n);
  }
  PROTECT(s.values);
  *count = n;
  SEXP out = n < 0 || n > int_max ? R_NilValue : described_by(s, n, what, config, off);
  UNPROTECT(1);
  return out;
}

// The flags of a vector or list: every occurrence of a repeated value.
extern "C" SEXP C_repeated(SEXP x) { return named_flags(x, configured()); }

extern "C" SEXP C_repeated_indices(SEXP x) {
  const engine_config config = configured();
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  const strategy s = strategy_of(x, n);
  if (s.how == way::sorted)
    return TYPEOF(x) == INTSXP ? sorted_positions<INTSXP>(x, n) : sorted_positions<REALSXP>(x, n);
  // The flags are counted first, so the positions go straight into a result
  // of the right size; nothing past the last flag is read.
  SEXP flags = PROTECT(flags_by(s, x, n, config));
  const int* f = LOGICAL_RO(flags);
  const R_xlen_t k = count_flags(f, n);
  R_xlen_t last = n;
  while (last > 0 && !f[last - 1]) --last;
  SEXP result = fill_positions(x, k, last, [&](auto&& emit) {
    for (R_xlen_t i = 0; i < last; ++i)
      if (f[i]) emit(i + 1);
  });
  UNPROTECT(1);
  return result;
}

extern "C" SEXP C_repeats(SEXP x) {
  const engine_config config = configured();
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(TYPEOF(x), 0);
  const strategy s = strategy_of(x, n);
  if (s.how == way::sorted)
    return TYPEOF(x) == INTSXP ? sorted_elements<INTSXP>(x, n) : sorted_elements<REALSXP>(x, n);
  int nprot = 0;
  SEXP flags = PROTECT(flags_by(s, x, n, config));
  ++nprot;
  const int* f = LOGICAL_RO(flags);
  const R_xlen_t k = count_flags(f, n);
  SEXP result = PROTECT(subset_logical(x, f, k));
  ++nprot;
  SEXP names = Rf_getAttrib(x, R_NamesSymbol);
  if (k > 0 && names != R_NilValue) {
    PROTECT(names);
    ++nprot;
    SEXP picked = PROTECT(subset_logical(names, f, k));
    ++nprot;
    Rf_setAttrib(result, R_NamesSymbol, picked);
  }
  UNPROTECT(nprot);
  return result;
}

// The rows of a data frame, for is_repeated() and its kin.
extern "C" SEXP C_repeated_rows(SEXP x) { return rows_flags(x, configured()); }

// repeat_first(), repeat_count(), repeat_nth() and repeat_group(): what the
// repeated values say of each element of x (`what`), or of each row of a
// data frame when `rows`, as an integer vector named after x (a data
// frame's answer has no names); R_NilValue where R must answer (a frame
// with fewer than two columns or columns it does not take, more than
// 2147483647 rows). `incomparable`, NULL or a logical vector of x's
// length, marks the elements that equal nothing, not even each other: each
// is an occurrence of its own.
extern "C" SEXP C_repeat_numbers(SEXP x, SEXP what, SEXP rows, SEXP incomparable) {
  const answer as = answer_named(what);
  const engine_config config = configured();
  const bool by_rows = Rf_asLogical(rows) == TRUE;
  if (by_rows && (TYPEOF(x) != VECSXP || Rf_xlength(x) < 2)) return R_NilValue;  // (one column, or none: R's)
  const R_xlen_t n = by_rows ? Rf_xlength(VECTOR_ELT(x, 0)) : Rf_xlength(x);
  if (incomparable != R_NilValue && (TYPEOF(incomparable) != LGLSXP || XLENGTH(incomparable) != n))
    Rf_error("'incomparable' must be NULL or a logical vector of one flag per element.");
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  // The answers would not fit an integer vector: a frame is left to the R
  // functions, which refuse it, and a vector refused in their words.
  if (n > int_max && !by_rows) refuse_too_long(n, as);
  const int* off = incomparable != R_NilValue ? LOGICAL_RO(incomparable) : nullptr;
  R_xlen_t count;
  SEXP answer = PROTECT(numbers_of(x, by_rows, as, config, off, &count));
  if (answer != R_NilValue && !by_rows) copy_names(x, answer);
  UNPROTECT(1);
  return answer;
}
