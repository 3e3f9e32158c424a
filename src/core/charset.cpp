// Charset names and the process-wide tables built from charsets.json.
#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "charset.h"
#include "charset_internal.h"
#include "embedded/charsets_json.h"
#include "text.h"

namespace zvn_core::charset {

namespace {

// Pairs an accepted spelling with a position in CHARSET_IDS. normalize_index takes the first entry
// whose name equals the lowered text.
struct Alias {
  std::string_view name;
  std::size_t id;  // index in CHARSET_IDS
};

// Accepted names after trimming and lower-casing; anything else is "unicode".
constexpr Alias ALIASES[] = {
    {"unicode", 0},          {"nfc", 0},
    {"utf8", 0},             {"utf-8", 0},
    {"unicode_nfd", 1},      {"nfd", 1},
    {"decomposed", 1},       {"unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p", 1},  // "unicode tổ hợp"
    {"tcvn3", 2},            {"abc", 2},
    {"tcvn3 (abc)", 2},      {"vni_windows", 3},
    {"vni", 3},              {"vni windows", 3},
    {"cp1258", 4},           {"windows-1258", 4},
    {"windows 1258 codepage", 4},
    {"viqr", 5},             {"viscii", 6},
    {"vps", 7},              {"bkhcm1", 8},
    {"bkhcm 1", 8},          {"bkhcm2", 9},
    {"bkhcm 2", 9},          {"vietware_x", 10},
    {"vietware x", 10},      {"vietware_full", 11},
    {"vietware full", 11},   {"ncr_decimal", 12},
    {"ncr", 12},             {"ncr decimal", 12},
    {"ncr_hex", 13},         {"ncr hex", 13},
    {"cstring_hex", 14},     {"unicode c string hex", 14},
    {"cstring_decimal", 15}, {"unicode c string decimal", 15},
};

// display_name returns these two names for indices 0 and 1 without reading TABLES, because the
// tables hold no entries for the Unicode forms.
constexpr std::string_view NAME_UNICODE = "Unicode (NFC)";
constexpr std::string_view NAME_UNICODE_NFD = "Unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p (NFD)";  // "Unicode tổ hợp (NFD)"

// Windows-1252 characters for the bytes 0x80..0x9F; the five bytes it leaves
// unassigned keep the C1 control of the same value.
constexpr char32_t W1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Packs a code point below U+10000 as UTF-8 with its length in the top byte. For example, U+20AC
// gives the bytes E2 82 AC, so the word is 0xE2 | 0x82<<8 | 0xAC<<16 | 3<<24. Four-byte characters
// are not handled, and build_decoder rejects such letters before calling this.
constexpr detail::Packed pack_utf8(char32_t c) {
  if (c < 0x80) return (1u << 24) | c;
  if (c < 0x800) return (2u << 24) | (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
  return (3u << 24) | (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) |
         ((0x80 | (c & 0x3F)) << 16);
}

// For example, 0x80 gives W1252[0] = U+20AC and 0x41 gives 'A'. Only 0x80..0x9F go through the
// table.
constexpr char32_t byte_char_of(unsigned b) {
  return (b >= 0x80 && b <= 0x9F) ? W1252[b - 0x80] : static_cast<char32_t>(b);
}

}  // namespace

namespace detail {

// Built during static initialisation. build_decoder copies it into FastDecoder.single as the
// default, so a byte with no one-byte key decodes to its own character.
const std::array<Packed, 256> BYTE_UTF8 = [] {
  std::array<Packed, 256> a{};
  for (unsigned b = 0; b < 256; ++b) a[b] = pack_utf8(byte_char_of(b));
  return a;
}();

// Compares against the ids exactly, with no trimming or case folding. An unknown id falls back to
// UNICODE.
std::size_t id_index(std::string_view id) noexcept {
  for (std::size_t i = 0; i < CHARSET_IDS.size(); ++i)
    if (CHARSET_IDS[i] == id) return i;
  return UNICODE;
}

// ASCII is lower-cased inline. Any other character goes through to_lower, which may expand it to
// several characters. The result is then compared whole against every alias, so "  VNI " becomes
// "vni" and gives 3.
std::size_t normalize_index(std::string_view name) {
  const std::string_view trimmed = zvn_text::trim(name);
  std::string lowered;
  lowered.reserve(trimmed.size());
  std::size_t pos = 0;
  while (pos < trimmed.size()) {
    const auto b = static_cast<unsigned char>(trimmed[pos]);
    if (b < 0x80) {
      lowered.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
      ++pos;
      continue;
    }
    for (char32_t c : zvn_text::to_lower(zvn_text::next_char(trimmed, pos)))
      zvn_text::append_utf8(lowered, c);
  }
  for (const Alias& a : ALIASES)
    if (a.name == lowered) return a.id;
  return UNICODE;
}

}  // namespace detail

// ---- Names ------------------------------------------------------------------

std::string_view normalize(std::string_view name) {
  return CHARSET_IDS[detail::normalize_index(name)];
}

// By CHARSET_IDS these indices are tcvn3, vni_windows, viscii, vps, bkhcm1, bkhcm2, vietware_x and
// vietware_full. cp1258 (4) and viqr (5) are left out.
bool is_single_byte(std::string_view name) {
  switch (detail::normalize_index(name)) {
    case 2: case 3: case 6: case 7: case 8: case 9: case 10: case 11:
      return true;
    default:
      return false;
  }
}

// Only the non-Unicode ids reach TABLES(), which builds the whole engine on its first call.
std::optional<std::string_view> display_name(std::string_view name) {
  const std::size_t idx = detail::normalize_index(name);
  if (idx == detail::UNICODE) return NAME_UNICODE;
  if (idx == detail::UNICODE_NFD) return NAME_UNICODE_NFD;
  const Tables& t = TABLES();
  auto it = t.tables.find(CHARSET_IDS[idx]);
  if (it == t.tables.end()) return std::nullopt;
  return std::string_view(it->second.name);
}

// ---- Bytes as characters ------------------------------------------------------

char32_t byte_char(std::uint8_t byte) noexcept { return byte_char_of(byte); }

// Inverse of byte_char. U+0080..U+009F outside the five unassigned controls give no byte, because
// bytes 0x80..0x9F stand for Windows-1252 characters; for example, U+0080 gives none and U+20AC
// gives 0x80. The range test spans the smallest and largest non-control W1252 entries, so most
// code points skip the scan.
std::optional<std::uint8_t> char_byte(char32_t c) noexcept {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  switch (c) {
    case 0x0081: case 0x008D: case 0x008F: case 0x0090: case 0x009D:
      return static_cast<std::uint8_t>(c);
    default:
      break;
  }
  if (c < 0x0152 || c > 0x2122) return std::nullopt;
  for (unsigned i = 0; i < 32; ++i)
    if (W1252[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

// put_packed always stores three bytes and advances only by the length, so the buffer holds three
// bytes per input byte plus slack, and is then cut to the bytes actually written. Empty input
// gives an empty string.
std::string bytes_to_text(std::string_view bytes) {
  std::string out;
  out.resize(bytes.size() * 3 + 3);
  char* p = out.data();
  for (unsigned char b : bytes) p = detail::put_packed(p, detail::BYTE_UTF8[b]);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// ---- Building the tables ----------------------------------------------------------

namespace {

using nlohmann::json;

// Decode entry for a group of characters sharing one encoded text: a single
// character, or a capital and its small letter (the small one wins).
std::optional<char32_t> group_target(const std::vector<char32_t>& group) {
  // A group is every character that encodes to one code. When a capital and its small letter share
  // a code, decoding yields the small one. Groups of three or more, and pairs that are not case
  // partners, get no decode entry.
  if (group.size() == 1) return group[0];
  if (group.size() != 2) return std::nullopt;
  const char32_t a = group[0], b = group[1];
  if (zvn_text::to_lower(a) != zvn_text::to_lower(b)) return std::nullopt;
  const bool la = zvn_text::is_lowercase(a), lb = zvn_text::is_lowercase(b);
  if (la && !lb) return a;
  if (lb && !la) return b;
  return std::min(a, b);  // both or neither lower-case: keep it deterministic
}

// The seven VISCII capitals the table writes with their small letter's byte,
// at their own positions.
constexpr std::pair<char32_t, char32_t> VISCII_EXTRA[] = {
    {0x0002, 0x1EB2}, {0x0005, 0x1EB4}, {0x0006, 0x1EAA}, {0x0014, 0x1EF6},
    {0x0019, 0x1EF8}, {0x001E, 0x1EF4}, {0x00A0, 0x00D5}};

// The display name falls back to the id. Only the first character of each map key is used, and
// entries with an empty key or a non-string value are skipped.
void add_charset(Tables& out, const std::string& id, const json& entry) {
  Table table;
  DecodeTable dec;
  const json* name = entry.is_object() && entry.contains("name") ? &entry["name"] : nullptr;
  table.name = name && name->is_string() ? name->get<std::string>() : id;

  if (entry.is_object() && entry.contains("map") && entry["map"].is_object()) {
    for (const auto& [key, value] : entry["map"].items()) {
      if (key.empty() || !value.is_string()) continue;
      std::size_t pos = 0;
      const char32_t c = zvn_text::next_char(key, pos);
      table.map[c] = zvn_text::decode_utf8(value.get_ref<const std::string&>());
    }
  }

  // Codes are inverted into groups of characters. Sorting makes a group's order independent of the
  // hash map's iteration order.
  std::map<std::u32string, std::vector<char32_t>> groups;
  for (const auto& [c, code] : table.map) groups[code].push_back(c);
  for (auto& [code, chars] : groups) {
    std::sort(chars.begin(), chars.end());
    if (auto target = group_target(chars)) dec.map.emplace(code, *target);
  }
  // Assigned with [], so these one-character keys replace any group entry with the same key.
  if (id == "viscii")
    for (const auto& [key, letter] : VISCII_EXTRA) dec.map[std::u32string(1, key)] = letter;
  // Computed after the VISCII additions so that first_chars and max_len cover them.
  for (const auto& [key, letter] : dec.map) {
    if (!key.empty()) dec.first_chars.insert(key[0]);
    dec.max_len = std::max(dec.max_len, key.size());
  }
  out.tables.insert_or_assign(id, std::move(table));
  out.decoders.insert_or_assign(id, std::move(dec));
}

// top is at least 0xFF, so every character that stands for a byte is covered. With an empty key
// range (lo 1 > hi 0), top is 0xFF. A table code wins over the character's own byte; otherwise the
// character gets NO_BYTES.
void build_byte_of(detail::FastEncoder& enc) {
  const char32_t top = enc.lo <= enc.hi ? std::max<char32_t>(enc.hi, 0xFF) : 0xFF;
  enc.byte_of.assign(top + 1, detail::NO_BYTES);
  for (char32_t c = 0; c <= top; ++c) {
    const std::uint16_t slot = c >= enc.lo && c <= enc.hi ? enc.index[c - enc.lo] : 0;
    if (slot != 0) enc.byte_of[c] = enc.bytes[slot - 1];
    else if (auto b = char_byte(c)) enc.byte_of[c] = (1u << 24) | *b;
  }
  // Stays true only when every ASCII character is written as itself in one byte. encode_bytes_fast
  // then copies ASCII without lookup.
  enc.ascii_as_is = true;
  for (char32_t c = 0; c < 0x80; ++c)
    if (enc.byte_of[c] != ((1u << 24) | c)) enc.ascii_as_is = false;
}

void build_encoder(detail::FastEncoder& enc, const Table& table) {
  if (table.map.empty()) {
    build_byte_of(enc);
    return;
  }
  char32_t lo = 0x10FFFF, hi = 0;
  for (const auto& [c, code] : table.map) {
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  // Slots are stored as uint16 with 0 meaning none, and the index array spans hi-lo. Larger tables
  // leave lo/hi empty and byte_of unbuilt, so encode_bytes must take the generic path.
  if (hi - lo >= 0x10000 || table.map.size() >= 0xFFFF) {
    enc.complete = false;  // too sparse for a flat array: the hash map serves
    return;
  }
  enc.lo = lo;
  enc.hi = hi;
  enc.index.assign(hi - lo + 1, 0);
  for (const auto& [c, code] : table.map) {
    // Slot stored plus one so that 0 in index means no entry.
    enc.index[c - lo] = static_cast<std::uint16_t>(enc.utf8.size() + 1);
    enc.utf8.push_back(zvn_text::encode_utf8(code));
    detail::Packed packed = 0;
    // A code packs only when it has at most three characters and each stands for a byte. For
    // example, two such characters give their bytes with length 2 in the top byte; otherwise the
    // slot holds NO_BYTES.
    bool fits = code.size() <= 3;
    for (std::size_t k = 0; fits && k < code.size(); ++k) {
      auto b = char_byte(code[k]);
      if (!b) fits = false;
      else packed |= static_cast<detail::Packed>(*b) << (8 * k);
    }
    if (code.size() > 3) enc.complete = false;  // longer byte codes: generic path
    // Used by encode_bytes_fast to reserve output space.
    enc.max_bytes = std::max(enc.max_bytes, code.size());
    enc.bytes.push_back(fits ? packed | (static_cast<detail::Packed>(code.size()) << 24)
                             : detail::NO_BYTES);
  }
  build_byte_of(enc);
}

// The first loop only checks and changes nothing, so usable stays false if any key is longer than
// two, any letter is outside the range pack_utf8 handles, or any key character stands for no byte.
void build_decoder(detail::FastDecoder& dec, const DecodeTable& table) {
  if (table.max_len > 2) return;
  for (const auto& [key, letter] : table.map) {
    if (letter >= 0x10000 || (letter >= 0xD800 && letter < 0xE000)) return;
    for (char32_t c : key)
      if (!char_byte(c)) return;
  }
  dec.single = detail::BYTE_UTF8;
  std::uint16_t rows = 0;
  for (const auto& [key, letter] : table.map) {
    const std::uint8_t b0 = *char_byte(key[0]);
    if (key.size() == 1) {
      dec.single[b0] = pack_utf8(letter);
      continue;
    }
    // Rows are allocated lazily per first byte and stored 1-based. The first two-byte key starting
    // with 0x41 sets row[0x41] = 1 and grows pairs to 256 entries.
    if (dec.row[b0] == 0) {
      dec.row[b0] = ++rows;
      dec.pairs.resize(static_cast<std::size_t>(rows) * 256, 0);
    }
    const std::uint8_t b1 = *char_byte(key[1]);
    // A packed value is never 0 because its length byte is at least 1, so 0 in pairs keeps meaning
    // no match.
    dec.pairs[static_cast<std::size_t>(dec.row[b0] - 1) * 256 + b1] = pack_utf8(letter);
  }
  dec.usable = true;
}

}  // namespace

// Malformed JSON throws with the parser's message appended. A document of the wrong shape returns
// empty Tables without error.
Tables build_tables(std::string_view json_text) {
  json doc;
  try {
    doc = json::parse(json_text);
  } catch (const json::exception& e) {
    throw zvn_text::InternalFault(std::string("charsets.json h\xe1\xbb\x8fng: ") + e.what());
  }
  Tables out;
  if (!doc.is_object()) return out;
  auto it = doc.find("charsets");
  if (it == doc.end() || !it->is_object()) return out;
  // Every member of "charsets" gets a table and a decoder, even an id absent from CHARSET_IDS.
  // Such an id is never reached through engine().
  for (const auto& [id, entry] : it->items()) add_charset(out, id, entry);
  return out;
}

namespace detail {

// The function-local static is initialised once, and concurrent first calls wait for it. The loop
// starts at 2 because indices 0 and 1 have no tables.
const Engine& engine() {
  static const Engine e = [] {
    Engine en;
    en.tables = build_tables(zvn_embedded::charsets_json());
    for (std::size_t i = 2; i < CHARSET_IDS.size(); ++i) {
      Fast& f = en.fast[i];
      auto t = en.tables.tables.find(CHARSET_IDS[i]);
      if (t != en.tables.tables.end()) {
        f.table = &t->second;
        build_encoder(f.enc, t->second);
      }
      auto d = en.tables.decoders.find(CHARSET_IDS[i]);
      if (d != en.tables.decoders.end()) {
        f.decoder = &d->second;
        // Lets decode_general test first characters below FIRST_FLAT with an array read instead of
        // a hash.
        f.first_flat.assign(detail::FIRST_FLAT, 0);
        for (char32_t c : d->second.first_chars)
          if (c < detail::FIRST_FLAT) f.first_flat[c] = 1;
        // True only if every decoded letter is a table letter. decode_general then skips NFC for
        // text made of byte characters.
        f.decodes_to_letters = true;
        for (const auto& [key, letter] : d->second.map)
          if (!detail::is_table_letter(letter)) f.decodes_to_letters = false;
        if (i != VIQR) build_decoder(f.dec, d->second);  // the VIQR escape needs the general path
      }
    }
    // encode_viqr escapes a punctuation mark when the previous output plus that mark forms one of
    // these codes.
    if (const Table* viqr = en.fast[VIQR].table)
      for (const auto& [c, code] : viqr->map) en.viqr_codes.insert(code);
    return en;
  }();
  return e;
}

}  // namespace detail

// The first call builds the fast arrays as well as the tables.
const Tables& TABLES() { return detail::engine().tables; }

// Returns the embedded text without building anything.
std::string_view builtin_table_text() noexcept { return zvn_embedded::charsets_json(); }

}  // namespace zvn_core::charset
