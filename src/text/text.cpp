/*
 * Handles UTF-8 decoding, validation, repair and encoding, character counting and UTF-16
 * conversion, and passes normalisation, case mapping and character properties to ICU. Every
 * decoding step goes through next_char, which falls back to detail::next_char_general for
 * sequences it does not decode itself. Each ill-formed sequence is read as one REPLACEMENT
 * character, so later conversions never see bad bytes. The NFC and NFD normalisers are fetched
 * once and shared; ICU failures are thrown as InternalFault. UTF-8 texts longer than PIECE_SIZE
 * bytes are normalised or case-mapped in pieces cut where no rule of the operation reaches across,
 * and the pieces' outputs are appended in order.
 */
#include "text.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace zvn_text {

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
constexpr bool is_cont(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// ICU turns an out-of-range value into an empty string and keeps a lone
// surrogate: neither is a character, so each is answered as itself.
constexpr bool is_scalar(char32_t c) noexcept { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The function-local static is set up once, even under concurrent first calls; if the lambda
// throws, the next call tries again. The instance belongs to ICU and is never deleted here.
const icu::Normalizer2& nfc_instance() {
  static const icu::Normalizer2* n = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* p = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || p == nullptr) throw InternalFault("ICU NFC unavailable");
    return p;
  }();
  return *n;
}

const icu::Normalizer2& nfd_instance() {
  static const icu::Normalizer2* n = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* p = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || p == nullptr) throw InternalFault("ICU NFD unavailable");
    return p;
  }();
  return *n;
}

// to_utf16 decodes with next_char, so ill-formed bytes arrive in ICU as U+FFFD.
icu::UnicodeString to_icu(std::string_view s) {
  const std::u16string u = to_utf16(s);
  return icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
}

// Supplementary characters become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, which gives
// D83D and DE00. Lone surrogates and values above U+10FFFF become U+FFFD.
icu::UnicodeString to_icu(std::u32string_view s) {
  std::u16string u;
  u.reserve(s.size());
  for (char32_t c : s) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      u.push_back((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? char16_t{0xFFFD} : static_cast<char16_t>(c));
    }
  }
  return icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
}

icu::UnicodeString to_icu(char32_t c) { return icu::UnicodeString(static_cast<UChar32>(c)); }

// char32At gives an unpaired surrogate as itself, and U16_LENGTH then steps one unit, or two for a
// pair.
std::u32string from_icu32(const icu::UnicodeString& u) {
  std::u32string out;
  out.reserve(static_cast<std::size_t>(u.length()));
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

icu::UnicodeString normalize(const icu::Normalizer2& n, const icu::UnicodeString& in) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = n.normalize(in, status);
  if (U_FAILURE(status)) throw InternalFault("ICU normalisation failed");
  return out;
}

}  // namespace

// ---- UTF-8 -------------------------------------------------------------

char32_t detail::next_char_general(std::string_view s, std::size_t& pos) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  const unsigned char b0 = p[pos];
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // Lead byte: number of continuation bytes and the range allowed for the
  // first one (which rules out overlongs, surrogates and > U+10FFFF).
  std::size_t need;
  // Allowed range of the first continuation byte; every later continuation byte only has to match
  // 10xxxxxx.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t c;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    // E0 needs A0..BF to rule out overlong three-byte forms, and ED is capped at 9F to rule out
    // the surrogates D800..DFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    // F0 needs 90 or more to rule out overlong four-byte forms, and F4 is capped at 8F so nothing
    // exceeds U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // Stray continuation bytes, the overlong leads C0 and C1, and F5..FF each use up exactly one
    // byte.
    ++pos;
    return REPLACEMENT;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < need; ++k, ++i) {
    // A sequence cut off by the end of the text uses up all of its remaining bytes, so pos ends at
    // n.
    if (i >= n) {
      pos = i;
      return REPLACEMENT;
    }
    const unsigned char b = p[i];
    if (k == 0 ? (b < lo || b > hi) : !is_cont(b)) {
      pos = i;  // the offending byte starts the next sequence
      return REPLACEMENT;
    }
    // Each continuation byte adds six bits below those gathered so far.
    c = (c << 6) | (b & 0x3F);
  }
  pos = i;
  return c;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  // Every character takes at least one byte, so the byte count is an upper bound on the
  // characters.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(next_char(s, pos));
  return out;
}

bool is_valid_utf8(std::string_view s) noexcept {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Runs of ASCII are the bulk of most texts: skip them eight bytes at a time.
    while (pos + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      // Any byte with its high bit set ends the fast path, and decoding resumes one character at a
      // time.
      if (word & 0x8080808080808080ULL) break;
      pos += 8;
    }
    if (pos >= s.size()) break;
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    // A decoding error always stops within two bytes after an EF lead, so a three-byte result led
    // by EF can only be a literal U+FFFD. An error after an F0..F4 lead can also be three bytes
    // long, but its lead is not EF.
    if (next_char(s, pos) == REPLACEMENT) {
      // A literal U+FFFD is three bytes EF BF BD; a replacement is not.
      if (pos - start != 3 || static_cast<unsigned char>(s[start]) != 0xEF) return false;
    }
  }
  return true;
}

std::string sanitize_utf8(std::string_view s) {
  // Valid text is copied unchanged. Otherwise each ill-formed sequence grows into the three bytes
  // of U+FFFD, which is why extra room is reserved.
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t pos = 0;
  while (pos < s.size()) append_utf8(out, next_char(s, pos));
  return out;
}

std::string encode_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

namespace {

// Whether the eight bytes at `p` are all ASCII.
bool ascii8(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool is_ascii(std::string_view s) noexcept {
  std::size_t pos = 0;
  for (; pos + 8 <= s.size(); pos += 8) {
    if (!ascii8(s.data() + pos)) return false;
  }
  for (; pos < s.size(); ++pos) {
    if (static_cast<unsigned char>(s[pos]) >= 0x80) return false;
  }
  return true;
}

namespace {

// Walks over the first `max_chars` characters of the text (all of them when
// it has fewer), runs of ASCII eight bytes at a time, telling `tally` how
// many characters and UTF-16 units each step passed; gives the byte reached.
template <class Tally>
std::size_t walk_chars(std::string_view s, std::size_t max_chars, Tally&& tally) noexcept {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < max_chars && pos < s.size();) {
    // The eight-byte step is taken only while at least eight characters of the budget remain, so
    // max_chars is never overshot. Eight ASCII bytes are eight characters and eight UTF-16 units.
    if (max_chars - i >= 8 && pos + 8 <= s.size() && ascii8(s.data() + pos)) {
      pos += 8;
      i += 8;
      tally(8, 8);
      continue;
    }
    tally(1, utf16_length(next_char(s, pos)));
    ++i;
  }
  return pos;
}

}  // namespace

std::size_t char_count(std::string_view s) noexcept {
  std::size_t count = 0;
  // A text never has more characters than bytes, so a budget of s.size() walks the whole text.
  walk_chars(s, s.size(), [&](std::size_t chars, std::size_t) { count += chars; });
  return count;
}

std::size_t byte_offset_of_char(std::string_view s, std::size_t n) noexcept {
  // When n is at least the character count, the result is s.size().
  return walk_chars(s, n, [](std::size_t, std::size_t) {});
}

// Counts lead bytes backwards from the end. For "aé" (61 C3 A9) with n = 1, pos steps from 3 to 2,
// then to 1, and stops at the lead byte C3. With n = 0 the result is s.size(), and the result is
// nullopt when the text holds fewer than n characters.
std::optional<std::size_t> start_of_last_chars(std::string_view s, std::size_t n) noexcept {
  std::size_t pos = s.size();
  for (; n > 0; --n) {
    if (pos == 0) return std::nullopt;
    do {
      --pos;
    } while (pos > 0 && is_cont(static_cast<unsigned char>(s[pos])));
  }
  return pos;
}

// ---- UTF-16 ------------------------------------------------------------

std::size_t utf16_length(std::string_view utf8) noexcept {
  std::size_t len = 0;
  walk_chars(utf8, utf8.size(), [&](std::size_t, std::size_t units) { len += units; });
  return len;
}

std::size_t utf16_length(std::u32string_view s) noexcept {
  std::size_t len = 0;
  for (char32_t c : s) len += utf16_length(c);
  return len;
}

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // next_char never gives a surrogate or a value above U+10FFFF, so each character maps to one
    // unit or to a pair.
    char32_t c = next_char(utf8, pos);
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string from_utf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Only a high surrogate followed by a low one forms a pair; every other surrogate becomes
    // REPLACEMENT.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = REPLACEMENT;
    }
    append_utf8(out, c);
  }
  return out;
}

// ---- Normalisation -----------------------------------------------------

namespace {

// UTF-8 straight through ICU's UTF-8 normaliser: no UTF-16 round trip for
// large texts. Ill-formed input is replaced first.
// ICU measures texts in int32_t: larger texts are handled in pieces. A piece
// ends right before an ASCII character that `cut_before` accepts, chosen so
// that no rule of the operation reaches across it.
template <class CutBefore, class Piece>
void in_pieces(std::string_view s, std::size_t piece_size, CutBefore cut_before, Piece piece) {
  // The cut starts at piece_size and moves forward to the first byte that cut_before accepts. If
  // there is none, the rest of the text becomes one piece and the final call gets an empty view.
  while (s.size() > piece_size) {
    std::size_t cut = piece_size;
    while (cut < s.size() && !cut_before(static_cast<unsigned char>(s[cut]))) ++cut;
    piece(s.substr(0, cut));
    s.remove_prefix(cut);
  }
  piece(s);
}

std::string normalize_utf8(const icu::Normalizer2& n, std::string_view s, std::size_t piece_size) {
  // repaired owns the bytes s points to after the repair, so it must outlive every piece.
  std::string repaired;
  if (!is_valid_utf8(s)) {
    repaired = sanitize_utf8(s);
    s = repaired;
  }
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  // One sink appends the output of all pieces to out in order.
  icu::StringByteSink<std::string> sink(&out);
  // Before an ASCII character the normal forms have a boundary: nothing
  // composes with it from the left.
  in_pieces(
      s, piece_size, [](unsigned char b) { return b < 0x80; },
      [&](std::string_view p) {
        // A piece can be longer than piece_size when no ASCII byte follows the cut, and ICU cannot
        // measure one longer than INT32_MAX.
        if (p.size() > static_cast<std::size_t>(INT32_MAX)) throw InternalFault("ICU normalisation failed");
        UErrorCode status = U_ZERO_ERROR;
        n.normalizeUTF8(0, icu::StringPiece(p.data(), static_cast<int32_t>(p.size())), sink, nullptr, status);
        if (U_FAILURE(status)) throw InternalFault("ICU normalisation failed");
      });
  return out;
}

// Case mapping of a text; pieces end before a blank or line break, which no
// context rule (final sigma) looks across.
std::string map_case(std::string_view s, bool upper, std::size_t piece_size) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  in_pieces(
      s, piece_size, [](unsigned char b) { return b == ' ' || b == '\n' || b == '\t' || b == '\r'; },
      [&](std::string_view p) {
        if (p.size() > static_cast<std::size_t>(INT32_MAX)) throw InternalFault("ICU case mapping failed");
        icu::UnicodeString u = to_icu(p);
        if (upper) {
          // The root locale applies no language-specific rules.
          u.toUpper(icu::Locale::getRoot());
        } else {
          u.toLower(icu::Locale::getRoot());
        }
        // A bogus string signals that ICU failed, for example when it could not allocate.
        if (u.isBogus()) throw InternalFault("ICU case mapping failed");
        u.toUTF8String(out);
      });
  return out;
}

// 2^28 bytes, which is 268,435,456, well under INT32_MAX.
constexpr std::size_t PIECE_SIZE = std::size_t{1} << 28;

}  // namespace

namespace detail {
// Behave like nfc, nfd, to_lower and to_upper, but with the piece size given by the caller.
std::string nfc_in_pieces(std::string_view s, std::size_t piece_size) {
  return normalize_utf8(nfc_instance(), s, piece_size);
}
std::string nfd_in_pieces(std::string_view s, std::size_t piece_size) {
  return normalize_utf8(nfd_instance(), s, piece_size);
}
std::string to_lower_in_pieces(std::string_view s, std::size_t piece_size) {
  return map_case(s, false, piece_size);
}
std::string to_upper_in_pieces(std::string_view s, std::size_t piece_size) {
  return map_case(s, true, piece_size);
}
}  // namespace detail

std::string nfc(std::string_view s) { return normalize_utf8(nfc_instance(), s, PIECE_SIZE); }
std::string nfd(std::string_view s) { return normalize_utf8(nfd_instance(), s, PIECE_SIZE); }
// The UTF-32 forms are converted to UTF-16 in one go and are not split into pieces.
std::u32string nfc(std::u32string_view s) { return from_icu32(normalize(nfc_instance(), to_icu(s))); }
std::u32string nfd(std::u32string_view s) { return from_icu32(normalize(nfd_instance(), to_icu(s))); }

bool is_nfc(std::string_view s) {
  // Above PIECE_SIZE, a valid text is compared with its normalised copy, since ICU cannot take it
  // in one call.
  if (s.size() > PIECE_SIZE) return is_valid_utf8(s) && nfc(s) == s;
  UErrorCode status = U_ZERO_ERROR;
  const bool yes = nfc_instance().isNormalized(to_icu(s), status);
  if (U_FAILURE(status)) throw InternalFault("ICU normalisation failed");
  // to_icu has already replaced ill-formed bytes, so ICU alone could report such a text as
  // normalised; the validity check makes it false.
  return yes && is_valid_utf8(s);
}

std::u32string canonical_decomposition(char32_t c) {
  // Non-scalar values come back unchanged, as is_scalar's comment explains.
  if (!is_scalar(c)) return std::u32string(1, c);
  return from_icu32(normalize(nfd_instance(), to_icu(c)));
}

std::uint8_t combining_class(char32_t c) noexcept {
  return static_cast<std::uint8_t>(u_getCombiningClass(static_cast<UChar32>(c)));
}

bool nfc_boundary_before(char32_t c) {
  // Every ASCII character has a boundary before it, so ICU is asked only about other characters.
  return c < 0x80 || nfc_instance().hasBoundaryBefore(static_cast<UChar32>(c));
}

bool nfd_boundary_before(char32_t c) {
  return c < 0x80 || nfd_instance().hasBoundaryBefore(static_cast<UChar32>(c));
}

char32_t compose_pair(char32_t a, char32_t b) noexcept {
  const UChar32 r = nfc_instance().composePair(static_cast<UChar32>(a), static_cast<UChar32>(b));
  // ICU gives a negative value when the pair has no composite, and this is reported as 0.
  return r < 0 ? 0 : static_cast<char32_t>(r);
}

// ---- Case mapping ------------------------------------------------------

std::u32string to_lower(char32_t c) {
  if (!is_scalar(c)) return std::u32string(1, c);
  icu::UnicodeString u = to_icu(c);
  u.toLower(icu::Locale::getRoot());
  return from_icu32(u);
}

std::u32string to_upper(char32_t c) {
  if (!is_scalar(c)) return std::u32string(1, c);
  icu::UnicodeString u = to_icu(c);
  u.toUpper(icu::Locale::getRoot());
  return from_icu32(u);
}

char32_t detail::lower_one_general(char32_t c) noexcept {
  try {
    const std::u32string m = to_lower(c);
    // Only one-to-one mappings are taken. A mapping to several characters, or an exception, leaves
    // c unchanged, which keeps the function noexcept.
    return m.size() == 1 ? m[0] : c;
  } catch (...) {
    return c;
  }
}

char32_t detail::upper_one_general(char32_t c) noexcept {
  try {
    const std::u32string m = to_upper(c);
    return m.size() == 1 ? m[0] : c;
  } catch (...) {
    return c;
  }
}

std::string to_lower(std::string_view s) { return map_case(s, false, PIECE_SIZE); }
std::string to_upper(std::string_view s) { return map_case(s, true, PIECE_SIZE); }

// ---- Properties --------------------------------------------------------

bool is_alphabetic(char32_t c) noexcept { return u_isUAlphabetic(static_cast<UChar32>(c)); }

bool is_numeric(char32_t c) noexcept {
  const int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_lowercase(char32_t c) noexcept { return u_isULowercase(static_cast<UChar32>(c)); }
bool is_uppercase(char32_t c) noexcept { return u_isUUppercase(static_cast<UChar32>(c)); }
bool detail::is_white_space_general(char32_t c) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool joins(std::optional<char32_t> a, char32_t b) noexcept {
  // LF joins a preceding CR, and two ASCII characters never join each other.
  if (b == U'\n') return !a || *a == U'\r';
  if (b < 0x80 && a && *a < 0x80) return false;
  const auto gcb = [](char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK); };
  const int after = gcb(b);
  switch (after) {
    // Extending marks, ZWJ, spacing marks and emoji modifiers join whatever comes before them.
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
    case U_GCB_E_MODIFIER:
      return true;
    default:
      break;
  }
  // Hangul jamo: L joins L, V, LV and LVT; LV and V join V and T; LVT and T join only T.
  const bool jamo = after == U_GCB_L || after == U_GCB_V || after == U_GCB_T || after == U_GCB_LV || after == U_GCB_LVT;
  if (!a) return jamo || after == U_GCB_REGIONAL_INDICATOR;
  switch (gcb(*a)) {
    case U_GCB_PREPEND:
    case U_GCB_ZWJ:
      return true;
    case U_GCB_L:
      return jamo && after != U_GCB_T;
    case U_GCB_LV:
    case U_GCB_V:
      return after == U_GCB_V || after == U_GCB_T;
    case U_GCB_LVT:
    case U_GCB_T:
      return after == U_GCB_T;
    case U_GCB_REGIONAL_INDICATOR:
      // A regional indicator joins any regional indicator right before it.
      return after == U_GCB_REGIONAL_INDICATOR;
    default:
      return false;
  }
}

std::string_view trim(std::string_view s) noexcept {
  std::size_t begin = 0;
  // Skips leading white space one character at a time. The second loop then sets end after the
  // last non-white character, so "  ab \n" gives begin 2 and end 4.
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_char(s, next))) break;
    begin = next;
  }
  std::size_t end = begin, pos = begin;
  while (pos < s.size()) {
    const bool ws = is_white_space(next_char(s, pos));
    if (!ws) end = pos;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> out;
  // start is npos while between words. Runs of white space push nothing, so no empty views appear,
  // and every view points into s.
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < s.size()) {
    const std::size_t here = pos;
    const bool ws = is_white_space(next_char(s, pos));
    if (ws) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, here - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = here;
    }
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

}  // namespace zvn_text
