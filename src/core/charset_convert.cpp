// The four conversions between Unicode and the table charsets.
//
// Byte charsets go through flat arrays (one or two array reads a position,
// no allocation per character); the notations and anything unusual go
// through the hash maps of TABLES, which define the behaviour.
#include <algorithm>

#include "charset.h"
#include "charset_internal.h"
#include "text.h"

namespace zvn_core::charset {

namespace {

using detail::Fast;
using detail::Packed;

// Input bytes per output block of the table-driven loops.
constexpr std::size_t BLOCK = 8192;

bool is_ascii_punct(char32_t c) noexcept {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// Greedy longest-match decoding over characters, then composition. Text of
// characters that stand for bytes decoded to table letters is composed
// already (see decode_fast) and skips it.
std::string decode_general(std::string_view text, const Fast& f, bool viqr) {
  const DecodeTable& dt = *f.decoder;
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n + n / 4);
  std::u32string key;                  // the candidate characters at a position
  std::vector<std::size_t> key_end;    // byte offset after each of them
  bool composed = f.decodes_to_letters;
  std::size_t pos = 0;
  while (pos < n) {
    const std::size_t start = pos;
    const char32_t c = detail::step_char(text, pos);
    if (viqr && c == U'\\' && pos < n) {
      std::size_t next = pos;
      const char32_t escaped = detail::step_char(text, next);
      if (is_ascii_punct(escaped)) {
        out.push_back(static_cast<char>(escaped));
        pos = next;
        continue;
      }
    }
    if (c < detail::FIRST_FLAT ? f.first_flat[c] != 0 : dt.first_chars.contains(c)) {
      key.assign(1, c);
      key_end.assign(1, pos);
      for (std::size_t p = pos; key.size() < dt.max_len && p < n;) {
        key.push_back(detail::step_char(text, p));
        key_end.push_back(p);
      }
      bool found = false;
      for (std::size_t len = key.size(); len >= 1; --len) {
        auto it = dt.map.find(std::u32string_view(key).substr(0, len));
        if (it != dt.map.end()) {
          zvn_text::append_utf8(out, it->second);
          pos = key_end[len - 1];
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    if (composed && !char_byte(c)) composed = false;
    if (c == zvn_text::REPLACEMENT) zvn_text::append_utf8(out, c);  // ill-formed input
    else out.append(text.substr(start, pos - start));
  }
  return composed ? out : zvn_text::nfc(out);
}

// Byte decoding through the flat arrays. The result needs no composition:
// the characters standing for bytes and the precomposed letters neither
// decompose nor combine with each other.
std::string decode_fast(std::string_view bytes, const detail::FastDecoder& dec) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n * 3);  // address space only; written once, block by block
  char buf[BLOCK * 3 + 8];
  std::size_t i = 0;
  while (i < n) {
    // Each step takes at least one byte and writes at most three.
    const std::size_t end = std::min(n, i + BLOCK);
    char* p = buf;
    if (dec.pairs.empty()) {
      for (; i < end; ++i) p = detail::put_packed(p, dec.single[s[i]]);
    } else {
      while (i < end) {
        const unsigned char b = s[i];
        if (const std::uint16_t row = dec.row[b]; row != 0 && i + 1 < n) {
          const Packed v = dec.pairs[static_cast<std::size_t>(row - 1) * 256 + s[i + 1]];
          if (v != 0) {
            p = detail::put_packed(p, v);
            i += 2;
            continue;
          }
        }
        p = detail::put_packed(p, dec.single[b]);
        ++i;
      }
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
  }
  return out;
}

// The text as bytes when every character stands for one, else absent.
std::optional<std::string> text_as_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      bytes.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    // An ill-formed sequence reads as U+FFFD, which stands for no byte.
    auto byte = char_byte(detail::step_char(text, pos));
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

// The encoded text of one character, or null when the table has none.
const std::string* encoded_utf8(const Fast& f, char32_t c) {
  const detail::FastEncoder& enc = f.enc;
  if (c >= enc.lo && c <= enc.hi) {
    const std::uint16_t slot = enc.index[c - enc.lo];
    return slot ? &enc.utf8[slot - 1] : nullptr;
  }
  return nullptr;
}

const std::u32string* encoded_chars(const Table& table, char32_t c) {
  auto it = table.map.find(c);
  return it == table.map.end() ? nullptr : &it->second;
}

std::string encode_table(std::string_view text, const Fast& f) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = detail::step_char(text, pos);
    if (f.enc.complete) {
      if (const std::string* code = encoded_utf8(f, c)) {
        out += *code;
        continue;
      }
    } else if (const std::u32string* code = encoded_chars(*f.table, c)) {
      for (char32_t k : *code) zvn_text::append_utf8(out, k);
      continue;
    }
    if (c == zvn_text::REPLACEMENT) zvn_text::append_utf8(out, c);  // ill-formed input
    else out.append(text.substr(start, pos - start));
  }
  return out;
}

// Writes what was last emitted for one character, for the VIQR escape test.
void append_chars(std::string& out, std::u32string& context, std::u32string_view chars) {
  for (char32_t k : chars) zvn_text::append_utf8(out, k);
  context.assign(chars);
}

std::string encode_viqr(std::string_view text, const Fast& f) {
  const Table& table = *f.table;
  const auto& codes = detail::engine().viqr_codes;
  std::string out;
  out.reserve(text.size() * 2);
  std::u32string context, probe;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = zvn_text::next_char(text, pos);
    const std::u32string* code = encoded_chars(table, c);
    const std::u32string_view own = code ? std::u32string_view(*code) : std::u32string_view(&c, 1);
    bool escape = c == U'\\';
    if (!escape && is_ascii_punct(c) && !codes.empty()) {
      probe.assign(context);
      probe.push_back(c);
      escape = codes.contains(std::u32string_view(probe));
    }
    if (escape) {
      out.push_back('\\');
      for (char32_t k : own) zvn_text::append_utf8(out, k);
      context.clear();
    } else {
      append_chars(out, context, own);
    }
  }
  return out;
}

std::optional<std::string> encode_bytes_fast(std::string_view text, const detail::FastEncoder& enc) {
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n * enc.max_bytes);  // each character takes at least one byte
  char buf[BLOCK * 3 + 8];
  std::size_t pos = 0;
  while (pos < n) {
    // Each step takes at least one byte and writes at most three.
    const std::size_t end = std::min(n, pos + BLOCK);
    char* p = buf;
    while (pos < end) {
      const auto lead = static_cast<unsigned char>(text[pos]);
      if (lead < 0x80 && enc.ascii_as_is) {
        *p++ = static_cast<char>(lead);
        ++pos;
        continue;
      }
      const char32_t c = detail::step_char(text, pos);
      if (c < enc.byte_of.size()) {
        const Packed v = enc.byte_of[c];
        if (v == detail::NO_BYTES) return std::nullopt;
        p = detail::put_packed(p, v);
        continue;
      }
      // Above every key: copied, so it must itself stand for a byte. An
      // ill-formed sequence reads as U+FFFD, which does not.
      auto b = char_byte(c);
      if (!b) return std::nullopt;
      *p++ = static_cast<char>(*b);
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
  }
  return out;
}

}  // namespace

std::string decode(std::string_view text, std::string_view name) {
  const std::size_t idx = detail::normalize_index(name);
  if (idx == detail::UNICODE || idx == detail::UNICODE_NFD) return zvn_text::nfc(text);
  const Fast& f = detail::engine().fast[idx];
  if (!f.decoder) return zvn_text::nfc(text);
  if (f.dec.usable)
    if (auto bytes = text_as_bytes(text)) return decode_fast(*bytes, f.dec);
  return decode_general(text, f, idx == detail::VIQR);
}

std::string decode_bytes(std::string_view bytes, std::string_view name) {
  const std::size_t idx = detail::normalize_index(name);
  // Characters standing for bytes are already composed and never combine.
  if (idx == detail::UNICODE || idx == detail::UNICODE_NFD) return bytes_to_text(bytes);
  const Fast& f = detail::engine().fast[idx];
  if (f.decoder && f.dec.usable) return decode_fast(bytes, f.dec);
  return decode(bytes_to_text(bytes), name);
}

std::string encode(std::string_view text, std::string_view name) {
  const std::size_t idx = detail::normalize_index(name);
  if (idx == detail::UNICODE) return zvn_text::nfc(text);
  if (idx == detail::UNICODE_NFD) return zvn_text::nfd(text);
  const Fast& f = detail::engine().fast[idx];
  if (!f.table) return std::string(text);
  if (idx == detail::VIQR) return encode_viqr(text, f);
  return encode_table(text, f);
}

std::optional<std::string> encode_bytes(std::string_view text, std::string_view name) {
  if (!is_single_byte(name)) return std::nullopt;
  const std::size_t idx = detail::normalize_index(name);
  const Fast& f = detail::engine().fast[idx];
  if (f.table && f.enc.complete) return encode_bytes_fast(text, f.enc);
  return text_as_bytes(encode(text, name));
}

}  // namespace zvn_core::charset
