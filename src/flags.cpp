// The flags of a vector's repeated elements, by what it holds: a sorted
// vector by its neighbours, integers of a narrow range by counting, raw
// bytes by a count per value, everything else through the hash table.
#include "flags.h"

#include "marks.h"

namespace kelvo {

template <int RTYPE>
bool narrow_range(SEXP x, R_xlen_t n, int* lo_, int* hi_, R_xlen_t* nas_) {
  const std::int64_t twice = 2 * static_cast<std::int64_t>(n);
  const std::int64_t widest = twice > 65536 ? twice : 65536;
  int lo = 2147483647, hi = -2147483647;
  R_xlen_t nas = 0;
  auto too_wide = [&]() { return hi >= lo && std::int64_t(hi) - lo + 1 > widest; };
  const bool narrow = for_blocks<RTYPE>(x, n, [&](const int* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t from = 0; from < len; from += run_length) {
      const R_xlen_t to = len - from < run_length ? len : from + run_length;
      for (R_xlen_t i = from; i < to; ++i) {
        const int v = p[i];
        if (v == NA_INTEGER) { ++nas; continue; }
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
      if (too_wide()) return false;
    }
    return true;
  });
  *lo_ = lo;
  *hi_ = hi;
  *nas_ = nas;
  return narrow;
}
template bool narrow_range<LGLSXP>(SEXP, R_xlen_t, int*, int*, R_xlen_t*);
template bool narrow_range<INTSXP>(SEXP, R_xlen_t, int*, int*, R_xlen_t*);

namespace {

// Integers (and logicals, stored alike) spanning a narrow range
// (narrow_range()) are counted in a table of one byte per value in the
// range, saturating at 2; NA is counted apart.
template <int RTYPE>
bool narrow_int_flags(SEXP x, R_xlen_t n, int* flags) {
  int lo, hi;
  R_xlen_t nas;
  if (!narrow_range<RTYPE>(x, n, &lo, &hi, &nas)) return false;
  const std::int64_t range = nas == n ? 0 : std::int64_t(hi) - lo + 1;
  std::uint8_t* count = reinterpret_cast<std::uint8_t*>(R_alloc(range + 1, 1));
  std::memset(count, 0, range + 1);
  for_blocks<RTYPE>(x, n, [&](const int* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      if (p[i] == NA_INTEGER) continue;
      std::uint8_t& c = count[static_cast<std::int64_t>(p[i]) - lo];
      c = c != 0 ? 2 : 1;
    }
    return true;
  });
  const int na_flag = nas > 1;
  map_to_logical<RTYPE>(x, n, flags, [=](int v) {
    return v == NA_INTEGER ? na_flag : int(count[static_cast<std::int64_t>(v) - lo] == 2);
  });
  return true;
}

// Raw vectors: a count per byte value.
void byte_flags(SEXP x, R_xlen_t n, int* flags) {
  R_xlen_t count[256] = {0};
  for_blocks<RAWSXP>(x, n, [&](const Rbyte* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) ++count[p[i]];
    return true;
  });
  map_to_logical<RAWSXP>(x, n, flags, [&](Rbyte v) { return int(count[v] > 1); });
}

// A sorted vector's flags, from its neighbours (for_each_sorted_repeat()).
template <int RTYPE>
void sorted_flags(SEXP x, R_xlen_t n, int* flags) {
  std::memset(flags, 0, n * sizeof(int));
  for_each_sorted_repeat<RTYPE>(x, n, [=](R_xlen_t i, elt_t<RTYPE>) { flags[i] = 1; });
}

// Strings are hashed by address in the pass, which reads no string but the
// encoding mark of each distinct one (engine.h); the answer stands where
// those marks say that addresses are R's equality (where a mark turns up
// after unmarked strings, those are tested again: string_marks). Where
// they say not, the strings are taken in UTF-8 (strings_in_utf8()), whose
// addresses are, and hashed again.
template <int RTYPE>
bool table_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config) {
  if constexpr (RTYPE == STRSXP) {
    string_marks marks;
    hashed_flags<STRSXP>(x, n, flags, config, keys_decide(), true, &marks);
    if (marks.address_is_equality()) marks.recheck(x);
    if (marks.address_is_equality()) return true;
    SEXP utf8 = PROTECT(strings_in_utf8(x, n));
    if (config.counted != nullptr) *config.counted = false;  // (whatever the pass that gave up answered)
    string_marks in_utf8;
    in_utf8.trusted = true;
    hashed_flags<STRSXP>(utf8, n, flags, config, keys_decide(), true, &in_utf8);
    UNPROTECT(1);
    return true;
  } else {
    hashed_flags<RTYPE>(x, n, flags, config);
    return true;
  }
}

// The first positions of a sorted vector's elements: the start of each run
// of equal neighbours, read once.
template <int RTYPE>
void sorted_firsts(SEXP x, R_xlen_t n, int* firsts) {
  using T = elt_t<RTYPE>;
  auto previous = key_of(T());
  int run = 0;  // the position (1-based) where the current run starts
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const auto k = key_of(p[i]);
      if (start + i == 0 || !(k == previous)) run = static_cast<int>(start + i + 1);
      previous = k;
      firsts[start + i] = run;
    }
    return true;
  });
}

// The first positions of logical or raw elements: the first position of
// each of their few values, as it is met.
template <int RTYPE>
void few_value_firsts(SEXP x, R_xlen_t n, int* firsts) {
  int seen[257] = {0};  // by value + 1; a logical NA at 0
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      int v;
      if constexpr (RTYPE == LGLSXP) v = p[i] == NA_LOGICAL ? 0 : p[i] + 1;
      else v = p[i] + 1;
      int& f = seen[v];
      if (f == 0) f = static_cast<int>(start + i + 1);
      firsts[start + i] = f;
    }
    return true;
  });
}

}  // namespace

bool compiled_firsts(SEXP x, R_xlen_t n, int* firsts, const call_config& config) {
  if (n > int_max) return false;
  call_config c = config;
  c.firsts = true;
  bool increasing;
  const bool sorted = sorted_without_na(x, &increasing);
  switch (kind_of(x)) {
  case LGLSXP: few_value_firsts<LGLSXP>(x, n, firsts); return true;
  case RAWSXP: few_value_firsts<RAWSXP>(x, n, firsts); return true;
  case INTSXP:
    if (sorted) sorted_firsts<INTSXP>(x, n, firsts);
    else hashed_flags<INTSXP>(x, n, firsts, c);
    return true;
  case REALSXP:
    if (!sorted) return table_flags<REALSXP>(x, n, firsts, c);
    sorted_firsts<REALSXP>(x, n, firsts);
    return true;
  case INT64SXP: return table_flags<INT64SXP>(x, n, firsts, c);
  case CPLXSXP: return table_flags<CPLXSXP>(x, n, firsts, c);
  case STRSXP: return table_flags<STRSXP>(x, n, firsts, c);
  default: return false;
  }
}

bool compiled_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config) {
  bool increasing;
  const bool sorted = sorted_without_na(x, &increasing);
  switch (kind_of(x)) {
  // TRUE, FALSE and NA span three values: always narrow.
  case LGLSXP: return narrow_int_flags<LGLSXP>(x, n, flags);
  case INTSXP:
    if (sorted) sorted_flags<INTSXP>(x, n, flags);
    else integer_flags(x, n, flags, config);
    return true;
  case REALSXP:
    if (!sorted) return table_flags<REALSXP>(x, n, flags, config);
    sorted_flags<REALSXP>(x, n, flags);
    return true;
  case INT64SXP: return table_flags<INT64SXP>(x, n, flags, config);
  case CPLXSXP: return table_flags<CPLXSXP>(x, n, flags, config);
  case RAWSXP: byte_flags(x, n, flags); return true;
  case STRSXP: return table_flags<STRSXP>(x, n, flags, config);
  default: return false;
  }
}

void integer_flags(SEXP x, R_xlen_t n, int* flags, const call_config& config) {
  if (!narrow_int_flags<INTSXP>(x, n, flags)) hashed_flags<INTSXP>(x, n, flags, config);
}

}  // namespace kelvo
