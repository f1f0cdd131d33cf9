// The non-template parts of the table: huge-page advice, the slots kept
// between calls, the size behind a sample.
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
// hashing. A call that finds them in use (R code run from within one, say)
// makes its own; one that ends in an error before it gives them back leaves
// them in use for good, and later calls make their own too. Released when
// the package is unloaded.
namespace {
SEXP kept_store = nullptr;
bool kept_in_use = false;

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
  return kept_store;
}

void* slot_memory(SEXP store) { return TYPEOF(store) == RAWSXP ? RAW(store) : R_ExternalPtrAddr(store); }

void give_back(SEXP store) {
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

double values_behind(double s, double distinct) {
  double lo = distinct, hi = 1e18;
  for (int k = 0; k < 80; ++k) {
    const double mid = std::sqrt(lo * hi);
    (distinct_among(s, mid) < distinct ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace kelvo
