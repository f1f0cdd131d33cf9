// Strings: the first empty or blank element, and one leading or trailing
// copy of an affix removed from each element, compared as UTF-8 bytes.
#include "kelvo.h"

using namespace kelvo;

namespace {

void check_character(SEXP x) {
  if (TYPEOF(x) != STRSXP) Rf_error("Input must be a character vector");
}

// Blank: only tab, line feed, carriage return and space. Vertical tab, form
// feed and every byte from 128 up (a no-break space included) are not.
inline bool whitespace_byte(unsigned char c) {
  return c <= 32 && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

bool blank(SEXP s, bool empty_counts) {
  if (s == NA_STRING) return false;
  const unsigned char* c = reinterpret_cast<const unsigned char*>(R_CHAR(s));
  if (*c == 0) return empty_counts;
  while (whitespace_byte(*c)) ++c;
  return *c == 0;
}

struct affix_kind {
  bool suffix;
  const char* type_message;
  const char* length_message;
  const char* na_message;
};

constexpr affix_kind prefix_kind{false, "Both 'x' and 'prefix' must be character vectors.",
                                 "Prefix must be a character vector of length 1.",
                                 "Prefix cannot be NA."};
constexpr affix_kind suffix_kind{true, "Both 'x' and 'suffix' must be character vectors.",
                                 "Suffix must be a character vector of length 1.",
                                 "Suffix cannot be NA."};

// Strings in the "bytes" encoding have no text to compare, and R refuses to
// translate them; the refusal names the argument that holds them and what
// to do, where R's own would name neither.
void refuse_bytes(SEXP s, const char* arg) {
  if (Rf_getCharCE(s) == CE_BYTES)
    Rf_error("'%s' holds strings in the \"bytes\" encoding, which have no text to compare: "
             "declare their encoding with Encoding() or convert them with iconv() first.", arg);
}

// Removes one leading (or trailing) copy of the affix from each element,
// comparing the UTF-8 bytes of both. Unchanged elements are the very strings
// of x; a trimmed one is a new string, marked as UTF-8 so that it keeps its
// meaning whatever the session's native encoding. With nothing that could
// change (x empty, affix empty), x itself comes back.
SEXP remove_affix(SEXP x, SEXP affix, const affix_kind& kind) {
  if (!Rf_isString(x) || !Rf_isString(affix)) Rf_error("%s", kind.type_message);
  if (Rf_xlength(affix) != 1) Rf_error("%s", kind.length_message);
  SEXP a = STRING_ELT(affix, 0);
  if (a == NA_STRING) Rf_error("%s", kind.na_message);
  R_xlen_t n = Rf_xlength(x);
  if (n == 0 || LENGTH(a) == 0) return x;

  refuse_bytes(a, kind.suffix ? "suffix" : "prefix");
  const char* a_bytes = Rf_translateCharUTF8(a);
  const int a_len = static_cast<int>(std::strlen(a_bytes));
  SEXP result = PROTECT(Rf_allocVector(STRSXP, n));
  constexpr R_xlen_t ahead = 16;
  const SEXP* xs = static_cast<const SEXP*>(DATAPTR_OR_NULL(x));
  // The answers for recent input strings, by address: a vector of few
  // distinct strings asks the same question many times, and each trimmed
  // answer would otherwise cost a look-up in R's string cache. The answers
  // kept are all in the result, so the collector keeps them too.
  // Sized to the vector up to 4096 answers, so that a short vector does not
  // pay for clearing a large table.
  constexpr std::size_t most_recent = 4096;
  struct answer {
    SEXP in, out;
  };
  std::size_t recent_size = 16;
  while (recent_size < most_recent && static_cast<R_xlen_t>(recent_size) < n) recent_size *= 2;
  answer* recent = reinterpret_cast<answer*>(R_alloc(recent_size, sizeof(answer)));
  std::memset(static_cast<void*>(recent), 0, recent_size * sizeof(answer));
  interrupt_clock clock{check_every_costly};
  for (R_xlen_t i = 0; i < n; ++i) {
    clock.tick(1);
    if (xs != nullptr && i + ahead < n) prefetch(xs[i + ahead]);
    SEXP s = STRING_ELT(x, i);
    answer& seen = recent[(reinterpret_cast<std::uintptr_t>(s) >> 5) & (recent_size - 1)];
    if (seen.in == s) {
      SET_STRING_ELT(result, i, seen.out);
      continue;
    }
    SEXP out = s;
    if (s != NA_STRING) {
      // Translations live on R's transient stack; release each one so a long
      // vector of non-UTF-8 strings does not pile them up. UTF-8 and ASCII
      // strings come back untranslated, with their stored length.
      refuse_bytes(s, "x");
      const void* vmax = vmaxget();
      const char* bytes = Rf_translateCharUTF8(s);
      const int len = bytes == R_CHAR(s) ? LENGTH(s) : static_cast<int>(std::strlen(bytes));
      if (a_len <= len) {
        const char* tail = bytes + len - a_len;
        if (!kind.suffix && std::strncmp(bytes, a_bytes, a_len) == 0)
          out = Rf_mkCharLenCE(bytes + a_len, len - a_len, CE_UTF8);
        else if (kind.suffix && std::strncmp(tail, a_bytes, a_len) == 0)
          out = Rf_mkCharLenCE(bytes, len - a_len, CE_UTF8);
      }
      vmaxset(vmax);
    }
    SET_STRING_ELT(result, i, out);
    seen = {s, out};
  }
  UNPROTECT(1);
  return result;
}

}  // namespace

extern "C" SEXP C_anyZchar(SEXP x) {
  check_character(x);
  R_xlen_t n = Rf_xlength(x);
  // R makes every string through its global cache (mkCharLenCE), where a
  // zero-length request is ASCII and so falls back to the native encoding,
  // whatever encoding was asked for, and finds the one empty string object
  // R made at start-up, R_BlankString; a package cannot make a string outside
  // the cache. So an element is empty exactly when it is R_BlankString, and
  // the scan compares pointers without reading the strings. (NA_STRING holds
  // the two bytes "NA".)
  const SEXP blank_string = R_BlankString;
  return position_or_zero(first_index<STRSXP>(x, n, [=](SEXP s) { return s == blank_string; }), n);
}

extern "C" SEXP C_anyWS(SEXP x, SEXP zchar) {
  check_character(x);
  if (TYPEOF(zchar) != LGLSXP || Rf_length(zchar) != 1 || LOGICAL_ELT(zchar, 0) == NA_LOGICAL)
    Rf_error("'zchar' must be TRUE or FALSE");
  const bool empty_counts = LOGICAL_ELT(zchar, 0) != 0;
  R_xlen_t n = Rf_xlength(x);
  return position_or_zero(first_index<STRSXP, true>(x, n, [=](SEXP s) { return blank(s, empty_counts); }), n);
}

extern "C" SEXP C_rm_prefix(SEXP x, SEXP prefix) { return remove_affix(x, prefix, prefix_kind); }

extern "C" SEXP C_rm_suffix(SEXP x, SEXP suffix) { return remove_affix(x, suffix, suffix_kind); }

// rm_prefix() or rm_suffix() (`suffix` TRUE) of strings without attributes
// and one string that is not NA, which is all that most calls give: the
// trimmed strings; NULL for anything else, which the R function checks and
// shapes itself. Its checks cost a short call nothing beside R's own.
extern "C" SEXP C_trimmed_plain(SEXP x, SEXP affix, SEXP suffix) {
  if (TYPEOF(x) != STRSXP || has_attributes(x) || TYPEOF(affix) != STRSXP || XLENGTH(affix) != 1 ||
      STRING_ELT(affix, 0) == NA_STRING)
    return R_NilValue;
  return remove_affix(x, affix, LOGICAL_ELT(suffix, 0) == TRUE ? suffix_kind : prefix_kind);
}
