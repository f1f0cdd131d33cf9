// The one hash table of the repeated values: the table of distinct values
// that a vector, a part of a large one, or the hashes of rows are flagged
// through. Here are its slots, its size and growth, where its memory comes
// from, and the pass that probes it; engine.h decides how many tables a
// call uses, and parts.h gives one to each part.
#ifndef KELVO_TABLE_H
#define KELVO_TABLE_H

#include "keys.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#if defined(__GNUC__)
#define KELVO_ALWAYS_INLINE __attribute__((always_inline))
#else
#define KELVO_ALWAYS_INLINE
#endif

namespace kelvo {

// ---------------------------------------------------------------------------
// Size.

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

// log2 of the smallest table that holds `count` values below its limit.
inline int bits_for(double count) {
  int bits = 4;
  while (static_cast<double>(slots_limit(bits)) < count) ++bits;
  return bits;
}

// The expected number of distinct values among s elements drawn at random
// from d equally likely values, and the d that makes it `distinct`.
inline double distinct_among(double s, double d) { return -d * std::expm1(-s / d); }
double values_behind(double s, double distinct);

// The table for the distinct values of n elements, with a margin, were
// `distinct` of `seen` elements drawn at random; never more than n need.
inline int bits_expected(double seen, double distinct, R_xlen_t n) {
  const double d = values_behind(seen, distinct);
  const int bits = bits_for(1.15 * distinct_among(static_cast<double>(n), d));
  const int most = bits_for(static_cast<double>(n));
  return bits < most ? bits : most;
}

// The largest table read in place, walked on a branch per slot; larger ones
// are read from memory, fetching ahead (probe_items()): beyond the last
// level of cache a core has to itself, the walk in place waits on every
// miss (bench/NOTES.md).
constexpr std::uint64_t in_place_most = std::uint64_t(1) << 21;

// ---------------------------------------------------------------------------
// Memory.

// The slots of a table of up to 4 MB are kept from one call to the next
// (src/table.cpp), in an R raw vector that R preserves. slot_store() gives
// the owner of `bytes` of memory for slots: the kept ones if `keep` and
// they are free, else memory of malloc() owned by an external pointer, so
// that an R error cannot leak it; slot_memory() gives the memory, and
// give_back() frees it, or makes the kept slots free again (nothing for
// R_NilValue). keeping_slots(body) runs body(), in which a table may take
// the kept slots, and makes them free again however it ends, an error or
// an interrupt too.
SEXP slot_store(R_xlen_t bytes, bool keep);
void* slot_memory(SEXP store);
void give_back(SEXP store);
void keeping_slots(void (*body)(void*), void* data);
// For a test aid: the bytes of the kept slots (0 when none are kept),
// whether a call holds them, how many times a call has taken them.
void kept_slots_state(R_xlen_t* bytes, bool* in_use, unsigned* taken);

template <class Body>
void keeping_slots(Body& body) {
  keeping_slots([](void* b) { (*static_cast<Body*>(b))(); }, &body);
}

// A large table is read at random: asks the system for huge pages before
// the first touch (Linux only; advice the kernel may decline).
void advise_huge_pages(void* p, std::size_t bytes);

// What stops a table: memory that could not be had (where the table's
// memory is its thread's own, which cannot raise R's error), or a walk
// that went round every slot (a fault in the bookkeeping, stopped rather
// than left to spin). The calling thread raises them (raise_fault()).
enum table_fault { table_fine = 0, table_out_of_memory = 1, table_went_round = 2 };
[[noreturn]] void table_walked_round();
[[noreturn]] void tables_out_of_memory();
inline void raise_fault(table_fault fault) {
  if (fault == table_went_round) table_walked_round();
  if (fault == table_out_of_memory) tables_out_of_memory();
}

// Where a table's slots come from. take(bytes) gives cleared memory for a
// table, the previous table's staying valid until drop_old(); drop() frees
// the last; tick(k) is told of k slots or items gone by.
//
// r_slots: for a table on the calling thread. Slots owned by R objects, so
// that an error or an interrupt frees them: the first in memory of the
// caller's (a small table on its stack: nothing to give back) or in the
// kept slots where `keep` allows, the others from slot_store(). A large
// table takes a while to clear (its pages are touched for the first time):
// in pieces, with interrupt checks. The two stores stay protected from
// begin() to the caller's UNPROTECT(2).
struct r_slots {
  SEXP store = R_NilValue, old = R_NilValue;
  PROTECT_INDEX where = 0, old_where = 0;
  bool keep = false;
  void* stack = nullptr;
  std::size_t stack_bytes = 0;
  interrupt_clock clock;
  void begin() {
    PROTECT_WITH_INDEX(R_NilValue, &where);
    PROTECT_WITH_INDEX(R_NilValue, &old_where);
  }
  void* take(std::size_t bytes) {
    old = store;
    REPROTECT(old, old_where);
    void* memory = stack;
    if (stack != nullptr && bytes <= stack_bytes) {
      store = R_NilValue;
    } else {
      store = slot_store(static_cast<R_xlen_t>(bytes), keep);
      memory = slot_memory(store);
    }
    REPROTECT(store, where);
    stack = nullptr;
    keep = false;
    advise_huge_pages(memory, bytes);
    for (std::size_t from = 0; from < bytes; from += check_every) {
      const std::size_t len = bytes - from < std::size_t(check_every) ? bytes - from : std::size_t(check_every);
      clock.tick(static_cast<R_xlen_t>(len));
      std::memset(static_cast<char*>(memory) + from, 0, len);
    }
    return memory;
  }
  void drop_old() {
    give_back(old);
    old = R_NilValue;
    REPROTECT(old, old_where);
  }
  void drop() {
    give_back(store);
    store = R_NilValue;
    REPROTECT(store, where);
  }
  void tick(R_xlen_t k) { clock.tick(k); }
};

// thread_slots: for a table on any thread (a part's), calling nothing of
// R's. The first table may be memory the calling thread set aside for this
// one (`kept`, `kept_bytes`); the others come from malloc() and are freed
// here. take() gives nullptr when there is no memory.
struct thread_slots {
  void* kept = nullptr;
  std::size_t kept_bytes = 0;
  void *own = nullptr, *old = nullptr;
  void* take(std::size_t bytes) {
    void* memory = kept;
    if (kept == nullptr || bytes > kept_bytes) {
      memory = std::malloc(bytes);
      if (memory == nullptr) return nullptr;
      old = own;
      own = memory;
    }
    kept = nullptr;  // the first table's memory may hold the values being moved
    std::memset(memory, 0, bytes);
    return memory;
  }
  void drop_old() {
    std::free(old);
    old = nullptr;
  }
  // Both, the table a fault left mid-move too.
  void drop() {
    std::free(own);
    std::free(old);
    own = old = nullptr;
  }
  void tick(R_xlen_t) {}
};

// ---------------------------------------------------------------------------
// The table.

// An open-addressing table of the distinct values seen so far. A slot holds
// the position (1-based, in the numbering of the items the table serves) of
// a value's first occurrence, 0 marking an empty slot; the value itself is
// read back from the items when a probe needs it. Above the position sit
// one bit, set once a second occurrence has been seen, and as many bits of
// the value's hash as the slot has room for (its tag, the bits just below
// those that chose its home), so that a probe reads the items almost only
// for the value it looks for. Slots take 32 bits up to 2147483647 items, 64
// beyond. The first position of each distinct value is thus at hand when
// its later occurrences meet it; a count per value would take a second word
// per slot, which the flags do not need.
template <class Pos, class Memory> struct distinct_table {
  Pos* slots = nullptr;
  std::uint64_t mask = 0;
  int bits = 0;  // log2 of the number of slots
  Pos twice = 0, low = 0;  // the "seen twice" bit; it and the position bits below it
  R_xlen_t used = 0, limit = 0;
  bool from_memory = false;  // read from memory, fetching ahead, and hashed by memory_hash_of()
  Memory memory;

  // Positions of `count` items take the bits below the "seen twice" bit
  // (all of a slot but that bit when the count fills it).
  void lay_out(R_xlen_t count) {
    int pos_bits = 1;
    while (pos_bits < int(8 * sizeof(Pos)) - 1 && (R_xlen_t(1) << pos_bits) <= count) ++pos_bits;
    twice = Pos(1) << pos_bits;
    low = static_cast<Pos>((twice << 1) - 1);  // all ones when the positions fill the slot
  }
  // 2^b empty slots; false when the memory could not be had.
  bool make(int b) {
    void* m = memory.take(sizeof(Pos) << b);
    if (m == nullptr) return false;
    slots = static_cast<Pos*>(m);
    mask = (std::uint64_t(1) << b) - 1;
    bits = b;
    limit = slots_limit(b);
    return true;
  }
  std::uint64_t home(std::uint64_t h) const { return h >> (64 - bits); }
  // The hash bits below the home's, as many as fit above the low bits.
  Pos tag(std::uint64_t h) const { return static_cast<Pos>((h << bits) >> (64 - 8 * sizeof(Pos))) & ~low; }
  // The index (0-based) of the item a taken slot holds.
  R_xlen_t held(Pos e) const { return static_cast<R_xlen_t>(e & (twice - 1)) - 1; }
};

// Keys that are the values themselves: equal keys, equal values (rows'
// hashes are not; their rows are compared by a function of two indices).
struct keys_decide {
  bool operator()(R_xlen_t, R_xlen_t) const { return true; }
};
template <class Same> constexpr bool decides_alone = std::is_same_v<Same, keys_decide>;

// What a table's positions point at, for probe_items() and grow(): key(j)
// the key of item j (0-based), same(j, i) whether items j and i of equal
// keys are equal (rows compared in full; keys that decide alone say
// `by_keys`), and, where it `touches`, touch(j) fetches item j ahead of its
// comparison. A Hash gives an item's hash as a table read in place takes
// it (in_place(k)) and, where it `fetches` (a table that may be read from
// memory), as one read from memory does (from_memory(k)).

// Moves the values to a larger table after `seen` of the n items. Until 64
// items have repeated an earlier one there is nothing to go by: the table
// grows fourfold; from then on the number of repeats so far tells how many
// distinct values all the items should hold, and the table is sized for
// that at once. A guess too low costs one more move later.
template <class Pos, class Memory, class Hash, class Held>
table_fault grow(distinct_table<Pos, Memory>& t, R_xlen_t seen, R_xlen_t n, const Hash& hash, const Held& held) {
  const Pos* old = t.slots;
  const std::uint64_t old_size = t.mask + 1;
  int bits = t.bits + 2;
  if (seen - t.used >= 64) bits = bits_expected(static_cast<double>(seen), static_cast<double>(t.used), n);
  if (bits <= t.bits) bits = t.bits + 1;
  const int most = bits_for(static_cast<double>(n));
  if (bits > most && most > t.bits) bits = most;
  if (!t.make(bits)) return table_out_of_memory;
  constexpr std::uint64_t ahead = 8;
  for (std::uint64_t s = 0; s < old_size; ++s) {
    t.memory.tick(1);
    if constexpr (Held::touches) {
      if (s + ahead < old_size && old[s + ahead] != 0) held.touch(t.held(old[s + ahead]));
    }
    if (old[s] == 0) continue;
    const auto key = held.key(t.held(old[s]));
    std::uint64_t h;
    if constexpr (Hash::fetches) h = t.from_memory ? hash.from_memory(key) : hash.in_place(key);
    else h = hash.in_place(key);
    std::uint64_t at = t.home(h);
    int wraps = 0;
    while (t.slots[at] != 0) {
      at = (at + 1) & t.mask;
      if (at == 0 && ++wraps == 2) return table_went_round;
    }
    t.slots[at] = t.tag(h) | (old[s] & t.low);
  }
  t.memory.drop_old();
  return table_fine;
}

// The number of items from which a table read in place stores a repeat's
// first-occurrence flag on every repeat rather than on the second alone.
constexpr R_xlen_t store_always_from = 65536;

// ---------------------------------------------------------------------------
// What a probe does once it has found an item's slot: the answers.
//
// A probe (probe_items()) finds the slot of each item's value: the one an
// earlier item of that value took, or the free slot where the walk ended.
// It hands the item to an answer, which writes what the caller asked for,
// and enters a new value in the free slot where the answer `inserts` (a
// lookup leaves the table as it is). `at` and j number the items the table
// serves (0-based):
//   fresh(at)                  item `at` is the first of its value
//   again(at, j, twice)        item `at` equals the earlier item j; `twice`
//                              when j's slot says its value was met twice
//                              before (kept only for answers that
//                              `mark_twice`)
//   either(at, hit, j, twice)  one of the two, chosen without a branch, for
//                              the loop that reads its table from memory
//                              (j is meaningless unless `hit`)
// Each answer is a small value that the loops copy into locals and hand
// back when they are done (a count of groups lives there), so that stores
// to the answers cannot be taken to change it.

// Flags: 1 for a repeated item, and a first occurrence flagged once its
// value repeats (the slot's "seen twice" bit). With MarkFirsts, a first
// occurrence carries a 2 besides, so that the distinct values (strings, in
// parts) can be found after the pass without reading them again.
template <class Flag, bool MarkFirsts> struct flag_answer {
  Flag* out;
  static constexpr bool inserts = true, mark_twice = true;
  static constexpr Flag first = MarkFirsts ? 2 : 0, repeat = 1, first_repeat = MarkFirsts ? 3 : 1;
  void fresh(R_xlen_t at) { out[at] = first; }
  void again(R_xlen_t at, R_xlen_t j, bool twice) {
    out[at] = repeat;
    if (!twice) out[j] = first_repeat;
  }
  void either(R_xlen_t at, bool hit, R_xlen_t j, bool twice) {
    out[at] = hit ? repeat : first;
    Flag spare;  // (a store with nothing to flag goes here)
    *((hit & !twice) ? out + j : &spare) = first_repeat;
  }
};

// The position (1-based) of each item's first occurrence, its own for a
// first occurrence.
template <class Out> struct first_answer {
  Out* out;
  static constexpr bool inserts = true, mark_twice = false;
  void fresh(R_xlen_t at) { out[at] = static_cast<Out>(at + 1); }
  void again(R_xlen_t at, R_xlen_t j, bool) { out[at] = static_cast<Out>(j + 1); }
  void either(R_xlen_t at, bool hit, R_xlen_t j, bool) { out[at] = static_cast<Out>(hit ? j + 1 : at + 1); }
};

// The number of each item's value in order of first appearance, counted
// as the items are met: a later occurrence reads its first occurrence's.
struct group_answer {
  int* out;
  int groups;
  static constexpr bool inserts = true, mark_twice = false;
  void fresh(R_xlen_t at) { out[at] = ++groups; }
  void again(R_xlen_t at, R_xlen_t j, bool) { out[at] = out[j]; }
  void either(R_xlen_t at, bool hit, R_xlen_t j, bool) {
    int spare = 0;  // (read where there is no earlier occurrence, whose answer is not yet written)
    const int seen = *(hit ? out + j : &spare);
    groups += !hit;
    out[at] = hit ? seen : groups;
  }
};

// Entering the items alone, answering nothing: a table built to look
// other items up in.
struct enter_answer {
  static constexpr bool inserts = true, mark_twice = false;
  void fresh(R_xlen_t) {}
  void again(R_xlen_t, R_xlen_t, bool) {}
  void either(R_xlen_t, bool, R_xlen_t, bool) {}
};

// A lookup in a table built beforehand, which enters nothing: the position
// (1-based) of the first item of the table's equal to each item probed,
// `nomatch` where there is none.
struct lookup_answer {
  int* out;
  int nomatch;
  static constexpr bool inserts = false, mark_twice = false;
  void fresh(R_xlen_t at) { out[at] = nomatch; }
  void again(R_xlen_t at, R_xlen_t j, bool) { out[at] = static_cast<int>(j + 1); }
  void either(R_xlen_t at, bool hit, R_xlen_t j, bool) { out[at] = hit ? static_cast<int>(j + 1) : nomatch; }
};

// The table as a probe's loop reads it, in plain locals (stores to the
// answers could otherwise alias it), read again after the table grows.
template <class Pos> struct table_view {
  Pos* slots;
  std::uint64_t mask;
  int bits;
  R_xlen_t used, limit;
  Pos twice, low;
  template <class Table> explicit table_view(const Table& t)
      : slots(t.slots), mask(t.mask), bits(t.bits), used(t.used), limit(t.limit), twice(t.twice), low(t.low) {}
  Pos tag(std::uint64_t h) const { return static_cast<Pos>((h << bits) >> (64 - 8 * sizeof(Pos))) & ~low; }
  std::uint64_t home(std::uint64_t h) const { return h >> (64 - bits); }
  R_xlen_t held(Pos e) const { return static_cast<R_xlen_t>(e & (twice - 1)) - 1; }
  // After `seen` of the n items: a larger table when this one is full.
  // Inlined: a call would take the view's address, and its fields would
  // live in memory, read again after every store to the answers.
  template <class Table, class Hash, class Held>
  KELVO_ALWAYS_INLINE table_fault make_room(Table& t, R_xlen_t seen, R_xlen_t n, const Hash& hash, const Held& held) {
    if (used <= limit) return table_fine;
    t.used = used;
    const table_fault fault = grow(t, seen, n, hash, held);
    slots = t.slots;
    mask = t.mask;
    bits = t.bits;
    limit = t.limit;
    return fault;
  }
};

// probe_items() on a table read in place. Each loop is a function of its
// own, so that the registers are the loop's alone.
template <bool StoreAlways, class Pos, class Memory, class Item, class KeyOf, class Hash, class Held, class Answer,
          class OnNew>
KELVO_ALWAYS_INLINE inline table_fault probe_in_place(distinct_table<Pos, Memory>& t, const Item* p, R_xlen_t start,
                                                      R_xlen_t len, R_xlen_t n, const KeyOf key_of, const Hash hash,
                                                      const Held held, Answer& answer, OnNew& on_new) {
  table_view<Pos> v(t);
  Answer a = answer;
  for (R_xlen_t i = 0; i < len; ++i) {
    const auto k = key_of(p[i]);
    const std::uint64_t h = hash.in_place(k);
    const Pos own = v.tag(h);
    int wraps = 0;
    for (std::uint64_t s = v.home(h);;) {
      const Pos e = v.slots[s];
      if (e == 0) {
        if constexpr (Answer::inserts) {
          v.slots[s] = own | static_cast<Pos>(start + i + 1);
          ++v.used;
        }
        a.fresh(start + i);
        on_new(i, true);
        break;
      }
      if ((e & ~v.low) == own) {
        const R_xlen_t j = v.held(e);
        if (held.key(j) == k && held.same(j, start + i)) {  // its value
          // Whether a repeat is the second occurrence of its value is a
          // branch taken at random; past `store_always_from` items the
          // first occurrence's flag and the bit are stored again by every
          // repeat instead.
          const bool twice = !StoreAlways && (e & v.twice) != 0;
          a.again(start + i, j, twice);
          if constexpr (Answer::mark_twice) {
            if (!twice) v.slots[s] = e | v.twice;
          }
          break;
        }
      }
      // A walk that comes round to slot 0 a second time has seen every
      // slot.
      s = (s + 1) & v.mask;
      if (s == 0 && ++wraps == 2) return table_went_round;
    }
    if constexpr (Answer::inserts) {
      if (const table_fault fault = v.make_room(t, start + i + 1, n, hash, held)) return fault;
    }
  }
  t.used = v.used;
  answer = a;
  return table_fine;
}

// probe_items() on a table read from memory.
template <class Pos, class Memory, class Item, class KeyOf, class Hash, class Held, class Answer, class OnNew>
table_fault probe_fetching(distinct_table<Pos, Memory>& t, const Item* p, R_xlen_t start, R_xlen_t len, R_xlen_t n,
                           const KeyOf key_of, const Hash hash, const Held held, Answer& answer, OnNew& on_new) {
  constexpr R_xlen_t ahead = 16;
  table_view<Pos> v(t);
  Answer a = answer;
  // Each item's key and hash are worked out once, `ahead` items before its
  // turn, and kept in a ring until then.
  using Key = std::decay_t<decltype(key_of(p[0]))>;
  constexpr R_xlen_t ring = 2 * ahead;
  Key keys[ring];
  std::uint64_t hashes[ring];
  auto note = [&](R_xlen_t at) {
    const Key k = key_of(p[at]);
    keys[at % ring] = k;
    hashes[at % ring] = hash.from_memory(k);
  };
  for (R_xlen_t at = 0; at < ahead && at < len; ++at) note(at);
  for (R_xlen_t i = 0; i < len; ++i) {
    // Two stages: the home slot of an item well ahead, then, once it has
    // arrived, the earlier item it holds.
    if (i + ahead < len) {
      note(i + ahead);
      prefetch(&v.slots[v.home(hashes[(i + ahead) % ring])]);
      const std::uint64_t g = hashes[(i + ahead / 2) % ring];
      const Pos e = v.slots[v.home(g)];
      const bool may = (e != 0) & ((e & ~v.low) == v.tag(g));
      held.touch(may ? v.held(e) : 0);
    }
    const Key k = keys[i % ring];
    const std::uint64_t h = hashes[i % ring];
    const Pos own = v.tag(h);
    std::uint64_t s = v.home(h);
    Pos e = v.slots[s];
    // Most items find their home slot free or holding their value: that
    // case is decided without a branch on the outcome (a slot whose tag
    // differs reads item 0 for nothing), since which of the two it is
    // cannot be predicted. Others walk on to the next slots.
    R_xlen_t j = v.held(e);
    const bool may = (e != 0) & ((e & ~v.low) == own);
    bool hit = may & (held.key(may ? j : 0) == k);
    if constexpr (!Held::by_keys) hit = hit && held.same(j, start + i);
    if (e != 0 && !hit) {
      int wraps = 0;
      for (;;) {
        s = (s + 1) & v.mask;
        if (s == 0 && ++wraps == 2) return table_went_round;
        e = v.slots[s];
        if (e == 0) break;
        if ((e & ~v.low) != own) continue;
        j = v.held(e);
        if (held.key(j) == k && held.same(j, start + i)) {
          hit = true;
          break;
        }
      }
    }
    // The answer, and the slot: a repeat marks its value seen twice, an
    // empty slot takes the item, by selecting rather than branching.
    a.either(start + i, hit, j, (e & v.twice) != 0);
    if constexpr (Answer::inserts || Answer::mark_twice)
      v.slots[s] = hit ? (Answer::mark_twice ? e | v.twice : e)
                       : (Answer::inserts ? own | static_cast<Pos>(start + i + 1) : e);
    on_new(i, !hit);
    if constexpr (Answer::inserts) {
      v.used += !hit;
      if (const table_fault fault = v.make_room(t, start + i + 1, n, hash, held)) return fault;
    }
  }
  t.used = v.used;
  answer = a;
  return table_fine;
}

// Items start .. start + len - 1 of the n the table serves, at p[0 .. len -
// 1], each looked up in the table and handed to `answer` (above), entered
// when new where the answer inserts. key_of(p[i]) is an item's key.
//
// Two loops over the same steps. A table read in place (see in_place_most)
// is walked from an item's home slot until it meets its value or a free
// slot, on a branch per slot. One read from memory has its slots fetched a
// few items ahead, so that the cache misses overlap, and the home slot's
// outcome decided without a branch. Which of the two a table is was fixed
// when it was first made: one that grows past the bound keeps its loop and
// its hash. Tables whose Hash does not `fetch` (a part's) are always read
// in place.
//
// key_of, hash and held are taken by value: copies of the loop's own, which
// stores to the answers (a byte may alias anything) cannot be taken to
// change.
//
// on_new(i, fresh) is told of each item p[i] as it is looked up, fresh
// when it is the first of its value: some callers gather those
// (no_new_items: none).
struct no_new_items {
  void operator()(R_xlen_t, bool) const {}
};

template <class Pos, class Memory, class Item, class KeyOf, class Hash, class Held, class Answer,
          class OnNew = no_new_items>
table_fault probe_items(distinct_table<Pos, Memory>& t, const Item* p, R_xlen_t start, R_xlen_t len, R_xlen_t n,
                        const KeyOf& key_of, const Hash& hash, const Held& held, Answer& answer,
                        OnNew&& on_new = {}) {
  if constexpr (Hash::fetches) {
    if (t.from_memory) return probe_fetching(t, p, start, len, n, key_of, hash, held, answer, on_new);
  }
  // Below store_always_from items the flags of a first occurrence stay in
  // cache and the branch costs less than the stores. The loop in place is
  // inlined into its caller, which then reads the items' accessors as
  // constants (a call cost small vectors a tenth more instructions).
  if constexpr (Answer::mark_twice) {
    if (n >= store_always_from) return probe_in_place<true>(t, p, start, len, n, key_of, hash, held, answer, on_new);
  }
  return probe_in_place<false>(t, p, start, len, n, key_of, hash, held, answer, on_new);
}

}  // namespace kelvo

#endif  // KELVO_TABLE_H
