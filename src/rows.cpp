// Rows of data frames and elements of plain lists, compared as R compares
// them: rows by R's duplicated() method for data frames, element by element
// along the row with identical(), each column under the equality of its type
// (keys.h); list elements with identical() as well, by type, length and
// values. Each row or element gets a 32-bit hash, and those with equal
// hashes are compared in full. A column (or element) is read through its
// data pointer, or an element at a time when it has none (lazy ALTREP).
#include "rows.h"

#include "marks.h"

using namespace kelvo;

namespace {

// The kind of a string column taken in UTF-8 while the rows are hashed
// (strings_in_utf8()), hashed by address without its marks read again.
constexpr int utf8_strings = -STRSXP;

// Whether two R objects are equal as R's duplicated() compares the
// elements of a list.
inline bool identical(SEXP a, SEXP b) { return a == b || R_compute_identical(a, b, 0); }

// Calls f(kind), the column's kind as a compile-time constant.
template <int RTYPE> using kind_t = std::integral_constant<int, RTYPE>;

template <class F>
inline bool with_kind(int kind, F&& f) {
  switch (kind) {
  case LGLSXP: return f(kind_t<LGLSXP>());
  case INTSXP: return f(kind_t<INTSXP>());
  case REALSXP: return f(kind_t<REALSXP>());
  case INT64SXP: return f(kind_t<INT64SXP>());
  case CPLXSXP: return f(kind_t<CPLXSXP>());
  case STRSXP: return f(kind_t<STRSXP>());
  default: return f(kind_t<RAWSXP>());
  }
}

inline int element_width(int kind) {
  switch (kind) {
  case REALSXP: case INT64SXP: return 8;
  case STRSXP: return static_cast<int>(sizeof(SEXP));
  case CPLXSXP: return 16;
  case RAWSXP: return 1;
  default: return 4;
  }
}

// Whether elements a and b of a column are equal under the column's key
// (row_keys), told by their keys. Out of line, so that the comparison of
// equal bits below stays small enough to be inlined into the probe.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool same_keys(const column& c, R_xlen_t a, R_xlen_t b) {
  return with_kind(c.kind, [&](auto kind) {
    constexpr int RTYPE = decltype(kind)::value;
    const element_keys<RTYPE, row_keys> key(c.x, c.data);
    return key(a) == key(b);
  });
}

// Whether elements a and b of a column are equal. The same bits are the
// same key, so equal bits decide at once, without the key's folds (-0,
// NaN payloads); different bits are told by the keys. Rows of a frame of
// few distinct rows are nearly all compared, and nearly all equal.
template <class Word>
inline bool same_bits(const char* d, R_xlen_t a, R_xlen_t b) {
  Word u, v;
  std::memcpy(&u, d + sizeof(Word) * a, sizeof(Word));
  std::memcpy(&v, d + sizeof(Word) * b, sizeof(Word));
  return u == v;
}
inline bool same_element(const column& c, R_xlen_t a, R_xlen_t b) {
  if (c.kind == VECSXP) return identical(VECTOR_ELT(c.x, a), VECTOR_ELT(c.x, b));
  const char* d = static_cast<const char*>(c.data);
  if (c.width == 8 ? same_bits<std::uint64_t>(d, a, b) : c.width == 4 && same_bits<std::uint32_t>(d, a, b)) return true;
  return same_keys(c, a, b);
}

// A 32-bit hash with the key of v folded in.
template <class T>
inline std::uint32_t fold(std::uint32_t h, T v) {
  return (h ^ static_cast<std::uint32_t>(hash_of(row_key(v)) >> 32)) * 0x9E3779B1u;
}

// Folds each element's key into its row's hash, a column at a time.
template <int RTYPE>
void hash_column(SEXP x, R_xlen_t n, std::uint32_t* h) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t start, R_xlen_t len) {
    std::uint32_t* r = h + start;
    for (R_xlen_t i = 0; i < len; ++i) r[i] = fold(r[i], p[i]);
    return true;
  });
}

// Folds the keys of all the elements of x, in order, into h.
template <int RTYPE>
std::uint32_t hash_values(SEXP x, R_xlen_t n, std::uint32_t h) {
  for_blocks<RTYPE>(x, n, [&](const elt_t<RTYPE>* p, R_xlen_t, R_xlen_t len) {
    for (R_xlen_t i = 0; i < len; ++i) h = fold(h, p[i]);
    return true;
  });
  return h;
}

// A 32-bit hash of a string's text in UTF-8 (its bytes, for a string in
// the "bytes" encoding), so that equal text under different marks hashes
// alike. Only text that is neither ASCII nor in UTF-8 is translated, its
// memory given back at once.
std::uint32_t text_hash(SEXP str) {
  if (str == NA_STRING) return 0x5bd1e995u;
  const void* vmax = vmaxget();
  const char* c = Rf_getCharCE(str) == CE_BYTES || string_marks::ascii(str) ? R_CHAR(str) : Rf_translateCharUTF8(str);
  std::uint64_t h = 0xcbf29ce484222325u;
  for (; *c != 0; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001b3u;
  vmaxset(vmax);
  return static_cast<std::uint32_t>(hash_of(h) >> 32);
}

// A 32-bit hash of an R object that identical() cannot tell apart from
// its equals, as R's duplicated() hashes the elements of a list: its type,
// its length and its contents, nested lists included; attributes are left
// to the comparison. Environments by address, as identical() compares
// them; other objects (functions, calls) by their type and length alone.
std::uint32_t object_hash(SEXP e) {
  const R_xlen_t len = Rf_xlength(e);
  std::uint32_t h = static_cast<std::uint32_t>(hash_of(static_cast<std::uint64_t>(TYPEOF(e)) << 48 ^ len) >> 32);
  switch (TYPEOF(e)) {
  case LGLSXP: return hash_values<LGLSXP>(e, len, h);
  case INTSXP: return hash_values<INTSXP>(e, len, h);
  case REALSXP: return hash_values<REALSXP>(e, len, h);
  case CPLXSXP: return hash_values<CPLXSXP>(e, len, h);
  case RAWSXP: return hash_values<RAWSXP>(e, len, h);
  case STRSXP:
    for (R_xlen_t i = 0; i < len; ++i) h = (h ^ text_hash(STRING_ELT(e, i))) * 0x9E3779B1u;
    return h;
  case VECSXP: case EXPRSXP:
    R_CheckStack();
    for (R_xlen_t i = 0; i < len; ++i) h = (h ^ object_hash(VECTOR_ELT(e, i))) * 0x9E3779B1u;
    return h;
  case ENVSXP: return fold(h, e);
  default: return h;
  }
}


// The kind a column is keyed by (kind_of()), or 0 when its rows cannot be
// compared here: a column of another length or with a dim, or one of
// another type (strings are told as they are hashed, hashed_rows()). A
// factor is
// compared by its codes, as R's method compares it; an integer64 by its 64
// bits.
int column_kind(SEXP c, R_xlen_t n) {
  if (Rf_xlength(c) != n || Rf_getAttrib(c, R_DimSymbol) != R_NilValue) return 0;
  const int kind = kind_of(c);
  switch (kind) {
  case LGLSXP: case INTSXP: case REALSXP: case INT64SXP: case CPLXSXP: case RAWSXP: return kind;
  case STRSXP: return STRSXP;  // whether by address: told as the column is hashed
  // A list column, its elements compared whole; a list with another class
  // (a data frame, a POSIXlt, a record) holds its rows otherwise.
  case VECSXP: return !Rf_isObject(c) || (Rf_inherits(c, "AsIs") && !Rf_isFrame(c)) ? VECSXP : 0;
  default: return 0;
  }
}


// Rows of logical, integer (factor) and raw columns (or columns coded as
// integers: strategy.cpp) whose ranges multiply to less than `limit` get
// an exact key each instead of a hash: the row's values as digits of a
// mixed radix, NA the digit 0 of its column. Equal keys are then equal
// rows, as for a vector, and narrow keys are counted rather than hashed.
// Keys below 2^31 are an integer vector, others 64-bit integers in a
// double vector; R_NilValue when some column is of another type or the
// ranges are too wide.
template <class Key>
SEXP row_keys_of(const column* cols, R_xlen_t ncol, R_xlen_t n, std::int64_t limit, std::int64_t* largest) {
  // Before any column is read in full: every column must be of these types,
  // and the ranges of 64 elements of each, spread over it, must not
  // already multiply past the limit.
  double least = 1;
  for (R_xlen_t j = 0; j < ncol; ++j) {
    if (cols[j].codes > 0) {
      least *= double(cols[j].codes) + 1;
    } else if (cols[j].kind == RAWSXP) {
      least *= 257;
    } else if (cols[j].kind == LGLSXP || cols[j].kind == INTSXP) {
      int lo = 2147483647, hi = -2147483647;
      for (R_xlen_t k = 0; k < 64; ++k) {
        const int v = INTEGER_ELT(cols[j].x, k * (n - 1) / 63);
        if (v == NA_INTEGER) continue;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
      least *= lo > hi ? 2 : double(hi) - lo + 2;
    } else {
      return R_NilValue;
    }
    if (least > static_cast<double>(limit)) return R_NilValue;
  }
  int* lows = reinterpret_cast<int*>(R_alloc(ncol, sizeof(int)));
  Key* strides = reinterpret_cast<Key*>(R_alloc(ncol, sizeof(Key)));
  std::int64_t stride = 1;
  for (R_xlen_t j = 0; j < ncol; ++j) {
    int lo = 0, hi = 255;
    if (cols[j].codes > 0) {
      lo = 1;
      hi = cols[j].codes;
    } else if (cols[j].kind != RAWSXP) {
      int_range(cols[j].x, n, INT64_MAX, &lo, &hi);
      if (lo > hi) lo = hi = 0;  // only NA
    }
    lows[j] = lo;
    strides[j] = static_cast<Key>(stride);
    const std::int64_t digits = std::int64_t(hi) - lo + 2;
    if (stride > limit / digits) return R_NilValue;
    stride *= digits;
  }
  *largest = stride - 1;
  SEXP out = PROTECT(Rf_allocVector(sizeof(Key) == 4 ? INTSXP : REALSXP, n));
  Key* keys;
  if constexpr (sizeof(Key) == 4) keys = reinterpret_cast<Key*>(INTEGER(out));
  else keys = reinterpret_cast<Key*>(REAL(out));
  // In unsigned arithmetic, a digit a multiply and a select; the first
  // column is written, the others added.
  for (R_xlen_t j = 0; j < ncol; ++j) {
    const std::uint32_t lo = static_cast<std::uint32_t>(lows[j]);
    const Key st = strides[j];
    if (cols[j].kind == RAWSXP) {
      for_blocks<RAWSXP>(cols[j].x, n, [&](const Rbyte* p, R_xlen_t start, R_xlen_t len) {
        Key* k = keys + start;
        if (j == 0) for (R_xlen_t i = 0; i < len; ++i) k[i] = static_cast<Key>(p[i] + 1) * st;
        else for (R_xlen_t i = 0; i < len; ++i) k[i] += static_cast<Key>(p[i] + 1) * st;
        return true;
      });
    } else {
      for_blocks<INTSXP>(cols[j].x, n, [&](const int* p, R_xlen_t start, R_xlen_t len) {
        Key* k = keys + start;
        auto digit = [lo, st](int v) -> Key {
          return v == NA_INTEGER ? 0 : static_cast<Key>(static_cast<std::uint32_t>(v) - lo + 1) * st;
        };
        if (j == 0) for (R_xlen_t i = 0; i < len; ++i) k[i] = digit(p[i]);
        else for (R_xlen_t i = 0; i < len; ++i) k[i] += digit(p[i]);
        return true;
      });
    }
  }
  UNPROTECT(1);
  return out;
}

}  // namespace

bool kelvo::columns_of(SEXP x, frame_columns* f) {
  if (TYPEOF(x) != VECSXP || Rf_xlength(x) < 2) return false;
  const R_xlen_t n = Rf_xlength(VECTOR_ELT(x, 0)), ncol = Rf_xlength(x);
  if (n > int_max) return false;
  column* cols = reinterpret_cast<column*>(R_alloc(ncol, sizeof(column)));
  bool in_memory = true;
  for (R_xlen_t j = 0; j < ncol; ++j) {
    SEXP c = VECTOR_ELT(x, j);
    const int kind = column_kind(c, n);
    if (kind == 0) return false;
    cols[j] = {kind, c, kind == VECSXP ? nullptr : DATAPTR_OR_NULL(c), 0, 0};
    if (cols[j].data != nullptr) cols[j].width = element_width(cols[j].kind);
    in_memory = in_memory && cols[j].data != nullptr;
  }
  *f = {cols, ncol, n, in_memory};
  return true;
}

SEXP kelvo::exact_row_keys(const frame_columns& f, bool wide, std::int64_t* largest) {
  if (f.n == 0) return R_NilValue;
  return wide ? row_keys_of<std::uint64_t>(f.cols, f.ncol, f.n, std::int64_t(1) << 62, largest)
              : row_keys_of<std::uint32_t>(f.cols, f.ncol, f.n, int_max, largest);
}

bool kelvo::list_answers(SEXP x, R_xlen_t n, int* out, const engine_config& config, answer asked, outcome& done) {
  if (n > int_max) return false;
  // Elements that are NULL or atomic vectors without attributes, whose
  // strings' addresses are R's equality, are hashed and compared by their
  // keys; any others (attributes, lists, classes, strings in several
  // encodings) as R's duplicated() takes the elements of a list: hashed
  // whole (object_hash()) and compared by identical().
  bool strings = false, keyed = true;
  interrupt_clock clock{check_every_costly};
  for (R_xlen_t i = 0; i < n && keyed; ++i) {
    clock.tick(1);
    SEXP e = VECTOR_ELT(x, i);
    switch (TYPEOF(e)) {
    case NILSXP: break;
    case STRSXP: strings = true; [[fallthrough]];
    case LGLSXP: case INTSXP: case REALSXP: case CPLXSXP: case RAWSXP: keyed = !has_attributes(e); break;
    default: keyed = false; break;
    }
  }
  if (keyed && strings)
    keyed = strings_keyed_by_address([&](auto f) {
      for (R_xlen_t i = 0; i < n; ++i) {
        SEXP e = VECTOR_ELT(x, i);
        if (TYPEOF(e) == STRSXP && !f(e)) return false;
      }
      return true;
    }, n);
  SEXP hashes = PROTECT(Rf_allocVector(INTSXP, n));
  std::uint32_t* h = reinterpret_cast<std::uint32_t*>(INTEGER(hashes));
  // (VECTOR_ELT() is R's: the comparisons stay on the calling thread)
  if (!keyed) {
    for (R_xlen_t i = 0; i < n; ++i) {
      clock.tick(1);
      h[i] = object_hash(VECTOR_ELT(x, i));
    }
    auto same_object = [&](R_xlen_t a, R_xlen_t b) { return identical(VECTOR_ELT(x, a), VECTOR_ELT(x, b)); };
    hashed<INTSXP>(hashes, n, out, config, asked, done, same_object, false);
    UNPROTECT(1);
    return true;
  }
  // Type and length start each hash, the values follow.
  for (R_xlen_t i = 0; i < n; ++i) {
    clock.tick(1);
    SEXP e = VECTOR_ELT(x, i);
    const R_xlen_t len = Rf_xlength(e);
    h[i] = static_cast<std::uint32_t>(hash_of(static_cast<std::uint64_t>(TYPEOF(e)) << 48 ^ len) >> 32);
    if (TYPEOF(e) != NILSXP)
      with_kind(TYPEOF(e), [&](auto kind) {
        h[i] = hash_values<decltype(kind)::value>(e, len, h[i]);
        return true;
      });
  }
  auto same_element = [&](R_xlen_t a, R_xlen_t b) {
    SEXP ea = VECTOR_ELT(x, a), eb = VECTOR_ELT(x, b);
    const R_xlen_t len = Rf_xlength(ea);
    if (TYPEOF(ea) != TYPEOF(eb) || len != Rf_xlength(eb)) return false;
    if (TYPEOF(ea) == NILSXP) return true;
    return with_kind(TYPEOF(ea), [&](auto kind) {
      constexpr int RTYPE = decltype(kind)::value;
      const element_keys<RTYPE, row_keys> ka(ea), kb(eb);
      for (R_xlen_t k = 0; k < len; ++k)
        if (!(ka(k) == kb(k))) return false;
      return true;
    });
  };
  hashed<INTSXP>(hashes, n, out, config, asked, done, same_element, false);
  UNPROTECT(1);
  return true;
}

// Beyond the answers, one 32-bit hash per row and the table.
void kelvo::hashed_rows(frame_columns f, int* out, const engine_config& config, answer asked, outcome& done) {
  const int bits = config.knobs.row_hash_bits;
  const R_xlen_t n = f.n, ncol = f.ncol;
  if (n == 0) return;
  // The columns as this pass takes them (a string column may become its
  // text in UTF-8).
  column* cols = reinterpret_cast<column*>(R_alloc(ncol, sizeof(column)));
  std::memcpy(cols, f.cols, ncol * sizeof(column));
  int nprot = 0;
  SEXP hashes = PROTECT(Rf_allocVector(INTSXP, n));
  ++nprot;
  std::uint32_t* h = reinterpret_cast<std::uint32_t*>(INTEGER(hashes));
  std::memset(h, 0, n * sizeof *h);
  // A string column is hashed by its addresses in the walk that reads the
  // marks of its strings, which say whether addresses are R's equality.
  // Where they are not, the column is taken in UTF-8 (strings_in_utf8()),
  // whose addresses are, and the rows hashed again.
  for (R_xlen_t j = 0; j < ncol; ++j) {
    if (cols[j].kind == STRSXP) {
      const bool by_address = strings_keyed_by_address([&](auto g) { return g(cols[j].x); }, n,
                                                        [&](R_xlen_t i, SEXP str) { h[i] = fold(h[i], str); });
      if (!by_address) {
        cols[j].x = PROTECT(strings_in_utf8(cols[j].x, n));
        ++nprot;
        cols[j].data = DATAPTR_OR_NULL(cols[j].x);
        cols[j].kind = utf8_strings;
        std::memset(h, 0, n * sizeof *h);
        j = -1;  // from the first column again
      }
      continue;
    }
    if (cols[j].kind == utf8_strings) {
      for (R_xlen_t i = 0; i < n; ++i) h[i] = fold(h[i], STRING_ELT(cols[j].x, i));
    } else if (cols[j].kind == VECSXP) {
      interrupt_clock clock{check_every_costly};
      for (R_xlen_t i = 0; i < n; ++i) {
        clock.tick(1);
        h[i] = (h[i] ^ object_hash(VECTOR_ELT(cols[j].x, i))) * 0x9E3779B1u;
      }
    } else {
      with_kind(cols[j].kind, [&](auto kind) { hash_column<decltype(kind)::value>(cols[j].x, n, h); return true; });
    }
  }
  for (R_xlen_t j = 0; j < ncol; ++j) cols[j].kind = cols[j].kind == utf8_strings ? STRSXP : cols[j].kind;
  if (bits < 32)
    for (R_xlen_t i = 0; i < n; ++i) h[i] &= (std::uint32_t(1) << (bits > 0 ? bits : 0)) - 1;
  // Rows with equal hashes are compared column by column.
  auto same_row = [&](R_xlen_t a, R_xlen_t b) {
    for (R_xlen_t j = 0; j < ncol; ++j)
      if (!same_element(cols[j], a, b)) return false;
    return true;
  };
  hashed<INTSXP>(hashes, n, out, config, asked, done, same_row, f.in_memory);
  UNPROTECT(nprot);
}
