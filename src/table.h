// The open-addressing table of the repeated values: its slots and tags, its
// size from a sample, its growth, the slots kept between calls. probe.h
// walks a vector through it.
#ifndef KELVO_TABLE_H
#define KELVO_TABLE_H

#include "keys.h"

#include <cmath>

namespace kelvo {

// An open-addressing table of the distinct values seen so far. A slot holds
// the position (1-based) of a value's first occurrence, 0 marking an empty
// slot; the value itself is read back from the vector when a probe needs
// it. Above the position sit one bit, set once a second occurrence has been
// seen, and as many bits of the value's hash as the slot has room for (its
// tag, the bits just below those that chose its home), so that a probe
// reads the vector almost only for the value it looks for. Slots take 32
// bits up to 2147483647 elements, 64 beyond. They live outside R's heap
// (src/table.cpp), so that a large table does not bring on R's garbage
// collections, and are owned by an R object, so that an R error (an
// interrupt, say) cannot leak them. A full table (see slots_limit()) is
// replaced by a larger one, and its slots freed as soon as they are moved.

template <class Pos> struct hash_table {
  Pos* slots;
  SEXP store;  // the R object that owns the slots (slot_store())
  std::uint64_t mask;
  int bits;      // log2 of the number of slots
  int pos_bits;  // bits that hold a position
  Pos twice_bit, low_bits;  // the "seen twice" bit; it and the position bits
  R_xlen_t used, limit;
  PROTECT_INDEX where;

  bool from_memory;  // read from memory, fetching ahead, and hashed by memory_hash_of()

  template <class Key, class Narrow> std::uint64_t hash(const Key& k, const Narrow& narrow) const {
    return narrow(from_memory ? memory_hash_of(k) : hash_of(k));
  }
  std::uint64_t home(std::uint64_t h) const { return h >> (64 - bits); }
  Pos position(Pos e) const { return e & (twice_bit - 1); }
  // The hash bits below the home's, as many as fit above the low bits (none
  // when the positions take the whole slot), for a table of 2^bits slots.
  static Pos tag_of(std::uint64_t h, int bits, Pos low_bits) {
    return static_cast<Pos>((h << bits) >> (64 - 8 * sizeof(Pos))) & ~low_bits;
  }
  Pos tag(std::uint64_t h) const { return tag_of(h, bits, low_bits); }
};

// Every hash as it is, in the package's calls; only its top bits, the
// others cleared, in a test aid (C_repeated_tuned), so that different values
// share their slots and tags and are told apart by their keys. A type
// each, so that the calls pay nothing for the knob.
struct full_hash {
  std::uint64_t operator()(std::uint64_t h) const { return h; }
};
struct top_hash_bits {
  std::uint64_t mask;
  std::uint64_t operator()(std::uint64_t h) const { return h & mask; }
};

// The largest table read in place, walked on a branch per slot; larger ones
// are read from memory, fetching ahead (probe.h): beyond the last level of
// cache a core has to itself, the walk in place waits on every miss
// (bench/NOTES.md).
constexpr std::uint64_t in_place_most = std::uint64_t(1) << 21;

// A large table is read at random: asks the system for huge pages before
// the first touch (Linux only; advice the kernel may decline).
void advise_huge_pages(void* p, std::size_t bytes);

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

// The slots of a table of up to 4 MB are kept from one call to the next
// (src/table.cpp). slot_store() gives the owner of `bytes` of memory for
// slots, the kept ones if `keep` and they are free, and slot_memory() the
// memory; give_back() frees the slots of `store`, or makes the kept ones
// free again (nothing for R_NilValue, the owner of slots on the stack).
// keeping_slots(body) runs body(), in which a table may take
// the kept slots, and makes them free again however it ends: an error or
// an interrupt too.
SEXP slot_store(R_xlen_t bytes, bool keep);
void* slot_memory(SEXP store);
void give_back(SEXP store);
void keeping_slots(void (*body)(void*), void* data);

template <class Body>
void keeping_slots(Body& body) {
  keeping_slots([](void* b) { (*static_cast<Body*>(b))(); }, &body);
}

// A walk that has gone round every slot of a table: a fault in the table's
// bookkeeping, stopped with an error rather than left to spin.
[[noreturn]] void table_walked_round();

// Gives t 2^bits empty slots: in `memory` when it is given (a small first
// table, on the caller's stack: no state, nothing to give back), else in
// memory of slot_store(), the kept slots if `keep` allows.
template <class Pos>
void allocate_slots(hash_table<Pos>& t, int bits, bool keep = false, void* memory = nullptr) {
  const R_xlen_t size = R_xlen_t(1) << bits;
  SEXP store = memory != nullptr ? R_NilValue : slot_store(size * static_cast<R_xlen_t>(sizeof(Pos)), keep);
  REPROTECT(store, t.where);
  t.store = store;
  t.slots = static_cast<Pos*>(memory != nullptr ? memory : slot_memory(store));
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

double values_behind(double s, double distinct);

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
template <class Pos, class Keys, class Narrow>
void grow(hash_table<Pos>& t, R_xlen_t seen, R_xlen_t n, const Keys& key_at, const Narrow& narrow) {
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
    const std::uint64_t h = t.hash(key_at(t.position(old[s]) - 1), narrow);
    std::uint64_t at = t.home(h);
    int wraps = 0;
    while (t.slots[at] != 0) {
      at = (at + 1) & t.mask;
      if (at == 0 && ++wraps == 2) table_walked_round();
    }
    t.slots[at] = t.tag(h) | (old[s] & t.low_bits);
  }
  give_back(old_store);
  UNPROTECT(1);
}

// How many elements a vector of n is sampled by: some thousands spread
// evenly over it. A sample of 16384 sees about 80 repeats where a vector of
// 1e6 elements holds 4e5 values: enough to size its table within a tenth. A
// smaller vector is sampled a sixteenth: a larger share cost a noticeable
// part of the call and sized no table better (bench/NOTES.md).
inline int sample_size(R_xlen_t n) { return n / 16 < 16384 ? static_cast<int>(n / 16) : 16384; }

// The distinct values among the m elements of the sample.
template <class Keys>
int sampled_distinct(const Keys& key_at, R_xlen_t n, int m) {
  using Key = decltype(key_at(0));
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
  return distinct;
}

// The table a vector of n elements starts with, and the number of distinct
// values it is expected to hold (*values). A small vector gets a table for
// n at once. A larger one is sized by the distinct values of a sample, so
// that a vector of few values keeps a small table that stays in cache, and
// one of many values is not moved again and again as its table fills.
template <class Keys>
int starting_bits(const Keys& key_at, R_xlen_t n, double* values) {
  const int most = bits_for(static_cast<double>(n));
  *values = static_cast<double>(n);
  if (most <= 16) return most;
  const int m = sample_size(n);
  const int distinct = sampled_distinct(key_at, n, m);
  *values = distinct_among(static_cast<double>(n), values_behind(m, distinct));
  const int bits = bits_expected(m, distinct, n);
  return bits > 10 ? bits : 10;
}

}  // namespace kelvo

#endif  // KELVO_TABLE_H
