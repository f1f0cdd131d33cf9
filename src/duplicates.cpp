// The repeated values of a vector or list: the flags of every occurrence
// of a value that occurs more than once, and the three routines built on
// them (flags, positions, the elements themselves).
#include "counts.h"
#include "flags.h"
#include "rows.h"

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
SEXP repeated_flags(SEXP x, R_xlen_t n, const call_config& config) {
  switch (TYPEOF(x)) {
  case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case RAWSXP: case STRSXP: case VECSXP: {
    SEXP flags = PROTECT(Rf_allocVector(LGLSXP, n));
    const bool decided =
        TYPEOF(x) == VECSXP ? list_flags(x, n, LOGICAL(flags), config) : compiled_flags(x, n, LOGICAL(flags), config);
    UNPROTECT(1);
    if (decided) return flags;
    break;
  }
  default: break;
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

// The flags of x named after it: a data frame by rows when `rows` (the test
// aids), a vector or list otherwise.
SEXP named_flags(SEXP x, const call_config& config, bool rows = false) {
  if (rows && Rf_inherits(x, "data.frame")) return repeated_rows(x, config);
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(LGLSXP, 0);
  SEXP flags = PROTECT(repeated_flags(x, n, config));
  copy_names(x, flags);
  UNPROTECT(1);
  return flags;
}

}  // namespace

// The flags of a vector or list: every occurrence of a repeated value.
extern "C" SEXP C_repeated(SEXP x) { return named_flags(x, configured()); }

// A test aid, not part of the interface: C_repeated() with the table's
// knobs set (table_knobs): the top `hash_bits` bits of each hash kept,
// positions in 64 bits when `wide`, and a table of 2^fixed_bits slots that
// never grows when `fixed_bits` is above 0. A data frame is taken by rows
// (C_repeated_rows), its rows' hashes cut to their low `hash_bits` bits.
extern "C" SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide, SEXP fixed_bits) {
  call_config config = configured();
  table_knobs& knobs = config.knobs;
  knobs.hash_bits = knobs.row_hash_bits = Rf_asInteger(hash_bits);
  knobs.wide = Rf_asLogical(wide) == TRUE;
  knobs.fixed_bits = Rf_asInteger(fixed_bits);
  if (knobs.fixed_bits < 0 || knobs.fixed_bits > 30) Rf_error("'fixed_bits' must be between 0 and 30.");
  return named_flags(x, config, true);
}

// A test aid, not part of the interface: C_repeated() a part at a time, in
// 2^part_bits parts (0: one table; -1: as the package chooses) shared among
// `threads` threads (0: as the package chooses), items of more than 4 bytes
// scattered in groups when `grouped`, and only `hash_bits` bits of each
// hash kept (the top ones of a vector's, the low ones of a row's), so that
// values meet in a part's slots and are told apart there by their keys, or
// rows by their columns. A data frame is taken by rows (C_repeated_rows).
namespace {
call_config parted_config(SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  call_config config = configured();
  table_knobs& knobs = config.knobs;
  knobs.part_bits = Rf_asInteger(part_bits);
  knobs.threads = Rf_asInteger(threads);
  knobs.grouped = Rf_asLogical(grouped) == TRUE;
  knobs.hash_bits = knobs.row_hash_bits = Rf_asInteger(hash_bits);
  if (knobs.part_bits < -1 || knobs.part_bits > most_part_bits)
    Rf_error("'part_bits' must be between -1 and %d.", most_part_bits);
  if (knobs.threads < 0 || knobs.threads > most_threads)
    Rf_error("'threads' must be between 0 and %d.", most_threads);
  return config;
}
}  // namespace

extern "C" SEXP C_repeated_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  return named_flags(x, parted_config(part_bits, threads, grouped, hash_bits), true);
}

// A test aid, not part of the interface: what the engine decided for x (a
// data frame by rows): the parts (1 for one table), the threads they were
// shared among, log2 of the slots of the one table to begin with,
// and the number of distinct values the sample led it to expect; all -1
// where no table was used (a sorted vector, integers counted over their
// range, R's own duplicated()).
extern "C" SEXP C_repeated_plan(SEXP x) {
  call_config config = configured();
  engine_plan plan;
  plan.bits = plan.part_bits = plan.threads = -1;
  plan.values = -1;
  config.report = &plan;
  named_flags(x, config, true);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, 4));
  REAL(out)[0] = plan.part_bits < 0 ? -1 : std::ldexp(1.0, plan.part_bits);
  REAL(out)[1] = plan.threads;
  REAL(out)[2] = plan.bits;
  REAL(out)[3] = plan.values;
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
  const char* labels[] = {"parts", "threads", "bits", "values"};
  for (int k = 0; k < 4; ++k) SET_STRING_ELT(names, k, Rf_mkChar(labels[k]));
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

// The first positions (1-based) of the values of x's elements, or of its
// rows by their hashes when `rows` (a data frame whose rows have no exact
// keys, or were not asked for them): an integer vector, or R_NilValue where
// R answers (rows of columns the compiled code does not take, vectors of
// other types, more than 2147483647 elements).
SEXP first_positions_of(SEXP x, R_xlen_t n, call_config config, bool rows) {
  config.firsts = true;
  if (rows) return hashed_rows(x, config);
  if (n > int_max) return R_NilValue;
  SEXP firsts = PROTECT(Rf_allocVector(INTSXP, n));
  bool decided = false;
  switch (TYPEOF(x)) {
  case VECSXP: decided = list_flags(x, n, INTEGER(firsts), config); break;
  case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case RAWSXP: case STRSXP:
    decided = compiled_firsts(x, n, INTEGER(firsts), config);
    break;
  default: break;
  }
  UNPROTECT(1);
  return decided ? firsts : R_NilValue;
}

// What the repeated values say of each element, from the first positions
// `a` of its value (1-based, a[i] <= i + 1), in place: how many elements
// equal it (count), which occurrence of its value it is (nth), or the
// number of its value in order of first appearance (group). A first
// occurrence keeps a tally in its own place while the pass runs, negative
// so that it is told from a later occurrence's first position.
// With from_last, the same counted from the last element: the last
// position of its value (last), which occurrence it is counting back from
// the last (nth_last).
enum class described { first, count, nth, group, last, nth_last };

void describe(int* a, R_xlen_t n, described what) {
  interrupt_clock clock;
  switch (what) {
  case described::first: break;
  case described::last:
    // A first occurrence holds the last position of its value met so far,
    // negative, and gives it to the later ones on the second pass (their
    // first occurrence, before them, has turned it positive by then).
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      a[a[i] == i + 1 ? i : a[i] - 1] = -static_cast<int>(i + 1);
    }
    for (R_xlen_t i = 0; i < n; ++i) a[i] = a[i] < 0 ? -a[i] : a[a[i] - 1];
    break;
  case described::nth_last: {
    int* counts = reinterpret_cast<int*>(R_alloc(n, sizeof(int)));
    std::memcpy(counts, a, n * sizeof(int));
    counts_in_place(counts, n, [&](R_xlen_t k) { clock.tick(k); });
    describe(a, n, described::nth);
    for (R_xlen_t i = 0; i < n; ++i) a[i] = counts[i] - a[i] + 1;
    break;
  }
  case described::count: counts_in_place(a, n, [&](R_xlen_t k) { clock.tick(k); }); break;
  case described::nth:
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      if (a[i] == i + 1) {
        a[i] = -1;
      } else {
        const int f = a[i] - 1;
        a[i] = 1 - a[f];
        --a[f];
      }
    }
    for (R_xlen_t i = 0; i < n; ++i) a[i] = a[i] < 0 ? 1 : a[i];
    break;
  case described::group: {
    int groups = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      a[i] = a[i] == i + 1 ? ++groups : a[a[i] - 1];
    }
    break;
  }
  }
}

// The description of integers of a narrow range (narrow_range(); a
// factor's codes), from a table over the range, NA its first entry,
// without first positions: one pass (two for counts). `off`, or nullptr,
// flags the incomparable elements, each an occurrence of its own.
bool narrow_described(SEXP x, R_xlen_t n, described what, const int* off, int* a) {
  int lo, hi;
  R_xlen_t nas;
  bool increasing;
  if (TYPEOF(x) != INTSXP || sorted_without_na(x, &increasing) || !narrow_range<INTSXP>(x, n, &lo, &hi, &nas))
    return false;
  const std::int64_t range = lo > hi ? 0 : std::int64_t(hi) - lo + 1;
  int* t = reinterpret_cast<int*>(R_alloc(range + 1, sizeof(int)));
  std::memset(t, 0, (range + 1) * sizeof(int));
  auto at = [=](int v) -> int& { return t[v == NA_INTEGER ? 0 : std::int64_t(v) - lo + 1]; };
  int groups = 0;
  auto each = [&](auto&& f) {
    for_blocks<INTSXP>(x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
      for (R_xlen_t i = 0; i < len; ++i) f(start + i, p[i]);
      return true;
    });
  };
  const bool any_off = off != nullptr;
  switch (what) {
  case described::first:
    each([&](R_xlen_t i, int v) {
      if (any_off && off[i] == TRUE) { a[i] = static_cast<int>(i + 1); return; }
      int& f = at(v);
      f = f == 0 ? static_cast<int>(i + 1) : f;
      a[i] = f;
    });
    break;
  case described::group:
    // The count of groups in a local of each block's loop, which the
    // stores to the answer cannot be taken to change.
    for_blocks<INTSXP>(x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
      int g = groups;
      int* out = a + start;
      const int* skip = any_off ? off + start : nullptr;
      for (R_xlen_t i = 0; i < len; ++i) {
        if (skip != nullptr && skip[i] == TRUE) {
          out[i] = ++g;
          continue;
        }
        // Whether a value is new is a branch taken at random: selected
        // instead.
        int* e = &at(p[i]);
        const int old = *e, fresh = old == 0;
        g += fresh;
        const int mine = fresh ? g : old;
        *e = mine;
        out[i] = mine;
      }
      groups = g;
      return true;
    });
    break;
  case described::nth:
    each([&](R_xlen_t i, int v) { a[i] = any_off && off[i] == TRUE ? 1 : ++at(v); });
    break;
  case described::count:
  case described::nth_last:
    // Counted, then each value's count taken down as its occurrences
    // pass, for the occurrences from the last.
    each([&](R_xlen_t i, int v) { if (!(any_off && off[i] == TRUE)) ++at(v); });
    if (what == described::count) each([&](R_xlen_t i, int v) { a[i] = any_off && off[i] == TRUE ? 1 : at(v); });
    else each([&](R_xlen_t i, int v) { a[i] = any_off && off[i] == TRUE ? 1 : at(v)--; });
    break;
  case described::last:
    each([&](R_xlen_t i, int v) { if (!(any_off && off[i] == TRUE)) at(v) = static_cast<int>(i + 1); });
    each([&](R_xlen_t i, int v) { a[i] = any_off && off[i] == TRUE ? static_cast<int>(i + 1) : at(v); });
    break;
  }
  return true;
}

// A vector of n elements, more than its answers can number, refused by the
// R function that refuses it (refuse_too_long() in R/duplicates.R), in the
// call of the user's function that called the routine.
[[noreturn]] void refuse_too_long(R_xlen_t n, described as) {
  const char* fun = as == described::count ? "repeat_count"
                    : as == described::group ? "repeat_group"
                    : as == described::nth || as == described::nth_last ? "repeat_nth"
                                                                         : "repeat_first";
  SEXP ns = PROTECT(R_FindNamespace(PROTECT(Rf_mkString("kelvo"))));
  SEXP call = PROTECT(Rf_lang4(Rf_install("refuse_too_long"), PROTECT(Rf_ScalarReal(static_cast<double>(n))),
                               Rf_ScalarLogical(FALSE), PROTECT(Rf_mkString(fun))));
  Rf_eval(call, ns);
  UNPROTECT(5);
  Rf_error("'x' has more than 2147483647 elements.");  // (refuse_too_long() does not return)
}

described described_as(SEXP what) {
  const char* w = TYPEOF(what) == STRSXP && XLENGTH(what) == 1 ? CHAR(STRING_ELT(what, 0)) : "";
  if (std::strcmp(w, "first") == 0) return described::first;
  if (std::strcmp(w, "count") == 0) return described::count;
  if (std::strcmp(w, "nth") == 0) return described::nth;
  if (std::strcmp(w, "group") == 0) return described::group;
  if (std::strcmp(w, "last") == 0) return described::last;
  if (std::strcmp(w, "nth_last") == 0) return described::nth_last;
  Rf_error("'what' must be \"first\", \"count\", \"nth\", \"group\", \"last\" or \"nth_last\".");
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

extern "C" SEXP C_repeated_indices(SEXP x) {
  const call_config config = configured();
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  bool increasing;
  if (sorted_without_na(x, &increasing))
    return TYPEOF(x) == INTSXP ? sorted_positions<INTSXP>(x, n) : sorted_positions<REALSXP>(x, n);
  // The flags are counted first, so the positions go straight into a result
  // of the right size; nothing past the last flag is read.
  SEXP flags = PROTECT(repeated_flags(x, n, config));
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
  const call_config config = configured();
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(TYPEOF(x), 0);
  bool increasing;
  if (sorted_without_na(x, &increasing))
    return TYPEOF(x) == INTSXP ? sorted_elements<INTSXP>(x, n) : sorted_elements<REALSXP>(x, n);
  int nprot = 0;
  SEXP flags = PROTECT(repeated_flags(x, n, config));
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

// repeat_first(), repeat_count(), repeat_nth() and repeat_group(): what the
// repeated values say of each element of x (`what`), or of each row of a
// data frame when `rows`, as an integer vector named after x (a data
// frame's answer has no names); R_NilValue where R must answer (a frame
// with columns it does not take, more than 2147483647 elements or rows).
// `incomparable`, NULL or a logical vector of x's length, marks the
// elements that equal nothing, not even each other: each is an occurrence
// of its own.
extern "C" SEXP C_repeat_numbers(SEXP x, SEXP what, SEXP rows, SEXP incomparable) {
  const described as = described_as(what);
  const call_config config = configured();
  const bool by_rows = Rf_asLogical(rows) == TRUE;
  if (by_rows && (TYPEOF(x) != VECSXP || Rf_xlength(x) < 2)) return R_NilValue;  // (one column, or none: R's)
  const R_xlen_t n = by_rows ? Rf_xlength(VECTOR_ELT(x, 0)) : Rf_xlength(x);
  if (incomparable != R_NilValue && (TYPEOF(incomparable) != LGLSXP || XLENGTH(incomparable) != n))
    Rf_error("'incomparable' must be NULL or a logical vector of one flag per element.");
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  if (n > int_max) {
    // The answers would not fit an integer vector: a frame is left to the R
    // functions, which refuse it, and a vector refused in their words.
    if (!by_rows) refuse_too_long(n, as);
    return R_NilValue;
  }
  const int* off = incomparable != R_NilValue ? LOGICAL_RO(incomparable) : nullptr;
  // Rows that have exact keys are described as the vector of their keys.
  SEXP keys = PROTECT(by_rows ? exact_keys_of_rows(x) : x);
  const bool as_rows = by_rows && keys == R_NilValue;
  if (!as_rows) {
    SEXP direct = PROTECT(Rf_allocVector(INTSXP, n));
    if (narrow_described(keys, n, as, off, INTEGER(direct))) {
      if (!by_rows) copy_names(x, direct);
      UNPROTECT(2);
      return direct;
    }
    UNPROTECT(1);
  }
  // Counts may come from the parts at once (call_config::counted).
  bool counted = false;
  call_config c = config;
  if (as == described::count) c.counted = &counted;
  SEXP answer = PROTECT(first_positions_of(as_rows ? x : keys, n, c, as_rows));
  if (answer == R_NilValue) {
    UNPROTECT(2);
    return R_NilValue;
  }
  int* a = INTEGER(answer);
  // An incomparable element is an occurrence of its own (no comparable
  // one shares its value).
  if (off != nullptr) {
    for (R_xlen_t i = 0; i < n; ++i)
      if (off[i] == TRUE) a[i] = counted ? 1 : static_cast<int>(i + 1);
  }
  if (!counted) describe(a, n, as);
  if (!by_rows) copy_names(x, answer);
  UNPROTECT(2);
  return answer;
}

// A test aid, not part of the interface: the first positions of x's
// elements (a data frame's rows, by their hashes), with the knobs of
// C_repeated_parted(); NULL where R would answer.
extern "C" SEXP C_firsts_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  const call_config config = parted_config(part_bits, threads, grouped, hash_bits);
  const bool rows = Rf_inherits(x, "data.frame");
  const R_xlen_t n = rows ? (Rf_xlength(x) > 0 ? Rf_xlength(VECTOR_ELT(x, 0)) : 0) : Rf_xlength(x);
  return first_positions_of(x, n, config, rows);
}
