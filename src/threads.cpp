// The threads of the repeated values: how many a call may use (the option
// kelvo.threads, read and checked as the call enters; the limits of the
// machine and of R CMD check), and the sharing of work among them.
#include "threads.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvo {

namespace {

// A whole number of at least 1 (an integer, or a double without a
// fraction), as one value.
bool whole_threads(SEXP v, int* threads) {
  if (Rf_xlength(v) != 1 || Rf_isObject(v)) return false;
  double d;
  if (TYPEOF(v) == INTSXP) {
    if (INTEGER_ELT(v, 0) == NA_INTEGER) return false;
    d = INTEGER_ELT(v, 0);
  } else if (TYPEOF(v) == REALSXP) {
    d = REAL_ELT(v, 0);
  } else {
    return false;
  }
  // (On the bits: under -ffast-math the compiler may take every double
  // for finite.)
  if (!is_finite_bits(d) || !(d >= 1) || d != std::floor(d)) return false;
  *threads = d > int_max ? int_max : static_cast<int>(d);  // (usable_threads() caps it)
  return true;
}

// A value that is not one refused by the package's R code, in the call of
// the user's function (checks.R: refuse_threads()).
[[noreturn]] void refuse_threads(SEXP value) {
  SEXP ns = PROTECT(R_FindNamespace(PROTECT(Rf_mkString("kelvo"))));
  SEXP call = PROTECT(Rf_lang2(Rf_install("refuse_threads"), value));
  Rf_eval(call, ns);
  UNPROTECT(3);
  Rf_error("the option 'kelvo.threads' must be a single whole number, 1 or more.");  // (refuse_threads() does not return)
}

}  // namespace

int option_threads() {
  static SEXP option = Rf_install("kelvo.threads");
  int threads = 2;
  SEXP value = Rf_GetOption1(option);
  if (value != R_NilValue && !whole_threads(value, &threads)) refuse_threads(value);
  return threads;
}

int usable_threads(int asked) {
  int threads = asked < most_threads ? asked : most_threads;
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores > 0 && static_cast<unsigned>(threads) > cores) threads = static_cast<int>(cores);
  if (const char* limit = std::getenv("OMP_THREAD_LIMIT")) {
    const int most = std::atoi(limit);
    if (most >= 1 && threads > most) threads = most;
  }
  if (const char* check = std::getenv("_R_CHECK_LIMIT_CORES_")) {
    if (std::strcmp(check, "false") != 0 && std::strcmp(check, "FALSE") != 0 && threads > 2) threads = 2;
  }
  return threads < 1 ? 1 : threads;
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
  std::thread others[most_threads];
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
  if (threads > most_threads) threads = most_threads;
  if (threads > count) threads = static_cast<int>(count);
  if (threads <= 1) {
    for (R_xlen_t k = 0; k < count; ++k) work(data, k, 0);
    return;
  }
  shared_work w{work, data, count, {0}};
  share_on_threads(&w, threads);
}

}  // namespace kelvo
