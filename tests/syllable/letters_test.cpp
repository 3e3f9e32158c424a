// Tone placement, letter composition and decomposition.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text.h"
#include "vi_syllable.h"

using vi_syllable::compose_char;
using vi_syllable::decompose_char;
using vi_syllable::DecomposedChar;
using vi_syllable::Mark;
using vi_syllable::Syllable;
using vi_syllable::tone_index;
using vi_syllable::ToneStyle;

namespace {

std::string utf8(char32_t c) { return zvn_text::encode_utf8(c); }

}  // namespace

TEST(ToneIndex, ByOldAndNewStyle) {
  struct Case {
    const char* word;
    std::optional<std::size_t> old_style;
    std::optional<std::size_t> new_style;
  };
  const std::optional<std::size_t> none;
  const Case cases[] = {
      // no vowel after the onset
      {"", none, none}, {"b", none, none}, {"gh", none, none}, {"ngh", none, none},
      {"qu", none, none}, {"xd", none, none}, {"xyz", 1, 1}, {"\xef\xbf\xbd", none, none},
      // single letters and the onsets gi and qu
      {"a", 0, 0}, {"ba", 1, 1}, {"gia", 2, 2}, {"qua", 2, 2}, {"quy", 2, 2},
      // open oa, oe, uy follow the style; other pairs take the first letter
      {"hoa", 1, 2}, {"hoe", 1, 2}, {"oa", 0, 1}, {"uy", 0, 1},
      // th counts two onset letters, so thuy gives 2 and 3
      {"thuy", 2, 3}, {"ai", 0, 0}, {"mua", 1, 1}, {"ua", 0, 0},
      // with a coda: last vowel letter
      {"hoan", 2, 2}, {"tuyen", 3, 3}, {"ooc", 1, 1}, {"hoang", 2, 2}, {"oach", 1, 1},
      // three letters: the middle one; four or more: the first
      {"oai", 1, 1}, {"khuya", 3, 3}, {"nguoi", 3, 3}, {"oaoa", 0, 0},
      // a marked letter wins, ơ before any other
      {"tuyên", 3, 3}, {"ngươi", 3, 3}, {"thuơ", 3, 3}, {"mưa", 1, 1}, {"giưa", 2, 2},
      {"ươu", 1, 1}, {"đươc", 2, 2}, {"uân", 1, 1}, {"quyên", 3, 3}, {"ơư", 0, 0},
      // the coda may hold anything
      {"ana", 0, 0}, {"BA", none, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tone_index(c.word, ToneStyle::Old), c.old_style) << c.word << " old";
    EXPECT_EQ(tone_index(c.word, ToneStyle::New), c.new_style) << c.word << " new";
  }
}

TEST(ClusterEnd, OnsetPlusVowelCharacters) {
  struct Case {
    const char* word;
    std::size_t end;
  };
  const Case cases[] = {{"nguoi", 5}, {"quy", 3}, {"b", 1}, {"", 0}, {"ngươi", 5},
                        {"đươc", 3}, {"ana", 1}, {"xd", 1}, {"xyz", 2}, {"gia", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Syllable::cluster_end(vi_syllable::parse(c.word)), c.end) << c.word;
  }
}

TEST(ComposeChar, Cases) {
  struct Case {
    char32_t base;
    Mark mark;
    std::uint8_t tone;
    bool upper;
    char32_t expected;
  };
  const Case cases[] = {
      {U'a', Mark::Circumflex, 1, false, U'ấ'},
      {U'u', Mark::Horn, 5, true, U'Ự'},
      {U'd', Mark::Stroke, 0, true, U'Đ'},
      {U'd', Mark::Stroke, 1, false, U'đ'},  // đ takes no tone
      {U'a', Mark::Stroke, 2, false, U'à'},  // a stroke on a vowel does nothing
      {U'b', Mark::Circumflex, 0, false, U'b'},
      {U'y', Mark::Circumflex, 0, false, U'ŷ'},
      {U'e', Mark::None, 0, false, U'e'},
      {U'a', Mark::Breve, 4, false, U'ẵ'},
      {U'o', Mark::Horn, 3, true, U'Ở'},
      {U'y', Mark::None, 5, true, U'Ỵ'},
      {U'e', Mark::Breve, 0, false, U'ĕ'},    // Unicode has ĕ
      {U'i', Mark::Horn, 1, false, U'í'},     // no i with horn: the horn falls away
      {U'b', Mark::None, 2, false, U'b'},     // no b with grave
      {U'n', Mark::None, 2, false, U'ǹ'},
      {U'đ', Mark::None, 3, true, U'Đ'},
      {U'x', Mark::None, 0, true, U'X'},
      {U'1', Mark::None, 1, true, U'1'},
      // bases outside the table take the same road
      {U'ê', Mark::None, 1, false, U'ế'},
      {U'ß', Mark::None, 0, true, U'ß'},  // upper case of ß is two characters
      {U'\uFFFD', Mark::Circumflex, 2, true, U'\uFFFD'},
      {0, Mark::None, 0, false, 0},
      // bytes outside the enumerations count as none
      {U'a', static_cast<Mark>(9), 9, false, U'a'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8(compose_char(c.base, c.mark, c.tone, c.upper)), utf8(c.expected))
        << "base U+" << std::hex << static_cast<unsigned>(c.base) << " mark "
        << int(c.mark) << " tone " << int(c.tone) << " upper " << c.upper;
  }
}

TEST(DecomposeChar, Cases) {
  struct Case {
    char32_t c;
    DecomposedChar expected;
  };
  const Case cases[] = {
      {U'Ấ', {U'a', true, Mark::Circumflex, 1}},
      {U'ự', {U'u', false, Mark::Horn, 5}},
      {U'Đ', {U'd', true, Mark::Stroke, 0}},
      {U'đ', {U'd', false, Mark::Stroke, 0}},
      {U'x', {U'x', false, Mark::None, 0}},
      {U'ö', {U'o', false, Mark::None, 0}},  // the diaeresis is ignored
      {U'İ', {U'I', false, Mark::None, 0}},  // lower case is two characters
      {U'Ǹ', {U'n', true, Mark::None, 2}},
      {U'5', {U'5', false, Mark::None, 0}},
      {U'\uFFFD', {U'\uFFFD', false, Mark::None, 0}},
      {U'Ω', {U'ω', true, Mark::None, 0}},
      {U'ấ', {U'a', false, Mark::Circumflex, 1}},
      {U'\u1EA0', {U'a', true, Mark::None, 5}},  // Ạ
      {U'\u01D7', {U'u', true, Mark::None, 1}},  // Ǘ: diaeresis ignored, acute kept
      {0x110000, {0x110000, false, Mark::None, 0}},
  };
  for (const Case& c : cases) {
    const DecomposedChar got = decompose_char(c.c);
    EXPECT_EQ(utf8(got.base), utf8(c.expected.base)) << "U+" << std::hex << unsigned(c.c);
    EXPECT_EQ(got.upper, c.expected.upper) << "U+" << std::hex << unsigned(c.c);
    EXPECT_EQ(got.mark, c.expected.mark) << "U+" << std::hex << unsigned(c.c);
    EXPECT_EQ(got.tone, c.expected.tone) << "U+" << std::hex << unsigned(c.c);
  }
}

TEST(DecomposeChar, UndoesComposeForVietnameseLetters) {
  struct Vowel {
    char32_t base;
    Mark mark;
  };
  const Vowel vowels[] = {{U'a', Mark::None},  {U'a', Mark::Breve},      {U'a', Mark::Circumflex},
                          {U'e', Mark::None},  {U'e', Mark::Circumflex}, {U'i', Mark::None},
                          {U'o', Mark::None},  {U'o', Mark::Circumflex}, {U'o', Mark::Horn},
                          {U'u', Mark::None},  {U'u', Mark::Horn},       {U'y', Mark::None}};
  for (const Vowel& v : vowels) {
    for (std::uint8_t tone = 0; tone < 6; ++tone) {
      for (bool upper : {false, true}) {
        const char32_t c = compose_char(v.base, v.mark, tone, upper);
        // Every Vietnamese vowel letter is one precomposed character.
        EXPECT_EQ(zvn_text::canonical_decomposition(c).size(),
                  1u + (v.mark != Mark::None) + (tone != 0))
            << utf8(c);
        const DecomposedChar d = decompose_char(c);
        EXPECT_EQ(d, (DecomposedChar{v.base, upper, v.mark, tone}))
            << utf8(c) << " tone " << int(tone) << " upper " << upper;
      }
    }
  }
  for (bool upper : {false, true}) {
    const char32_t c = compose_char(U'd', Mark::Stroke, 0, upper);
    EXPECT_EQ(c, upper ? U'Đ' : U'đ');
    EXPECT_EQ(decompose_char(c), (DecomposedChar{U'd', upper, Mark::Stroke, 0}));
    for (char32_t b = U'a'; b <= U'z'; ++b) {
      if (vi_syllable::is_vowel_letter(b)) continue;
      EXPECT_EQ(decompose_char(compose_char(b, Mark::None, 0, upper)),
                (DecomposedChar{b, upper, Mark::None, 0}));
      // A stroke on any base but d has no effect.
      if (b != U'd') {
        EXPECT_EQ(decompose_char(compose_char(b, Mark::Stroke, 0, upper)),
                  (DecomposedChar{b, upper, Mark::None, 0}));
      }
    }
  }
}

TEST(ComposeChar, TableAgreesWithCanonicalComposition) {
  // The fast path must give what composing base + mark + tone under NFC gives.
  const char32_t mark_chars[] = {U'\u0302', U'\u0306', U'\u031B'};
  const char32_t tone_chars[] = {U'\u0301', U'\u0300', U'\u0309', U'\u0303', U'\u0323'};
  // The table's own bases, then bases the general road answers: upper-case
  // and marked letters, letters of other scripts, and combining marks, which
  // canonical ordering may move behind the tone.
  std::u32string bases = U"abcdefghijklmnopqrstuvwxyzđ" U"AĐêơßαǰİ\u0302\u0323\u0301\u031B";
  for (char32_t base : bases) {
    for (int m = 0; m <= 4; ++m) {
      for (std::uint8_t tone = 0; tone < 6; ++tone) {
        for (bool upper : {false, true}) {
          std::u32string seq;
          if (m == 3) {
            seq += base == U'd' ? U'đ' : base;
          } else {
            seq += base;
            if (m < 3) seq += mark_chars[m];
          }
          if (tone > 0) seq += tone_chars[tone - 1];
          char32_t want = zvn_text::nfc(seq).front();
          if (upper) want = zvn_text::upper_one(want);
          EXPECT_EQ(compose_char(base, static_cast<Mark>(m), tone, upper), want)
              << utf8(base) << " mark " << m << " tone " << int(tone) << " upper " << upper;
        }
      }
    }
  }
}

TEST(DecomposeChar, AgreesWithTheRuleForEveryLatinLetter) {
  // Lower case when it is one character, then canonical decomposition: the
  // first character is the base, the Vietnamese marks and tones are read
  // from the rest, the last of a kind winning.
  auto by_rule = [](char32_t c) {
    const std::u32string lower = zvn_text::to_lower(c);
    const char32_t l = lower.size() == 1 ? lower[0] : c;
    DecomposedChar d{l, l != c, Mark::None, 0};
    if (l == U'đ') return DecomposedChar{U'd', l != c, Mark::Stroke, 0};
    const std::u32string nfd = zvn_text::nfd(std::u32string(1, l));
    d.base = nfd.front();
    const std::u32string marks = U"\u0302\u0306\u031B";
    const std::u32string tones = U"\u0301\u0300\u0309\u0303\u0323";
    for (std::size_t i = 1; i < nfd.size(); ++i) {
      if (auto m = marks.find(nfd[i]); m != std::u32string::npos) d.mark = static_cast<Mark>(m);
      if (auto t = tones.find(nfd[i]); t != std::u32string::npos) d.tone = static_cast<std::uint8_t>(t + 1);
    }
    return d;
  };
  std::u32string chars;
  for (char32_t c = 0; c < 0x370; ++c) chars += c;
  for (char32_t c = 0x1E00; c < 0x1F10; ++c) chars += c;
  chars += U"\u0400\u0419\u1F80\u212B\uFB01\uD55C\U00010400";
  for (char32_t c : chars) {
    EXPECT_EQ(decompose_char(c), by_rule(c)) << "U+" << std::hex << unsigned(c);
  }
}
