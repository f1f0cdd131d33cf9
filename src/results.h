// Results: single positions, vectors of positions named after the input,
// names and flag arguments. Like every helper of the package, those that
// make an R object return it unprotected: the caller protects it on the
// line that receives it and counts it there.
#ifndef KELVO_RESULTS_H
#define KELVO_RESULTS_H

#include "access.h"

namespace kelvo {

// A single 1-based position: integer while it fits, double beyond.
inline SEXP scalar_position(R_xlen_t pos) {
  return pos <= int_max ? Rf_ScalarInteger(static_cast<int>(pos))
                        : Rf_ScalarReal(static_cast<double>(pos));
}

// The position of the hit at 0-based `index`, or the integer 0 when the scan
// found none (index == n).
inline SEXP position_or_zero(R_xlen_t index, R_xlen_t n) {
  return index < n ? scalar_position(index + 1) : Rf_ScalarInteger(0);
}

// Gives `to` the names of `from`, when `from` has any.
inline void copy_names(SEXP from, SEXP to) {
  SEXP names = Rf_getAttrib(from, R_NamesSymbol);
  if (names != R_NilValue) {
    PROTECT(names);
    Rf_setAttrib(to, R_NamesSymbol, names);
    UNPROTECT(1);
  }
}

// First element of a flag argument, read as a 32-bit integer; any non-zero
// value, NA included, counts as set. An empty flag has no first element and
// is refused rather than read past its end.
inline int flag_value(SEXP flag, const char* name) {
  if (Rf_xlength(flag) == 0) Rf_error("'%s' must not be empty.", name);
  return INTEGER(flag)[0];
}


// Positions named after the elements they point at (positions.cpp): names
// `positions` after the names of `input` at those positions, and makes the
// single position of the element at 0-based `index`, named likewise.
void names_at_positions(SEXP input, SEXP positions);
SEXP named_position(SEXP input, R_xlen_t index);

// A new vector of the `count` positions (1-based, ascending) that
// scan(emit) passes to emit, named after `input`: integer when the largest,
// `last`, fits in one (2147483647 at most), double beyond. A scan that
// reported more positions than `count` would be a fault here; the result
// is never written past its end even then.
template <class Scan>
SEXP fill_positions(SEXP input, R_xlen_t count, R_xlen_t last, Scan scan) {
  SEXP result = PROTECT(Rf_allocVector(last > int_max ? REALSXP : INTSXP, count));
  R_xlen_t k = 0;
  if (last > int_max) {
    double* out = REAL(result);
    scan([&](R_xlen_t pos) { if (k < count) out[k++] = static_cast<double>(pos); });
  } else {
    int* out = INTEGER(result);
    scan([&](R_xlen_t pos) { if (k < count) out[k++] = static_cast<int>(pos); });
  }
  if (count > 0) names_at_positions(input, result);
  UNPROTECT(1);
  return result;
}

// The positions (1-based, ascending) of the elements i of n (0-based) for
// which hit(i), named after `input`, as by fill_positions(): the hits are
// counted first, so that they go straight into a result of the right size,
// and nothing past the last one is read again.
template <class Hit>
SEXP positions_where(SEXP input, R_xlen_t n, Hit hit) {
  R_xlen_t count = 0, last = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const bool h = hit(i);
    count += h;
    last = h ? i + 1 : last;
  }
  return fill_positions(input, count, last, [&](auto&& emit) {
    for (R_xlen_t i = 0; i < last; ++i)
      if (hit(i)) emit(i + 1);
  });
}

// The positions (1-based, ascending) that `scan` reports, named after
// `input`, as by fill_positions(). `scan(from, emit)` must call
// emit(position) for every hit at a 0-based index from `from` on, in
// increasing order, and report the same hits each time it is called.
//
// The input is read once as long as the hits are not too many: the first
// ones go to a buffer on the stack, later ones to scratch that grows with
// them, in R raw vectors (so that an error or an interrupt cannot leak them),
// each an eighth of all the hits so far, so that the scratch holds little
// more than the result will. Then the hits are copied into a result of
// exactly the right size and type. Past `most_kept` hits (a megabyte of
// them) the rest are only counted, and a second pass from just after the
// last one kept writes them straight into the result: fresh memory costs a
// page fault per page, and at a high share of hits a second look at the
// input is cheaper than scratch the size of the result.
template <class Pos, class Scan>
SEXP gather_positions_as(SEXP input, Scan scan) {
  constexpr R_xlen_t first_size = 2048, max_chunks = 64;
  constexpr R_xlen_t most_kept = (R_xlen_t(1) << 20) / sizeof(Pos);
  Pos first[first_size];
  R_xlen_t sizes[max_chunks];
  Pos* chunk_at[max_chunks];
  SEXP chunks = R_NilValue;  // made when the stack buffer is full
  PROTECT_INDEX where;
  PROTECT_WITH_INDEX(chunks, &where);
  int count_chunks = 0;
  Pos* cur = first;
  R_xlen_t room = first_size, used = 0, kept = 0, total = 0, last = 0;
  scan(R_xlen_t(0), [&](R_xlen_t pos) {
    ++total;
    last = pos;
    if (kept == most_kept) return;
    if (used == room) {
      room = kept / 8 > 4096 ? kept / 8 : 4096;
      if (room > most_kept - kept) room = most_kept - kept;
      if (chunks == R_NilValue) REPROTECT(chunks = Rf_allocVector(VECSXP, max_chunks), where);
      SEXP more = Rf_allocVector(RAWSXP, room * static_cast<R_xlen_t>(sizeof(Pos)));
      SET_VECTOR_ELT(chunks, count_chunks, more);
      cur = reinterpret_cast<Pos*>(RAW(more));
      chunk_at[count_chunks] = cur;
      sizes[count_chunks++] = room;
      used = 0;
    }
    cur[used++] = static_cast<Pos>(pos);
    ++kept;
  });
  SEXP result = fill_positions(input, total, last, [&](auto&& emit) {
    R_xlen_t left = kept, last_kept = 0;
    auto from_scratch = [&](Pos p) {
      last_kept = static_cast<R_xlen_t>(p);
      emit(last_kept);
    };
    for (R_xlen_t k = 0; k < first_size && left > 0; ++k, --left) from_scratch(first[k]);
    for (int c = 0; c < count_chunks; ++c)
      for (R_xlen_t k = 0; k < sizes[c] && left > 0; ++k, --left) from_scratch(chunk_at[c][k]);
    if (total > kept) scan(last_kept, emit);  // the index just after the last one kept
  });
  UNPROTECT(1);  // chunks: nothing allocates between here and the caller's PROTECT
  return result;
}

template <class Scan>
SEXP gather_positions(SEXP input, Scan scan) {
  if (Rf_xlength(input) <= int_max) return gather_positions_as<int>(input, scan);
  return gather_positions_as<double>(input, scan);  // doubles hold positions exactly to 2^53
}

}  // namespace kelvo

#endif  // KELVO_RESULTS_H
