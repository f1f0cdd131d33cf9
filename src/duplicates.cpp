#include "kelvo.h"

#include <Rversion.h>

#include <cmath>

#if defined(__linux__)
#include <sys/mman.h>
#endif

using namespace kelvo;

namespace {

// ---------------------------------------------------------------------------
// Equality, as R's duplicate detection has it (unique.c): integers, logicals
// and raw bytes by value, NA equal to NA; doubles by value with 0 == -0,
// every NA equal to every NA and every other NaN equal to every other NaN
// (R's NA is the NaN whose low word is 1954, whatever its other bits); a
// complex number is NA when either part is, and otherwise equal part by part
// under the double rules; integer64 values by their 64 bits, nothing folded
// (its NA is one value among the others). Each value is mapped to a key, its
// bits after those folds, so that equal values are exactly the equal keys.

constexpr std::uint64_t na_key = 0x7FF00000000007A2u;   // R's NA_real_
constexpr std::uint64_t nan_key = 0x7FF8000000000000u;  // R's NaN

inline bool is_r_na(double v) {
  return is_nan_bits(v) && static_cast<std::uint32_t>(bits_of(v)) == 1954u;
}

// (On the bits alone: under -ffast-math a NaN may compare equal to 0.) With
// the sign shifted out, zeros are 0 and NaNs lie above the infinities; one
// test lets every other value through.
inline std::uint64_t double_key(double v) {
  const std::uint64_t u = bits_of(v), unsigned_bits = u << 1;
  if (unsigned_bits - 1 < 0xFFE0000000000000u) return u;  // neither a zero nor a NaN
  if (unsigned_bits == 0) return 0;                        // +0 for -0 too
  return static_cast<std::uint32_t>(u) == 1954u ? na_key : nan_key;
}

struct complex_key {
  std::uint64_t r, i;
  bool operator==(const complex_key& o) const { return r == o.r && i == o.i; }
};

inline complex_key key_of(Rcomplex v) {
  if (is_r_na(v.r) || is_r_na(v.i)) return {na_key, na_key};
  return {double_key(v.r), double_key(v.i)};
}
inline std::uint64_t key_of(double v) { return double_key(v); }
inline std::uint32_t key_of(int v) { return static_cast<std::uint32_t>(v); }
inline std::uint64_t key_of(std::int64_t v) { return static_cast<std::uint64_t>(v); }  // all 64 bits
inline std::uintptr_t key_of(SEXP v) { return reinterpret_cast<std::uintptr_t>(v); }

inline std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 32;
  return k * 0x9E3779B97F4A7C15u;
}
inline std::uint64_t hash_of(std::uint64_t k) { return mix(k); }
inline std::uint64_t hash_of(std::uint32_t k) { return mix(k); }
inline std::uint64_t hash_of(const complex_key& k) { return mix(k.r ^ mix(k.i)); }

// ---------------------------------------------------------------------------
// An open-addressing table of the distinct values seen so far. A slot holds
// the position (1-based) of a value's first occurrence, 0 marking an empty
// slot; the value itself is read back from the vector when a probe needs
// it. Above the position sit one bit, set once a second occurrence has been
// seen, and as many bits of the value's hash as the slot has room for (its
// tag, the bits just below those that chose its home), so that a probe
// reads the vector almost only for the value it looks for. Slots take 32
// bits up to 2147483647 elements, 64 beyond. They live in an R raw vector,
// so that an R error (out of memory, say) cannot leak them. A full table
// (see slots_limit()) is replaced by a larger one and left to the garbage
// collector rather than piling up.

template <class Pos> struct hash_table {
  Pos* slots;
  SEXP store;  // the raw vector that holds the slots
  std::uint64_t mask;
  int bits;      // log2 of the number of slots
  int pos_bits;  // bits that hold a position
  Pos twice_bit, low_bits;  // the "seen twice" bit; it and the position bits
  R_xlen_t used, limit;
  std::uint64_t hash_mask;  // all ones, but in the tests (see C_repeated)
  PROTECT_INDEX where;

  template <class Key> std::uint64_t hash(const Key& k) const { return hash_of(k) & hash_mask; }
  std::uint64_t home(std::uint64_t h) const { return h >> (64 - bits); }
  Pos position(Pos e) const { return e & (twice_bit - 1); }
  // The hash bits below the home's, as many as fit above the low bits (none
  // when the positions take the whole slot), for a table of 2^bits slots.
  static Pos tag_of(std::uint64_t h, int bits, Pos low_bits) {
    return static_cast<Pos>((h << bits) >> (64 - 8 * sizeof(Pos))) & ~low_bits;
  }
  Pos tag(std::uint64_t h) const { return tag_of(h, bits, low_bits); }
};

// The key of element j of x (0-based), for the comparisons: read in place,
// or a region of one element when x has no data pointer (lazy ALTREP).
template <int RTYPE> struct element_keys {
  SEXP x;
  const elt_t<RTYPE>* data;
  explicit element_keys(SEXP v) : x(v), data(static_cast<const elt_t<RTYPE>*>(DATAPTR_OR_NULL(v))) {}
  auto operator()(R_xlen_t j) const {
    elt_t<RTYPE> v;
    if (data != nullptr) v = data[j];
    else rvec<RTYPE>::region(x, j, 1, &v);
    return key_of(v);
  }
  void touch(R_xlen_t j) const {
    if (data != nullptr) prefetch(data + j);
  }
};

// A large table is read at random: on Linux, asking for huge pages before
// the first touch spares a page-table walk on most reads. Only advice; the
// kernel may decline.
inline void advise_huge_pages(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
  if (bytes < 4 * huge) return;
  std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
  std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// How many values a table of 2^bits slots takes before it grows: up to a
// million slots (4 MB) half of them, so that most values find their home
// slot free or their own; beyond, five eighths, so that a table for n
// values stays within twice what they need (memory) while walks past a
// taken slot stay short (a fuller table, at 1e8 elements, made the walks
// and the reads of the vector behind them the cost of the pass).
inline R_xlen_t slots_limit(int bits) {
  const R_xlen_t size = R_xlen_t(1) << bits;
  return bits <= 20 ? size / 2 : size / 8 * 5;
}

// The slots of a table of up to 4 MB are kept from one call to the next: a
// fresh one would be new memory each time, whose pages the system maps
// (and R's collector counts) on every call, which costs small and middling
// vectors more than their hashing. A call that finds them in use (R code
// run from within one, say) makes its own; one that ends in an error
// before it gives them back leaves them in use for good, and later calls
// make their own too. Released when the package is unloaded.
SEXP kept_store = nullptr;
bool kept_in_use = false;
constexpr R_xlen_t kept_most = R_xlen_t(1) << 22;

// A raw vector of `bytes` for slots; the kept one if `keep` and it is free.
SEXP slot_store(R_xlen_t bytes, bool keep) {
  if (!keep || kept_in_use || bytes > kept_most) return Rf_allocVector(RAWSXP, bytes);
  if (kept_store == nullptr || XLENGTH(kept_store) < bytes) {
    SEXP fresh = Rf_allocVector(RAWSXP, bytes);
    R_PreserveObject(fresh);
    if (kept_store != nullptr) R_ReleaseObject(kept_store);
    kept_store = fresh;
  }
  kept_in_use = true;
  return kept_store;
}

template <class Pos>
void allocate_slots(hash_table<Pos>& t, int bits, bool keep = false) {
  const R_xlen_t size = R_xlen_t(1) << bits;
  SEXP store = slot_store(size * static_cast<R_xlen_t>(sizeof(Pos)), keep);
  REPROTECT(store, t.where);
  t.store = store;
  t.slots = reinterpret_cast<Pos*>(RAW(store));
  advise_huge_pages(t.slots, size * sizeof(Pos));
  // A table of a few hundred megabytes takes a while to clear (its pages
  // are touched for the first time): in pieces, with interrupt checks.
  interrupt_clock clock;
  for (R_xlen_t from = 0; from < size; from += check_every) {
    const R_xlen_t len = size - from < check_every ? size - from : check_every;
    clock.tick(len);
    std::memset(static_cast<void*>(t.slots + from), 0, len * sizeof(Pos));
  }
  t.mask = static_cast<std::uint64_t>(size - 1);
  t.bits = bits;
  t.limit = slots_limit(bits);
}

// The expected number of distinct values among s elements drawn at random
// from d equally likely values, and the d that makes it `distinct`.
inline double distinct_among(double s, double d) { return -d * std::expm1(-s / d); }

double values_behind(double s, double distinct) {
  double lo = distinct, hi = 1e18;
  for (int k = 0; k < 80; ++k) {
    const double mid = std::sqrt(lo * hi);
    (distinct_among(s, mid) < distinct ? lo : hi) = mid;
  }
  return hi;
}

// log2 of the smallest table that holds `count` values below its limit.
inline int bits_for(double count) {
  int bits = 4;
  while (static_cast<double>(slots_limit(bits)) < count) ++bits;
  return bits;
}

// The table for the distinct values of n elements, with a margin, were
// `distinct` of `seen` elements drawn at random; never more than n need.
inline int bits_expected(double seen, double distinct, R_xlen_t n) {
  const double d = values_behind(seen, distinct);
  const int bits = bits_for(1.15 * distinct_among(static_cast<double>(n), d));
  const int most = bits_for(static_cast<double>(n));
  return bits < most ? bits : most;
}

// Moves the values to a larger table after `seen` of the n elements. Until
// 64 elements have repeated an earlier one there is nothing to go by: the
// table grows fourfold; from then on the number of repeats so far tells how
// many distinct values the whole vector should hold, and the table is sized
// for that at once. A guess too low costs one more move later.
template <class Pos, class Keys>
void grow(hash_table<Pos>& t, R_xlen_t seen, R_xlen_t n, const Keys& key_at) {
  const Pos* old = t.slots;
  const std::uint64_t old_size = t.mask + 1;
  int bits = t.bits + 2;
  if (seen - t.used >= 64) bits = bits_expected(static_cast<double>(seen), static_cast<double>(t.used), n);
  if (bits <= t.bits) bits = t.bits + 1;
  const int most = bits_for(static_cast<double>(n));
  if (bits > most && most > t.bits) bits = most;
  // The old slots stay protected while they are copied: the interrupt
  // check may run R's event handlers, which may allocate.
  SEXP old_store = t.store;
  PROTECT(old_store);
  allocate_slots(t, bits);
  interrupt_clock clock;
  constexpr std::uint64_t ahead = 8;
  for (std::uint64_t s = 0; s < old_size; ++s) {
    clock.tick(1);
    if (s + ahead < old_size && old[s + ahead] != 0) key_at.touch(t.position(old[s + ahead]) - 1);
    if (old[s] == 0) continue;
    const std::uint64_t h = t.hash(key_at(t.position(old[s]) - 1));
    std::uint64_t at = t.home(h);
    while (t.slots[at] != 0) at = (at + 1) & t.mask;
    t.slots[at] = t.tag(h) | (old[s] & t.low_bits);
  }
  if (old_store == kept_store) kept_in_use = false;
  UNPROTECT(1);
}

// The table a vector of n elements starts with. A small vector gets one
// for n at once. A larger one is sized by the distinct values among some
// thousands of elements spread evenly over it, so that a vector of few values
// keeps a small table that stays in cache, and one of many values is not
// moved again and again as its table fills.
template <class Keys>
int starting_bits(const Keys& key_at, R_xlen_t n) {
  const int most = bits_for(static_cast<double>(n));
  if (most <= 16) return most;
  using Key = decltype(key_at(0));
  // A sample of 16384 sees about 80 repeats where a vector of 1e6 elements
  // holds 4e5 values: enough to size its table within a tenth.
  const int m = n / 4 < 16384 ? static_cast<int>(n / 4) : 16384;
  constexpr int sample_bits = 15;
  Key* keys = reinterpret_cast<Key*>(R_alloc(std::size_t(1) << sample_bits, sizeof(Key)));
  char* taken = R_alloc(std::size_t(1) << sample_bits, 1);
  std::memset(taken, 0, std::size_t(1) << sample_bits);
  int distinct = 0;
  for (int k = 0; k < m; ++k) {
    const Key v = key_at(static_cast<R_xlen_t>(static_cast<double>(k) * static_cast<double>(n) / m));
    std::uint64_t s = hash_of(v) >> (64 - sample_bits);
    while (taken[s] && !(keys[s] == v)) s = (s + 1) & ((1u << sample_bits) - 1);
    if (!taken[s]) {
      taken[s] = 1;
      keys[s] = v;
      ++distinct;
    }
  }
  const int bits = bits_expected(m, distinct, n);
  return bits > 10 ? bits : 10;
}

// Keys are the values themselves: equal keys, equal values.
struct keys_decide {
  bool operator()(R_xlen_t, R_xlen_t) const { return true; }
};

// The encoding marks of strings, noted one string at a time. Strings are
// keyed on the address of their string object. R keeps one object per text
// and encoding mark in its global string cache, so where no two elements
// can spell the same text under different marks, equal text means the same
// object, and the address is R's equality. That holds when no element is
// in the "bytes" encoding (R compares those by bytes) and every element
// that is not ASCII carries one and the same mark (UTF-8, Latin-1 or none):
// ASCII text is never marked, and R compares a Latin-1 "\u00e9" and a UTF-8
// one, two objects, as equal.
//
// The mark costs R one call; the text is read only where it matters: a
// string without a mark keys by its address whatever its text while no
// other string has a mark, so only strings without one that come after a
// marked one are tested for ASCII, and those before it are tested again
// at the end, by recheck(), if a mark turned up.
struct string_marks {
  bool utf8 = false, latin1 = false, bytes = false, native = false;
  R_xlen_t unchecked = 0;  // strings without a mark at positions below this were not tested
  void note(SEXP str, R_xlen_t at) {
    if (str == NA_STRING) return;
    switch (Rf_getCharCE(str)) {
    case CE_UTF8: utf8 = true; break;
    case CE_LATIN1: latin1 = true; break;
    case CE_BYTES: bytes = true; break;
    default:
      if (!(utf8 || latin1 || bytes)) unchecked = at + 1;
      else if (!ascii(str)) native = true;  // R never marks ASCII text
      break;
    }
  }
  // Whether strings passed over before the first mark must be tested.
  bool owes_recheck() const { return unchecked > 0 && (utf8 || latin1) && address_is_equality(); }
  static bool native_text(SEXP str) { return str != NA_STRING && Rf_getCharCE(str) == CE_NATIVE && !ascii(str); }
  // The strings without a mark among the first `unchecked` of x, tested now
  // that a mark was seen.
  void recheck(SEXP x) {
    if (!owes_recheck()) return;
    for_blocks<STRSXP>(x, unchecked, [&](const SEXP* p, R_xlen_t, R_xlen_t len) {
      for (R_xlen_t i = 0; i < len && !native; ++i) native = native_text(p[i]);
      return !native;
    });
    unchecked = 0;
  }
  // Short text is read up to the NUL that ends it (R's strings hold no
  // other), which spares asking R for its length; longer text eight bytes
  // at a time.
  static bool ascii(SEXP str) {
    const char* c = R_CHAR(str);
    unsigned first = 0;
    int k = 0;
    for (; k < 16; ++k) {
      if (c[k] == 0) return (first & 0x80) == 0;
      first |= static_cast<unsigned char>(c[k]);
    }
    if ((first & 0x80) != 0) return false;
    const int len = LENGTH(str);
    std::uint64_t high = 0;
    for (; k + 8 <= len; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, c + k, 8);
      high |= w;
    }
    for (; k < len; ++k) high |= static_cast<unsigned char>(c[k]);
    return (high & 0x8080808080808080u) == 0;
  }
  bool address_is_equality() const {
    return !bytes && int(utf8) + int(latin1) + int(native) <= 1;
  }
};

// One pass: an element whose key is already in the table is repeated, and so
// is the first occurrence of its value, flagged when the second one shows up.
// key_at(j) reads the key of element j back for a comparison; where a key is
// only a hash of the value (a data frame's row), same(j, i) also says
// whether elements j and i (0-based) are equal. fresh(v, i) sees each value
// the first time it occurs, at index i.
//
// Two loops over the same steps. A table within half of a core's nearest
// large cache (512 KB) is read in place, and an element walks from its home
// slot until it meets its value or a free slot. A larger one is read from
// memory: there slots are fetched a few elements ahead, so that the cache
// misses overlap, and the home slot's outcome is decided without a branch.
// The loop is chosen by the table the block starts with, which was sized for
// the whole vector; one that grows past the bound keeps its loop.
// Elements start .. start + len - 1, at p[0 .. len - 1], of the n.
template <int RTYPE, class Pos, class Keys, class Same, class Fresh>
void flag_block(const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len, R_xlen_t n, int* flags,
                hash_table<Pos>& t, const Keys key_at, Same& same, Fresh& fresh) {
  constexpr R_xlen_t ahead = 16;
  // The table as the loop reads it, in plain locals (stores to the flags
  // could otherwise alias it); read again after the table grows.
  Pos* slots = t.slots;
  std::uint64_t mask = t.mask;
  int bits = t.bits;
  R_xlen_t used = t.used, limit = t.limit;
  const std::uint64_t hash_mask = t.hash_mask;
  const Pos twice = t.twice_bit, low = t.low_bits;
  auto hash = [&](const auto& k) { return hash_of(k) & hash_mask; };
  auto tag = [&](std::uint64_t h) { return hash_table<Pos>::tag_of(h, bits, low); };
  auto home = [&](std::uint64_t h) { return h >> (64 - bits); };
  // The index (0-based) of the element a taken slot holds.
  auto held = [&](Pos e) { return static_cast<R_xlen_t>(e & (twice - 1)) - 1; };
  // A string's object is read the first time its value is seen: it and the
  // line after it (where short text ends) are fetched ahead.
  auto fetch_string = [&](R_xlen_t i) {
    if constexpr (RTYPE == STRSXP) {
      prefetch(p[i]);
      prefetch(reinterpret_cast<const char*>(p[i]) + 64);
    } else {
      (void)i;
    }
  };
  auto make_room = [&](R_xlen_t i) {
    if (used <= limit) return;
    t.used = used;
    grow(t, start + i + 1, n, key_at);
    slots = t.slots;
    mask = t.mask;
    bits = t.bits;
    limit = t.limit;
  };
  int* f = flags + start;
  const bool deep = (mask + 1) * sizeof(Pos) > (std::uint64_t(1) << 19);
  if (!deep) {
    for (R_xlen_t i = 0; i < len; ++i) {
      if (i + ahead < len) fetch_string(i + ahead);
      const auto k = key_of(p[i]);
      const std::uint64_t h = hash(k);
      const Pos own = tag(h);
      for (std::uint64_t s = home(h);; s = (s + 1) & mask) {
        const Pos e = slots[s];
        if (e == 0) {
          slots[s] = own | static_cast<Pos>(start + i + 1);
          ++used;
          f[i] = 0;
          if constexpr (RTYPE == STRSXP) fresh(p[i], start + i);
          break;
        }
        if ((e & ~low) != own) continue;
        const R_xlen_t j = held(e);
        if (!(key_at(j) == k) || !same(j, start + i)) continue;
        f[i] = 1;
        if (!(e & twice)) {  // the first occurrence, flagged once
          flags[j] = 1;
          slots[s] = e | twice;
        }
        break;
      }
      make_room(i);
    }
    t.used = used;
    return;
  }
  // Each element's key and hash are worked out once, `ahead` elements
  // before its turn, and kept in a ring until then.
  using Key = decltype(key_of(p[0]));
  constexpr R_xlen_t ring = 2 * ahead;
  Key keys[ring];
  std::uint64_t hashes[ring];
  auto note = [&](R_xlen_t at) {
    const Key k = key_of(p[at]);
    keys[at % ring] = k;
    hashes[at % ring] = hash(k);
  };
  for (R_xlen_t at = 0; at < ahead && at < len; ++at) note(at);
  for (R_xlen_t i = 0; i < len; ++i) {
    // Two stages: the home slot of an element well ahead, then, once it has
    // arrived, the earlier element it holds.
    if (i + ahead < len) {
      note(i + ahead);
      prefetch(&slots[home(hashes[(i + ahead) % ring])]);
      const std::uint64_t g = hashes[(i + ahead / 2) % ring];
      const Pos e = slots[home(g)];
      const bool may = (e != 0) & ((e & ~low) == tag(g));
      key_at.touch(may ? held(e) : 0);
      fetch_string(i + ahead);
    }
    const Key k = keys[i % ring];
    const std::uint64_t h = hashes[i % ring];
    const Pos own = tag(h);
    std::uint64_t s = home(h);
    Pos e = slots[s];
    // Most elements find their home slot free or holding their value: that
    // case is decided without a branch on the outcome (a slot whose tag
    // differs reads element 0 for nothing), since which of the two it is
    // cannot be predicted. Others walk on to the next slots.
    R_xlen_t j = held(e);
    const bool may = (e != 0) & ((e & ~low) == own);
    bool hit = may & (key_at(may ? j : 0) == k);
    if constexpr (!std::is_same_v<Same, keys_decide>) hit = hit && same(j, start + i);
    if (e != 0 && !hit) {
      for (s = (s + 1) & mask;; s = (s + 1) & mask) {
        e = slots[s];
        if (e == 0) break;
        if ((e & ~low) != own) continue;
        j = held(e);
        if (key_at(j) == k && same(j, start + i)) {
          hit = true;
          break;
        }
      }
    }
    // A repeat flags the first occurrence too (once: the slot's "seen twice"
    // bit), and an empty slot takes the element; by selecting rather than
    // branching (a store with nothing to flag goes to spare).
    f[i] = hit;
    int spare;
    *((hit & !(e & twice)) ? flags + j : &spare) = 1;
    slots[s] = hit ? e | twice : own | static_cast<Pos>(start + i + 1);
    used += !hit;
    if constexpr (RTYPE == STRSXP)
      if (!hit) fresh(p[i], start + i);
    make_room(i);
  }
  t.used = used;
}

template <int RTYPE, class Pos, class Keys, class Same, class Fresh>
void flag_by_hash(SEXP x, R_xlen_t n, int* flags, hash_table<Pos>& t, const Keys& key_at, Same same,
                  Fresh fresh) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    flag_block<RTYPE>(p, start, len, n, flags, t, key_at, same, fresh);
    return true;
  });
}

// hash_bits: how many bits of each hash to keep, 64 but in the tests, which
// keep fewer so that different values share their slots and tags and are
// told apart by their keys.
template <int RTYPE, class Pos, class Same = keys_decide>
bool hashed_flags_with(SEXP x, R_xlen_t n, int* flags, Same same = {}, int hash_bits = 64) {
  hash_table<Pos> t{};
  t.hash_mask = hash_bits >= 64 ? ~std::uint64_t(0) : ~(~std::uint64_t(0) >> (hash_bits > 0 ? hash_bits : 0));
  while (t.pos_bits < 63 && (R_xlen_t(1) << t.pos_bits) <= n) ++t.pos_bits;
  t.twice_bit = Pos(1) << t.pos_bits;
  t.low_bits = static_cast<Pos>((t.twice_bit << 1) - 1);  // all ones when the positions fill the slot
  PROTECT_WITH_INDEX(R_NilValue, &t.where);
  const element_keys<RTYPE> key_at(x);
  // A table of row hashes is made once for n (rows rarely repeat much).
  allocate_slots(t, std::is_same_v<Same, keys_decide> ? starting_bits(key_at, n)
                                                      : bits_for(static_cast<double>(n)), true);
  string_marks marks;
  flag_by_hash<RTYPE>(x, n, flags, t, key_at, same, [&](elt_t<RTYPE> v, R_xlen_t at) {
    if constexpr (RTYPE == STRSXP) marks.note(v, at);
    else (void)v, (void)at;
  });
  if (t.store == kept_store) kept_in_use = false;
  UNPROTECT(1);
  if constexpr (RTYPE == STRSXP) marks.recheck(x);
  return marks.address_is_equality();
}

// Slots hold 32-bit positions up to 2147483647 elements, 64-bit ones beyond
// (or when `wide`, in the tests).
template <int RTYPE>
bool hashed_flags(SEXP x, R_xlen_t n, int* flags, int hash_bits = 64, bool wide = false) {
  if (n <= int_max && !wide) return hashed_flags_with<RTYPE, std::uint32_t>(x, n, flags, keys_decide(), hash_bits);
  return hashed_flags_with<RTYPE, std::uint64_t>(x, n, flags, keys_decide(), hash_bits);
}

// Integers (and logicals, stored alike) spanning a narrow range are counted
// in a table of one byte per value in the range, saturating at 2; NA is
// counted apart. A range up to twice the length (and any range up to 2^16)
// keeps the table smaller than the flags.
template <int RTYPE>
bool counted_flags(SEXP x, R_xlen_t n, int* flags) {
  int lo = 2147483647, hi = -2147483647;
  R_xlen_t nas = 0;
  for_blocks<RTYPE>(x, n, [&](const int* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const int v = p[i];
      if (v == NA_INTEGER) { ++nas; continue; }
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    return true;
  });
  const std::int64_t range = nas == n ? 0 : std::int64_t(hi) - lo + 1;
  if (range > 2 * static_cast<std::int64_t>(n) && range > 65536) return false;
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

void raw_flags(SEXP x, R_xlen_t n, int* flags) {
  R_xlen_t count[256] = {0};
  for_blocks<RAWSXP>(x, n, [&](const Rbyte* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) ++count[p[i]];
    return true;
  });
  map_to_logical<RAWSXP>(x, n, flags, [&](Rbyte v) { return int(count[v] > 1); });
}

// In a vector that R knows to be sorted and free of NA and NaN (a compact
// sequence, or what sort() returned), equal values stand next to each other:
// an element is repeated when it equals a neighbour.
template <int RTYPE>
void neighbour_flags(SEXP x, R_xlen_t n, int* flags) {
  using T = elt_t<RTYPE>;
  auto previous = key_of(T());
  for_blocks<RTYPE>(x, n, [&](const T* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const auto k = key_of(p[i]);
      flags[start + i] = start + i > 0 && k == previous;  // equals the one before
      previous = k;
    }
    return true;
  });
  for (R_xlen_t i = 0; i + 1 < n; ++i) flags[i] |= flags[i + 1];  // or the one after
}


// Fills flags (n of them) with R's answer for x, computed here; false when
// the type or contents of x leave the answer to R's duplicated().
bool own_flags(SEXP x, R_xlen_t n, int* flags, int hash_bits, bool wide) {
  bool increasing;
  if (sorted_without_na(x, &increasing)) {
    if (TYPEOF(x) == INTSXP) neighbour_flags<INTSXP>(x, n, flags);
    else neighbour_flags<REALSXP>(x, n, flags);
    return true;
  }
  switch (TYPEOF(x)) {
  case LGLSXP: return counted_flags<LGLSXP>(x, n, flags) || hashed_flags<LGLSXP>(x, n, flags, hash_bits, wide);
  case INTSXP: return counted_flags<INTSXP>(x, n, flags) || hashed_flags<INTSXP>(x, n, flags, hash_bits, wide);
  case REALSXP:
    return is_integer64(x) ? hashed_flags<INT64SXP>(x, n, flags, hash_bits, wide)
                           : hashed_flags<REALSXP>(x, n, flags, hash_bits, wide);
  case CPLXSXP: return hashed_flags<CPLXSXP>(x, n, flags, hash_bits, wide);
  case RAWSXP: raw_flags(x, n, flags); return true;
  case STRSXP: return hashed_flags<STRSXP>(x, n, flags, hash_bits, wide);
  default: return false;
  }
}

// ---------------------------------------------------------------------------
// Rows of data frames and elements of plain lists, compared as R compares
// them: rows by R's duplicated() method for data frames, element by element
// along the row with identical(), each column under the equality of its type
// (the keys above); list elements with identical() as well, by type, length
// and values. Each row or element gets a 32-bit hash, and those with equal
// hashes are compared in full. A column (or element) is read through its
// data pointer, or an element at a time when it has none (lazy ALTREP).

struct column {
  int kind;  // LGLSXP, INTSXP, REALSXP, INT64SXP, CPLXSXP, STRSXP or RAWSXP
  SEXP x;
  const void* data;
};

inline std::uint32_t key_of(Rbyte v) { return v; }

// The key of an element of a row. R compares rows with identical(), which
// takes complex numbers part by part, each part under the double rules; a
// complex vector's duplicated() takes a number with an NA part for NA,
// whatever the other part. Every other type is keyed as in a vector.
template <class T> inline auto row_key(T v) { return key_of(v); }
inline complex_key row_key(Rcomplex v) { return {double_key(v.r), double_key(v.i)}; }

template <int RTYPE>
inline auto key_at(const column& c, R_xlen_t i) {
  elt_t<RTYPE> v;
  if (c.data != nullptr) v = static_cast<const elt_t<RTYPE>*>(c.data)[i];
  else rvec<RTYPE>::region(c.x, i, 1, &v);
  return row_key(v);
}

// Calls f(kind), the column's kind as a compile-time constant.
template <int RTYPE> using kind_t = std::integral_constant<int, RTYPE>;

template <class F>
inline bool with_kind(int kind, F&& f) {
  switch (kind) {
  case LGLSXP: return f(kind_t<LGLSXP>());
  case INTSXP: return f(kind_t<INTSXP>());
  case REALSXP: return f(kind_t<REALSXP>());
  case INT64SXP: return f(kind_t<INT64SXP>());
  case CPLXSXP: return f(kind_t<CPLXSXP>());
  case STRSXP: return f(kind_t<STRSXP>());
  default: return f(kind_t<RAWSXP>());
  }
}

// A 32-bit hash with the key of v folded in.
template <class T>
inline std::uint32_t fold(std::uint32_t h, T v) {
  return (h ^ static_cast<std::uint32_t>(hash_of(row_key(v)) >> 32)) * 0x9E3779B1u;
}

// Folds each element's key into its row's hash, a column at a time.
template <int RTYPE>
void hash_column(SEXP x, R_xlen_t n, std::uint32_t* h) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    std::uint32_t* r = h + start;
    for (R_xlen_t i = 0; i < len; ++i) r[i] = fold(r[i], p[i]);
    return true;
  });
}

// Folds the keys of all the elements of x, in order, into h.
template <int RTYPE>
std::uint32_t hash_values(SEXP x, R_xlen_t n, std::uint32_t h) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) h = fold(h, p[i]);
    return true;
  });
  return h;
}

// Whether the strings of every string vector that each(f) hands to f can be
// keyed by their addresses (string_marks), read in order, a little ahead.
// A string met lately is not looked at again: a small table by address
// remembers the last string of each of its slots, so a column of few
// distinct strings (categories, letters) has each read about once.
template <class Each>
bool strings_keyed_by_address(Each each) {
  string_marks marks;
  constexpr R_xlen_t ahead = 16;
  constexpr int recent_bits = 8;
  SEXP recent[1 << recent_bits];
  // Calls look(string) for each string not met lately; false when it does.
  auto walk = [&](auto look) {
    for (SEXP& r : recent) r = nullptr;
    return each([&](SEXP x) {
      return for_blocks<STRSXP>(x, Rf_xlength(x), [&](const SEXP* p, R_xlen_t, R_xlen_t len) {
        for (R_xlen_t i = 0; i < len; ++i) {
          if (i + ahead < len) prefetch(p[i + ahead]);
          const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p[i]));
          SEXP& last = recent[hash_of(address) >> (64 - recent_bits)];
          if (last == p[i]) continue;
          last = p[i];
          if (!look(p[i])) return false;
        }
        return true;
      });
    });
  };
  R_xlen_t at = 0;  // strings noted, over all the vectors
  if (!walk([&](SEXP str) {
        marks.note(str, at++);
        return marks.address_is_equality();
      }))
    return false;
  return !marks.owes_recheck() || walk([&](SEXP str) { return !string_marks::native_text(str); });
}

// Flags the items (rows, list elements) whose 32-bit hashes, an integer
// vector of n, are equal and which same(a, b) finds equal.
template <class Same>
void flag_by_hashes(SEXP hashes, R_xlen_t n, int* flags, Same same) {
  hashed_flags_with<INTSXP, std::uint32_t>(hashes, n, flags, same);
}

// The kind a column is keyed by, or 0 when its rows cannot be compared here:
// a list, a matrix or data frame column, another type, or strings whose
// addresses are not R's equality. A factor is compared by its codes, as R's
// method compares it; an integer64 by its 64 bits.
int column_kind(SEXP c, R_xlen_t n) {
  if (Rf_xlength(c) != n || Rf_getAttrib(c, R_DimSymbol) != R_NilValue) return 0;
  switch (TYPEOF(c)) {
  case LGLSXP: case INTSXP: case CPLXSXP: case RAWSXP: return TYPEOF(c);
  case REALSXP: return is_integer64(c) ? INT64SXP : REALSXP;
  case STRSXP: return strings_keyed_by_address([&](auto f) { return f(c); }) ? STRSXP : 0;
  default: return 0;
  }
}


inline bool has_attributes(SEXP e) {
#if defined(R_VERSION) && R_VERSION >= R_Version(4, 5, 0)
  return ANY_ATTRIB(e);
#else
  return ATTRIB(e) != R_NilValue;
#endif
}

// Flags the elements of a plain list that are identical() to another
// element, when every element is NULL or an atomic vector without
// attributes; false (nothing decided) otherwise, for R's duplicated().
bool list_flags(SEXP x, R_xlen_t n, int* flags) {
  if (n > int_max) return false;
  bool strings = false;
  interrupt_clock clock{check_every_costly};
  for (R_xlen_t i = 0; i < n; ++i) {
    clock.tick(1);
    SEXP e = VECTOR_ELT(x, i);
    switch (TYPEOF(e)) {
    case NILSXP: break;
    case STRSXP: strings = true; [[fallthrough]];
    case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case RAWSXP:
      if (has_attributes(e)) return false;
      break;
    default: return false;
    }
  }
  if (strings && !strings_keyed_by_address([&](auto f) {
        for (R_xlen_t i = 0; i < n; ++i) {
          SEXP e = VECTOR_ELT(x, i);
          if (TYPEOF(e) == STRSXP && !f(e)) return false;
        }
        return true;
      }))
    return false;
  // Type and length start each hash, the values follow.
  SEXP hashes = PROTECT(Rf_allocVector(INTSXP, n));
  std::uint32_t* h = reinterpret_cast<std::uint32_t*>(INTEGER(hashes));
  for (R_xlen_t i = 0; i < n; ++i) {
    clock.tick(1);
    SEXP e = VECTOR_ELT(x, i);
    const R_xlen_t len = Rf_xlength(e);
    h[i] = static_cast<std::uint32_t>(hash_of(static_cast<std::uint64_t>(TYPEOF(e)) << 48 ^ len) >> 32);
    if (TYPEOF(e) != NILSXP)
      with_kind(TYPEOF(e), [&](auto kind) {
        h[i] = hash_values<decltype(kind)::value>(e, len, h[i]);
        return true;
      });
  }
  auto same_element = [&](R_xlen_t a, R_xlen_t b) {
    SEXP ea = VECTOR_ELT(x, a), eb = VECTOR_ELT(x, b);
    const R_xlen_t len = Rf_xlength(ea);
    if (TYPEOF(ea) != TYPEOF(eb) || len != Rf_xlength(eb)) return false;
    if (TYPEOF(ea) == NILSXP) return true;
    return with_kind(TYPEOF(ea), [&](auto kind) {
      constexpr int RTYPE = decltype(kind)::value;
      const column ca{RTYPE, ea, DATAPTR_OR_NULL(ea)}, cb{RTYPE, eb, DATAPTR_OR_NULL(eb)};
      for (R_xlen_t k = 0; k < len; ++k)
        if (!(key_at<RTYPE>(ca, k) == key_at<RTYPE>(cb, k))) return false;
      return true;
    });
  };
  flag_by_hashes(hashes, n, flags, same_element);
  UNPROTECT(1);
  return true;
}

// R's answer through its own duplicate detection, run forward and from the
// last element: lists, expression vectors, strings whose addresses are not
// R's equality. Returns the forward flags, protected, with the backward
// flags ORed in.
SEXP duplicated_both_ways(SEXP x, R_xlen_t n) {
  SEXP forward = PROTECT(Rf_duplicated(x, FALSE));
  SEXP backward = Rf_duplicated(x, TRUE);  // nothing allocates while it is read
  int* f = LOGICAL(forward);
  const int* b = LOGICAL_RO(backward);
  for (R_xlen_t i = 0; i < n; ++i) f[i] |= b[i];
  return forward;
}

// Flags every occurrence of a value that occurs more than once (an element
// is repeated when some other element equals it, by R's equality), as a new
// logical vector, protected.
SEXP repeated_flags(SEXP x, R_xlen_t n, int hash_bits = 64, bool wide = false) {
  switch (TYPEOF(x)) {
  case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case RAWSXP: case STRSXP: case VECSXP: {
    SEXP flags = PROTECT(Rf_allocVector(LGLSXP, n));
    if (TYPEOF(x) == VECSXP ? list_flags(x, n, LOGICAL(flags)) : own_flags(x, n, LOGICAL(flags), hash_bits, wide)) return flags;
    UNPROTECT(1);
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
  return result;
}

// Rows of logical, integer (factor) and raw columns whose ranges multiply to
// less than 2^31 get an exact key each instead of a hash: the row's values
// as digits of a mixed radix, NA the digit 0 of its column. Equal keys are
// then equal rows, as for a vector, and narrow keys are counted rather than
// hashed. False when some column is of another type or the ranges are too
// wide.
bool exact_row_keys(const column* cols, R_xlen_t ncol, R_xlen_t n, int* keys) {
  // Before any column is read in full: every column must be of these types,
  // and the ranges of 64 elements of each, spread over it, must not
  // already multiply past 2^31.
  std::int64_t least = 1;
  for (R_xlen_t j = 0; j < ncol; ++j) {
    if (cols[j].kind == RAWSXP) {
      least *= 257;
    } else if (cols[j].kind == LGLSXP || cols[j].kind == INTSXP) {
      int lo = 2147483647, hi = -2147483647;
      for (R_xlen_t k = 0; k < 64; ++k) {
        const int v = INTEGER_ELT(cols[j].x, k * (n - 1) / 63);
        if (v == NA_INTEGER) continue;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
      least *= lo > hi ? 2 : std::int64_t(hi) - lo + 2;
    } else {
      return false;
    }
    if (least > int_max) return false;
  }
  int* lows = reinterpret_cast<int*>(R_alloc(ncol, sizeof(int)));
  std::int64_t* strides = reinterpret_cast<std::int64_t*>(R_alloc(ncol, sizeof(std::int64_t)));
  std::int64_t stride = 1;
  for (R_xlen_t j = 0; j < ncol; ++j) {
    int lo = 0, hi = 255;
    if (cols[j].kind != RAWSXP) {
      // NA (the smallest int) never raises the largest value and is taken
      // for the largest one in the smallest; in runs of a fixed length, so
      // that gcc vectorises the loop.
      lo = 2147483647, hi = -2147483647;
      for_blocks<INTSXP>(cols[j].x, n, [&](const int* p, R_xlen_t, R_xlen_t len) {
        int l = lo, h = hi;  // locals, which the elements cannot alias
        auto take = [&](int v) {
          h = v > h ? v : h;
          v = v == NA_INTEGER ? 2147483647 : v;
          l = v < l ? v : l;
        };
        R_xlen_t i = 0;
        for (; i + run_length <= len; i += run_length)
          for (R_xlen_t k = 0; k < run_length; ++k) take(p[i + k]);
        for (; i < len; ++i) take(p[i]);
        lo = l;
        hi = h;
        return true;
      });
      if (lo > hi) lo = hi = 0;  // only NA
    }
    lows[j] = lo;
    strides[j] = stride;
    stride *= std::int64_t(hi) - lo + 2;
    if (stride > int_max) return false;
  }
  std::memset(keys, 0, n * sizeof *keys);
  for (R_xlen_t j = 0; j < ncol; ++j) {
    const std::int64_t lo = lows[j], st = strides[j];
    if (cols[j].kind == RAWSXP) {
      for_blocks<RAWSXP>(cols[j].x, n, [&](const Rbyte* p, R_xlen_t start, R_xlen_t len) {
        for (R_xlen_t i = 0; i < len; ++i) keys[start + i] += static_cast<int>((p[i] + 1) * st);
        return true;
      });
    } else {
      for_blocks<INTSXP>(cols[j].x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
        for (R_xlen_t i = 0; i < len; ++i)
          keys[start + i] += p[i] == NA_INTEGER ? 0 : static_cast<int>((p[i] - lo + 1) * st);
        return true;
      });
    }
  }
  return true;
}

}  // namespace

void kelvo::release_kept_table() {
  if (kept_store != nullptr) R_ReleaseObject(kept_store);
  kept_store = nullptr;
}

// Flags every row of a data frame (a list of at least two columns of equal
// length) that equals another row, or NULL when some column is not one whose
// rows can be compared here, for R's duplicated() method to answer. Beyond
// the flags it keeps one 32-bit hash per row and the table. The hashes keep
// their lowest `hash_bits` bits, 32 but in the tests, which take fewer so
// that rows of different values meet and are compared in full.
extern "C" SEXP C_repeated_rows(SEXP x, SEXP hash_bits) {
  const int bits = Rf_asInteger(hash_bits);
  const R_xlen_t ncol = Rf_xlength(x);
  if (TYPEOF(x) != VECSXP || ncol < 2) return R_NilValue;
  const R_xlen_t n = Rf_xlength(VECTOR_ELT(x, 0));
  if (n > int_max) return R_NilValue;
  column* cols = reinterpret_cast<column*>(R_alloc(ncol, sizeof(column)));
  for (R_xlen_t j = 0; j < ncol; ++j) {
    SEXP c = VECTOR_ELT(x, j);
    cols[j] = {column_kind(c, n), c, DATAPTR_OR_NULL(c)};
    if (cols[j].kind == 0) return R_NilValue;
  }
  SEXP hashes = PROTECT(Rf_allocVector(INTSXP, n));
  SEXP flags = PROTECT(Rf_allocVector(LGLSXP, n));
  if (n > 0 && exact_row_keys(cols, ncol, n, INTEGER(hashes))) {
    if (!counted_flags<INTSXP>(hashes, n, LOGICAL(flags))) hashed_flags<INTSXP>(hashes, n, LOGICAL(flags));
  } else if (n > 0) {
    std::uint32_t* h = reinterpret_cast<std::uint32_t*>(INTEGER(hashes));
    std::memset(h, 0, n * sizeof *h);
    for (R_xlen_t j = 0; j < ncol; ++j)
      with_kind(cols[j].kind, [&](auto kind) { hash_column<decltype(kind)::value>(cols[j].x, n, h); return true; });
    if (bits < 32)
      for (R_xlen_t i = 0; i < n; ++i) h[i] &= (std::uint32_t(1) << (bits > 0 ? bits : 0)) - 1;
    // Rows with equal hashes are compared column by column.
    auto same_row = [&](R_xlen_t a, R_xlen_t b) {
      for (R_xlen_t j = 0; j < ncol; ++j) {
        const column& c = cols[j];
        if (!with_kind(c.kind, [&](auto kind) {
              constexpr int RTYPE = decltype(kind)::value;
              return key_at<RTYPE>(c, a) == key_at<RTYPE>(c, b);
            }))
          return false;
      }
      return true;
    };
    flag_by_hashes(hashes, n, LOGICAL(flags), same_row);
  }
  UNPROTECT(2);
  return flags;
}

// The flags of a vector or list: every occurrence of a repeated value.
extern "C" SEXP C_repeated(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(LGLSXP, 0);
  SEXP flags = repeated_flags(x, n);
  copy_names(x, flags);
  UNPROTECT(1);
  return flags;
}

// A test aid, not part of the interface: C_repeated() with the table's two
// knobs set. The table keeps the top `hash_bits` bits of each hash (64 in
// C_repeated) and, when `wide`, positions in 64 bits, as a vector of more
// than 2147483647 elements has them: with fewer bits values meet in one
// slot and are compared, and the wide slots are tested without 20 GB of
// vector.
extern "C" SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(LGLSXP, 0);
  SEXP flags = repeated_flags(x, n, Rf_asInteger(hash_bits), Rf_asLogical(wide) == TRUE);
  copy_names(x, flags);
  UNPROTECT(1);
  return flags;
}

extern "C" SEXP C_repeated_indices(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(INTSXP, 0);
  // The flags are counted first, so the positions go straight into a result
  // of the right size; nothing past the last flag is read.
  SEXP flags = repeated_flags(x, n);
  const int* f = LOGICAL_RO(flags);
  const R_xlen_t k = count_flags(f, n);
  R_xlen_t last = n;
  while (last > 0 && !f[last - 1]) --last;
  SEXP result = fill_positions(x, k, last, [&](auto&& emit) {
    for (R_xlen_t i = 0; i < last; ++i)
      if (f[i]) emit(i + 1);
  });
  UNPROTECT(2);
  return result;
}

extern "C" SEXP C_repeats(SEXP x) {
  R_xlen_t n = Rf_xlength(x);
  if (n == 0) return Rf_allocVector(TYPEOF(x), 0);
  SEXP flags = repeated_flags(x, n);
  const int* f = LOGICAL_RO(flags);
  const R_xlen_t k = count_flags(f, n);
  SEXP result = subset_logical(x, f, k);
  if (k > 0) {
    SEXP names = Rf_getAttrib(x, R_NamesSymbol);
    if (names != R_NilValue) {
      PROTECT(names);
      Rf_setAttrib(result, R_NamesSymbol, subset_logical(names, f, k));
      UNPROTECT(2);
    }
  }
  UNPROTECT(2);
  return result;
}
