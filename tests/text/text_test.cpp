#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zvn_text;

namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u32string chars;
};

// Each maximal ill-formed subsequence becomes exactly one U+FFFD, and the
// byte that breaks a sequence starts the next one.
TEST(Utf8Decode, MaximalSubpartsBecomeOneReplacementEach) {
  const std::u32string R(1, REPLACEMENT);
  const std::vector<DecodeCase> cases = {
      {"ascii", "abc", U"abc"},
      {"two-byte", "\xC3\xA0", U"\u00E0"},
      {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"lone continuation", "a\x80z", U"a" + R + U"z"},
      {"two continuations", "\x80\xBF", R + R},
      {"overlong C0", "\xC0\xAF", R + R},
      {"overlong E0", "\xE0\x80\xAF", R + R + R},
      {"overlong F0", "\xF0\x80\x80\xAF", R + R + R + R},
      {"surrogate ED A0", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"F5 lead", "\xF5\x80", R + R},
      {"FF byte", "\xFF", R},
      {"truncated three-byte at end", "a\xE1\xBA", U"a" + R},
      {"truncated four-byte then ascii", "\xF0\x9F\x98z", R + U"z"},
      {"truncated then valid", "\xE1\x80\xC3\xA9", R + U"\u00E9"},
      {"lead then lead", "\xC3\xC3\xA9", R + U"\u00E9"},
      {"literal replacement char", "\xEF\xBF\xBD", R},
      {"empty", "", U""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.chars) << c.what;
    EXPECT_EQ(char_count(c.bytes), c.chars.size()) << c.what;
    EXPECT_EQ(sanitize_utf8(c.bytes), encode_utf8(c.chars)) << c.what;
  }
}

TEST(Utf8Decode, ValidityCheck) {
  EXPECT_TRUE(is_valid_utf8("Tiếng Việt \xEF\xBF\xBD \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  EXPECT_FALSE(is_valid_utf8("abc\xE1\xBA"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
}

TEST(Utf8Encode, SurrogatesAndOutOfRangeBecomeReplacement) {
  EXPECT_EQ(encode_utf8(U'\U0010FFFF'), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(encode_utf8(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(encode_utf8(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
  EXPECT_EQ(encode_utf8(U"a\u1EA5\U0001F600"), "a\xE1\xBA\xA5\xF0\x9F\x98\x80");
}

TEST(Utf16, LengthsAndRoundTrip) {
  EXPECT_EQ(utf16_length("a\u1EA5\U0001F600"), 4u);
  EXPECT_EQ(utf16_length(U"\U0001F600\U0001F600"), 4u);
  EXPECT_EQ(to_utf16("a\U0001F600"), u"a\U0001F600");
  EXPECT_EQ(from_utf16(u"a\U0001F600"), "a\U0001F600");
  const std::u16string lone = {u'a', static_cast<char16_t>(0xD83D), u'b', static_cast<char16_t>(0xDE00)};
  EXPECT_EQ(from_utf16(lone), "a\uFFFDb\uFFFD");
}

TEST(CharOffsets, CountsCharactersNotBytes) {
  const std::string s = "đi\U0001F600x";
  EXPECT_EQ(byte_offset_of_char(s, 0), 0u);
  EXPECT_EQ(byte_offset_of_char(s, 1), 2u);
  EXPECT_EQ(byte_offset_of_char(s, 3), 7u);
  EXPECT_EQ(byte_offset_of_char(s, 99), s.size());
}

TEST(Normalisation, VietnameseAndHangul) {
  EXPECT_EQ(nfd("ấ"), "a\u0302\u0301");
  EXPECT_EQ(nfc("a\u0302\u0301"), "ấ");
  // Canonical reordering: dot below (220) sorts before circumflex (230).
  EXPECT_EQ(nfd("ậ"), "a\u0323\u0302");
  EXPECT_EQ(nfc("a\u0302\u0323"), "ậ");
  EXPECT_EQ(nfd("\uD55C"), "\u1112\u1161\u11AB");
  EXPECT_EQ(nfc("\u1112\u1161\u11AB"), "\uD55C");
  EXPECT_EQ(canonical_decomposition(U'\uD55C'), U"\u1112\u1161\u11AB");
  EXPECT_EQ(canonical_decomposition(U'\u212B'), U"A\u030A");  // singleton
  EXPECT_EQ(canonical_decomposition(U'\uFB01'), U"\uFB01");   // compatibility only
  EXPECT_EQ(nfc(std::u32string(U"e\u0302\u0301")), U"\u1EBF");
  EXPECT_TRUE(is_nfc("Việt"));
  EXPECT_FALSE(is_nfc("Vie\u0323\u0302t"));
  // Ill-formed input is replaced before normalising.
  EXPECT_EQ(nfc("a\xFF"), "a\uFFFD");
}

TEST(Normalisation, CombiningClassAndPairs) {
  EXPECT_EQ(combining_class(U'a'), 0);
  EXPECT_EQ(combining_class(U'\u0301'), 230);
  EXPECT_EQ(combining_class(U'\u031B'), 216);
  EXPECT_EQ(combining_class(U'\u0323'), 220);
  EXPECT_EQ(compose_pair(U'a', U'\u0302'), U'\u00E2');
  EXPECT_EQ(compose_pair(U'\u00E2', U'\u0301'), U'\u1EA5');
  EXPECT_EQ(compose_pair(U'b', U'\u0302'), 0u);
  EXPECT_EQ(compose_pair(U'\u1100', U'\u1161'), U'\uAC00');  // Hangul LV
}

TEST(CaseMapping, FullMappingsOfCharacters) {
  EXPECT_EQ(to_lower(U'\u0130'), U"i\u0307");  // İ has a two-character lower case
  EXPECT_EQ(to_upper(U'\u00DF'), U"SS");
  EXPECT_EQ(to_upper(U'\uFB01'), U"FI");
  EXPECT_EQ(to_upper(U'\u1EA5'), U"\u1EA4");
  EXPECT_EQ(to_lower(U'Đ'), U"đ");
  EXPECT_EQ(to_lower(U'\U00010400'), U"\U00010428");  // Deseret, above U+FFFF
  EXPECT_EQ(lower_one(U'\u0130'), U'\u0130');          // not one character: unchanged
  EXPECT_EQ(upper_one(U'\u00DF'), U'\u00DF');
  EXPECT_EQ(upper_one(U'ư'), U'Ư');
  EXPECT_EQ(lower_one(U'A'), U'a');
  EXPECT_EQ(lower_one(U'1'), U'1');
}

TEST(CaseMapping, StringsUseContext) {
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");  // final sigma
  EXPECT_EQ(to_lower("ΣΑ"), "σα");
  EXPECT_EQ(to_lower("Σ"), "σ");
  EXPECT_EQ(to_upper("straße"), "STRASSE");
  EXPECT_EQ(to_upper("tiếng việt"), "TIẾNG VIỆT");
  EXPECT_EQ(to_lower("İ"), "i\u0307");
  EXPECT_EQ(to_lower("A\xC3"), "a\uFFFD");
}

TEST(Properties, Classes) {
  EXPECT_TRUE(is_alphabetic(U'ư'));
  EXPECT_TRUE(is_alphabetic(U'\uD55C'));
  EXPECT_FALSE(is_alphabetic(U'1'));
  EXPECT_TRUE(is_numeric(U'1'));
  EXPECT_TRUE(is_numeric(U'\u00BD'));  // No
  EXPECT_TRUE(is_numeric(U'\u2163'));  // Nl
  EXPECT_FALSE(is_numeric(U'x'));
  EXPECT_TRUE(is_lowercase(U'ơ'));
  EXPECT_FALSE(is_lowercase(U'Ơ'));
  EXPECT_TRUE(is_uppercase(U'Đ'));
  EXPECT_TRUE(is_white_space(U'\u00A0'));
  EXPECT_TRUE(is_white_space(U'\u3000'));
  EXPECT_TRUE(is_white_space(U'\n'));
  EXPECT_FALSE(is_white_space(U'\u200B'));  // zero width space is not White_Space
}

TEST(WhiteSpace, TrimAndSplit) {
  EXPECT_EQ(trim("\u3000 xin chào\t\u00A0"), "xin chào");
  EXPECT_EQ(trim(" \n "), "");
  EXPECT_EQ(trim(""), "");
  const auto parts = split_white_space("  một\u2003hai\n\nba ");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "một");
  EXPECT_EQ(parts[1], "hai");
  EXPECT_EQ(parts[2], "ba");
  EXPECT_TRUE(split_white_space(" \t ").empty());
}

}  // namespace
