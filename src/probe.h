// The pass that flags the repeated elements of a vector (or of the hashes of
// rows) through the table: each element probes its slots and is entered
// when new.
#ifndef KELVO_PROBE_H
#define KELVO_PROBE_H

#include "parts.h"
#include "table.h"

namespace kelvo {

// Keys are the values themselves: equal keys, equal values.
struct keys_decide {
  bool operator()(R_xlen_t, R_xlen_t) const { return true; }
};


// probe_block(): the elements of one block of a vector, each looked up in the
// table and entered when new. One pass: an element whose key is already in the
// table is repeated, and so is the first occurrence of its value, flagged when
// the second one shows up. key_at(j) reads the key of element j back for a
// comparison; where a key is only a hash of the value (a data frame's row),
// same(j, i) also says whether elements j and i (0-based) are equal.
//
// Two loops over the same steps. A table read in place (see in_place_most)
// is walked from an element's home slot until it meets its value or a free
// slot, on a branch per slot. One read from memory has its slots fetched a
// few elements ahead, so that the cache misses overlap, and the home slot's
// outcome decided without a branch; it is hashed by memory_hash_of(). Which
// of the two a table is was fixed when it was first made, sized for the
// whole vector: one that grows past the bound keeps its loop and its hash.
// Elements start .. start + len - 1, at p[0 .. len - 1], of the n.
// narrow(h) is the hash as the table keeps it (full_hash but in a test aid).
template <int RTYPE, class Pos, class Keys, class Narrow, class Same>
void probe_block(const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len, R_xlen_t n, int* flags,
                 hash_table<Pos>& t, const Keys key_at, const Narrow narrow, Same& same) {
  constexpr R_xlen_t ahead = 16;
  // The table as the loop reads it, in plain locals (stores to the flags
  // could otherwise alias it); read again after the table grows.
  Pos* slots = t.slots;
  std::uint64_t mask = t.mask;
  int bits = t.bits;
  R_xlen_t used = t.used, limit = t.limit;
  const Pos twice = t.twice_bit, low = t.low_bits;
  auto tag = [&](std::uint64_t h) { return hash_table<Pos>::tag_of(h, bits, low); };
  auto home = [&](std::uint64_t h) { return h >> (64 - bits); };
  // The index (0-based) of the element a taken slot holds.
  auto held = [&](Pos e) { return static_cast<R_xlen_t>(e & (twice - 1)) - 1; };
  // The slot after s. A walk that comes round to slot 0 a second time has
  // seen every slot: a fault in the bookkeeping, stopped rather than left
  // to spin.
  auto next = [&](std::uint64_t s, int& wraps) {
    s = (s + 1) & mask;
    if (s == 0 && ++wraps == 2) table_walked_round();
    return s;
  };
  auto make_room = [&](R_xlen_t i) {
    if (used <= limit) return;
    t.used = used;
    grow(t, start + i + 1, n, key_at, narrow);
    slots = t.slots;
    mask = t.mask;
    bits = t.bits;
    limit = t.limit;
  };
  // A string's first occurrence carries 2 in its flag beside the 1 of a
  // repeat, so that a walk after the pass finds each distinct string once,
  // in order, without reading any string here (flags.cpp); that walk
  // clears it.
  constexpr int first = RTYPE == STRSXP ? 2 : 0;
  int* f = flags + start;
  if (!t.from_memory) {
    for (R_xlen_t i = 0; i < len; ++i) {
      const auto k = key_of(p[i]);
      const std::uint64_t h = narrow(hash_of(k));
      const Pos own = tag(h);
      int wraps = 0;
      for (std::uint64_t s = home(h);; s = next(s, wraps)) {
        const Pos e = slots[s];
        if (e == 0) {
          slots[s] = own | static_cast<Pos>(start + i + 1);
          ++used;
          f[i] = first;
          break;
        }
        if ((e & ~low) != own) continue;
        const R_xlen_t j = held(e);
        if (!(key_at(j) == k) || !same(j, start + i)) continue;
        f[i] = 1;
        if (!(e & twice)) {  // the first occurrence, flagged once
          flags[j] = 1 | first;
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
    hashes[at % ring] = narrow(memory_hash_of(k));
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
      int wraps = 0;
      for (s = next(s, wraps);; s = next(s, wraps)) {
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
    f[i] = hit ? 1 : first;
    int spare;
    *((hit & !(e & twice)) ? flags + j : &spare) = 1 | first;
    slots[s] = hit ? e | twice : own | static_cast<Pos>(start + i + 1);
    used += !hit;
    make_room(i);
  }
  t.used = used;
}

// The knobs of a table, which only the test aids turn (C_repeated_tuned,
// C_repeated_parted): how many top bits of each hash to keep (fewer, so
// that different values share their slots and tags and are told apart by
// their keys), slots of 64-bit positions as a vector of more than
// 2147483647 elements has them, a table of 2^fixed_bits slots that never
// grows (0: sized and grown as usual), the number of parts' bits (-1: as the
// vector's size and values say, 0: one table) and of threads (0: as
// part_threads() says), and items of more than 4 bytes scattered in groups
// whatever their number (partitioned_flags()).
struct table_knobs {
  int hash_bits = 64;
  bool wide = false;
  int fixed_bits = 0;
  int part_bits = -1;
  int threads = 0;
  bool grouped = false;
};

// Flags the repeated elements of x (n of them) into flags, with a table of
// Pos slots, or a part at a time (parts.h) where one table would leave the
// caches. same(j, i) says whether elements j and i whose keys are equal
// are equal (keys_decide: always); `same_anywhere` that it calls nothing
// of R's, so that the parts may be shared among threads. The first
// occurrence of each distinct string is flagged 2 (or 3 when repeated),
// for the caller to clear.
//
// Strings (`marks` given) taken a part at a time have the marks of their
// distinct strings noted there, and no 2s (marks->complete).
template <int RTYPE, class Pos, class Narrow, class Same = keys_decide>
void hashed_flags_with(SEXP x, R_xlen_t n, int* flags, const table_knobs& knobs, Narrow narrow, Same same = {},
                       bool same_anywhere = true, string_marks* marks = nullptr) {
  const element_keys<RTYPE> key_at(x);
  constexpr bool by_keys = std::is_same_v<Same, keys_decide>;
  // A table of row hashes is made once for n (rows rarely repeat much).
  double values = static_cast<double>(n);
  const int bits = knobs.fixed_bits > 0 ? knobs.fixed_bits
                   : by_keys             ? starting_bits(key_at, n, &values)
                                         : bits_for(static_cast<double>(n));
  if (knobs.fixed_bits == 0 && sizeof(Pos) == 4) {
    const int part_bits = knobs.part_bits >= 0 ? knobs.part_bits : part_bits_for(values, n, RTYPE == STRSXP);
    if (part_bits > 0) {
      const int threads = !same_anywhere ? 1 : knobs.threads > 0 ? knobs.threads : part_threads();
      constexpr std::uint8_t first = RTYPE == STRSXP ? 2 : 0;
      if constexpr (by_keys) {
        using Key = decltype(key_at(0));
        partitioned_flags<Key>(vector_items<RTYPE>(x, n), n, flags, part_bits, values, threads, narrow,
                               [](const Key& a, const Key& b) { return a == b; }, first, marks, knobs.grouped);
        if (marks != nullptr) marks->complete = true;
      } else {
        partitioned_flags<row_item>(
            row_items(x, n), n, flags, part_bits, values, threads, narrow,
            [&](const row_item& a, const row_item& b) { return a.hash == b.hash && same(a.row, b.row); }, first,
            nullptr, knobs.grouped);
      }
      return;
    }
  }
  hash_table<Pos> t{};
  while (t.pos_bits < 63 && (R_xlen_t(1) << t.pos_bits) <= n) ++t.pos_bits;
  t.twice_bit = Pos(1) << t.pos_bits;
  t.low_bits = static_cast<Pos>((t.twice_bit << 1) - 1);  // all ones when the positions fill the slot
  PROTECT_WITH_INDEX(R_NilValue, &t.where);
  t.from_memory = (std::uint64_t(sizeof(Pos)) << bits) > in_place_most;
  // A small first table lives on the stack. A larger one may take the kept
  // slots: then the pass runs within keeping_slots(), so that they are free
  // again however it ends (which costs a small call too much to pay always).
  constexpr std::uint64_t on_stack_most = 32768;
  alignas(64) unsigned char on_stack[on_stack_most];
  const bool small = (std::uint64_t(sizeof(Pos)) << bits) <= on_stack_most;
  auto pass = [&]() {
    allocate_slots(t, bits, true, small ? on_stack : nullptr);
    if (knobs.fixed_bits > 0) t.limit = R_XLEN_T_MAX;
    for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
      probe_block<RTYPE>(p, start, len, n, flags, t, key_at, narrow, same);
      return true;
    });
    give_back(t.store);
  };
  if (small) pass();
  else keeping_slots(pass);
  UNPROTECT(1);
}

// Slots hold 32-bit positions up to 2147483647 elements, 64-bit ones beyond
// (or when knobs.wide).
template <int RTYPE, class Same = keys_decide>
void hashed_flags(SEXP x, R_xlen_t n, int* flags, const table_knobs& knobs = {}, Same same = {},
                  bool same_anywhere = true, string_marks* marks = nullptr) {
  auto with = [&](auto narrow) {
    if (n <= int_max && !knobs.wide)
      hashed_flags_with<RTYPE, std::uint32_t>(x, n, flags, knobs, narrow, same, same_anywhere, marks);
    else hashed_flags_with<RTYPE, std::uint64_t>(x, n, flags, knobs, narrow, same, same_anywhere, marks);
  };
  if (knobs.hash_bits >= 64) return with(full_hash());
  const int kept = knobs.hash_bits > 0 ? knobs.hash_bits : 0;
  with(top_hash_bits{~(~std::uint64_t(0) >> kept)});
}

}  // namespace kelvo

#endif  // KELVO_PROBE_H
