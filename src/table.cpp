// The non-template parts of the table: huge-page advice, the slots kept
// between calls, the size behind a sample.
#include "table.h"

#include <cmath>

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
// fresh one would be new memory each time, whose pages the system maps
// (and R's collector counts) on every call, which costs small and middling
// vectors more than their hashing. A call that finds them in use (R code
// run from within one, say) makes its own; one that ends in an error
// before it gives them back leaves them in use for good, and later calls
// make their own too. Released when the package is unloaded.
namespace {
SEXP kept_store = nullptr;
bool kept_in_use = false;
}  // namespace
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

void give_back(SEXP store) {
  if (store == kept_store) kept_in_use = false;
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
