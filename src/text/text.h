// zvn_text: the one Unicode layer of the project. It owns UTF-8/UTF-16
// conversion, normalisation, case mapping and character properties; it is
// the only code that talks to ICU. Texts are UTF-8 std::string, characters
// are char32_t Unicode scalar values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zvn_text {

// An internal fault: a broken invariant or a corrupt built-in table. Every
// C export catches it and answers with its neutral result.
class InternalFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char32_t REPLACEMENT = U'\uFFFD';

// ---- UTF-8 -------------------------------------------------------------

namespace detail {
char32_t next_char_general(std::string_view s, std::size_t& pos) noexcept;
char32_t lower_one_general(char32_t c) noexcept;
char32_t upper_one_general(char32_t c) noexcept;
bool is_white_space_general(char32_t c) noexcept;
}  // namespace detail

// Decodes the character starting at byte `pos` and advances `pos` past it.
// A maximal ill-formed subsequence yields one U+FFFD. `pos` must be < size.
// ASCII and two-byte characters, nearly all of Vietnamese text, are decoded
// inline.
inline char32_t next_char(std::string_view s, std::size_t& pos) noexcept {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[pos + 1]);
    if ((b1 & 0xC0) == 0x80) {
      pos += 2;
      return static_cast<char32_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
    }
  }
  return detail::next_char_general(s, pos);
}

// Whole-text decoding with the same replacement rule.
std::u32string decode_utf8(std::string_view s);
// Replaces every ill-formed subsequence by U+FFFD (valid input comes back equal).
std::string sanitize_utf8(std::string_view s);
bool is_valid_utf8(std::string_view s) noexcept;

// Writes the UTF-8 form of `c` (a surrogate or out-of-range value becomes
// U+FFFD) to `out`, which has room for four bytes; returns the bytes written.
inline std::size_t encode_utf8(char32_t c, char* out) noexcept {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT;
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The UTF-8 form of one character, held without allocating.
class Utf8Char {
 public:
  explicit Utf8Char(char32_t c) noexcept : size_(encode_utf8(c, bytes_)) {}
  std::string_view view() const noexcept { return {bytes_, size_}; }

 private:
  char bytes_[4];
  std::size_t size_;
};

// Appends the UTF-8 form of `c` (a surrogate or out-of-range value becomes U+FFFD).
inline void append_utf8(std::string& out, char32_t c) { out += Utf8Char(c).view(); }
std::string encode_utf8(char32_t c);
std::string encode_utf8(std::u32string_view s);

// Whether every byte is ASCII.
bool is_ascii(std::string_view s) noexcept;
// Number of characters (each ill-formed subsequence counts as one).
std::size_t char_count(std::string_view s) noexcept;
// Byte offset of the character with index `n` (size() when n >= count).
std::size_t byte_offset_of_char(std::string_view s, std::size_t n) noexcept;
// Byte offset where the last `n` characters of well-formed UTF-8 start,
// counted from the end; absent when the text has fewer.
std::optional<std::size_t> start_of_last_chars(std::string_view s, std::size_t n) noexcept;

// ---- UTF-16 ------------------------------------------------------------

// A surrogate or out-of-range value counts as the one U+FFFD it is written as.
inline constexpr std::size_t utf16_length(char32_t c) noexcept {
  return c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
}
std::size_t utf16_length(std::string_view utf8) noexcept;
std::size_t utf16_length(std::u32string_view s) noexcept;
std::u16string to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string from_utf16(std::u16string_view s);

// ---- Normalisation -----------------------------------------------------

std::string nfc(std::string_view s);
std::string nfd(std::string_view s);
std::u32string nfc(std::u32string_view s);
std::u32string nfd(std::u32string_view s);
bool is_nfc(std::string_view s);
// Full canonical decomposition of one character (the character itself when
// it has none, or when it is not a scalar value; Hangul syllables decompose
// algorithmically).
std::u32string canonical_decomposition(char32_t c);
// Canonical combining class (0 for starters).
std::uint8_t combining_class(char32_t c) noexcept;
// Primary composite of the pair, or 0 when there is none.
char32_t compose_pair(char32_t a, char32_t b) noexcept;
// Whether nothing before `c` changes how `c` and what follows it normalise
// to NFC (or NFD): a text cut right before `c` normalises piece by piece.
bool nfc_boundary_before(char32_t c);
bool nfd_boundary_before(char32_t c);

// ---- Case mapping ------------------------------------------------------

// Full (possibly multi-character) mappings of one character, context free
// (a surrogate or out-of-range value maps to itself).
std::u32string to_lower(char32_t c);
std::u32string to_upper(char32_t c);
// The single-character mapping when the full mapping is exactly one
// character, else `c` itself.
inline char32_t lower_one(char32_t c) noexcept {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
  return detail::lower_one_general(c);
}
inline char32_t upper_one(char32_t c) noexcept {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  return detail::upper_one_general(c);
}
// Full mappings of a text (final sigma handled in context).
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

// ---- Properties --------------------------------------------------------

bool is_alphabetic(char32_t c) noexcept;
bool is_numeric(char32_t c) noexcept;  // general category Nd, Nl or No
bool is_lowercase(char32_t c) noexcept;
bool is_uppercase(char32_t c) noexcept;
// The ASCII White_Space characters (tab to carriage return, space) are told
// apart without a property lookup: large word files are split with it.
inline bool is_white_space(char32_t c) noexcept {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return detail::is_white_space_general(c);
}

// Whether an application may take `b` and the character before it as one
// grapheme (a caret never stands between them, and one Backspace may delete
// both): CR LF, a combining mark, joiner, emoji modifier or variation
// selector after anything, a prefix or a joiner before anything, Hangul jamo
// and regional indicators. `a` is that character, absent where it is not
// known. Errs towards joining (a joiner joins whatever follows, any two
// regional indicators join), so that two characters said to stand apart do.
bool joins(std::optional<char32_t> a, char32_t b) noexcept;

// Trims White_Space characters at both ends.
std::string_view trim(std::string_view s) noexcept;
// Splits at runs of White_Space; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view s);

// The same operations with an explicit piece size, so that tests can show
// that texts too large for ICU in one go come out as if done in one go.
namespace detail {
std::string nfc_in_pieces(std::string_view s, std::size_t piece_size);
std::string nfd_in_pieces(std::string_view s, std::size_t piece_size);
std::string to_lower_in_pieces(std::string_view s, std::size_t piece_size);
std::string to_upper_in_pieces(std::string_view s, std::size_t piece_size);
}  // namespace detail

}  // namespace zvn_text
