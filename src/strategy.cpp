// The way of each input, decided once, and the answers of each way: a
// sorted vector by its neighbours, narrow values by a table entry per
// value, everything else through the hash table, the rows of a frame by
// their exact keys or their hashes.
#include "strategy.h"

#include "counts.h"
#include "marks.h"

namespace kelvo {

bool narrow_range(SEXP x, R_xlen_t n, int* lo, int* hi) {
  const std::int64_t twice = 2 * static_cast<std::int64_t>(n);
  return int_range(x, n, twice > 65536 ? twice : 65536, lo, hi);
}

strategy strategy_of(SEXP x, R_xlen_t n) {
  strategy s;
  s.values = x;
  s.kind = kind_of(x);
  switch (s.kind) {
  case LGLSXP: s.how = way::narrow; s.lo = 0; s.hi = 1; break;
  case RAWSXP: s.how = way::narrow; s.lo = 0; s.hi = 255; break;
  case INTSXP:
    s.how = sorted_without_na(x) ? way::sorted : narrow_range(x, n, &s.lo, &s.hi) ? way::narrow : way::hashed;
    break;
  case REALSXP: s.how = sorted_without_na(x) ? way::sorted : way::hashed; break;
  case INT64SXP: case CPLXSXP: case STRSXP: s.how = way::hashed; break;
  case VECSXP: s.how = n <= int_max ? way::list : way::by_r; break;
  default: s.how = way::by_r; break;
  }
  return s;
}

namespace {

// Reads m doubles at p into w as integers, widening [*lo, *hi] over them;
// false when one is not a whole number of an integer's range.
inline bool whole_run(const double* p, R_xlen_t m, int* w, int* lo, int* hi) {
  bool ok = true;
  int l = *lo, h = *hi;
  for (R_xlen_t k = 0; k < m; ++k) {
    const double v = p[k];
    const bool inside = (v >= -2147483647.0) & (v <= 2147483647.0) &  // (false for NaN: bits.h)
                        (nan_compares_false || !is_nan_bits(v));
    const int c = static_cast<int>(inside ? v : 0.0);
    ok &= inside & (static_cast<double>(c) == v);
    w[k] = c;
    l = c < l ? c : l;
    h = c > h ? c : h;
  }
  *lo = l;
  *hi = h;
  return ok;
}

// Codes a double column of whole numbers over a narrow range (as
// narrow_range() says: a count, a year, a Date) by its values: element i
// becomes x[i] - lo + 1, with -0 the same as 0, as R's equality has it.
// Returns the number of codes (the range), or -1, with `out` to be
// written again, when an element is not a whole number of an integer's
// range (NaN, NA and the infinities among them) or the range is wide; a
// run of elements is enough to tell most doubles apart.
int whole_number_codes(SEXP x, R_xlen_t n, int* out) {
  constexpr R_xlen_t run = 1024;
  const std::int64_t twice = 2 * static_cast<std::int64_t>(n), widest = twice > 65536 ? twice : 65536;
  int lo = 2147483647, hi = -2147483647;
  bool whole = true;
  for_blocks<REALSXP>(x, n, [&](const double* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t b = 0;
    // (Whole runs with a constant trip count, for the vectoriser.)
    for (; b + run <= len && whole; b += run)
      whole = whole_run(p + b, run, out + start + b, &lo, &hi) && std::int64_t(hi) - lo + 1 <= widest;
    if (b < len && whole)
      whole = whole_run(p + b, len - b, out + start + b, &lo, &hi) && std::int64_t(hi) - lo + 1 <= widest;
    return whole;
  });
  if (!whole || n == 0) return -1;
  for (R_xlen_t i = 0; i < n; ++i) out[i] = out[i] - lo + 1;
  return hi - lo + 1;
}

}  // namespace

// The columns that hold no range (strings, doubles, integer64) are coded
// first: a double column of whole numbers over a narrow range by its
// values (whole_number_codes()), any other by the number of its value in
// order of first appearance (the column's groups, through the column's
// own way, its strings' marks read once a distinct string), so that the
// rows of codes and integer columns have exact keys and no row is
// compared in full. Complex columns (along a row compared as identical()
// compares them, not as their duplicated() does) and list columns keep
// the rows' hashes; so do the frames a test aid hashes with fewer bits.
strategy strategy_of_rows(SEXP x, R_xlen_t* n, const engine_config& config) {
  strategy s;
  if (!columns_of(x, &s.rows)) {
    *n = -1;
    return s;
  }
  const frame_columns& f = s.rows;
  *n = f.n;
  bool coded = false, codable = f.n > 0 && config.knobs.row_hash_bits >= 32;
  for (R_xlen_t j = 0; j < f.ncol; ++j) {
    switch (f.cols[j].kind) {
    case LGLSXP: case INTSXP: case RAWSXP: break;
    case STRSXP: case REALSXP: case INT64SXP: coded = true; break;
    default: codable = false; break;
    }
  }
  s.how = way::rows;
  s.values = x;
  if (coded && !codable) return s;
  frame_columns keyed = f;
  int nprot = 0;
  if (coded) {
    keyed.cols = reinterpret_cast<column*>(R_alloc(f.ncol, sizeof(column)));
    std::memcpy(keyed.cols, f.cols, f.ncol * sizeof(column));
    SEXP codes = PROTECT(Rf_allocVector(VECSXP, f.ncol));
    ++nprot;
    for (R_xlen_t j = 0; j < f.ncol; ++j) {
      const int kind = f.cols[j].kind;
      if (kind != STRSXP && kind != REALSXP && kind != INT64SXP) continue;
      SEXP c = Rf_allocVector(INTSXP, f.n);
      SET_VECTOR_ELT(codes, j, c);
      int groups = kind == REALSXP ? whole_number_codes(f.cols[j].x, f.n, INTEGER(c)) : -1;
      if (groups < 0) groups = groups_by(strategy_of(f.cols[j].x, f.n), f.n, INTEGER(c), config);
      keyed.cols[j] = {INTSXP, c, INTEGER(c), 4, groups};
    }
  }
  std::int64_t largest = 0;
  SEXP keys = exact_row_keys(keyed, false, &largest);
  bool wide = false;
  if (keys == R_NilValue && coded) {
    keys = exact_row_keys(keyed, true, &largest);
    wide = true;
  }
  UNPROTECT(nprot);
  if (keys == R_NilValue) return s;  // (the codes, if any, thrown away: rows too various for 2^62 keys)
  // Keys whose span is known need no look at their range.
  const std::int64_t twice = 2 * static_cast<std::int64_t>(f.n);
  s.values = keys;
  s.kind = wide ? INT64SXP : INTSXP;
  s.lo = 0;
  s.hi = wide ? 0 : static_cast<int>(largest);
  s.how = !wide && largest + 1 <= (twice > 65536 ? twice : 65536) ? way::narrow : way::hashed;
  return s;
}

namespace {

// ---------------------------------------------------------------------------
// Narrow values: a table over the range, NA its first entry, one pass
// (two for counts and what is counted from the last). `off`, or nullptr,
// flags the incomparable elements, each an occurrence of its own.
// Returns the number of groups where it made them, -1 otherwise.
template <int RTYPE>
int narrow_answers(const strategy& s, R_xlen_t n, answer what, const int* off, int* a) {
  SEXP x = s.values;
  const int lo = s.lo;
  const std::int64_t range = s.lo > s.hi ? 0 : std::int64_t(s.hi) - s.lo + 1;
  using T = elt_t<RTYPE>;
  auto each = [&](auto&& f) {
    for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
      for (R_xlen_t i = 0; i < len; ++i) f(start + i, p[i]);
      return true;
    });
  };
  if (what == answer::flags) {
    // Counted in a byte per value, saturating at 2.
    std::uint8_t* count = reinterpret_cast<std::uint8_t*>(R_alloc(range + 1, 1));
    std::memset(count, 0, range + 1);
    // (A value seen twice is stored no more: the counts of few values
    // would otherwise chain each element's store to the last one's.)
    each([&](R_xlen_t, T v) {
      std::uint8_t& c = count[narrow_index(v, lo)];
      if (c != 2) c = c != 0 ? 2 : 1;
    });
    map_to_logical<RTYPE>(x, n, a, [&](T v) { return int(count[narrow_index(v, lo)] == 2); });
    return -1;
  }
  int* t = reinterpret_cast<int*>(R_alloc(range + 1, sizeof(int)));
  std::memset(t, 0, (range + 1) * sizeof(int));
  auto at = [=](T v) -> int& { return t[narrow_index(v, lo)]; };
  const bool any_off = off != nullptr;
  int made = -1;
  switch (what) {
  case answer::flags: break;
  case answer::firsts:
    each([&](R_xlen_t i, T v) {
      if (any_off && off[i] == TRUE) { a[i] = static_cast<int>(i + 1); return; }
      int& f = at(v);
      f = f == 0 ? static_cast<int>(i + 1) : f;
      a[i] = f;
    });
    break;
  case answer::groups: {
    // The count of groups in a local of each block's loop, which the
    // stores to the answer cannot be taken to change.
    int groups = 0;
    for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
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
    made = groups;
    break;
  }
  case answer::nths:
    each([&](R_xlen_t i, T v) { a[i] = any_off && off[i] == TRUE ? 1 : ++at(v); });
    break;
  case answer::counts:
  case answer::nth_lasts:
    // Counted, then each value's count taken down as its occurrences
    // pass, for the occurrences from the last.
    each([&](R_xlen_t i, T v) { if (!(any_off && off[i] == TRUE)) ++at(v); });
    if (what == answer::counts) each([&](R_xlen_t i, T v) { a[i] = any_off && off[i] == TRUE ? 1 : at(v); });
    else each([&](R_xlen_t i, T v) { a[i] = any_off && off[i] == TRUE ? 1 : at(v)--; });
    break;
  case answer::lasts:
    each([&](R_xlen_t i, T v) { if (!(any_off && off[i] == TRUE)) at(v) = static_cast<int>(i + 1); });
    each([&](R_xlen_t i, T v) { a[i] = any_off && off[i] == TRUE ? static_cast<int>(i + 1) : at(v); });
    break;
  }
  return made;
}

// ---------------------------------------------------------------------------
// Sorted vectors: flags from the neighbours (for_each_sorted_repeat()),
// first positions or groups from the runs of equal neighbours, read once.
template <int RTYPE>
void sorted_flags(SEXP x, R_xlen_t n, int* flags) {
  std::memset(flags, 0, n * sizeof(int));
  for_each_sorted_repeat<RTYPE>(x, n, [=](R_xlen_t i, elt_t<RTYPE>) { flags[i] = 1; });
}

// Returns the number of runs.
template <int RTYPE>
int sorted_runs(SEXP x, R_xlen_t n, bool groups, int* out) {
  using T = elt_t<RTYPE>;
  auto previous = key_of(T());
  int run = 0, count = 0;  // where the current run starts (1-based), and how many runs so far
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const auto k = key_of(p[i]);
      if (start + i == 0 || !(k == previous)) {
        run = static_cast<int>(start + i + 1);
        ++count;
      }
      previous = k;
      out[start + i] = groups ? count : run;
    }
    return true;
  });
  return count;
}

// ---------------------------------------------------------------------------
// The hash table. Strings are hashed by address in the pass, which reads
// no string but the encoding mark of each distinct one (engine.h); the
// answer stands where those marks say that addresses are R's equality
// (where a mark turns up after unmarked strings, those are tested again:
// string_marks). Where they say not, the strings are taken in UTF-8
// (strings_in_utf8()), whose addresses are, and hashed again.
template <int RTYPE>
void table_answers(SEXP x, R_xlen_t n, answer asked, int* out, const engine_config& config, outcome& done) {
  if constexpr (RTYPE == STRSXP) {
    string_marks marks;
    hashed<STRSXP>(x, n, out, config, asked, done, keys_decide(), true, &marks);
    if (marks.address_is_equality()) marks.recheck(x);
    if (marks.address_is_equality()) return;
    SEXP utf8 = PROTECT(strings_in_utf8(x, n));
    string_marks in_utf8;
    in_utf8.trusted = true;
    hashed<STRSXP>(utf8, n, out, config, asked, done, keys_decide(), true, &in_utf8);
    UNPROTECT(1);
  } else {
    hashed<RTYPE>(x, n, out, config, asked, done);
  }
}

}  // namespace

bool narrow_table(SEXP table, R_xlen_t nt, int kind, int* lo, int* hi) {
  if (kind == LGLSXP) {
    *lo = 0;
    *hi = 1;
    return true;
  }
  return kind == INTSXP && narrow_range(table, nt, lo, hi);
}

bool answers_by(const strategy& s, R_xlen_t n, answer asked, int* out, const engine_config& config, outcome& done,
                const int* off) {
  if (asked != answer::flags && n > int_max) return false;
  if (s.how == way::narrow) {
    with_narrow_kind(s.kind, [&](auto kind) { done.groups = narrow_answers<decltype(kind)::value>(s, n, asked, off, out); });
    done.made = asked;
    return true;
  }
  // Elsewhere an incomparable element is made an occurrence of its own in
  // first positions.
  const answer engine_asks = off != nullptr && asked != answer::flags ? answer::firsts : asked;
  done.made = engine_asks;
  SEXP x = s.values;
  switch (s.how) {
  case way::sorted: {
    const bool integers = TYPEOF(x) == INTSXP;
    if (engine_asks == answer::flags) {
      if (integers) sorted_flags<INTSXP>(x, n, out);
      else sorted_flags<REALSXP>(x, n, out);
      break;
    }
    const bool groups = engine_asks == answer::groups;
    done.made = groups ? answer::groups : answer::firsts;
    const int runs = integers ? sorted_runs<INTSXP>(x, n, groups, out) : sorted_runs<REALSXP>(x, n, groups, out);
    if (groups) done.groups = runs;
    break;
  }
  case way::hashed:
    switch (s.kind) {
    case INTSXP: table_answers<INTSXP>(x, n, engine_asks, out, config, done); break;
    case REALSXP: table_answers<REALSXP>(x, n, engine_asks, out, config, done); break;
    case INT64SXP: table_answers<INT64SXP>(x, n, engine_asks, out, config, done); break;
    case CPLXSXP: table_answers<CPLXSXP>(x, n, engine_asks, out, config, done); break;
    case STRSXP: table_answers<STRSXP>(x, n, engine_asks, out, config, done); break;
    default: return false;
    }
    break;
  case way::rows: hashed_rows(s.rows, out, config, engine_asks, done); break;
  case way::list:
    if (!list_answers(x, n, out, config, engine_asks, done)) return false;
    break;
  default: return false;
  }
  if (off != nullptr && engine_asks == answer::firsts)
    for (R_xlen_t i = 0; i < n; ++i)
      if (off[i] == TRUE) out[i] = static_cast<int>(i + 1);
  return true;
}

int groups_by(const strategy& s, R_xlen_t n, int* out, const engine_config& config) {
  outcome done;
  if (!answers_by(s, n, answer::groups, out, config, done)) return -1;
  if (done.made == answer::groups) return done.groups;
  interrupt_clock clock;
  return groups_in_place(out, n, [&](R_xlen_t k) { clock.tick(k); });
}

}  // namespace kelvo
