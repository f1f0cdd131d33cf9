// Shared by every source file of the package: typed read-only access to R
// vectors (ALTREP-aware), the bit tests for NaN and finiteness, and the
// helpers that turn positions into results.
#ifndef KELVO_H
#define KELVO_H

#ifndef R_NO_REMAP  // R CMD check --as-cran defines it from R 4.5 on
#define R_NO_REMAP
#endif
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) && defined(__GNUC__) && !defined(KELVO_PORTABLE)
#include <emmintrin.h>
#endif

namespace kelvo {

constexpr R_xlen_t int_max = 2147483647;

// ---------------------------------------------------------------------------
// Doubles, judged on the bits of their upper and lower 32-bit words: h holds
// the sign, the 11 exponent bits and the top of the fraction. 32-bit integer
// tests vectorise on every x86-64 (64-bit compares need SSE4.1) and do not
// depend on the floating-point environment.

inline std::uint64_t bits_of(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// Exponent all ones and fraction non-zero: R's NA_real_ and every other NaN.
inline bool is_nan_bits(double v) {
  std::uint64_t u = bits_of(v);
  std::uint32_t h = static_cast<std::uint32_t>(u >> 32) & 0x7FFFFFFFu;
  std::uint32_t l = static_cast<std::uint32_t>(u);
  return (h | (l != 0)) > 0x7FF00000u;
}

// Exponent not all ones: neither NaN nor an infinity (what R_finite says).
inline bool is_finite_bits(double v) {
  std::uint32_t h = static_cast<std::uint32_t>(bits_of(v) >> 32);
  return (h & 0x7FF00000u) != 0x7FF00000u;
}

// Every test of NaN or infinity goes through these bits, never through a
// floating-point comparison: a user who builds packages with -ffast-math
// (or -Ofast) tells the compiler that no NaN or infinity exists, and it then
// folds v != v to false and may answer a comparison with a NaN either way.
// Integer operations keep their meaning under any flags. Doubles are only
// compared with each other once both are known not to be NaN.

// ---------------------------------------------------------------------------
// Typed access. rvec<RTYPE> names the C element type of an R vector type and
// knows how to copy a region of it out of an ALTREP object.

template <int RTYPE> struct rvec;

template <> struct rvec<LGLSXP> {
  using type = int;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, int* buf) {
    return LOGICAL_GET_REGION(x, i, n, buf);
  }
};

template <> struct rvec<INTSXP> {
  using type = int;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, int* buf) {
    return INTEGER_GET_REGION(x, i, n, buf);
  }
};

template <> struct rvec<REALSXP> {
  using type = double;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, double* buf) {
    return REAL_GET_REGION(x, i, n, buf);
  }
};

template <> struct rvec<CPLXSXP> {
  using type = Rcomplex;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, Rcomplex* buf) {
    return COMPLEX_GET_REGION(x, i, n, buf);
  }
};

template <> struct rvec<RAWSXP> {
  using type = Rbyte;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, Rbyte* buf) {
    return RAW_GET_REGION(x, i, n, buf);
  }
};

template <> struct rvec<STRSXP> {
  using type = SEXP;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, SEXP* buf) {
    for (R_xlen_t k = 0; k < n; ++k) buf[k] = STRING_ELT(x, i + k);
    return n;
  }
};

// integer64 (package bit64): 64-bit signed integers kept in a double vector
// of class "integer64", NA being the smallest of them (the bits of -0.0).
// The class and the storage are enough to recognise one; the package need
// not be loaded. Its elements are read as int64_t under a type code of the
// package's own, beside R's: the bits are never taken for doubles.
constexpr int INT64SXP = 1064;
constexpr std::int64_t na_int64 = INT64_MIN;

template <> struct rvec<INT64SXP> {
  using type = std::int64_t;
  static R_xlen_t region(SEXP x, R_xlen_t i, R_xlen_t n, std::int64_t* buf) {
    return REAL_GET_REGION(x, i, n, reinterpret_cast<double*>(buf));
  }
};

inline bool is_integer64(SEXP x) { return TYPEOF(x) == REALSXP && Rf_inherits(x, "integer64"); }

template <int RTYPE> using elt_t = typename rvec<RTYPE>::type;

// Work between two checks for a user interrupt (Ctrl-C, the stop button, a
// time limit set with setTimeLimit()): about a million elements, from a
// millisecond of streaming to a tenth of a second of hashing or of making
// strings. R_CheckUserInterrupt() ends the call through R's error mechanism,
// so no frame that can reach it holds an object with a destructor, and
// everything a routine holds lives on R's heap, protected.
constexpr R_xlen_t check_every = R_xlen_t(1) << 20;

// Counts the elements a loop has walked and checks for an interrupt once
// more than `every` have passed since the last check: check_every for cheap
// elements, fewer where each costs more (a string to translate, a list
// element to hash). R itself looks at a time limit only at every sixth
// check, so the checks must come well within a tenth of a second.
struct interrupt_clock {
  R_xlen_t every = check_every;
  R_xlen_t since = 0;
  void tick(R_xlen_t elements) {
    if ((since += elements) > every) {
      R_CheckUserInterrupt();
      since = elements;
    }
  }
};
constexpr R_xlen_t check_every_costly = R_xlen_t(1) << 14;

// Hands the elements of x (of R type RTYPE and length n) to f in blocks:
// f(p, start, len) sees elements start .. start + len - 1 at p[0 .. len - 1]
// and returns false to stop the walk. An ordinary vector is read in place,
// check_every elements at a time; an ALTREP vector without a data pointer (a
// compact sequence, say) is copied a region at a time into a small stack
// buffer, so it is never expanded in memory. The walk checks for a user
// interrupt between blocks, once every check_every elements. Backward walks
// visit the blocks from the last to the first. An empty walk never calls f.
// Returns false when f stopped the walk. for_blocks_from() starts the walk
// at element `from`.
constexpr R_xlen_t block_bytes = 8192;

template <int RTYPE, bool Backward = false, class F>
inline bool for_blocks_from(SEXP x, R_xlen_t from, R_xlen_t n, F&& f) {
  using T = elt_t<RTYPE>;
  const T* p = static_cast<const T*>(DATAPTR_OR_NULL(x));
  const R_xlen_t block = p != nullptr ? check_every : block_bytes / R_xlen_t(sizeof(T));
  T buf[block_bytes / sizeof(T)];
  interrupt_clock clock;
  for (R_xlen_t done = from; done < n;) {
    const R_xlen_t len = n - done < block ? n - done : block;
    const R_xlen_t start = Backward ? n - (done - from) - len : done;
    clock.tick(len);
    const T* q = p != nullptr ? p + start : buf;
    if (p == nullptr) rvec<RTYPE>::region(x, start, len, buf);
    if (!f(q, start, len)) return false;
    done += len;
  }
  return true;
}

template <int RTYPE, bool Backward = false, class F>
inline bool for_blocks(SEXP x, R_xlen_t n, F&& f) {
  return for_blocks_from<RTYPE, Backward>(x, R_xlen_t(0), n, f);
}

inline void prefetch(const void* addr) {
#if defined(__GNUC__)
  __builtin_prefetch(addr);
#else
  (void)addr;
#endif
}

// Elements are taken in runs of a fixed length. gcc vectorises at -O2 only
// loops whose trip count is a known multiple of the vector width, so a full
// run gets a constant count and only the tail is left to a plain loop. At
// -O2 gcc 12 vectorises a reduction over 32-bit lanes (logical, integer)
// but not one over doubles, whose lanes are 64 bits: tests of doubles carry
// an SSE2 form as well, a function of two doubles at a time that answers in
// the sign bit of each lane, and x86-64 runs that. The portable loop stays
// for other targets; building with -DKELVO_PORTABLE uses it everywhere, and
// CI runs the test suite against such a build.
constexpr R_xlen_t run_length = 256;

#if defined(__SSE2__) && defined(__GNUC__) && !defined(KELVO_PORTABLE)
#define KELVO_SSE2 1
// A test has lanes for doubles when it takes an __m128d, for integer64 when
// it takes an __m128i. (The void cast keeps the vector type, whose
// attributes a template argument would drop with a warning, out of the
// template arguments.)
template <class Pred, class = void> struct has_double_lanes : std::false_type {};
template <class Pred>
struct has_double_lanes<Pred, decltype(static_cast<void>(std::declval<const Pred&>()(_mm_setzero_pd())))>
    : std::true_type {};
template <class Pred, class = void> struct has_int64_lanes : std::false_type {};
template <class Pred>
struct has_int64_lanes<Pred, decltype(static_cast<void>(std::declval<const Pred&>()(_mm_setzero_si128())))>
    : std::true_type {};

template <class T, class Pred>
constexpr bool has_lanes = (std::is_same_v<T, double> && has_double_lanes<Pred>::value) ||
                           (std::is_same_v<T, std::int64_t> && has_int64_lanes<Pred>::value);

// The test of the two elements at q.
template <class T, class Pred>
inline __m128d lanes_at(const T* q, const Pred& hit) {
  if constexpr (std::is_same_v<T, double>) return hit(_mm_loadu_pd(q));
  else return hit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
}
#endif

#ifdef KELVO_SSE2
// The bit tests two lanes at a time. A lane form of a test answers in the
// sign bit of each 64-bit lane (set where the element hits), which is what
// _mm_movemask_pd reads; the lane forms combine with and, or and andnot.
// With the sign cleared, a double's bits as an integer exceed those of
// infinity exactly when it is a NaN, and reach them exactly when it is not
// finite: adding the complement of either bound carries into the sign bit.
inline __m128i magnitude_bits(__m128d v) {
  return _mm_and_si128(_mm_castpd_si128(v), _mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
}
inline __m128d nan_lanes(__m128d v) {
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  return _mm_castsi128_pd(_mm_add_epi64(magnitude_bits(v), _mm_set1_epi64x(0x000FFFFFFFFFFFFF)));
#else
  return _mm_cmpunord_pd(v, v);  // one instruction, where the compiler may not assume NaN away
#endif
}
inline __m128d nonfinite_lanes(__m128d v) {
  return _mm_castsi128_pd(_mm_add_epi64(magnitude_bits(v), _mm_set1_epi64x(0x0010000000000000)));
}
// All ones in the lanes whose sign bit is set, zero elsewhere.
inline __m128d full_lanes(__m128d sign) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_srai_epi32(_mm_castpd_si128(sign), 31), 0xF5));
}
// 64-bit integers equal to `value`: SSE2 compares 32 bits at a time, and a
// lane is equal when both its halves are.
inline __m128d equal_lanes(__m128i v, __m128i value) {
  const __m128i halves = _mm_cmpeq_epi32(v, value);
  return _mm_castsi128_pd(_mm_and_si128(halves, _mm_slli_epi64(halves, 32)));
}
inline __m128d na_int64_lanes(__m128i v) { return equal_lanes(v, _mm_set1_epi64x(INT64_MIN)); }
// The value unchanged, hidden from the optimiser: what it cannot see it
// cannot fold, so (a + 2^52) - 2^52 stays a rounding under -ffast-math.
inline __m128d opaque(__m128d v) {
  __asm__("" : "+x"(v));
  return v;
}
#endif

// Whether any of the run_length elements at q is a hit.
template <class T, class Pred>
inline bool run_hits(const T* q, const Pred& hit) {
#ifdef KELVO_SSE2
  if constexpr (has_lanes<T, Pred>) {
    // Two accumulators, so that consecutive loads do not wait on each other.
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    for (R_xlen_t k = 0; k < run_length; k += 4) {
      a = _mm_or_pd(a, lanes_at(q + k, hit));
      b = _mm_or_pd(b, lanes_at(q + k + 2, hit));
    }
    return _mm_movemask_pd(_mm_or_pd(a, b)) != 0;
  }
#endif
  unsigned any = 0;
  for (R_xlen_t k = 0; k < run_length; ++k) any |= hit(q[k]);
  return any != 0;
}

// 0-based index of the first element for which hit(element) holds, or n.
// Each run is tested whole, with no branch out of the loop, and only a run
// that holds a hit is searched element by element. Strings are pointers to
// string objects scattered over the heap: when the test reads them, they are
// fetched a little ahead, so that the cache misses overlap.
template <int RTYPE, bool Prefetch = false, class Pred>
inline R_xlen_t first_index(SEXP x, R_xlen_t n, Pred hit) {
  using T = elt_t<RTYPE>;
  constexpr R_xlen_t ahead = 16;
  R_xlen_t found = n;
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t b = 0;
    if constexpr (Prefetch) {
      for (; b < len && !hit(p[b]); ++b)
        if (b + ahead < len) prefetch(p[b + ahead]);
    } else {
      while (b + run_length <= len && !run_hits(p + b, hit)) b += run_length;
      while (b < len && !hit(p[b])) ++b;
    }
    if (b == len) return true;
    found = start + b;  // the first hit
    return false;
  });
  return found;
}

// As first_index(), for a test `exact` that only holds where a cheaper test
// `rough` holds too: a run is tested with `rough` first, and only a run with
// a rough hit is tested with `exact`.
template <int RTYPE, class Rough, class Exact>
inline R_xlen_t first_index(SEXP x, R_xlen_t n, Rough rough, Exact exact) {
  using T = elt_t<RTYPE>;
  R_xlen_t found = n;
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t b = 0;
    while (b + run_length <= len && !(run_hits(p + b, rough) && run_hits(p + b, exact))) b += run_length;
    while (b < len && !exact(p[b])) ++b;
    if (b == len) return true;
    found = start + b;  // the first exact hit
    return false;
  });
  return found;
}

// Calls emit(position), 1-based and in order, for every element from index
// `from` to n - 1 for which hit(element) holds. Tests with an SSE2 form look
// at eight elements at a time and emit the hits from the bits of one mask.
template <int RTYPE, class Pred, class Emit>
inline void for_each_hit(SEXP x, R_xlen_t from, R_xlen_t n, const Pred& hit, Emit&& emit) {
  using T = elt_t<RTYPE>;
  for_blocks_from<RTYPE>(x, from, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    R_xlen_t i = 0;
#ifdef KELVO_SSE2
    if constexpr (has_lanes<T, Pred>) {
      // Sixteen elements are tested at once; only when one of them hits are
      // the lanes' masks gathered into bits.
      for (; i + 16 <= len; i += 16) {
        __m128d lanes[8];
        for (int j = 0; j < 8; ++j) lanes[j] = lanes_at(p + i + 2 * j, hit);
        const __m128d any = _mm_or_pd(_mm_or_pd(_mm_or_pd(lanes[0], lanes[1]), _mm_or_pd(lanes[2], lanes[3])),
                                      _mm_or_pd(_mm_or_pd(lanes[4], lanes[5]), _mm_or_pd(lanes[6], lanes[7])));
        if (_mm_movemask_pd(any) == 0) continue;
        unsigned m = 0;
        for (int j = 0; j < 8; ++j) m |= static_cast<unsigned>(_mm_movemask_pd(lanes[j])) << (2 * j);
        while (m != 0) {
          emit(start + i + __builtin_ctz(m) + 1);
          m &= m - 1;
        }
      }
    }
#endif
    for (; i < len; ++i)
      if (hit(p[i])) emit(start + i + 1);
    return true;
  });
}

template <int RTYPE, class Pred, class Emit>
inline void for_each_hit(SEXP x, R_xlen_t n, const Pred& hit, Emit&& emit) {
  for_each_hit<RTYPE>(x, R_xlen_t(0), n, hit, emit);
}

// out[i] = f(element i), for a logical result of the same length as x.
template <int RTYPE, class F>
inline void map_to_logical(SEXP x, R_xlen_t n, int* out, F f) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    R_xlen_t i = 0;
    for (; i + run_length <= len; i += run_length)
      for (R_xlen_t k = 0; k < run_length; ++k) o[i + k] = f(p[i + k]);
    for (; i < len; ++i) o[i] = f(p[i]);
    return true;
  });
}

// Whether R knows x, an integer or double vector, to be sorted and free of
// NA (and NaN): compact sequences such as 1:n, or what sort() returned. Never
// for integer64, whose order and NA are not those of doubles.
// *increasing tells the direction.
inline bool sorted_without_na(SEXP x, bool* increasing) {
  int sorted;
  switch (TYPEOF(x)) {
  case INTSXP:
    if (!INTEGER_NO_NA(x)) return false;
    sorted = INTEGER_IS_SORTED(x);
    break;
  case REALSXP:
    if (!REAL_NO_NA(x) || is_integer64(x)) return false;  // sorted as doubles, not as its integers
    sorted = REAL_IS_SORTED(x);
    break;
  default: return false;
  }
  if (sorted == SORTED_INCR || sorted == SORTED_INCR_NA_1ST) *increasing = true;
  else if (sorted == SORTED_DECR || sorted == SORTED_DECR_NA_1ST) *increasing = false;
  else return false;
  return true;
}

// ---------------------------------------------------------------------------
// Results.

// A single 1-based position: integer while it fits, double beyond.
inline SEXP scalar_position(R_xlen_t pos) {
  return pos <= int_max ? Rf_ScalarInteger(static_cast<int>(pos))
                        : Rf_ScalarReal(static_cast<double>(pos));
}

// The position of the hit at 0-based `index`, or the integer 0 when the scan
// found none (index == n).
inline SEXP position_or_zero(R_xlen_t index, R_xlen_t n) {
  return index < n ? scalar_position(index + 1) : Rf_ScalarInteger(0);
}

// Gives `to` the names of `from`, when `from` has any.
inline void copy_names(SEXP from, SEXP to) {
  SEXP names = Rf_getAttrib(from, R_NamesSymbol);
  if (names != R_NilValue) {
    PROTECT(names);
    Rf_setAttrib(to, R_NamesSymbol, names);
    UNPROTECT(1);
  }
}

// First element of a flag argument, read as a 32-bit integer; any non-zero
// value, NA included, counts as set. An empty flag has no first element and
// is refused rather than read past its end.
inline int flag_value(SEXP flag, const char* name) {
  if (Rf_xlength(flag) == 0) Rf_error("'%s' must not be empty.", name);
  return INTEGER(flag)[0];
}

// Registers the ALTREP classes of the region-only test vectors
// (src/regions.cpp) for the package's DLL, once, as the package is loaded.
void make_region_classes(DllInfo* dll);

// Lets go of the hash table slots kept between calls (src/duplicates.cpp),
// as the package is unloaded.
void release_kept_table();

// Names `positions` after the names of `input` at those positions.
void names_at_positions(SEXP input, SEXP positions);

// The result for `count` positions (1-based, ascending) of which the
// highest is `last`, filled by `scan(emit)`, which must call emit(position)
// for each of them in order: an integer vector, or a double vector once
// `last` passes 2147483647, named after `input`. Returns it protected. A
// scan that reported more positions than `count` would be a fault here; the
// result is never written past its end even then.
template <class Scan>
SEXP fill_positions(SEXP input, R_xlen_t count, R_xlen_t last, Scan scan) {
  SEXP result;
  R_xlen_t k = 0;
  if (last > int_max) {
    result = PROTECT(Rf_allocVector(REALSXP, count));
    double* out = REAL(result);
    scan([&](R_xlen_t pos) { if (k < count) out[k++] = static_cast<double>(pos); });
  } else {
    result = PROTECT(Rf_allocVector(INTSXP, count));
    int* out = INTEGER(result);
    scan([&](R_xlen_t pos) { if (k < count) out[k++] = static_cast<int>(pos); });
  }
  if (count > 0) names_at_positions(input, result);
  return result;
}

// The positions (1-based, ascending) that `scan` reports, named after
// `input`, as by fill_positions(). `scan(from, emit)` must call
// emit(position) for every hit at a 0-based index from `from` on, in
// increasing order, and report the same hits each time it is called.
//
// The input is read once as long as the hits are not too many: the first
// ones go to a buffer on the stack, later ones to scratch that grows with
// them, in R raw vectors (so that an error or an interrupt cannot leak them),
// each an eighth of all the hits so far, so that the scratch holds little
// more than the result will. Then the hits are copied into a result of
// exactly the right size and type. Past `most_kept` hits (a megabyte of
// them) the rest are only counted, and a second pass from just after the
// last one kept writes them straight into the result: fresh memory costs a
// page fault per page, and at a high share of hits a second look at the
// input is cheaper than scratch the size of the result.
template <class Pos, class Scan>
SEXP gather_positions_as(SEXP input, Scan scan) {
  constexpr R_xlen_t first_size = 2048, max_chunks = 64;
  constexpr R_xlen_t most_kept = (R_xlen_t(1) << 20) / sizeof(Pos);
  Pos first[first_size];
  R_xlen_t sizes[max_chunks];
  Pos* chunk_at[max_chunks];
  SEXP chunks = R_NilValue;  // made when the stack buffer is full
  PROTECT_INDEX where;
  PROTECT_WITH_INDEX(chunks, &where);
  int count_chunks = 0;
  Pos* cur = first;
  R_xlen_t room = first_size, used = 0, kept = 0, total = 0, last = 0;
  scan(R_xlen_t(0), [&](R_xlen_t pos) {
    ++total;
    last = pos;
    if (kept == most_kept) return;
    if (used == room) {
      room = kept / 8 > 4096 ? kept / 8 : 4096;
      if (room > most_kept - kept) room = most_kept - kept;
      if (chunks == R_NilValue) REPROTECT(chunks = Rf_allocVector(VECSXP, max_chunks), where);
      SEXP more = Rf_allocVector(RAWSXP, room * static_cast<R_xlen_t>(sizeof(Pos)));
      SET_VECTOR_ELT(chunks, count_chunks, more);
      cur = reinterpret_cast<Pos*>(RAW(more));
      chunk_at[count_chunks] = cur;
      sizes[count_chunks++] = room;
      used = 0;
    }
    cur[used++] = static_cast<Pos>(pos);
    ++kept;
  });
  SEXP result = fill_positions(input, total, last, [&](auto&& emit) {
    R_xlen_t left = kept, last_kept = 0;
    auto from_scratch = [&](Pos p) {
      last_kept = static_cast<R_xlen_t>(p);
      emit(last_kept);
    };
    for (R_xlen_t k = 0; k < first_size && left > 0; ++k, --left) from_scratch(first[k]);
    for (int c = 0; c < count_chunks; ++c)
      for (R_xlen_t k = 0; k < sizes[c] && left > 0; ++k, --left) from_scratch(chunk_at[c][k]);
    if (total > kept) scan(last_kept, emit);  // the index just after the last one kept
  });
  UNPROTECT(2);  // result, chunks
  return PROTECT(result);
}

template <class Scan>
SEXP gather_positions(SEXP input, Scan scan) {
  if (Rf_xlength(input) <= int_max) return gather_positions_as<int>(input, scan);
  return gather_positions_as<double>(input, scan);  // doubles hold positions exactly to 2^53
}

}  // namespace kelvo

// ---------------------------------------------------------------------------
// The registered routines.

extern "C" {
SEXP C_is_wholenumber(SEXP x, SEXP tol);
SEXP C_is_whole(SEXP x, SEXP tol);
SEXP C_is_integerish(SEXP x);
SEXP C_is_even_odd(SEXP x, SEXP odd, SEXP keep_na);
SEXP C_which_na(SEXP x);
SEXP C_which_all_min_max(SEXP x, SEXP max);
SEXP C_which_last_min_max(SEXP x, SEXP max);
SEXP C_anyNF(SEXP x);
SEXP C_anyZchar(SEXP x);
SEXP C_anyWS(SEXP x, SEXP zchar);
SEXP C_repeated(SEXP x);
SEXP C_repeated_indices(SEXP x);
SEXP C_repeats(SEXP x);
SEXP C_repeated_rows(SEXP x, SEXP hash_bits);
SEXP C_is_nonfinite(SEXP x);
SEXP C_rm_suffix(SEXP x, SEXP suffix);
SEXP C_rm_prefix(SEXP x, SEXP prefix);
SEXP C_which_na_factor(SEXP x);                            // which_na() of a factor
SEXP C_region_only(SEXP x);                                 // test aid
SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide);  // test aid
}

#endif  // KELVO_H
