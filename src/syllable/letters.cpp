// Tone placement and the composition of letters from base, mark, tone, case.
#include <array>
#include <string>

#include "text.h"
#include "vi_syllable.h"

namespace vi_syllable {

using zvn_text::next_char;

// ---- tone placement ----------------------------------------------------------

std::optional<std::size_t> tone_index(std::string_view word, ToneStyle style) noexcept {
  const Syllable s = parse(word);
  if (s.vowel.empty()) return std::nullopt;

  std::size_t count = 0;
  std::optional<std::size_t> first_horn_o;
  std::optional<std::size_t> first_marked;
  std::size_t pos = 0;
  while (pos < s.vowel.size()) {
    const char32_t c = next_char(s.vowel, pos);
    if (c == U'ơ' && !first_horn_o) first_horn_o = count;
    if (is_marked_vowel(c) && !first_marked) first_marked = count;
    ++count;
  }

  std::size_t at = 0;
  if (first_horn_o) {
    // ươ and uơ carry the tone on ơ although ư comes first.
    at = *first_horn_o;
  } else if (first_marked) {
    at = *first_marked;
  } else if (!s.coda.empty()) {
    at = count - 1;
  } else if (count == 3) {
    at = 1;
  } else if (s.vowel == "oa" || s.vowel == "oe" || s.vowel == "uy") {
    at = static_cast<std::size_t>(style);
  } else {
    at = 0;  // one letter, or any other group: the first
  }
  return s.onset_chars + at;
}

// ---- letter composition ------------------------------------------------------

namespace {

constexpr std::size_t MARKS = 5;
constexpr std::size_t TONES = 6;
constexpr std::size_t BASES = 27;  // a..z, then đ

Mark checked_mark(Mark m) noexcept {
  return static_cast<std::uint8_t>(m) <= static_cast<std::uint8_t>(Mark::None) ? m : Mark::None;
}

// Tones outside 0..5 carry no character and count as none.
std::uint8_t checked_tone(std::uint8_t tone) noexcept { return tone <= 5 ? tone : 0; }

// The composition as Unicode defines it: canonical composition of base,
// mark and tone, first character kept; a mark or tone without a
// precomposed letter falls away.
char32_t compose_general(char32_t base, Mark mark, std::uint8_t tone, bool upper) {
  char32_t seq[3];
  std::size_t n = 0;
  switch (mark) {
    case Mark::Stroke:
      seq[n++] = base == U'd' ? U'đ' : base;
      break;
    case Mark::Circumflex:
    case Mark::Breve:
    case Mark::Horn:
      seq[n++] = base;
      seq[n++] = MARK_CHARS[static_cast<std::size_t>(mark)];
      break;
    case Mark::None:
      seq[n++] = base;
      break;
  }
  if (tone >= 1 && tone <= 5) seq[n++] = TONE_CHARS[tone - 1];
  const std::u32string composed = zvn_text::nfc(std::u32string_view(seq, n));
  char32_t c = composed.empty() ? base : composed.front();
  if (upper) c = zvn_text::upper_one(c);
  return c;
}

std::size_t base_slot(char32_t base) noexcept {
  if (base >= U'a' && base <= U'z') return base - U'a';
  if (base == U'đ') return 26;
  return BASES;
}

using ComposeTable = std::array<char32_t, BASES * MARKS * TONES * 2>;

const ComposeTable& compose_table() {
  static const ComposeTable table = [] {
    ComposeTable t{};
    for (std::size_t b = 0; b < BASES; ++b) {
      const char32_t base = b < 26 ? static_cast<char32_t>(U'a' + b) : U'đ';
      for (std::size_t m = 0; m < MARKS; ++m) {
        for (std::size_t tone = 0; tone < TONES; ++tone) {
          for (std::size_t up = 0; up < 2; ++up) {
            t[((b * MARKS + m) * TONES + tone) * 2 + up] =
                compose_general(base, static_cast<Mark>(m), static_cast<std::uint8_t>(tone), up);
          }
        }
      }
    }
    return t;
  }();
  return table;
}

bool is_scalar_value(char32_t c) noexcept {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

DecomposedChar decompose_general(char32_t c) {
  DecomposedChar out;
  if (!is_scalar_value(c)) {
    out.base = c;  // not a character: nothing to take apart
    return out;
  }
  const char32_t lower = zvn_text::lower_one(c);
  out.upper = lower != c;
  if (lower == U'đ') {
    out.base = U'd';
    out.mark = Mark::Stroke;
    return out;
  }
  const std::u32string d = zvn_text::canonical_decomposition(lower);
  out.base = d.empty() ? lower : d.front();
  for (std::size_t i = 1; i < d.size(); ++i) {
    switch (d[i]) {
      case U'\u0302': out.mark = Mark::Circumflex; break;
      case U'\u0306': out.mark = Mark::Breve; break;
      case U'\u031B': out.mark = Mark::Horn; break;
      case U'\u0301': out.tone = 1; break;
      case U'\u0300': out.tone = 2; break;
      case U'\u0309': out.tone = 3; break;
      case U'\u0303': out.tone = 4; break;
      case U'\u0323': out.tone = 5; break;
      default: break;
    }
  }
  return out;
}

// Latin letters live in U+0000..U+024F and the Vietnamese toned letters in
// U+1E00..U+1EFF; both ranges are answered from a table.
constexpr char32_t LATIN_END = 0x250;
constexpr char32_t EXTENDED_BEGIN = 0x1E00;
constexpr char32_t EXTENDED_END = 0x1F00;
using DecomposeTable = std::array<DecomposedChar, LATIN_END + (EXTENDED_END - EXTENDED_BEGIN)>;

const DecomposeTable& decompose_table() {
  static const DecomposeTable table = [] {
    DecomposeTable t{};
    for (char32_t c = 0; c < LATIN_END; ++c) t[c] = decompose_general(c);
    for (char32_t c = EXTENDED_BEGIN; c < EXTENDED_END; ++c) {
      t[LATIN_END + (c - EXTENDED_BEGIN)] = decompose_general(c);
    }
    return t;
  }();
  return table;
}

}  // namespace

char32_t compose_char(char32_t base, Mark mark, std::uint8_t tone, bool upper) noexcept {
  mark = checked_mark(mark);
  tone = checked_tone(tone);
  const std::size_t b = base_slot(base);
  if (b == BASES) {
    if (!is_scalar_value(base)) return base;  // not a character: nothing to compose
    return compose_general(base, mark, tone, upper);
  }
  const std::size_t m = static_cast<std::size_t>(mark);
  return compose_table()[((b * MARKS + m) * TONES + tone) * 2 + (upper ? 1 : 0)];
}

DecomposedChar decompose_char(char32_t c) noexcept {
  if (c < LATIN_END) return decompose_table()[c];
  if (c >= EXTENDED_BEGIN && c < EXTENDED_END) {
    return decompose_table()[LATIN_END + (c - EXTENDED_BEGIN)];
  }
  return decompose_general(c);
}

}  // namespace vi_syllable
