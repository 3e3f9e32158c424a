// zvn_core::charset: Vietnamese text between Unicode and the fourteen legacy
// encodings and text notations. Owns the charset ids, names and aliases, the
// process-wide tables built once from the embedded charsets.json, the four
// conversions, encoding detection and case change.
//
// Bytes are carried in std::string / std::string_view (one char = one byte).
// A byte is read as one character: 0x00-0x7F and 0xA0-0xFF as the character
// of the same value, 0x80-0x9F as the Windows-1252 character for the byte
// (U+20AC for 0x80, ...), the five bytes Windows-1252 leaves unassigned
// (0x81 0x8D 0x8F 0x90 0x9D) as the C1 control of the same value. This is
// the form in which the tables store bytes, so every letter a byte charset
// holds survives a trip through real bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zvn_core::charset {

// The sixteen ids, in the order of every printed list of charsets.
inline constexpr std::array<std::string_view, 16> CHARSET_IDS = {
    "unicode",      "unicode_nfd", "tcvn3",         "vni_windows",
    "cp1258",       "viqr",        "viscii",        "vps",
    "bkhcm1",       "bkhcm2",      "vietware_x",    "vietware_full",
    "ncr_decimal",  "ncr_hex",     "cstring_hex",   "cstring_decimal"};

// ---- Names ---------------------------------------------------------------

// The id a name stands for (aliases, case and surrounding White_Space do not
// matter); "unicode" for any name that is no id or alias. The result is one
// of CHARSET_IDS (static storage). Never builds TABLES.
std::string_view normalize(std::string_view name);

// Display name of the charset a name stands for; absent only when the table
// lacks the id (never with the built-in table). Static / TABLES storage.
std::optional<std::string_view> display_name(std::string_view name);

// True for the eight byte charsets (tcvn3, vni_windows, viscii, vps, bkhcm1,
// bkhcm2, vietware_x, vietware_full). Never builds TABLES.
bool is_single_byte(std::string_view name);

// ---- Tables --------------------------------------------------------------

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};
struct U32StringHash {
  using is_transparent = void;
  std::size_t operator()(std::u32string_view s) const noexcept {
    return std::hash<std::u32string_view>{}(s);
  }
};

// One table charset's encoder: each letter to its encoded text (characters;
// a byte is the character that stands for it, see above).
struct Table {
  std::string name;                                   // display name (UTF-8)
  std::unordered_map<char32_t, std::u32string> map;
};

// One table charset's decoder. `map` accepts std::u32string_view lookups.
struct DecodeTable {
  std::unordered_map<std::u32string, char32_t, U32StringHash, std::equal_to<>> map;
  std::unordered_set<char32_t> first_chars;
  std::size_t max_len = 0;  // in characters; 0 when `map` is empty
};

// Both maps keyed by charset id; accept std::string_view lookups.
struct Tables {
  std::unordered_map<std::string, Table, StringHash, std::equal_to<>> tables;
  std::unordered_map<std::string, DecodeTable, StringHash, std::equal_to<>> decoders;
};

// The process-wide tables, built from the embedded charsets.json on first
// call (thread-safe), read-only afterwards. A table that does not parse
// throws zvn_text::InternalFault("charsets.json hỏng: ...").
const Tables& TABLES();

// The embedded charsets.json text, byte for byte.
std::string_view builtin_table_text() noexcept;

// Builds tables from any charset-table text, by the same rules (exposed so
// that the rules for odd shapes can be exercised; not cached).
Tables build_tables(std::string_view json_text);

// ---- Bytes as characters ----------------------------------------------------

// The character that stands for a byte (see top of file).
char32_t byte_char(std::uint8_t byte) noexcept;
// The byte a character stands for, or absent when it stands for none.
std::optional<std::uint8_t> char_byte(char32_t c) noexcept;
// The bytes as UTF-8 text, one character per byte.
std::string bytes_to_text(std::string_view bytes);

// ---- Conversions (never fail) -------------------------------------------

// Text in the named charset -> Unicode text, composed (NFC). Input is UTF-8.
std::string decode(std::string_view text, std::string_view name);

// Unicode text (UTF-8) -> the named charset, as UTF-8 text (a byte charset's
// bytes appear as the characters that stand for them).
std::string encode(std::string_view text, std::string_view name);

// Bytes, one character each, then decode. Equal to
// decode(bytes_to_text(bytes), name), but table-driven for the byte charsets:
// prefer it for byte input.
std::string decode_bytes(std::string_view bytes, std::string_view name);

// encode, then each character written as one byte. Absent when the name is
// no byte charset or a character of the encoded text stands for no byte.
// An empty text gives an empty (present) byte string.
std::optional<std::string> encode_bytes(std::string_view text, std::string_view name);

// ---- Detection and case (used by the charset tool) ------------------------

// Candidate ids for the bytes, likeliest first; empty when none changes the
// text. The ids are elements of CHARSET_IDS.
std::vector<std::string_view> detect(std::string_view bytes);

// mode (any case): "upper", "lower" or "title"; absent for any other mode.
std::optional<std::string> change_case(std::string_view text, std::string_view mode);

}  // namespace zvn_core::charset
