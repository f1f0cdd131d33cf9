// The encoding marks of strings, which decide whether a string's address is
// R's equality: vectors key strings by address, and so do rows and lists,
// where the marks allow it.
#ifndef KELVO_MARKS_H
#define KELVO_MARKS_H

#include "keys.h"

namespace kelvo {

// The encoding marks of strings, noted one string at a time. Strings are
// keyed on the address of their string object. R keeps one object per text
// and encoding mark in its global string cache, so where no two elements
// can spell the same text under different marks, equal text means the same
// object, and the address is R's equality. That holds when no element is
// in the "bytes" encoding (R compares those by bytes) and every element
// that is not ASCII carries one and the same mark (UTF-8, Latin-1 or none):
// ASCII text is never marked, and R compares a Latin-1 "\u00e9" and a UTF-8
// one, two objects, as equal.
//
// The mark costs R one call; the text is read only where it matters: a
// string without a mark keys by its address whatever its text while no
// other string has a mark, so only strings without one that come after a
// marked one are tested for ASCII, and those before it are tested again
// at the end, by recheck(), if a mark turned up.
//
// Strings made so that addresses are their equality (strings_in_utf8())
// are `trusted`: their marks are not read.
struct string_marks {
  bool utf8 = false, latin1 = false, bytes = false, native = false, trusted = false;
  // Every string without a mark tested for ASCII as it is noted (its text
  // is in the lines its mark was fetched with), so that ascii_only() can
  // be told and nothing is left to recheck(): a lookup's strings.
  bool eager = false;
  R_xlen_t unchecked = 0;  // strings without a mark at positions below this were not tested
  void note(SEXP str, R_xlen_t at) {
    if (trusted || str == NA_STRING) return;
    switch (Rf_getCharCE(str)) {
    case CE_UTF8: utf8 = true; break;
    case CE_LATIN1: latin1 = true; break;
    case CE_BYTES: bytes = true; break;
    default:
      if (!(eager || utf8 || latin1 || bytes)) unchecked = at + 1;
      else if (!ascii(str)) native = true;  // R never marks ASCII text
      break;
    }
  }
  // Eager: whether every string noted is ASCII (or NA). Text equal to
  // ASCII text is ASCII, and R keeps one string object per ASCII text, so
  // a string whose address is none of these is equal to none of them,
  // whatever its mark.
  bool ascii_only() const { return eager && !(utf8 || latin1 || bytes || native); }
  // Whether strings passed over before the first mark must be tested.
  bool owes_recheck() const { return unchecked > 0 && (utf8 || latin1) && address_is_equality(); }
  static bool native_text(SEXP str) { return str != NA_STRING && Rf_getCharCE(str) == CE_NATIVE && !ascii(str); }
  // The strings without a mark among the first `unchecked` of x, tested now
  // that a mark was seen.
  void recheck(SEXP x) {
    if (!owes_recheck()) return;
    for_blocks<STRSXP>(x, unchecked, [&](const SEXP* p, R_xlen_t, R_xlen_t len) {
      for (R_xlen_t i = 0; i < len && !native; ++i) native = native_text(p[i]);
      return !native;
    });
    unchecked = 0;
  }
  // Short text is read up to the NUL that ends it (R's strings hold no
  // other), which spares asking R for its length; longer text eight bytes
  // at a time.
  static bool ascii(SEXP str) {
    const char* c = R_CHAR(str);
    unsigned first = 0;
    int k = 0;
    for (; k < 16; ++k) {
      if (c[k] == 0) return (first & 0x80) == 0;
      first |= static_cast<unsigned char>(c[k]);
    }
    if ((first & 0x80) != 0) return false;
    const int len = LENGTH(str);
    std::uint64_t high = 0;
    for (; k + 8 <= len; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, c + k, 8);
      high |= w;
    }
    for (; k < len; ++k) high |= static_cast<unsigned char>(c[k]);
    return (high & 0x8080808080808080u) == 0;
  }
  bool address_is_equality() const {
    return trusted || (!bytes && int(utf8) + int(latin1) + int(native) <= 1);
  }
};

// Whether the strings of every string vector that each(f) hands to f can be
// keyed by their addresses (string_marks), read in order, a little ahead.
// A string met lately is not looked at again: a small table by address
// remembers the last string of each of its slots, so a column of few
// distinct strings (categories, letters) has each read about once. The
// table has 256 slots for fewer than 4096 strings in all (`count`), 4096
// beyond, where keys of some thousands of values would miss the smaller
// one on nearly every element, each miss a call to R for the mark.
// visit(i, string) is called for every element of the first walk, i
// counting the elements over all the vectors (a caller's own work on the
// strings, done in the same walk).
struct no_visit {
  void operator()(R_xlen_t, SEXP) const {}
};

template <class Each, class Visit = no_visit>
bool strings_keyed_by_address(Each each, R_xlen_t count, Visit visit = {}) {
  string_marks marks;
  constexpr R_xlen_t ahead = 16;
  constexpr int most_recent_bits = 12;
  const int recent_bits = count >= (R_xlen_t(1) << most_recent_bits) ? most_recent_bits : 8;
  SEXP recent[1 << most_recent_bits];
  // Calls look(string) for each string not met lately; false when it does.
  R_xlen_t done = 0;  // elements of the vectors before this one
  auto walk = [&](auto look, bool visiting) {
    for (int k = 0; k < (1 << recent_bits); ++k) recent[k] = nullptr;
    done = 0;
    return each([&](SEXP x) {
      const R_xlen_t len_x = Rf_xlength(x);
      const bool whole = for_blocks<STRSXP>(x, len_x, [&](const SEXP* p, R_xlen_t start, R_xlen_t len) {
        for (R_xlen_t i = 0; i < len; ++i) {
          if (visiting) visit(done + start + i, p[i]);
          if (i + ahead < len) prefetch(p[i + ahead]);
          const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p[i]));
          SEXP& last = recent[hash_of(address) >> (64 - recent_bits)];
          if (last == p[i]) continue;
          last = p[i];
          if (!look(p[i])) return false;
        }
        return true;
      });
      done += len_x;
      return whole;
    });
  };
  R_xlen_t at = 0;  // strings noted, over all the vectors
  if (!walk(
          [&](SEXP str) {
            marks.note(str, at++);
            return marks.address_is_equality();
          },
          true))
    return false;
  return !marks.owes_recheck() || walk([&](SEXP str) { return !string_marks::native_text(str); }, false);
}

// The strings of x (n of them) as a new vector whose addresses are R's
// equality: the text that is neither ASCII nor in the "bytes" encoding in
// UTF-8, so that equal text is one string object (R keeps one per text and
// mark; ASCII is never marked, and "bytes" strings equal only each other,
// by their bytes). The caller protects it.
inline SEXP strings_in_utf8(SEXP x, R_xlen_t n) {
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  // A string met lately is not translated again: a small table by address
  // keeps the last string of each slot and what it became, so that a
  // vector of few distinct strings is translated about once a string.
  constexpr int recent_bits = 12;
  SEXP from[1 << recent_bits], to[1 << recent_bits];
  for (int k = 0; k < (1 << recent_bits); ++k) from[k] = nullptr;
  interrupt_clock clock{check_every_costly};
  for (R_xlen_t i = 0; i < n; ++i) {
    clock.tick(1);
    SEXP s = STRING_ELT(x, i);
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(s));
    const std::uint64_t k = hash_of(address) >> (64 - recent_bits);
    if (from[k] != s) {
      from[k] = s;
      to[k] = s;
      if (s != NA_STRING && Rf_getCharCE(s) != CE_UTF8 && Rf_getCharCE(s) != CE_BYTES && !string_marks::ascii(s)) {
        const void* vmax = vmaxget();
        to[k] = Rf_mkCharCE(Rf_translateCharUTF8(s), CE_UTF8);
        vmaxset(vmax);
      }
    }
    // (A translated string is kept by the vector from here on.)
    SET_STRING_ELT(out, i, to[k]);
  }
  UNPROTECT(1);
  return out;
}

}  // namespace kelvo

#endif  // KELVO_MARKS_H
