// Encoding detection and case change, used by the charset tool.
#include <algorithm>

#include "charset.h"
#include "text.h"

namespace zvn_core::charset {

namespace {

struct Candidate {
  std::string_view id;
  int priority;
};

// Single-byte tables first, then cp1258, VIQR, and the hexadecimal numeric
// notations before the decimal ones; ties in score go to the earlier one.
constexpr Candidate CANDIDATES[] = {
    {"tcvn3", 0},    {"vni_windows", 1},   {"viscii", 2},  {"vps", 3},
    {"bkhcm1", 4},   {"bkhcm2", 5},        {"vietware_x", 6}, {"vietware_full", 7},
    {"cp1258", 8},   {"viqr", 9},          {"ncr_hex", 10}, {"ncr_decimal", 11},
    {"cstring_hex", 12}, {"cstring_decimal", 13}};

std::size_t score(std::string_view text) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (!zvn_text::is_white_space(zvn_text::next_char(text, pos))) ++n;
  }
  return n;
}

}  // namespace

std::vector<std::string_view> detect(std::string_view bytes) {
  const std::string text = bytes_to_text(bytes);
  struct Scored {
    std::size_t score;
    int priority;
    std::string_view id;
  };
  std::vector<Scored> found;
  for (const Candidate& c : CANDIDATES) {
    const std::string decoded = decode_bytes(bytes, c.id);
    if (decoded == text) continue;
    found.push_back({score(decoded), c.priority, normalize(c.id)});
  }
  std::sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
    return a.score != b.score ? a.score > b.score : a.priority < b.priority;
  });
  std::vector<std::string_view> ids;
  ids.reserve(found.size());
  for (const Scored& s : found) ids.push_back(s.id);
  return ids;
}

std::optional<std::string> change_case(std::string_view text, std::string_view mode) {
  const std::string m = zvn_text::to_lower(mode);
  if (m == "upper") return zvn_text::to_upper(text);
  if (m == "lower") return zvn_text::to_lower(text);
  if (m != "title") return std::nullopt;
  // Words are cut after each U+0020 only; the first character of each piece
  // takes its full upper-case mapping, the rest keeps its case.
  std::string out;
  out.reserve(text.size() + 8);
  bool at_start = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = zvn_text::next_char(text, pos);
    if (at_start) {
      for (char32_t u : zvn_text::to_upper(c)) zvn_text::append_utf8(out, u);
    } else if (c == zvn_text::REPLACEMENT) {
      zvn_text::append_utf8(out, c);
    } else {
      out.append(text.substr(start, pos - start));
    }
    at_start = c == U' ';
  }
  return out;
}

}  // namespace zvn_core::charset
