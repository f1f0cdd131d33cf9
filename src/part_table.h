// The table of one part of a large vector (parts.h): what a part holds of
// an element, the pass that flags a part's repeated items through a table
// that stays in cache, and the sort of a part's distinct strings by address.
// Nothing here calls R: the parts may be flagged on any thread.
#ifndef KELVO_PART_TABLE_H
#define KELVO_PART_TABLE_H

#include "table.h"

#include <cstdlib>

namespace kelvo {

// What a part holds of an element: a vector's key (keys.h), or a row's
// 32-bit hash with the row's index, the rows being compared in full where
// their hashes are equal.
struct row_item {
  std::uint32_t hash, row;
};
inline std::uint64_t part_hash(const row_item& r) { return hash_of(r.hash); }
template <class Key> inline std::uint64_t part_hash(const Key& k) { return memory_hash_of(k); }

// The table of one part, its slots owned by the thread that uses it: a
// store made by R before the parts are shared out, large enough for the
// parts expected, or memory of the thread's own (malloc()) for a part that
// outgrows it, given back before the part is done. Slots hold a position in
// the part (1-based, 0 marking an empty slot), a "seen twice" bit above it,
// and hash bits above that, as the vector's one table has them (table.h).
struct part_table {
  std::uint32_t* kept;  // from R: 2^kept_bits slots
  int kept_bits;
  int fault;  // part_fault: what stopped a part, for the calling thread to raise
};

// What can stop a part: memory that could not be had, or a walk that went
// round every slot (a fault in the bookkeeping, as table_walked_round()
// says of the one table), reported rather than left to spin.
enum part_fault { part_done = 0, part_out_of_memory = 1, part_walked_round = 2 };

// Flags the m items of one part: out[k] is 1 when item k equals another
// item of the part, `first` added for the first occurrence of each value
// (a string's, for the marks). The hashes' top `table_shift` bits are those
// that chose the part, and the table takes the bits below; it starts with
// 2^bits slots and grows fourfold when half full. Then after(memory, bytes)
// may use the table's memory, done with. Returns a part_fault.
template <class Item, class Narrow, class Equal, class After>
part_fault flag_part(const Item* items, std::uint32_t m, std::uint8_t* out, part_table& table, int table_shift,
               int bits, const Narrow& narrow, const Equal& equal, std::uint8_t first, After&& after) {
  int pos_bits = 1;
  while (pos_bits < 31 && (std::uint32_t(1) << pos_bits) <= m) ++pos_bits;
  const std::uint32_t twice = std::uint32_t(1) << pos_bits;
  const std::uint32_t low = (twice << 1) - 1;  // all ones when the positions take 31 bits
  const int most = bits_for(static_cast<double>(m));
  if (bits > most) bits = most;
  std::uint32_t* own = nullptr;  // memory of the part's own, beyond the kept slots
  auto make = [&](int b) -> std::uint32_t* {
    std::uint32_t* s = b <= table.kept_bits ? table.kept
                                            : static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) << b));
    if (s != nullptr) std::memset(s, 0, sizeof(std::uint32_t) << b);
    return s;
  };
  std::uint32_t* slots = make(bits);
  if (slots == nullptr) return part_out_of_memory;
  if (slots != table.kept) own = slots;
  std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
  std::uint32_t used = 0, limit = static_cast<std::uint32_t>(slots_limit(bits));
  // The hash bits below the part's: the home slot, then the tag.
  auto below = [&](const Item& it) { return narrow(part_hash(it)) << table_shift; };
  auto tag = [&](std::uint64_t h) { return static_cast<std::uint32_t>((h << bits) >> 32) & ~low; };
  for (std::uint32_t k = 0; k < m; ++k) {
    const Item& it = items[k];
    const std::uint64_t h = below(it);
    const std::uint32_t mine = tag(h);
    int wraps = 0;
    for (std::uint64_t s = h >> (64 - bits);; s = (s + 1) & mask) {
      if (s == 0 && ++wraps == 2) {  // slot 0 met twice: every slot seen
        std::free(own);
        return part_walked_round;
      }
      const std::uint32_t e = slots[s];
      if (e == 0) {
        slots[s] = mine | (k + 1);
        ++used;
        out[k] = first;
        break;
      }
      if ((e & ~low) != mine) continue;
      const std::uint32_t j = (e & (twice - 1)) - 1;
      if (!equal(items[j], it)) continue;
      out[k] = 1;
      if (!(e & twice)) {  // the first occurrence, flagged once
        out[j] = 1 | first;
        slots[s] = e | twice;
      }
      break;
    }
    if (used <= limit) continue;
    // Half full (never more: a walk always ends at a free slot): the values
    // move to a table four times as large.
    const int grown_bits = bits + 2 < most ? bits + 2 : most;
    std::uint32_t* grown = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) << grown_bits));
    if (grown == nullptr) {
      std::free(own);
      return part_out_of_memory;
    }
    std::memset(grown, 0, sizeof(std::uint32_t) << grown_bits);
    const std::uint64_t old_size = mask + 1;
    bits = grown_bits;
    mask = (std::uint64_t(1) << bits) - 1;
    limit = static_cast<std::uint32_t>(slots_limit(bits));
    for (std::uint64_t s = 0; s < old_size; ++s) {
      const std::uint32_t e = slots[s];
      if (e == 0) continue;
      const std::uint64_t g = below(items[(e & (twice - 1)) - 1]);
      std::uint64_t at = g >> (64 - bits);
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = tag(g) | (e & low);
    }
    std::free(own);
    own = slots = grown;
  }
  after(static_cast<void*>(slots), sizeof(std::uint32_t) << bits);
  std::free(own);
  return part_done;
}

// The first occurrences of the strings of a part (flagged 2 in out), moved
// to the front of its m items, in the order of their addresses, and their
// 2s cleared; returns how many. `temp` (at least 8 bytes a string, or the
// strings are left in the order met) serves the sort: least significant
// digits first, 11 bits at a time, as many as the part's addresses span.
inline std::uint32_t firsts_by_address(std::uint64_t* items, std::uint32_t m, std::uint8_t* out, void* temp,
                                       std::size_t temp_bytes) {
  std::uint32_t d = 0;
  for (std::uint32_t k = 0; k < m; ++k) {
    const std::uint64_t a = items[k];
    items[d] = a;
    d += out[k] >> 1;
    out[k] &= 1;
  }
  if (d < 2 || temp_bytes < std::size_t(d) * sizeof(std::uint64_t)) return d;
  std::uint64_t lo = ~std::uint64_t(0), hi = 0;
  for (std::uint32_t k = 0; k < d; ++k) {
    lo = items[k] < lo ? items[k] : lo;
    hi = items[k] > hi ? items[k] : hi;
  }
  // Objects are 8-byte aligned: the lowest 3 bits never differ.
  int span = 0;
  while (span < 61 && ((hi - lo) >> 3 >> span) != 0) ++span;
  std::uint64_t* from = items;
  std::uint64_t* to = static_cast<std::uint64_t*>(temp);
  constexpr int digit = 11;
  std::uint32_t count[1 << digit];
  for (int shift = 3; shift - 3 < span; shift += digit) {
    std::memset(count, 0, sizeof count);
    for (std::uint32_t k = 0; k < d; ++k) ++count[((from[k] - lo) >> shift) & ((1u << digit) - 1)];
    std::uint32_t at = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = at;
      at += here;
    }
    for (std::uint32_t k = 0; k < d; ++k) to[count[((from[k] - lo) >> shift) & ((1u << digit) - 1)]++] = from[k];
    std::uint64_t* t = from;
    from = to;
    to = t;
  }
  if (from != items) std::memcpy(items, from, std::size_t(d) * sizeof(std::uint64_t));
  return d;
}

}  // namespace kelvo

#endif  // KELVO_PART_TABLE_H
