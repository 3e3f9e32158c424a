// Character stepping for the short words of the syllable model: ASCII and
// two-byte letters are decoded inline, everything else by the text layer.
#pragma once

#include <cstddef>
#include <string_view>

#include "text.h"

namespace vi_syllable::detail {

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
  return zvn_text::next_char(s, pos);
}

}  // namespace vi_syllable::detail
