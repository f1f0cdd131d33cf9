// The test aids, not part of the interface: routines that let the tests
// turn the engine's knobs, see what it decided, and read vectors by region.
#include "duplicates.h"

using namespace kelvo;

namespace {

// The configuration of a call with the knobs of the parts: 2^part_bits
// parts (0: one table; -1: as the package chooses) shared among `threads`
// threads (0: as the package chooses), items of more than 4 bytes
// scattered in groups when `grouped`, and only `hash_bits` bits of each
// hash kept (the top ones of a vector's, the low ones of a row's), so that
// values meet in a part's slots and are told apart there by their keys, or
// rows by their columns.
engine_config parted_config(SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  engine_config config = configured();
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

SEXP named_numbers(const double* values, const char* const* labels, int count) {
  SEXP out = PROTECT(Rf_allocVector(REALSXP, count));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, count));
  for (int k = 0; k < count; ++k) {
    REAL(out)[k] = values[k];
    SET_STRING_ELT(names, k, Rf_mkChar(labels[k]));
  }
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

}  // namespace

// C_repeated() with the table's knobs set (table_knobs): the top
// `hash_bits` bits of each hash kept, positions in 64 bits when `wide`, and
// a table of 2^fixed_bits slots that never grows when `fixed_bits` is
// above 0. A data frame is taken by rows, its rows' hashes cut to their low
// `hash_bits` bits.
extern "C" SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide, SEXP fixed_bits) {
  engine_config config = configured();
  table_knobs& knobs = config.knobs;
  knobs.hash_bits = knobs.row_hash_bits = Rf_asInteger(hash_bits);
  knobs.wide = Rf_asLogical(wide) == TRUE;
  knobs.fixed_bits = Rf_asInteger(fixed_bits);
  if (knobs.fixed_bits < 0 || knobs.fixed_bits > 30) Rf_error("'fixed_bits' must be between 0 and 30.");
  return named_flags(x, config, true);
}

// C_repeated() a part at a time, with the knobs of parted_config(). A data
// frame is taken by rows.
extern "C" SEXP C_repeated_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  return named_flags(x, parted_config(part_bits, threads, grouped, hash_bits), true);
}

// The first positions of x's elements (a data frame's rows), with the
// knobs of parted_config(); NULL where R would answer. A frame whose rows
// have exact keys is taken by its rows' hashes all the same when
// `hash_bits` is below 32 (so that the parts see rows).
extern "C" SEXP C_firsts_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits) {
  const engine_config config = parted_config(part_bits, threads, grouped, hash_bits);
  R_xlen_t n;
  return numbers_of(x, Rf_inherits(x, "data.frame"), answer::firsts, config, nullptr, &n);
}

// What the engine decided for x (a data frame by rows): the parts (1 for
// one table), the threads they were shared among, log2 of the slots of the
// one table to begin with, and the number of distinct values the sample
// led it to expect; all -1 where no table was used (a sorted vector,
// narrow values counted over their range, R's own duplicated()).
extern "C" SEXP C_repeated_plan(SEXP x) {
  outcome done;
  named_flags(x, configured(), true, &done);
  const engine_plan& plan = done.plan;
  const double values[] = {!done.planned ? -1 : std::ldexp(1.0, plan.part_bits),
                           !done.planned ? -1.0 : plan.threads, !done.planned ? -1.0 : plan.bits,
                           !done.planned ? -1 : plan.values};
  const char* const labels[] = {"parts", "threads", "bits", "values"};
  return named_numbers(values, labels, 4);
}

// The grouping value of x (a data frame's rows), its own values taken
// within `most_entries` entries (NULL: as many as a grouped answer takes):
// list(ids, count, lo, entries); NULL where R would group them.
extern "C" SEXP C_grouping(SEXP x, SEXP most_entries) {
  const bool rows = Rf_inherits(x, "data.frame");
  const R_xlen_t n = rows ? (Rf_xlength(x) ? Rf_xlength(VECTOR_ELT(x, 0)) : 0) : Rf_xlength(x);
  const std::int64_t most = most_entries == R_NilValue ? most_own_entries(n)
                                                       : static_cast<std::int64_t>(Rf_asReal(most_entries));
  const grouping g = grouping_of(x, rows, configured(), most);
  if (g.ids == R_NilValue) return R_NilValue;
  PROTECT(g.ids);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 4));
  SET_VECTOR_ELT(out, 0, g.ids);
  SET_VECTOR_ELT(out, 1, Rf_ScalarInteger(g.count));
  SET_VECTOR_ELT(out, 2, Rf_ScalarInteger(g.lo));
  SET_VECTOR_ELT(out, 3, Rf_ScalarReal(static_cast<double>(g.entries)));
  UNPROTECT(2);
  return out;
}

// How a lookup reads its table: "narrow" (an entry per value) or "hashed".
extern "C" SEXP C_lookup_way(SEXP table) {
  int lo, hi;
  return Rf_mkString(narrow_table(table, Rf_xlength(table), kind_of(table), &lo, &hi) ? "narrow" : "hashed");
}

// The way taken for x (a data frame by rows) and the kind of the values it
// reads: c(way = "narrow", kind = "integer"), say; kind "integer64" for
// 64-bit keys.
extern "C" SEXP C_way_of(SEXP x) {
  const engine_config config = configured();
  strategy s;
  if (Rf_inherits(x, "data.frame")) {
    R_xlen_t n;
    s = strategy_of_rows(x, &n, config);
  } else {
    s = strategy_of(x, Rf_xlength(x));
  }
  const char* ways[] = {"sorted", "narrow", "hashed", "rows", "list", "by_r"};
  const char* kind = s.kind == INT64SXP ? "integer64" : s.how == way::rows || s.how == way::by_r ? ""
                                                                                             : Rf_type2char(s.kind);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(out, 0, Rf_mkChar(ways[static_cast<int>(s.how)]));
  SET_STRING_ELT(out, 1, Rf_mkChar(kind));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(names, 0, Rf_mkChar("way"));
  SET_STRING_ELT(names, 1, Rf_mkChar("kind"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

// The kept slots (table.cpp): their bytes (0 when none are kept), whether a
// call holds them, and how many times a call has taken them.
extern "C" SEXP C_kept_table(void) {
  R_xlen_t bytes;
  bool in_use;
  unsigned taken;
  kept_slots_state(&bytes, &in_use, &taken);
  SEXP out = PROTECT(Rf_allocVector(INTSXP, 3));
  INTEGER(out)[0] = static_cast<int>(bytes);
  INTEGER(out)[1] = in_use;
  INTEGER(out)[2] = static_cast<int>(taken % 2147483647u);
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 3));
  SET_STRING_ELT(names, 0, Rf_mkChar("bytes"));
  SET_STRING_ELT(names, 1, Rf_mkChar("in_use"));
  SET_STRING_ELT(names, 2, Rf_mkChar("taken"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

// The number of threads a call that takes a vector in parts shares them
// among, as the option and the environment have it now.
extern "C" SEXP C_part_threads(void) { return Rf_ScalarInteger(usable_threads(option_threads())); }

// A region-only wrapper of x (regions.cpp), telling what R knows of it
// when `marks`.
extern "C" SEXP C_region_only(SEXP x, SEXP marks) { return region_only(x, Rf_asLogical(marks) == TRUE); }
