// The threads the parts of a large vector are shared among (parts.h): how
// many, and the sharing. No thread but the caller's calls R.
#include "parts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvo {

int part_threads() {
  int threads = 2;  // as R's mc.cores, when the option is not set
  SEXP option = Rf_GetOption1(Rf_install("kelvo.threads"));
  if (option != R_NilValue && Rf_length(option) == 1 && (Rf_isInteger(option) || Rf_isReal(option))) {
    const double v = Rf_asReal(option);
    if (!ISNAN(v)) threads = v < 1 ? 1 : v > 64 ? 64 : static_cast<int>(v);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores > 0 && static_cast<unsigned>(threads) > cores) threads = static_cast<int>(cores);
  if (const char* limit = std::getenv("OMP_THREAD_LIMIT")) {
    const int most = std::atoi(limit);
    if (most >= 1 && threads > most) threads = most;
  }
  if (const char* check = std::getenv("_R_CHECK_LIMIT_CORES_")) {
    if (std::strcmp(check, "false") != 0 && std::strcmp(check, "FALSE") != 0 && threads > 2) threads = 2;
  }
  return threads;
}

namespace {
struct shared_work {
  void (*work)(void*, R_xlen_t, int);
  void* data;
  R_xlen_t count;
  std::atomic<R_xlen_t> next;
};

void take_turns(shared_work* w, int thread) {
  for (R_xlen_t k; (k = w->next.fetch_add(1, std::memory_order_relaxed)) < w->count;) w->work(w->data, k, thread);
}

// Starts the other threads, does its share, and waits for them. Nothing
// here reaches R, so the threads, objects with destructors, never meet a
// longjmp. A thread that cannot be started leaves its share to the others.
void share_on_threads(shared_work* w, int threads) {
  std::thread others[64];
  int started = 0;
  try {
    for (; started < threads - 1; ++started) others[started] = std::thread(take_turns, w, started + 1);
  } catch (...) {
  }
  take_turns(w, 0);
  for (int t = 0; t < started; ++t) others[t].join();
}
}  // namespace

void share_out(int threads, R_xlen_t count, void (*work)(void*, R_xlen_t, int), void* data) {
  if (threads > 64) threads = 64;
  if (threads > count) threads = static_cast<int>(count);
  if (threads <= 1) {
    for (R_xlen_t k = 0; k < count; ++k) work(data, k, 0);
    return;
  }
  shared_work w{work, data, count, {0}};
  share_on_threads(&w, threads);
}

}  // namespace kelvo

// A test aid, not part of the interface: the number of threads the parts
// of a large vector are shared among, as the option and the environment
// have it now.
extern "C" SEXP C_part_threads(void) { return Rf_ScalarInteger(kelvo::part_threads()); }

namespace kelvo {

void parts_out_of_memory() {
  Rf_error("cannot allocate memory for the tables of distinct values; free some memory and try again.");
}

}  // namespace kelvo
