// The non-template parts of the table: huge-page advice, the slots kept
// between calls, the faults raised, the number of values behind a sample.
#include "table.h"

#include <cmath>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvo {

// A large table is read at random: on Linux, asking for huge pages before
// the first touch spares a page-table walk on most reads. Only advice; the
// kernel may decline.
void advise_huge_pages(void* p, std::size_t bytes) {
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

// The slots of a table of up to 4 MB are kept from one call to the next: a
// fresh one would be new memory each time, whose pages the system maps on
// every call, which costs small and middling vectors more than their
// hashing (bench/NOTES.md). A call that finds them in use (R code run from
// within one, say) makes its own. Every call that takes them gives them
// back as it ends, however it ends (keeping_slots()). Released when the
// package is unloaded.
namespace {
SEXP kept_store = nullptr;
bool kept_in_use = false;
unsigned kept_taken = 0;  // how many times a call took them (modulo 2^31 - 1), for the test aid

// Other slots are malloc()ed, outside R's heap: a table as large as the
// vector it serves, counted by R's collector as R memory, brought on a
// collection every call or two, each of which marked every object R holds.
// An external pointer owns them, so that slots a call leaves behind when an
// R error ends it are freed by its finalizer at the next collection.
void free_slots(SEXP store) {
  std::free(R_ExternalPtrAddr(store));
  R_ClearExternalPtr(store);
}

SEXP own_slots(R_xlen_t bytes) {
  SEXP store = PROTECT(R_MakeExternalPtr(nullptr, R_NilValue, R_NilValue));
  R_RegisterCFinalizer(store, free_slots);
  void* slots = std::malloc(static_cast<std::size_t>(bytes));
  if (slots == nullptr)
    Rf_error("cannot allocate %.1f MB for the table of distinct values; free some memory and try again.",
             static_cast<double>(bytes) / 1048576.0);
  R_SetExternalPtrAddr(store, slots);
  UNPROTECT(1);
  return store;
}
}  // namespace
constexpr R_xlen_t kept_most = R_xlen_t(1) << 22;

SEXP slot_store(R_xlen_t bytes, bool keep) {
  if (!keep || kept_in_use || bytes > kept_most) return own_slots(bytes);
  if (kept_store == nullptr || XLENGTH(kept_store) < bytes) {
    SEXP fresh = Rf_allocVector(RAWSXP, bytes);
    R_PreserveObject(fresh);
    if (kept_store != nullptr) R_ReleaseObject(kept_store);
    kept_store = fresh;
  }
  kept_in_use = true;
  ++kept_taken;
  return kept_store;
}

// The body runs under R_UnwindProtect(): when an error or an interrupt
// ends it, the cleanup makes the kept slots free again (unless they were in
// use before the body began, by a call that this one runs within), and the
// unwinding goes on.
void keeping_slots(void (*body)(void*), void* data) {
  struct call {
    void (*body)(void*);
    void* data;
    bool was_in_use;
  } c{body, data, kept_in_use};
  SEXP cont = PROTECT(R_MakeUnwindCont());
  R_UnwindProtect(
      [](void* d) -> SEXP {
        const call* c = static_cast<const call*>(d);
        c->body(c->data);
        return R_NilValue;
      },
      &c,
      [](void* d, Rboolean jump) {
        if (jump && !static_cast<const call*>(d)->was_in_use) kept_in_use = false;
      },
      &c, cont);
  UNPROTECT(1);
}

void* slot_memory(SEXP store) { return TYPEOF(store) == RAWSXP ? RAW(store) : R_ExternalPtrAddr(store); }

void give_back(SEXP store) {
  if (store == R_NilValue) return;
  if (store == kept_store) kept_in_use = false;
  else free_slots(store);
}

void release_kept_table() {
  if (kept_store != nullptr) R_ReleaseObject(kept_store);
  kept_store = nullptr;
}

void table_walked_round() {
  Rf_error("internal error in kelvo: a walk of its hash table went round every slot; please report this.");
}

void tables_out_of_memory() {
  Rf_error("cannot allocate memory for the tables of distinct values; free some memory and try again.");
}

void kept_slots_state(R_xlen_t* bytes, bool* in_use, unsigned* taken) {
  *bytes = kept_store == nullptr ? 0 : XLENGTH(kept_store);
  *in_use = kept_in_use;
  *taken = kept_taken;
}

double values_behind(double s, double distinct) {
  double lo = distinct, hi = 1e18;
  for (int k = 0; k < 80; ++k) {
    const double mid = std::sqrt(lo * hi);
    (distinct_among(s, mid) < distinct ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace kelvo
