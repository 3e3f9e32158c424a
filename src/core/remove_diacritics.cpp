#include "remove_diacritics.h"

#include "text.h"

namespace zvn_core {

std::string remove_diacritics(std::string_view text) {
  std::size_t ascii_end = 0;
  while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80) {
    ++ascii_end;
  }
  // ASCII has no decompositions and no marks.
  if (ascii_end == text.size()) return std::string(text);

  std::u32string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < ascii_end; ++i) folded.push_back(static_cast<unsigned char>(text[i]));

  // Only a character at or above U+0300 can be the second of a composing pair,
  // so a folded text below it is already composed.
  bool may_compose = false;
  auto keep = [&](char32_t c) {
    if (c == U'\u0111') c = U'd';
    else if (c == U'\u0110') c = U'D';
    else if (c >= 0x300) may_compose = true;
    folded.push_back(c);
  };

  std::size_t pos = ascii_end;
  while (pos < text.size()) {
    const char32_t c = zvn_text::next_char(text, pos);
    // Below U+00C0 nothing decomposes and everything has class 0.
    if (c < 0xC0) {
      folded.push_back(c);
      continue;
    }
    for (const char32_t part : zvn_text::canonical_decomposition(c)) {
      if (zvn_text::combining_class(part) == 0) keep(part);
    }
  }

  if (may_compose) return zvn_text::encode_utf8(zvn_text::nfc(std::u32string_view(folded)));
  return zvn_text::encode_utf8(std::u32string_view(folded));
}

}  // namespace zvn_core
