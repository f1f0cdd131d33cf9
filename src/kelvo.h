// The one header of the package's source files: R's API and the layers the
// families are built on. A map of the sources, from the bottom up (each
// file includes only files above it in this list):
//
//   bits.h        bit tests of doubles and 64-bit integers (no R)
//   lanes.h       the same tests and the extremes' reductions two elements
//                 at a time with SSE2 (no R)
//   access.h      typed read-only access to R vectors (ALTREP-aware), the
//                 kind of a vector (integer64 among R's types), block walks
//                 with interrupt checks
//   scans.h       first hit, every hit, a test mapped to a logical result;
//                 the missing-value test
//   results.h     positions, names and flag arguments as R objects
//   kelvo.h       this index, and the registered routines
//
// The families, one file each, over those layers:
//   missing.cpp   missing and non-finite elements
//   numeric.cpp   parity and whole numbers
//   extremes.h/.cpp  every or the last position of the largest or smallest
//                 value, and the rules they follow
//   strings.cpp   the first empty or blank string, prefixes and suffixes
//   positions.cpp positions named after the elements they point at
//   regions.cpp   a test aid: vectors that hand out their elements by region
//   init.cpp      the table of registered routines
//
// The repeated family, by topic, from the bottom up:
//   keys.h        what "equal" means (R's rules) as keys and their hashes
//   marks.h       strings' encoding marks: when an address is R's equality
//   counts.h      counts from first positions, in place
//   table.h/.cpp  the one hash table of distinct values: its slots, size,
//                 growth and memory, the loops that find a value's slot,
//                 and the answers that act on it (flags, first positions,
//                 groups, a lookup); the slots kept between calls
//   threads.h/.cpp  how many threads a call may use (the option, checked as
//                 it enters), and the sharing of work among them
//   parts.h       a large vector a part at a time: scattered by hash (strings
//                 by address), a table per part, gathered back
//   engine.h      a call's configuration, what it asks and what came of it,
//                 the one decision a sample makes for it (one table or
//                 parts, how many threads), and the pass of a vector or
//                 rows' hashes through them
//   rows.h/.cpp   rows of data frames (their columns classified once, their
//                 exact keys or hashes) and elements of plain lists
//   strategy.h/.cpp  the way of each input, decided once (sorted, narrow,
//                 hashed, rows, list, R's), and the answers of each way
//   describe.h/.cpp  counts, occurrences, groups and last positions from
//                 first positions; the grouping value
//   duplicates.h/.cpp  the routines: flags, positions, elements, rows,
//                 repeat_first() and kin
//   extremes_by.cpp  the extremes of every group, on the grouping value
//   lookup.cpp    one input's elements looked up in another (match())
//   aids.cpp      the test aids
//
// Where the package departs from the interface it implements, said once:
// - Routines are registered beyond its sixteen, after them in init.cpp's
//   table: C_repeated_rows (is_repeated() and its kin of a data frame, by
//   rows), C_repeat_numbers (repeat_first(), repeat_count(), repeat_nth()
//   and repeat_group()), C_extremes_by (which_max_all() and its kin of
//   every group), C_position_in and C_rows_found (position_in(), is_in()
//   and which_in(), of vectors and of data frames),
//   C_which_na_factor (which_na() of a factor, its codes read in place)
//   and the short ways for plain input, checked in one call
//   (C_trimmed_plain, C_parity_plain, C_whole_plain: NULL where the R
//   function decides) for the R functions, and test aids (marked so there
//   and below).
// - Threads and a setting: the parts of a large vector's repeated values
//   (parts.h) are shared among threads, as many as the option
//   kelvo.threads says (2 by default), within OMP_THREAD_LIMIT, the cores
//   and, under R CMD check, 2 (threads.cpp). The option is read, and
//   refused unless it is one whole number of at least 1, as a call of the
//   repeated values enters. Only the calling thread calls R; the answer is
//   the same for any number of threads.
// - State between calls: the slots of a hash table of up to 4 MB are kept
//   from one call to the next (table.cpp), because fresh memory costs small
//   and middling vectors more than their hashing. They are given back on
//   every exit from a call, an error or an interrupt included, and
//   released when the package is unloaded (R_unload_kelvo, init.cpp).
// - C_rm_prefix and C_rm_suffix refuse strings in the "bytes" encoding with
//   a message that names the argument holding them and what to do, where
//   R's translation would name neither.
#ifndef KELVO_H
#define KELVO_H

#ifndef R_NO_REMAP  // R CMD check --as-cran defines it from R 4.5 on
#define R_NO_REMAP
#endif
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

#include "access.h"
#include "bits.h"
#include "lanes.h"
#include "results.h"
#include "scans.h"

namespace kelvo {

// Registers the ALTREP classes of the region-only test vectors
// (src/regions.cpp) for the package's DLL, once, as the package is loaded.
void make_region_classes(DllInfo* dll);
// A region-only wrapper of x (src/regions.cpp), telling what R knows of it
// when `tell`.
SEXP region_only(SEXP x, bool tell);

// Lets go of the hash table slots kept between calls (src/table.cpp), as
// the package is unloaded.
void release_kept_table();

}  // namespace kelvo

// ---------------------------------------------------------------------------
// The registered routines.

extern "C" {
SEXP C_is_wholenumber(SEXP x, SEXP tol);
SEXP C_is_whole(SEXP x, SEXP tol);
SEXP C_is_integerish(SEXP x);
SEXP C_is_even_odd(SEXP x, SEXP odd, SEXP keep_na);
SEXP C_which_na(SEXP x);
SEXP C_which_all_min_max(SEXP x, SEXP max);
SEXP C_which_last_min_max(SEXP x, SEXP max);
SEXP C_anyNF(SEXP x);
SEXP C_anyZchar(SEXP x);
SEXP C_anyWS(SEXP x, SEXP zchar);
SEXP C_repeated(SEXP x);
SEXP C_repeated_indices(SEXP x);
SEXP C_repeats(SEXP x);
SEXP C_is_nonfinite(SEXP x);
SEXP C_rm_suffix(SEXP x, SEXP suffix);
SEXP C_rm_prefix(SEXP x, SEXP prefix);
// Beyond the interface (see above).
SEXP C_repeated_rows(SEXP x);                               // is_repeated() of a data frame
SEXP C_which_na_factor(SEXP x);                             // which_na() of a factor
SEXP C_repeat_numbers(SEXP x, SEXP what, SEXP rows, SEXP incomparable);  // repeat_first() and kin
SEXP C_trimmed_plain(SEXP x, SEXP affix, SEXP suffix);      // rm_prefix(), rm_suffix() of plain strings
SEXP C_parity_plain(SEXP x, SEXP odd, SEXP keep_na);        // is_even(), is_odd() of plain numbers
SEXP C_whole_plain(SEXP x, SEXP tol, SEXP each);            // is_whole(), is_wholenumber() of plain numbers
SEXP C_extremes_by(SEXP x, SEXP by, SEXP rows, SEXP max, SEXP last);  // which_max_all() and kin by group
SEXP C_position_in(SEXP x, SEXP table, SEXP nomatch, SEXP what);  // position_in(), is_in(), which_in()
SEXP C_rows_found(SEXP firsts, SEXP nt, SEXP nomatch, SEXP what);  // the same of data frames
// The test aids (aids.cpp).
SEXP C_region_only(SEXP x, SEXP marks);                     // vectors read by region (regions.cpp)
SEXP C_repeated_tuned(SEXP x, SEXP hash_bits, SEXP wide, SEXP fixed_bits);  // the table's knobs
SEXP C_kept_table(void);                                    // the kept slots
SEXP C_repeated_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits);  // parts, threads
SEXP C_firsts_parted(SEXP x, SEXP part_bits, SEXP threads, SEXP grouped, SEXP hash_bits);  // first positions in parts
SEXP C_part_threads(void);                                  // the threads of the parts
SEXP C_repeated_plan(SEXP x);                               // the engine's decision
SEXP C_grouping(SEXP x, SEXP most_entries);                 // the grouping value
SEXP C_lookup_way(SEXP table);                              // how a lookup reads its table
SEXP C_way_of(SEXP x);                                      // the way an input takes
}

#endif  // KELVO_H
