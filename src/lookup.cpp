// The elements of one input looked up in another: the position in `table`
// of the first element equal to each element of x, whether there is one,
// and the positions of x's elements that have one (position_in(), is_in()
// and which_in()), with R's equality as match() has it. The R functions
// bring both inputs to one type first, as match() does; a frame's rows
// are looked up in R, through the first positions of both frames' rows.
#include "engine.h"
#include "strategy.h"

using namespace kelvo;

namespace {

// What a lookup gives, as the R functions ask: the positions in the table
// (`nomatch` where there is none), a flag per element, or the positions of
// x's elements found.
enum class found { positions = 0, flags = 1, which = 2 };

// A table of integers over a narrow range (narrow_range(); a logical's
// three values) is answered without hashing: an entry per value, NA first,
// holds the position of the value's first occurrence (0: none), and each
// element of x reads its value's entry, or finds its value outside them.
template <int RTYPE>
void narrow_looked_up(SEXP x, R_xlen_t nx, SEXP table, R_xlen_t nt, int lo, int hi, int* out, int nomatch) {
  const std::int64_t entries = hi >= lo ? std::int64_t(hi) - lo + 2 : 1;
  // (A small table on the stack: fresh memory of R's costs a small call
  // more than its lookups.)
  constexpr std::int64_t on_stack_most = 4096;
  int on_stack[on_stack_most];
  int* first = entries <= on_stack_most ? on_stack
                                        : reinterpret_cast<int*>(R_alloc(static_cast<std::size_t>(entries), sizeof(int)));
  std::memset(first, 0, static_cast<std::size_t>(entries) * sizeof(int));
  for_blocks<RTYPE>(table, nt, [&](const int* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      int& f = first[narrow_index(p[i], lo)];
      f = f != 0 ? f : static_cast<int>(start + i + 1);
    }
    return true;
  });
  for_blocks<RTYPE>(x, nx, [&](const int* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    for (R_xlen_t i = 0; i < len; ++i) {
      // (The value just below the range must not take NA's entry.)
      const std::int64_t d = std::int64_t(p[i]) - lo;
      const bool in_range = static_cast<std::uint64_t>(d) < static_cast<std::uint64_t>(entries - 1);
      const bool within = p[i] == NA_INTEGER || in_range;
      const int f = first[in_range ? d + 1 : 0] & -static_cast<int>(within);
      o[i] = f != 0 ? f : nomatch;
    }
    return true;
  });
}

// Strings are looked up by address where the marks of the table's distinct
// strings and of x's strings missing from it say that addresses are R's
// equality; otherwise both are taken in UTF-8, whose addresses are, and
// looked up again.
void strings_looked_up(SEXP x, R_xlen_t nx, SEXP table, R_xlen_t nt, int* out, int nomatch, int threads) {
  string_marks marks;
  if (looked_up<STRSXP>(x, nx, table, nt, out, nomatch, threads, &marks)) return;
  SEXP table_utf8 = PROTECT(strings_in_utf8(table, nt));
  SEXP x_utf8 = PROTECT(strings_in_utf8(x, nx));
  string_marks in_utf8;
  in_utf8.trusted = true;
  looked_up<STRSXP>(x_utf8, nx, table_utf8, nt, out, nomatch, threads, &in_utf8);
  UNPROTECT(2);
}

// The positions (1-based) in table of the first element equal to each
// element of x, both of one kind, `nomatch` where there is none.
void positions_in(SEXP x, R_xlen_t nx, SEXP table, R_xlen_t nt, int* out, int nomatch, int threads) {
  const int kind = kind_of(x);
  if (nt == 0) {
    for (R_xlen_t i = 0; i < nx; ++i) out[i] = nomatch;
    return;
  }
  int lo, hi;
  if (narrow_table(table, nt, kind, &lo, &hi)) {
    if (kind == LGLSXP) narrow_looked_up<LGLSXP>(x, nx, table, nt, lo, hi, out, nomatch);
    else narrow_looked_up<INTSXP>(x, nx, table, nt, lo, hi, out, nomatch);
    return;
  }
  switch (kind) {
  case INTSXP: looked_up<INTSXP>(x, nx, table, nt, out, nomatch, threads); break;
  case REALSXP: looked_up<REALSXP>(x, nx, table, nt, out, nomatch, threads); break;
  case INT64SXP: looked_up<INT64SXP>(x, nx, table, nt, out, nomatch, threads); break;
  case CPLXSXP: looked_up<CPLXSXP>(x, nx, table, nt, out, nomatch, threads); break;
  case STRSXP: strings_looked_up(x, nx, table, nt, out, nomatch, threads); break;
  }
}

// Whether the routine answers for x and table as they are: vectors of one
// kind (logical, integer, double, complex, character, or both integer64)
// without another class, the table of at most 2147483647 elements. The R
// functions bring others to that, as match() does.
bool answers_as_they_are(SEXP x, SEXP table) {
  const int kind = kind_of(x);
  if (kind != kind_of(table) || Rf_xlength(table) > int_max) return false;
  if (kind != INT64SXP && (OBJECT(x) || OBJECT(table))) return false;
  switch (kind) {
  case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case STRSXP: case INT64SXP: return true;
  default: return false;
  }
}

// The answer `what` from the first positions of the rows of table and x
// put end to end (firsts, table's nt rows first): row i of x is found at
// firsts[nt + i] where that lies within the table.
SEXP found_from_firsts(SEXP firsts, R_xlen_t nt, int nomatch, found asked) {
  const R_xlen_t nx = Rf_xlength(firsts) - nt;
  const int* f = INTEGER_RO(firsts) + nt;
  const int within = static_cast<int>(nt);
  if (asked == found::which) return positions_where(R_NilValue, nx, [&](R_xlen_t i) { return f[i] <= within; });
  SEXP out = PROTECT(Rf_allocVector(asked == found::flags ? LGLSXP : INTSXP, nx));
  int* o = asked == found::flags ? LOGICAL(out) : INTEGER(out);
  if (asked == found::flags)
    for (R_xlen_t i = 0; i < nx; ++i) o[i] = f[i] <= within;
  else
    for (R_xlen_t i = 0; i < nx; ++i) o[i] = f[i] <= within ? f[i] : nomatch;
  UNPROTECT(1);
  return out;
}

}  // namespace

// The answer `what` (0, 1 or 2: found) for x in table, or NULL where the R
// functions convert them first (answers_as_they_are()).
extern "C" SEXP C_position_in(SEXP x, SEXP table, SEXP nomatch, SEXP what) {
  if (!answers_as_they_are(x, table)) return R_NilValue;
  const R_xlen_t nx = Rf_xlength(x), nt = Rf_xlength(table);
  const found asked = static_cast<found>(Rf_asInteger(what));
  // (Flags and positions of x are told by a position that is not 0.)
  const int none = asked == found::positions ? Rf_asInteger(nomatch) : 0;
  SEXP out = PROTECT(Rf_allocVector(asked == found::flags ? LGLSXP : INTSXP, nx));
  int* o = asked == found::flags ? LOGICAL(out) : INTEGER(out);
  // (The option is read, and refused where it must be, whatever the way;
  // the cores are asked for only where x is long enough to share.)
  const int asked_threads = option_threads();
  const int threads = nx >= 2 * shared_chunk ? usable_threads(asked_threads) : 1;
  positions_in(x, nx, table, nt, o, none, threads);
  if (asked == found::which) {
    SEXP result = positions_where(x, nx, [&](R_xlen_t i) { return o[i] != 0; });
    UNPROTECT(1);
    return result;
  }
  if (asked == found::flags)
    for (R_xlen_t i = 0; i < nx; ++i) o[i] = o[i] != 0;
  copy_names(x, out);
  UNPROTECT(1);
  return out;
}

// The answer `what` for the rows of x from `firsts`, the first positions of
// the rows of table (nt of them) and x end to end (found_from_firsts()).
extern "C" SEXP C_rows_found(SEXP firsts, SEXP nt, SEXP nomatch, SEXP what) {
  const double table_rows = Rf_asReal(nt);
  if (TYPEOF(firsts) != INTSXP || !(table_rows >= 0) || table_rows > static_cast<double>(Rf_xlength(firsts)))
    Rf_error("'firsts' must be the first positions of the rows of 'table' and 'x', 'nt' the rows of 'table'.");
  return found_from_firsts(firsts, static_cast<R_xlen_t>(table_rows), Rf_asInteger(nomatch),
                           static_cast<found>(Rf_asInteger(what)));
}
