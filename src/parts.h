// The repeated elements of a large vector a part at a time: the elements
// scattered by the top bits of their hash (strings: by their addresses) into
// parts small enough that each part's table stays in cache, each part
// flagged through a table of its own (table.h) in the order of its
// elements, and the flags gathered back into the vector's order in one
// streaming pass; the parts shared among threads. engine.h decides when.
#ifndef KELVO_PARTS_H
#define KELVO_PARTS_H

#include "counts.h"
#include "marks.h"
#include "table.h"
#include "threads.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace kelvo {

// The elements of a vector as the items of their parts, handed to f(i, item)
// in order (for_blocks(): a lazy ALTREP vector a region at a time), or read
// one at a time where the vector has a data pointer (data != nullptr),
// which threads may do.
template <int RTYPE> struct vector_items {
  SEXP x;
  R_xlen_t n;
  const elt_t<RTYPE>* data;
  vector_items(SEXP v, R_xlen_t len) : x(v), n(len), data(static_cast<const elt_t<RTYPE>*>(DATAPTR_OR_NULL(v))) {}
  auto at(R_xlen_t i) const { return key_of(data[i]); }
  auto key(R_xlen_t i) const { return element_keys<RTYPE>(x, data)(i); }
  template <class F> void walk(F&& f) const {
    for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
      for (R_xlen_t i = 0; i < len; ++i) f(start + i, key_of(p[i]));
      return true;
    });
  }
};

// What a part holds of a row: its 32-bit hash and its index, the rows
// being compared in full where their hashes are equal (same()).
struct row_item {
  std::uint32_t hash, row;
  bool operator==(const row_item& o) const { return hash == o.hash; }
};
inline std::uint64_t part_hash(const row_item& r) { return hash_of(r.hash); }
template <class Key> inline std::uint64_t part_hash(const Key& k) { return memory_hash_of(k); }

// Rows as items: their hashes, an integer vector of the package's own,
// with their indices.
struct row_items {
  SEXP hashes;
  R_xlen_t n;
  const int* data;
  row_items(SEXP h, R_xlen_t len) : hashes(h), n(len), data(INTEGER_RO(h)) {}
  row_item at(R_xlen_t i) const { return {static_cast<std::uint32_t>(data[i]), static_cast<std::uint32_t>(i)}; }
  template <class F> void walk(F&& f) const {
    for_blocks<INTSXP>(hashes, n, [&](const int*, R_xlen_t start, R_xlen_t len) {
      for (R_xlen_t i = start; i < start + len; ++i) f(i, at(i));
      return true;
    });
  }
};

// Hands every item of src to f(slice, i, item). With one thread, in order,
// slice 0. With more (and the items in memory), in rounds of 2^22 items,
// each round cut into `slices` slices of consecutive items, one per thread:
// slice t of every round goes to f with t, in order, so that what f keeps
// per slice (a count, a cursor) sees the same items in the same order on
// every walk. Interrupts are checked between rounds, the threads done.
template <class Source, class F> struct slice_walk {
  const Source* src;
  F* f;
  R_xlen_t from, len;
  int slices;
  static void work(void* data, R_xlen_t k, int) {
    const auto* w = static_cast<const slice_walk*>(data);
    const R_xlen_t a = w->from + w->len * k / w->slices, b = w->from + w->len * (k + 1) / w->slices;
    for (R_xlen_t i = a; i < b; ++i) (*w->f)(static_cast<int>(k), i, w->src->at(i));
  }
};

template <class Source, class F>
void walk_items(const Source& src, R_xlen_t n, int slices, F&& f) {
  if (slices <= 1) {
    src.walk([&](R_xlen_t i, const auto& it) { f(0, i, it); });
    return;
  }
  constexpr R_xlen_t round = R_xlen_t(1) << 22;
  for (R_xlen_t from = 0; from < n; from += round) {
    slice_walk<Source, std::remove_reference_t<F>> w{&src, &f, from, n - from < round ? n - from : round, slices};
    share_out(slices, slices, &decltype(w)::work, &w);
    R_CheckUserInterrupt();
  }
}

// How many top bits of the hash choose a part, for a vector of n elements
// with about `distinct` values: 0 (one table) up to `one_table_values` of
// them (strings: `one_table_strings`, beyond which their marks read in
// order of address pay for the parts), else as many parts as give each
// about `part_values` values, at most 2^12 of them (beyond, the scatter
// writes to more places at once than the caches keep open). The figures
// behind them are in bench/NOTES.md.
constexpr double one_table_values = 8e5, one_table_strings = 3e5, part_values = 16384;
constexpr int most_part_bits = 12;
inline int part_bits_for(double distinct, bool strings) {
  if (distinct <= (strings ? one_table_strings : one_table_values)) return 0;
  int bits = 1;
  while (bits < most_part_bits && std::ldexp(part_values, bits) < distinct) ++bits;
  return bits;
}

// Which part an item goes to: the top `bits` bits of its hash, or, for
// strings, the piece of the address range it falls in, so that the strings
// of a part lie near each other in memory and their marks are read in the
// order of their addresses. The range from `lowest` is cut into 2^16 cells
// of 2^cell_shift bytes (those beyond going to the last), and each cell
// belongs to a part (cell_part), the cells shared among the parts by the
// addresses of a sample, so that the parts hold about as many strings
// each, however the strings lie. A part's table takes the hash bits below
// those that chose the part, or all of them.
constexpr int address_cell_bits = 16;
template <class Item, class Narrow> struct part_map {
  int bits;
  Narrow narrow;
  const std::uint16_t* cell_part;  // strings: the part of each cell; otherwise nullptr
  std::uint64_t lowest;
  int cell_shift;
  std::uint32_t operator()(const Item& it) const {
    if constexpr (std::is_integral_v<Item>) {
      if (cell_part != nullptr) {
        const std::uint64_t c = (static_cast<std::uint64_t>(it) - lowest) >> cell_shift;
        constexpr std::uint64_t last = (std::uint64_t(1) << address_cell_bits) - 1;
        return cell_part[c < last ? c : last];
      }
    }
    return static_cast<std::uint32_t>(narrow(part_hash(it)) >> (64 - bits));
  }
  int table_shift() const { return cell_part != nullptr ? 0 : bits; }
};

// The cells of the strings' part_map: the addresses of `m` strings spread
// over the vector (key(i) the address of element i), sorted, and every
// m / parts-th of them a boundary between parts.
template <class Source>
const std::uint16_t* address_cells(const Source& src, R_xlen_t n, int part_bits, std::uint64_t* lowest,
                                   int* cell_shift) {
  const R_xlen_t wanted = std::max<R_xlen_t>(4096, R_xlen_t(16) << part_bits), m = n < wanted ? n : wanted;
  std::uint64_t* sample = reinterpret_cast<std::uint64_t*>(R_alloc(m, sizeof(std::uint64_t)));
  for (R_xlen_t k = 0; k < m; ++k)
    sample[k] = src.key(static_cast<R_xlen_t>(static_cast<double>(k) * static_cast<double>(n) / m));
  std::sort(sample, sample + m);
  const std::uint64_t lo = sample[0], span = sample[m - 1] - lo;
  int shift = 0;
  while (shift < 63 && (span >> shift) >= (std::uint64_t(1) << address_cell_bits)) ++shift;
  constexpr R_xlen_t cells = R_xlen_t(1) << address_cell_bits;
  std::uint16_t* cell_part = reinterpret_cast<std::uint16_t*>(R_alloc(cells, sizeof(std::uint16_t)));
  const R_xlen_t parts = R_xlen_t(1) << part_bits;
  R_xlen_t p = 0;  // the part of cell c: how many boundaries lie at or below its start
  for (R_xlen_t c = 0; c < cells; ++c) {
    const std::uint64_t start = static_cast<std::uint64_t>(c) << shift;
    while (p + 1 < parts && sample[(p + 1) * m / parts] - lo <= start) ++p;
    cell_part[c] = static_cast<std::uint16_t>(p);
  }
  *lowest = lo;
  *cell_shift = shift;
  return cell_part;
}

// Items that may be strings' addresses (8-byte integers: strings, doubles
// and integer64 keys alike), of which only strings (marks given) are parted
// by address and have their marks read.
template <class Item> constexpr bool address_sized = std::is_integral_v<Item> && sizeof(Item) == 8;

// What a part's table reads back of the items it holds (table.h): the
// scattered items of the part; rows are compared in full by same(a, b),
// their indices, where their hashes are equal.
template <class Item, class Same> struct part_held {
  const Item* items;
  const Same* same_rows;
  static constexpr bool by_keys = decides_alone<Same>, touches = false;
  const Item& key(R_xlen_t j) const { return items[j]; }
  bool same(R_xlen_t j, R_xlen_t i) const {
    if constexpr (by_keys) return true;
    else return (*same_rows)(items[j].row, items[i].row);
  }
};

// A part's hash: the bits below the `shift` that chose its part, as the
// table keeps them (narrow()). A part's table is always read in place.
template <class Narrow> struct part_hasher {
  Narrow narrow;
  int shift;
  static constexpr bool fetches = false;
  template <class Item> std::uint64_t in_place(const Item& it) const { return narrow(part_hash(it)) << shift; }
};

// The memory each thread's first table of a part may take: set aside by
// the calling thread before the parts are shared out; and what stopped
// the thread's last part, for the calling thread to raise.
struct part_table {
  void* kept;
  std::size_t kept_bytes;
  table_fault fault;
};

// The first occurrences of the strings of a part, moved to the front of
// its m items; returns how many. A first occurrence is flagged 2 in a byte
// of flags, whose 2s are cleared, or is its own first position among the
// part's items.
inline std::uint32_t front_firsts(std::uint64_t* items, std::uint32_t m, std::uint8_t* out) {
  std::uint32_t d = 0;
  for (std::uint32_t k = 0; k < m; ++k) {
    items[d] = items[k];
    d += out[k] >> 1;
    out[k] &= 1;
  }
  return d;
}
inline std::uint32_t front_firsts(std::uint64_t* items, std::uint32_t m, const std::uint32_t* out) {
  std::uint32_t d = 0;
  for (std::uint32_t k = 0; k < m; ++k) {
    items[d] = items[k];
    d += out[k] == k + 1;
  }
  return d;
}
// The same, in the order of their addresses. `temp` (at least 8 bytes a
// string, or the strings are left in the order met) serves the sort: least
// significant digits first, 11 bits at a time, as many as the part's
// addresses span.
template <class Out>
std::uint32_t firsts_by_address(std::uint64_t* items, std::uint32_t m, Out* out, void* temp, std::size_t temp_bytes) {
  const std::uint32_t d = front_firsts(items, m, out);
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

// What the parts answer for their items: flags, first positions, or each
// item's count (a value's items share a part, which counts them alone).
enum class part_answer { flags, firsts, counts };

// What a part's table writes for each of its items: a byte of flags, or
// the position of its value's first occurrence among the part's items.
template <part_answer A> using part_out = std::conditional_t<A == part_answer::flags, std::uint8_t, std::uint32_t>;

// The work of the parts of one batch, shared among threads (share_out()).
// Each part is answered through a table of its own, which starts at 2^bits
// slots (never more than the part needs) and grows as any table does.
// Strings (`Strings`) mark their first occurrences, which are then moved
// to the front of the part's items for their marks to be read.
template <class Item, part_answer A, bool Strings, class Narrow, class Same> struct part_batch {
  static constexpr bool strings = Strings;
  Item* items;                   // the scattered items of the batch's group
  const std::uint32_t* starts;   // each part's first item in the vector's answers
  std::uint32_t group_start;     // the group's first item there
  part_out<A>* out;              // the answers of every part, part after part
  std::int32_t* part_of;         // the parts of the batch
  part_table* tables;            // one per thread
  int table_shift;
  int bits;                      // a part's first table: 2^bits slots
  Narrow narrow;
  const Same* same;
  std::uint32_t* firsts;         // strings: how many distinct ones each part holds, at its front
  std::uint32_t* where;          // first positions: each scattered item's index in the vector
  static void work(void* data, R_xlen_t k, int thread) {
    auto* b = static_cast<part_batch*>(data);
    part_table& pt = b->tables[thread];
    if (pt.fault != table_fine) return;
    const std::int32_t p = b->part_of[k];
    const std::uint32_t from = b->starts[p], m = b->starts[p + 1] - from;
    Item* items = b->items + (from - b->group_start);
    part_out<A>* out = b->out + from;
    distinct_table<std::uint32_t, thread_slots> t;
    t.memory.kept = pt.kept;
    t.memory.kept_bytes = pt.kept_bytes;
    t.lay_out(m);
    const int most = bits_for(static_cast<double>(m));
    if (!t.make(b->bits < most ? b->bits : most)) {
      pt.fault = table_out_of_memory;
      return;
    }
    const auto as_key = [](const Item& it) -> const Item& { return it; };  // a part's items are keys
    const part_hasher<Narrow> hash{b->narrow, b->table_shift};
    const part_held<Item, Same> held{items, b->same};
    if constexpr (A == part_answer::flags) {
      flag_answer<std::uint8_t, Strings> answer{out};
      pt.fault = probe_items(t, static_cast<const Item*>(items), 0, m, m, as_key, hash, held, answer);
    } else {
      first_answer<std::uint32_t> answer{out};
      pt.fault = probe_items(t, static_cast<const Item*>(items), 0, m, m, as_key, hash, held, answer);
    }
    if (pt.fault == table_fine) finish_part(b, p, items, out, m, t);
    t.memory.drop();
  }
  // First positions within the part become the vector's: the smallest
  // index among each value's items (the slices of several rounds put a
  // part's items out of the vector's order), kept in its first item's
  // place of `where`, then read by every item of the value. The part's
  // distinct strings go to the front of its items (done with), sorted by
  // address in the table's memory (done with too). Counts are made in
  // place.
  template <class Table>
  static void finish_part(part_batch* b, std::int32_t p, Item* items, part_out<A>* out, std::uint32_t m, Table& t) {
    std::uint32_t* at = A == part_answer::firsts ? b->where + (b->starts[p] - b->group_start) : nullptr;
    if constexpr (A == part_answer::firsts) {
      for (std::uint32_t j = 0; j < m; ++j) {
        std::uint32_t& lowest = at[out[j] - 1];
        lowest = at[j] < lowest ? at[j] : lowest;
      }
    }
    if constexpr (Strings)
      b->firsts[p] = firsts_by_address(reinterpret_cast<std::uint64_t*>(items), m, out, t.slots,
                                       sizeof(std::uint32_t) << t.bits);
    if constexpr (A == part_answer::counts) {
      // (positions within a part, below 2^31, as signed tallies)
      counts_in_place(reinterpret_cast<std::int32_t*>(out), m, [](std::int64_t) {});
    } else if constexpr (A == part_answer::firsts) {
      for (std::uint32_t j = 0; j < m; ++j) out[j] = at[out[j] - 1] + 1;
    }
  }
};

// Items of more than 4 bytes are scattered at once up to this many bytes of
// them, in groups beyond (partitioned()).
constexpr double one_scatter_most = 33554432;

// Where each part's items go: how many items of each slice fall into each
// part, and so where each part's answers start (`starts`, parts + 1 of
// them) and each slice's share of them (`offsets`); `cursors` is room for
// a cursor per slice and part.
struct part_layout {
  int parts, slices;
  std::uint32_t *starts, *offsets, *cursors;
  std::uint32_t& cursor(int t, std::uint32_t p) const { return cursors[std::size_t(t) * parts + p]; }
  std::uint32_t offset(int t, std::uint32_t p) const { return offsets[std::size_t(t) * parts + p]; }
};
template <class Item, class Source, class Part>
part_layout lay_out_parts(const Source& src, R_xlen_t n, int parts, int slices, const Part& part) {
  part_layout l{parts, slices, reinterpret_cast<std::uint32_t*>(R_alloc(parts + 1, sizeof(std::uint32_t))),
                reinterpret_cast<std::uint32_t*>(R_alloc(std::size_t(parts) * slices, sizeof(std::uint32_t))),
                reinterpret_cast<std::uint32_t*>(R_alloc(std::size_t(parts) * slices, sizeof(std::uint32_t)))};
  std::memset(l.cursors, 0, std::size_t(parts) * slices * sizeof *l.cursors);
  walk_items(src, n, slices, [&](int t, R_xlen_t, const Item& it) { ++l.cursor(t, part(it)); });
  l.starts[0] = 0;
  for (int p = 0; p < parts; ++p) {
    std::uint32_t at = l.starts[p];
    for (int t = 0; t < slices; ++t) {
      l.offsets[std::size_t(t) * parts + p] = at;
      at += l.cursor(t, p);
    }
    l.starts[p + 1] = at;
  }
  return l;
}

// Groups of consecutive parts, each of about the same number of items
// (`groups` of them, at most most_groups): the end of each in ends[], and
// the most items a group holds.
template <int most_groups>
std::uint32_t group_parts(const part_layout& l, R_xlen_t n, int groups, int (&ends)[most_groups]) {
  std::uint32_t largest = 0;
  for (int g = 0, p = 0; g < groups; ++g) {
    const std::uint32_t from = l.starts[p];
    const double goal = static_cast<double>(n) * (g + 1) / groups;
    while (p < l.parts && (g == groups - 1 || static_cast<double>(l.starts[p + 1]) <= goal)) ++p;
    ends[g] = p;
    if (l.starts[p] - from > largest) largest = l.starts[p] - from;
  }
  return largest;
}

// The parts of a batch answered on the threads, then the marks of their
// distinct strings read (the calling thread's, in the order of their
// addresses), for parts lo .. hi - 1 of a group whose items start at
// `base`; batches of about 2^22 items, an interrupt check between them.
template <class Batch>
void answer_parts(Batch& batch, const part_layout& l, int lo, int hi, std::uint32_t base, int tables_count,
                  string_marks* marks, R_xlen_t n) {
  constexpr std::uint32_t batch_items = std::uint32_t(1) << 22;
  batch.group_start = base;
  std::int32_t* batch_parts = batch.part_of;
  for (int p = lo; p < hi;) {
    R_xlen_t count = 0;
    std::uint32_t size = 0;
    for (; p < hi && (count == 0 || size < batch_items); ++p) {
      if (l.starts[p + 1] == l.starts[p]) continue;
      batch_parts[count++] = p;
      size += l.starts[p + 1] - l.starts[p];
    }
    share_out(tables_count, count, &Batch::work, &batch);
    for (int t = 0; t < tables_count; ++t) raise_fault(batch.tables[t].fault);
    if constexpr (Batch::strings) {
      for (R_xlen_t k = 0; k < count && marks->address_is_equality(); ++k) {
        const std::int32_t q = batch_parts[k];
        const auto* strings = batch.items + (l.starts[q] - base);
        constexpr std::uint32_t ahead = 8;
        for (std::uint32_t j = 0; j < batch.firsts[q]; ++j) {
          if (j + ahead < batch.firsts[q]) prefetch(reinterpret_cast<const void*>(strings[j + ahead]));
          marks->note(reinterpret_cast<SEXP>(strings[j]), n - 1);
        }
      }
    }
    R_CheckUserInterrupt();
  }
}

// How a vector is parted: 2^bits parts (bits above 0), shared among
// `threads`, for about `values` distinct values in all.
struct part_plan {
  int bits, threads;
  double values;
};

// Answers for the items of `src` (n items, n at most 2147483647) into out,
// in 2^plan.bits parts, shared among plan.threads.
// plan.values is the number of values the vector is expected to hold;
// same(a, b) tells whether two rows (indices) of equal hashes are equal
// (keys_decide: items of equal keys are). Beyond the answers it holds the
// scattered items of a group of parts at a time, an answer per element (a
// byte for flags) and a table per thread. Items of up to 4 bytes are
// scattered all at once; so are larger ones up to `one_scatter_most` bytes
// of them, and beyond, in as many groups as they have 4 bytes (each group
// a walk more), so that the scatter takes no more than 4 bytes an element
// (or whatever their size when `grouped`, for a test aid).
//
// The walks over the elements (a count per part, the scatter, the gather)
// are shared among the threads as slices (walk_items()) where the elements
// are in memory; each slice keeps its own count and cursor per part, and
// within a part the items of slice 0 come first, then those of slice 1, and
// so on, on every walk alike.
//
// Strings (`marks` given) are parted by address, and the marks of each
// part's distinct strings read, in the order of their addresses, as its
// batch is done; their flags then carry no 2s.
template <class Item, part_answer A, bool Strings, class Source, class Narrow, class Same>
void partitioned_as(const Source& src, R_xlen_t n, int* answers, const part_plan& plan, const Narrow& narrow,
                    const Same& same, string_marks* marks, bool grouped) {
  const int parts = 1 << plan.bits, threads = plan.threads;
  part_map<Item, Narrow> part{plan.bits, narrow, nullptr, 0, 0};
  if constexpr (Strings) part.cell_part = address_cells(src, n, plan.bits, &part.lowest, &part.cell_shift);
  const int slices = src.data != nullptr ? threads : 1;
  const part_layout l = lay_out_parts<Item>(src, n, parts, slices, part);
  constexpr int most_groups = sizeof(Item) > 4 ? static_cast<int>(sizeof(Item) / 4) : 1;
  const int groups = grouped || static_cast<double>(n) * sizeof(Item) > one_scatter_most ? most_groups : 1;
  int ends[most_groups];
  const std::uint32_t largest = group_parts(l, n, groups, ends);
  int nprot = 0;
  using Out = part_out<A>;
  SEXP out_store = PROTECT(slot_store(n * R_xlen_t(sizeof(Out)), false));
  ++nprot;
  Out* out = static_cast<Out*>(slot_memory(out_store));
  // One spare slot per slice past the end (below).
  SEXP item_store = PROTECT(slot_store((static_cast<R_xlen_t>(largest) + slices) * sizeof(Item), false));
  ++nprot;
  Item* items = static_cast<Item*>(slot_memory(item_store));
  advise_huge_pages(items, static_cast<std::size_t>(largest) * sizeof(Item));
  // First positions: the index of each scattered item, beside it.
  constexpr bool indexed = A == part_answer::firsts;
  SEXP where_store = PROTECT(indexed ? slot_store((static_cast<R_xlen_t>(largest) + slices) * 4, false) : R_NilValue);
  ++nprot;
  std::uint32_t* where = indexed ? static_cast<std::uint32_t*>(slot_memory(where_store)) : nullptr;
  // A part's first table: room for its share of the values, with a margin.
  const int bits = bits_for(1.25 * plan.values / parts + 16);
  const int tables_count = threads < parts ? threads : parts;
  SEXP table_store = PROTECT(slot_store((R_xlen_t(sizeof(std::uint32_t)) << bits) * tables_count, false));
  ++nprot;
  part_table* tables = reinterpret_cast<part_table*>(R_alloc(tables_count, sizeof(part_table)));
  for (int t = 0; t < tables_count; ++t)
    tables[t] = {static_cast<std::uint32_t*>(slot_memory(table_store)) + (std::size_t(1) << bits) * t,
                 sizeof(std::uint32_t) << bits, table_fine};
  std::int32_t* batch_parts = reinterpret_cast<std::int32_t*>(R_alloc(parts, sizeof(std::int32_t)));
  std::uint32_t* firsts = Strings ? reinterpret_cast<std::uint32_t*>(R_alloc(parts, sizeof(std::uint32_t))) : nullptr;
  part_batch<Item, A, Strings, Narrow, Same> batch{items, l.starts, 0, out, batch_parts, tables, part.table_shift(),
                                                   bits, narrow, &same, firsts, where};
  for (int g = 0, lo = 0; g < groups; lo = ends[g++]) {
    const int hi = ends[g];
    const std::uint32_t base = l.starts[lo];
    for (int t = 0; t < slices; ++t)
      for (int p = lo; p < hi; ++p) l.cursor(t, p) = l.offset(t, p) - base;
    if (groups == 1) {
      walk_items(src, n, slices, [&](int t, R_xlen_t i, const Item& it) {
        const std::uint32_t c = l.cursor(t, part(it))++;
        items[c] = it;
        if constexpr (indexed) where[c] = static_cast<std::uint32_t>(i);
      });
    } else {
      // Items of other groups are written to the slice's spare slot,
      // selected without a branch (which half of the elements would
      // mispredict).
      const std::uint32_t first_part = lo, width = hi - lo;
      walk_items(src, n, slices, [&](int t, R_xlen_t i, const Item& it) {
        const std::uint32_t p = part(it);
        const std::uint32_t keep = 0u - static_cast<std::uint32_t>(p - first_part < width);
        std::uint32_t& c = l.cursor(t, p);
        const std::uint32_t to = (c & keep) | ((largest + t) & ~keep);
        items[to] = it;
        if constexpr (indexed) where[to] = static_cast<std::uint32_t>(i);
        c += keep & 1u;
      });
    }
    answer_parts(batch, l, lo, hi, base, tables_count, marks, n);
  }
  give_back(table_store);
  give_back(item_store);
  give_back(where_store);
  // Back into the vector's order: each element takes the next answer of
  // its part.
  std::memcpy(l.cursors, l.offsets, std::size_t(parts) * slices * sizeof *l.cursors);
  walk_items(src, n, slices, [&](int t, R_xlen_t i, const Item& it) { answers[i] = out[l.cursor(t, part(it))++]; });
  give_back(out_store);
  UNPROTECT(nprot);
}

// partitioned_as() for the answer asked at run time; strings are the
// items of address size that come with `marks`.
template <class Item, class Source, class Narrow, class Same>
void partitioned(const Source& src, R_xlen_t n, int* out, part_answer asked, const part_plan& plan,
                 const Narrow& narrow, const Same& same, string_marks* marks, bool grouped) {
  auto as = [&](auto a, auto strings) {
    partitioned_as<Item, decltype(a)::value, decltype(strings)::value>(src, n, out, plan, narrow, same, marks,
                                                                       grouped);
  };
  auto with = [&](auto strings) {
    switch (asked) {
    case part_answer::flags: as(std::integral_constant<part_answer, part_answer::flags>(), strings); break;
    case part_answer::firsts: as(std::integral_constant<part_answer, part_answer::firsts>(), strings); break;
    case part_answer::counts: as(std::integral_constant<part_answer, part_answer::counts>(), strings); break;
    }
  };
  if constexpr (address_sized<Item>) {
    if (marks != nullptr) return with(std::true_type());
  }
  with(std::false_type());
}

}  // namespace kelvo

#endif  // KELVO_PARTS_H
