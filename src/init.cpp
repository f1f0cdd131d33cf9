// The table of registered routines, and what the package does as it is
// loaded and unloaded.
#include "kelvo.h"

#include <R_ext/Rdynload.h>

// void (*)(void) is the one function pointer type that casts to and from any
// other without a warning.
#define CALLDEF(name, n) \
  { #name, reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)(void)>(&name)), n }

static const R_CallMethodDef call_routines[] = {
    CALLDEF(C_is_wholenumber, 2),
    CALLDEF(C_is_whole, 2),
    CALLDEF(C_is_integerish, 1),
    CALLDEF(C_is_even_odd, 3),
    CALLDEF(C_which_na, 1),
    CALLDEF(C_which_all_min_max, 2),
    CALLDEF(C_which_last_min_max, 2),
    CALLDEF(C_anyNF, 1),
    CALLDEF(C_anyZchar, 1),
    CALLDEF(C_anyWS, 2),
    CALLDEF(C_repeated, 1),
    CALLDEF(C_repeated_indices, 1),
    CALLDEF(C_repeats, 1),
    CALLDEF(C_is_nonfinite, 1),
    CALLDEF(C_rm_suffix, 2),
    CALLDEF(C_rm_prefix, 2),
    // Beyond the interface (kelvo.h): what the R functions need, and the
    // test aids.
    CALLDEF(C_repeated_rows, 1),   // is_repeated() of a data frame
    CALLDEF(C_which_na_factor, 1), // which_na() of a factor
    CALLDEF(C_repeat_numbers, 4),  // repeat_first(), repeat_count(), repeat_nth(), repeat_group()
    CALLDEF(C_trimmed_plain, 3),   // rm_prefix() and rm_suffix() of plain strings
    CALLDEF(C_parity_plain, 3),    // is_even() and is_odd() of plain numbers
    CALLDEF(C_whole_plain, 3),     // is_whole() and is_wholenumber() of plain numbers
    CALLDEF(C_extremes_by, 5),     // which_max_all() and kin by group
    CALLDEF(C_position_in, 4),     // position_in(), is_in(), which_in()
    CALLDEF(C_rows_found, 4),      // the same of data frames, from their rows' first positions
    // The test aids (src/aids.cpp).
    CALLDEF(C_region_only, 2),     // vectors read by region
    CALLDEF(C_repeated_tuned, 4),  // the table's knobs
    CALLDEF(C_kept_table, 0),      // the kept slots
    CALLDEF(C_repeated_parted, 5), // the parts and threads
    CALLDEF(C_firsts_parted, 5),   // first positions through the parts and threads
    CALLDEF(C_part_threads, 0),    // the threads the parts are shared among
    CALLDEF(C_repeated_plan, 1),   // what the engine decided for a call
    CALLDEF(C_grouping, 2),        // the grouping value
    CALLDEF(C_lookup_way, 1),      // how a lookup reads its table
    CALLDEF(C_way_of, 1),          // the way an input takes
    {nullptr, nullptr, 0}};

extern "C" void R_init_kelvo(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
  kelvo::make_region_classes(dll);
}

extern "C" void R_unload_kelvo(DllInfo*) { kelvo::release_kept_table(); }
