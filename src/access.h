// Typed, read-only access to R vectors, ALTREP-aware: the C type of each R
// vector type, the walk over a vector in blocks with interrupt checks, and
// what R already knows about a vector (sorted, free of NA).
#ifndef KELVO_ACCESS_H
#define KELVO_ACCESS_H

#ifndef R_NO_REMAP  // R CMD check --as-cran defines it from R 4.5 on
#define R_NO_REMAP
#endif
#include <R.h>
#include <Rinternals.h>
#include <Rversion.h>

#include <cstdint>

namespace kelvo {

constexpr R_xlen_t int_max = 2147483647;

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

// Whether x carries any attribute (R 4.5 names the test; ATTRIB() is not
// its API from then on).
inline bool has_attributes(SEXP x) {
#if defined(R_VERSION) && R_VERSION >= R_Version(4, 5, 0)
  return ANY_ATTRIB(x);
#else
  return ATTRIB(x) != R_NilValue;
#endif
}

inline bool is_integer64(SEXP x) { return TYPEOF(x) == REALSXP && Rf_inherits(x, "integer64"); }

// What a vector holds, the one thing each routine switches on: R's type,
// with integer64 a kind of its own beside the doubles that store it.
inline int kind_of(SEXP x) { return is_integer64(x) ? INT64SXP : TYPEOF(x); }

template <int RTYPE> using elt_t = typename rvec<RTYPE>::type;

// Work between two checks for a user interrupt (Ctrl-C, the stop button, a
// time limit set with setTimeLimit()): about a million elements, from a
// millisecond of streaming to a tenth of a second of hashing or of making
// strings. R_CheckUserInterrupt() ends the call through R's error mechanism,
// so no frame that can reach it holds an object with a destructor, and
// everything a routine holds lives on R's heap, or is owned by an object
// there (the hash table's slots: src/table.cpp), protected.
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

// Hands the same elements of x and y (of R types RX and RY, n elements
// each) to f together: f(p, q, start, len) sees elements start .. start +
// len - 1 of x at p[0 .. len - 1] and of y at q[0 .. len - 1], as
// for_blocks_from() hands out one vector, from element `from` on.
template <int RX, int RY, class F>
inline void for_paired_blocks_from(SEXP x, SEXP y, R_xlen_t from, R_xlen_t n, F&& f) {
  using T = elt_t<RX>;
  using U = elt_t<RY>;
  constexpr R_xlen_t buffered = block_bytes / R_xlen_t(sizeof(T) > sizeof(U) ? sizeof(T) : sizeof(U));
  const T* p = static_cast<const T*>(DATAPTR_OR_NULL(x));
  const U* q = static_cast<const U*>(DATAPTR_OR_NULL(y));
  const R_xlen_t block = p != nullptr && q != nullptr ? check_every : buffered;
  T xbuf[buffered];
  U ybuf[buffered];
  interrupt_clock clock;
  for (R_xlen_t start = from; start < n; start += block) {
    const R_xlen_t len = n - start < block ? n - start : block;
    clock.tick(len);
    if (p == nullptr) rvec<RX>::region(x, start, len, xbuf);
    if (q == nullptr) rvec<RY>::region(y, start, len, ybuf);
    f(p != nullptr ? p + start : xbuf, q != nullptr ? q + start : ybuf, start, len);
  }
}

inline void prefetch(const void* addr) {
#if defined(__GNUC__)
  __builtin_prefetch(addr);
#else
  (void)addr;
#endif
}

// A vector larger than the caches streams in from memory, where the
// hardware's own prefetcher alone held a scan well below the bandwidth: the
// scans that only read (first_index() and for_each_hit() in scans.h) also
// fetch each run of such a vector 8 KB before they read it. Within 4 MB the
// vector is mostly in cache and the fetches only cost, so they are made
// beyond that alone; scans that write a result per element
// (map_to_logical()) make none, as they gained nothing or lost. The
// measurements are in bench/NOTES.md.
constexpr std::uint64_t stream_ahead = 8192, streamed_beyond = std::uint64_t(1) << 22;

template <class T> inline bool streamed(R_xlen_t n) {
  return static_cast<std::uint64_t>(n) * sizeof(T) > streamed_beyond;
}

// Fetches the cache lines `stream_ahead` bytes past the `count` elements at q
// (which may lie past the end of the vector: a fetch never faults).
template <class T> inline void fetch_ahead(const T* q, R_xlen_t count) {
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(q) + stream_ahead;
  for (std::uintptr_t b = 0; b < static_cast<std::uintptr_t>(count) * sizeof(T); b += 64)
    prefetch(reinterpret_cast<const void*>(from + b));
}

// Whether R knows x, an integer or double vector, to be sorted and free of
// NA (and NaN): compact sequences such as 1:n, or what sort() returned. Never
// for integer64, whose order and NA are not those of doubles.
// *increasing tells the direction.
inline bool sorted_without_na(SEXP x, bool* increasing) {
  int sorted;
  switch (kind_of(x)) {  // integer64 is sorted as doubles, not as its integers
  case INTSXP:
    if (!INTEGER_NO_NA(x)) return false;
    sorted = INTEGER_IS_SORTED(x);
    break;
  case REALSXP:
    if (!REAL_NO_NA(x)) return false;
    sorted = REAL_IS_SORTED(x);
    break;
  default: return false;
  }
  if (sorted == SORTED_INCR || sorted == SORTED_INCR_NA_1ST) *increasing = true;
  else if (sorted == SORTED_DECR || sorted == SORTED_DECR_NA_1ST) *increasing = false;
  else return false;
  return true;
}
inline bool sorted_without_na(SEXP x) {
  bool increasing;
  return sorted_without_na(x, &increasing);
}

}  // namespace kelvo

#endif  // KELVO_ACCESS_H
