// Internal to the charset module: the flat lookup arrays that make the byte
// charsets table-driven, built once next to TABLES.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "charset.h"
#include "text.h"

namespace zvn_core::charset::detail {

// Index of an id in CHARSET_IDS (0 unicode, 1 unicode_nfd, ...).
std::size_t id_index(std::string_view id) noexcept;
// Index of the id a name stands for.
std::size_t normalize_index(std::string_view name);

inline constexpr std::size_t UNICODE = 0;
inline constexpr std::size_t UNICODE_NFD = 1;
inline constexpr std::size_t VIQR = 5;

// Up to three bytes and a length in one word: byte k in bits 8k..8k+7, the
// length in the top byte. Used both for UTF-8 text and for charset bytes.
using Packed = std::uint32_t;
inline constexpr Packed NO_BYTES = 0xFFFFFFFFu;

inline char* put_packed(char* p, Packed v) noexcept {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p[2] = static_cast<char>((v >> 16) & 0xFF);
  return p + (v >> 24);
}

// Encoder of one table: the letters' encodings over the range of its keys.
// Steps over one character: ASCII and well-formed two- and three-byte
// sequences inline (the letters of every table), the rest by the text layer.
inline char32_t step_char(std::string_view s, std::size_t& pos) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char b0 = p[pos];
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  const std::size_t left = s.size() - pos;
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && (p[pos + 1] & 0xC0) == 0x80) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | (p[pos + 1] & 0x3F);
    pos += 2;
    return c;
  }
  if (b0 >= 0xE1 && b0 <= 0xEC && left >= 3 && (p[pos + 1] & 0xC0) == 0x80 &&
      (p[pos + 2] & 0xC0) == 0x80) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) |
                       (static_cast<char32_t>(p[pos + 1] & 0x3F) << 6) | (p[pos + 2] & 0x3F);
    pos += 3;
    return c;
  }
  return zvn_text::next_char(s, pos);
}

struct FastEncoder {
  char32_t lo = 1, hi = 0;             // key range; empty when lo > hi
  std::vector<std::uint16_t> index;    // cp - lo -> 1 + slot, 0 for no entry
  std::vector<std::string> utf8;       // slot -> encoded text as UTF-8
  std::vector<Packed> bytes;           // slot -> encoded bytes, or NO_BYTES
  // Code point -> the bytes it is written as (its code, or the byte it
  // stands for when the table has none), NO_BYTES when there are none.
  // Covers U+0000 to max(hi, U+00FF).
  std::vector<Packed> byte_of;
  bool ascii_as_is = false;            // no ASCII character has a code
  std::size_t max_bytes = 1;           // longest code in bytes
  bool complete = true;                // false: the hash map must serve
};

// Decoder of a table whose keys are all one or two byte characters: every
// byte position resolves with at most two array reads.
struct FastDecoder {
  bool usable = false;
  std::array<Packed, 256> single{};    // UTF-8 of the one-byte match, or of the byte's own character
  std::array<std::uint16_t, 256> row{};  // first byte -> 1 + row of two-byte keys, 0 none
  std::vector<Packed> pairs;           // row * 256 + second byte -> UTF-8 of the match, 0 none
};

// True for the 134 letters the tables map.
constexpr bool is_table_letter(char32_t c) noexcept {
  if (c >= 0x1EA0 && c <= 0x1EF9) return true;
  switch (c) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC8: case 0xC9: case 0xCA:
    case 0xCC: case 0xCD: case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD9:
    case 0xDA: case 0xDD: case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE8:
    case 0xE9: case 0xEA: case 0xEC: case 0xED: case 0xF2: case 0xF3: case 0xF4:
    case 0xF5: case 0xF9: case 0xFA: case 0xFD: case 0x102: case 0x103: case 0x110:
    case 0x111: case 0x128: case 0x129: case 0x168: case 0x169: case 0x1A0: case 0x1A1:
    case 0x1AF: case 0x1B0:
      return true;
    default:
      return false;
  }
}

// Membership in DecodeTable.first_chars without hashing for the usual
// characters.
inline constexpr char32_t FIRST_FLAT = 0x2200;

struct Fast {
  const Table* table = nullptr;
  const DecodeTable* decoder = nullptr;
  std::vector<std::uint8_t> first_flat;  // c < FIRST_FLAT -> in first_chars
  // Every decoded value is one of the table letters: decoding text made of
  // characters that stand for bytes then needs no composition.
  bool decodes_to_letters = false;
  FastEncoder enc;
  FastDecoder dec;
};

struct Engine {
  Tables tables;
  std::array<Fast, 16> fast;           // indexed like CHARSET_IDS
  // The encoded texts of the VIQR table, for its escaping rule.
  std::unordered_set<std::u32string, U32StringHash, std::equal_to<>> viqr_codes;
};

const Engine& engine();

// UTF-8 of the character standing for each byte.
extern const std::array<Packed, 256> BYTE_UTF8;

}  // namespace zvn_core::charset::detail
