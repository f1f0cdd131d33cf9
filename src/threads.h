// The threads of the repeated values: how many a call may use, and the
// sharing of work among them. No thread but the caller's calls R.
#ifndef KELVO_THREADS_H
#define KELVO_THREADS_H

#include "kelvo.h"

namespace kelvo {

// The most threads a call shares its work among, whatever is asked.
constexpr int most_threads = 64;

// The threads the option kelvo.threads asks for (unset or NULL: 2, as R's
// mc.cores), refused in the user's call when it is not one whole number of
// at least 1. Read as a call of the repeated values enters.
int option_threads();

// The threads a call that asks for `asked` may use: no more than
// most_threads, the cores, OMP_THREAD_LIMIT or, under R CMD check
// (_R_CHECK_LIMIT_CORES_ set, and not to "false"), 2.
int usable_threads(int asked);

// Runs work(data, k, thread) for every k in [0, count), on `threads`
// threads (at most most_threads), the caller's among them (thread 0); each
// other thread has its own index below `threads`. work calls nothing of
// R's. When no thread can be started the caller does it all.
void share_out(int threads, R_xlen_t count, void (*work)(void*, R_xlen_t, int), void* data);

}  // namespace kelvo

#endif  // KELVO_THREADS_H
