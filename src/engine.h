// The engine of distinct values: a call's configuration, what it asks and
// what came of it, the one decision that a sample makes for it (one table
// or parts, how many, how many threads), and the pass that answers for
// the items of a vector, or the hashes of rows, through the table
// (table.h) or the parts (parts.h).
#ifndef KELVO_ENGINE_H
#define KELVO_ENGINE_H

#include "parts.h"
#include "table.h"
#include "threads.h"

#include <atomic>

namespace kelvo {

// The knobs of the engine, which only the test aids turn (src/aids.cpp):
// how many top bits of a vector's hashes to keep, and how many low bits of
// a row's 32-bit hash (fewer, so that different values share their slots
// and tags and are told apart by their keys); slots of 64-bit positions as
// a vector of more than 2147483647 elements has them; a table of
// 2^fixed_bits slots that never grows (0: sized and grown as usual); the
// number of parts' bits (-1: as the sample says, 0: one table) and of
// threads (0: as the option says); and items of more than 4 bytes
// scattered in groups whatever their number (partitioned()).
struct table_knobs {
  int hash_bits = 64;
  int row_hash_bits = 32;
  bool wide = false;
  int fixed_bits = 0;
  int part_bits = -1;
  int threads = 0;
  bool grouped = false;
};

// What a call of the repeated values is configured with, read once as it
// enters and not changed after: the threads the option kelvo.threads asks
// for, and the knobs.
struct engine_config {
  int threads = 2;
  table_knobs knobs;
};
inline engine_config configured() {
  engine_config config;
  config.threads = option_threads();
  return config;
}

// What a caller asks for each item: its flag (repeated or not), the
// position of its value's first occurrence, the number of items of its
// value, its value's number in order of first appearance, which
// occurrence of its value it is, the last position of its value, or which
// occurrence it is counting from the last. The engine makes the first four
// (counts and groups where it can as it goes); the others are described
// from first positions (describe.h).
enum class answer { flags, firsts, counts, groups, nths, lasts, nth_lasts };

// The decision for a call's n items, made once: the first table's size
// (2^bits slots), the parts (2^part_bits, 0 for one table), the threads
// they are shared among, and the number of distinct values expected.
struct engine_plan {
  int bits = 0;
  int part_bits = 0;
  int threads = 1;
  double values = 0;
};

// What a pass of the engine did: what its answers are (`made`: first
// positions where counts or groups were asked and the pass could not make
// them as it went; the caller describes them after), and the plan it
// followed (`planned`: a table was used).
struct outcome {
  answer made = answer::flags;
  int groups = -1;  // where groups were made: how many
  bool planned = false;
  engine_plan plan;
};

// How many elements a vector of n is sampled by: some thousands spread
// evenly over it. A sample of 16384 sees about 80 repeats where a vector of
// 1e6 elements holds 4e5 values: enough to size its table within a tenth. A
// smaller vector is sampled a sixteenth: a larger share cost a noticeable
// part of the call and sized no table better (bench/NOTES.md).
// The distinct keys among m elements (at most sample_most) spread evenly
// over the n.
constexpr int sample_most = 16384, sample_bits = 15;
static_assert(sample_most <= (1 << sample_bits) / 2, "the sample's table must stay at most half full");
inline int sample_size(R_xlen_t n) { return n / 16 < sample_most ? static_cast<int>(n / 16) : sample_most; }

template <class Keys>
int sampled_distinct(const Keys& key_at, R_xlen_t n, int m) {
  using Key = decltype(key_at(0));
  // A table at most half full, no larger than the sample needs.
  int bits = 6;
  while ((1 << bits) < 2 * m) ++bits;
  Key* keys = reinterpret_cast<Key*>(R_alloc(std::size_t(1) << bits, sizeof(Key)));
  char* taken = R_alloc(std::size_t(1) << bits, 1);
  std::memset(taken, 0, std::size_t(1) << bits);
  int distinct = 0;
  for (int k = 0; k < m; ++k) {
    const Key v = key_at(static_cast<R_xlen_t>(static_cast<double>(k) * static_cast<double>(n) / m));
    std::uint64_t s = hash_of(v) >> (64 - bits);
    while (taken[s] && !(keys[s] == v)) s = (s + 1) & ((1u << bits) - 1);
    if (!taken[s]) {
      taken[s] = 1;
      keys[s] = v;
      ++distinct;
    }
  }
  return distinct;
}

// A vector of up to 2048 elements gets a table for n at once (2^12 slots,
// 16 KB, on the stack); a larger one is sized by a sample.
constexpr int sampled_from_bits = 12;

// A small vector gets a table for n at once. A larger one is sized by the
// distinct keys of a sample, so that a vector of few values keeps a small
// table that stays in cache, and one of many values is not moved again and
// again as its table fills; past a number of values (part_bits_for()) it is
// taken in parts. Rows are sampled by their hashes alike, so that a frame
// of few distinct rows stays in one small table at any size. Parts are
// shared among threads where `anywhere` (the comparisons call nothing of
// R's); their positions are 32-bit (`narrow_positions`).
template <class Keys>
engine_plan plan_for(const Keys& key_at, R_xlen_t n, bool strings, bool anywhere, bool narrow_positions,
                     const engine_config& config) {
  const table_knobs& knobs = config.knobs;
  engine_plan plan;
  plan.values = static_cast<double>(n);
  if (knobs.fixed_bits > 0) {
    plan.bits = knobs.fixed_bits;
    return plan;
  }
  plan.bits = bits_for(static_cast<double>(n));
  if (plan.bits > sampled_from_bits) {
    const int m = sample_size(n);
    const int distinct = sampled_distinct(key_at, n, m);
    plan.values = distinct_among(static_cast<double>(n), values_behind(m, distinct));
    const int bits = bits_expected(m, distinct, n);
    plan.bits = bits > 10 ? bits : 10;
  }
  if (!narrow_positions) return plan;
  plan.part_bits = knobs.part_bits >= 0 ? knobs.part_bits : part_bits_for(plan.values, strings);
  if (plan.part_bits > 0)
    plan.threads = !anywhere ? 1 : knobs.threads > 0 ? knobs.threads : usable_threads(config.threads);
  return plan;
}

// Every hash as it is, in the package's calls; only its top bits, the
// others cleared, in a test aid, so that different values share their
// slots and tags and are told apart by their keys. A type each, so that
// the calls pay nothing for the knob.
struct full_hash {
  std::uint64_t operator()(std::uint64_t h) const { return h; }
};
struct top_hash_bits {
  std::uint64_t mask;
  std::uint64_t operator()(std::uint64_t h) const { return h & mask; }
};

// A vector's items as its one table hashes them (table.h).
template <class Narrow> struct vector_hasher {
  Narrow narrow;
  static constexpr bool fetches = true;
  template <class Key> std::uint64_t in_place(const Key& k) const { return narrow(hash_of(k)); }
  template <class Key> std::uint64_t from_memory(const Key& k) const { return narrow(memory_hash_of(k)); }
};

// What the one table reads back of a vector: its elements' keys, in place
// (element_keys), and rows compared in full by same(j, i).
template <int RTYPE, class Same> struct vector_held {
  element_keys<RTYPE> keys;
  Same same_rows;
  static constexpr bool by_keys = decides_alone<Same>, touches = true;
  auto key(R_xlen_t j) const { return keys(j); }
  bool same(R_xlen_t j, R_xlen_t i) const { return same_rows(j, i); }
  void touch(R_xlen_t j) const { keys.touch(j); }
};

// Strings probed with their marks read (marks.h): the n strings of x are
// handed to probe(q, base, len, on_new) in runs of 256, and the mark of
// each one the probe calls new (on_new(i, true)) is noted. The new strings of a run are
// gathered as it is probed, their objects fetched as the next run is, and
// their marks read then, one run behind: every mark is read once, from
// memory already on its way, without a second walk over the vector. The
// walk stops at the first run whose marks rule addresses out: false then.
template <class Probe>
bool probe_noting_marks(SEXP x, R_xlen_t n, string_marks* marks, Probe&& probe) {
  string_marks m = *marks;  // the loop's own copy, whose address is never taken
  constexpr int run = 256;
  SEXP fresh[2][run];
  R_xlen_t at[2][run];
  int count[2] = {0, 0}, cur = 0;
  bool equality = m.address_is_equality();
  auto note_run = [&](int r) {
    for (int k = 0; k < count[r]; ++k) m.note(fresh[r][k], at[r][k]);
    equality = m.address_is_equality();
  };
  for_blocks<STRSXP>(x, n, [&](const SEXP* p, R_xlen_t start, R_xlen_t len) {
    for (R_xlen_t from = 0; from < len && equality; from += run) {
      const R_xlen_t m_run = len - from < run ? len - from : run;
      const SEXP* q = p + from;
      const R_xlen_t base = start + from;
      SEXP* got = fresh[cur];
      R_xlen_t* got_at = at[cur];
      int c = 0;
      probe(q, base, m_run, [&](R_xlen_t i, bool is_new) {
        got[c] = q[i];
        got_at[c] = base + i;
        c += is_new;
      });
      count[cur] = c;
      for (int k = 0; k < c; ++k) prefetch(got[k]);
      cur ^= 1;
      note_run(cur);  // the run before, fetched as this one was probed
    }
    return equality;
  });
  if (equality) note_run(cur ^ 1);
  *marks = m;
  return equality;
}

// Runs pass(), which makes t's 2^bits slots and drops them, with their
// memory laid out: a table of up to 32 KB lives on the stack; a larger one
// is read from memory beyond in_place_most, and may take the kept slots,
// so that pass() runs within keeping_slots(), which makes them free again
// however it ends (which costs a small call too much to pay always).
template <class Pos, class Pass>
void with_table_memory(distinct_table<Pos, r_slots>& t, int bits, Pass& pass) {
  t.memory.begin();
  t.from_memory = (std::uint64_t(sizeof(Pos)) << bits) > in_place_most;
  constexpr std::size_t on_stack_most = 32768;
  alignas(64) unsigned char on_stack[on_stack_most];
  const bool small = (std::size_t(sizeof(Pos)) << bits) <= on_stack_most;
  t.memory.keep = true;
  t.memory.stack = small ? on_stack : nullptr;
  t.memory.stack_bytes = on_stack_most;
  if (small) pass();
  else keeping_slots(pass);
  UNPROTECT(2);
}

// The answers for x through one table of Pos slots, sized 2^bits to begin
// with (`fixed`: never grown), its memory as with_table_memory() lays it
// out.
//
// Strings (`marks` given) are keyed by their addresses, and the answer
// stands only where the encoding marks of the distinct strings say that
// addresses are R's equality (probe_noting_marks()); the pass stops at the
// first run whose marks rule addresses out (the strings are then taken
// again in UTF-8).
template <int RTYPE, class Pos, class Answer, class Narrow, class Same>
Answer one_table(SEXP x, R_xlen_t n, Answer answer, int bits, bool fixed, const element_keys<RTYPE>& key_at,
                 Narrow narrow, const Same& same, string_marks* marks) {
  distinct_table<Pos, r_slots> t;
  t.lay_out(n);
  const vector_hasher<Narrow> hash{narrow};
  const vector_held<RTYPE, Same> held{key_at, same};
  const auto key = [](elt_t<RTYPE> v) { return key_of(v); };
  auto pass = [&]() {
    t.make(bits);
    if (fixed) t.limit = R_XLEN_T_MAX;
    if constexpr (RTYPE == STRSXP) {
      if (marks != nullptr) {
        probe_noting_marks(x, n, marks, [&](const SEXP* q, R_xlen_t base, R_xlen_t len, auto&& on_new) {
          raise_fault(probe_items(t, q, base, len, n, key, hash, held, answer, on_new));
        });
        t.memory.drop();
        return;
      }
    }
    for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
      raise_fault(probe_items(t, p, start, len, n, key, hash, held, answer));
      return true;
    });
    t.memory.drop();
  };
  with_table_memory(t, bits, pass);
  return answer;
}

// Answers `asked` for the items of x (n of them) into out, through one
// table or a part at a time, as plan_for() decides, and says in `done`
// what out holds (first positions where counts or groups could not be
// made in the pass) and the plan. same(j, i) says whether elements j and i
// whose keys are equal are equal (keys_decide: always); `same_anywhere`
// that it calls nothing of R's, so that the parts may be shared among
// threads. Strings are keyed by address and must come with `marks`, in
// which the marks of their distinct strings are noted, or as many as it
// took to rule addresses out. Slots hold 32-bit positions up to 2147483647
// elements, 64-bit ones beyond (or when knobs.wide); every answer but the
// flags is for at most 2147483647 items.
template <int RTYPE, class Same = keys_decide>
void hashed(SEXP x, R_xlen_t n, int* out, const engine_config& config, answer asked, outcome& done, Same same = {},
            bool same_anywhere = true, string_marks* marks = nullptr) {
  const table_knobs& knobs = config.knobs;
  const element_keys<RTYPE> key_at(x);
  const bool narrow_positions = n <= int_max && !knobs.wide;
  const engine_plan plan = plan_for(key_at, n, RTYPE == STRSXP, same_anywhere, narrow_positions, config);
  done.plan = plan;
  done.planned = true;
  auto with = [&](auto narrow) {
    if (plan.part_bits > 0) {
      // A part counts its own items (a value's items share a part), but
      // numbers its groups only among its own.
      const part_answer in_parts = asked == answer::flags    ? part_answer::flags
                                   : asked == answer::counts ? part_answer::counts
                                                             : part_answer::firsts;
      done.made = asked == answer::flags || asked == answer::counts ? asked : answer::firsts;
      const part_plan parted{plan.part_bits, plan.threads, plan.values};
      if constexpr (decides_alone<Same>) {
        using Key = decltype(key_at(0));
        partitioned<Key>(vector_items<RTYPE>(x, n), n, out, in_parts, parted, narrow, same, marks, knobs.grouped);
      } else {
        partitioned<row_item>(row_items(x, n), n, out, in_parts, parted, narrow, same, nullptr, knobs.grouped);
      }
      return;
    }
    const bool fixed = knobs.fixed_bits > 0;
    // (counts and the rest are described from first positions after)
    done.made = asked == answer::flags || asked == answer::groups ? asked : answer::firsts;
    switch (done.made) {
    case answer::flags:
      if (narrow_positions)
        one_table<RTYPE, std::uint32_t>(x, n, flag_answer<int, false>{out}, plan.bits, fixed, key_at, narrow, same,
                                        marks);
      else
        one_table<RTYPE, std::uint64_t>(x, n, flag_answer<int, false>{out}, plan.bits, fixed, key_at, narrow, same,
                                        marks);
      break;
    case answer::groups:
      done.groups =
          one_table<RTYPE, std::uint32_t>(x, n, group_answer{out, 0}, plan.bits, fixed, key_at, narrow, same, marks)
              .groups;
      break;
    default:
      one_table<RTYPE, std::uint32_t>(x, n, first_answer<int>{out}, plan.bits, fixed, key_at, narrow, same, marks);
      break;
    }
  };
  if (knobs.hash_bits >= 64) return with(full_hash());
  const int kept = knobs.hash_bits > 0 ? knobs.hash_bits : 0;
  with(top_hash_bits{~(~std::uint64_t(0) >> kept)});
}

// Items probed in chunks shared among threads: probe(q, from, len) for
// each chunk of the len items at p (numbered from start), on `threads`
// threads where there are at least two chunks, else on the calling thread
// alone; a fault of any chunk raised on the calling thread. probe calls
// nothing of R's.
constexpr R_xlen_t shared_chunk = R_xlen_t(1) << 15;

template <class Item, class Probe>
void probe_shared(int threads, const Item* p, R_xlen_t start, R_xlen_t len, Probe& probe) {
  if (threads <= 1 || len < 2 * shared_chunk) {
    raise_fault(probe(p, start, len));
    return;
  }
  struct chunks {
    const Item* p;
    R_xlen_t start, len;
    Probe* probe;
    std::atomic<int> fault;
  } c{p, start, len, &probe, {0}};
  share_out(threads, (len + shared_chunk - 1) / shared_chunk, [](void* data, R_xlen_t k, int) {
    chunks* c = static_cast<chunks*>(data);
    const R_xlen_t from = k * shared_chunk, m = c->len - from < shared_chunk ? c->len - from : shared_chunk;
    const table_fault fault = (*c->probe)(c->p + from, c->start + from, m);
    if (fault != table_fine) c->fault.store(fault);
  }, &c);
  raise_fault(static_cast<table_fault>(c.fault.load()));
}

// After a lookup of strings shared among threads, which read no mark: the
// marks of x's strings that the table lacks (0 in out, then `nomatch`),
// each fetched some elements ahead of its turn; false as soon as they rule
// addresses out.
inline bool note_missing(SEXP x, R_xlen_t nx, int* out, int nomatch, string_marks* marks) {
  string_marks m = *marks;
  bool equality = m.address_is_equality();
  constexpr R_xlen_t ahead = 16;
  for_blocks<STRSXP>(x, nx, [&](const SEXP* p, R_xlen_t start, R_xlen_t len) {
    int* o = out + start;
    for (R_xlen_t i = 0; i < len && equality; ++i) {
      if (i + ahead < len && o[i + ahead] == 0) prefetch(p[i + ahead]);
      if (o[i] != 0) continue;
      o[i] = nomatch;
      m.note(p[i], start + i);
      equality = m.address_is_equality();
    }
    return equality;
  });
  *marks = m;
  return equality;
}

// The table of a lookup: a small one has up to four times the slots its
// elements need, within 2^14 slots (64 KB), so that most of x's values
// that it lacks find their home slot free, without a walk, and the
// lookup's branches are mostly taken one way (paired with tables sized as
// the repeated values size theirs, 0.75-0.85 of the time for tables of
// 1e2 and 1e3; four times the slots of 5000 elements, 2^16, cost 1.1 as
// they were cleared); a larger one as the repeated values size theirs.
inline int lookup_bits(R_xlen_t nt) {
  int bits = bits_for(static_cast<double>(nt));
  for (int extra = 0; extra < 2 && bits < 14; ++extra) ++bits;
  return bits;
}

// The position (1-based) in `table` (nt elements, at most 2147483647) of
// the first element equal to each of the nx elements of x, both of RTYPE,
// `nomatch` where there is none: one table entered with `table`, then
// probed with x, which enters nothing, in chunks shared among `threads`
// threads where the table's keys are read in place (no thread calls R).
// Strings are keyed by address and must come with `marks`, in which the
// marks of the table's distinct strings and, unless those are ASCII, of x's
// strings that it lacks are noted, each tested at once (eager); false, the
// lookup stopped, as soon as they rule addresses out.
template <int RTYPE>
bool looked_up(SEXP x, R_xlen_t nx, SEXP table, R_xlen_t nt, int* out, int nomatch, int threads,
               string_marks* marks = nullptr) {
  distinct_table<std::uint32_t, r_slots> t;
  t.lay_out(nt);
  const int bits = lookup_bits(nt);
  const element_keys<RTYPE> key_at(table);
  const vector_hasher<full_hash> hash{full_hash()};
  const vector_held<RTYPE, keys_decide> held{key_at, keys_decide()};
  const auto key = [](elt_t<RTYPE> v) { return key_of(v); };
  if (key_at.data == nullptr) threads = 1;
  bool whole = true;
  auto pass = [&]() {
    t.make(bits);
    enter_answer enter;
    // A chunk of x looked up, on any thread: the table as it stands, read
    // through a copy of its own (a probe writes back what it counted).
    auto look = [&](int none) {
      return [&, none](const elt_t<RTYPE>* q, R_xlen_t from, R_xlen_t len) {
        distinct_table<std::uint32_t, r_slots> mine = t;
        lookup_answer a{out, none};
        return probe_items(mine, q, from, len, nt, key, hash, held, a);
      };
    };
    if constexpr (RTYPE == STRSXP) {
      marks->eager = true;
      whole = probe_noting_marks(table, nt, marks, [&](const SEXP* q, R_xlen_t base, R_xlen_t len, auto&& on_new) {
        raise_fault(probe_items(t, q, base, len, nt, key, hash, held, enter, on_new));
      });
      // x's strings that the table lacks need their marks read only where
      // the table holds text other than ASCII (string_marks::ascii_only()).
      const bool read_x = !marks->trusted && !marks->ascii_only();
      if (whole && (threads > 1 || !read_x)) {
        auto chunk = look(read_x ? 0 : nomatch);
        for_blocks<STRSXP>(x, nx, [&](const SEXP* p, R_xlen_t start, R_xlen_t len) {
          probe_shared(threads, p, start, len, chunk);
          return true;
        });
        if (read_x) whole = note_missing(x, nx, out, nomatch, marks);
      } else if (whole) {
        lookup_answer a{out, nomatch};
        whole = probe_noting_marks(x, nx, marks, [&](const SEXP* q, R_xlen_t base, R_xlen_t len, auto&& on_new) {
          raise_fault(probe_items(t, q, base, len, nt, key, hash, held, a, on_new));
        });
      }
    } else {
      for_blocks<RTYPE>(table, nt, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
        raise_fault(probe_items(t, p, start, len, nt, key, hash, held, enter));
        return true;
      });
      auto chunk = look(nomatch);
      for_blocks<RTYPE>(x, nx, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
        probe_shared(threads, p, start, len, chunk);
        return true;
      });
    }
    t.memory.drop();
  };
  with_table_memory(t, bits, pass);
  return whole;
}

}  // namespace kelvo

#endif  // KELVO_ENGINE_H
