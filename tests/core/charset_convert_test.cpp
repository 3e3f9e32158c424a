// Conversions between Unicode and the table charsets.
#include "charset.h"

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text.h"

namespace cs = zvn_core::charset;

namespace {

std::string utf8(char32_t c) { return zvn_text::encode_utf8(c); }
std::string utf8(std::u32string_view s) { return zvn_text::encode_utf8(s); }

std::string bytes(std::initializer_list<unsigned> list) {
  std::string out;
  for (unsigned b : list) out.push_back(static_cast<char>(b));
  return out;
}

// The 134 letters every table maps: 32 Latin-1 letters, twelve more, and
// U+1EA0 to U+1EF9.
std::vector<char32_t> letters() {
  std::vector<char32_t> out;
  for (char32_t c : std::u32string_view(U"ÀÁÂÃÈÉÊÌÍÒÓÔÕÙÚÝàáâãèéêìíòóôõùúýĂăĐđĨĩŨũƠơƯư")) out.push_back(c);
  for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) out.push_back(c);
  return out;
}

constexpr const char* BYTE_CHARSETS[] = {"tcvn3", "vni_windows", "viscii", "vps",
                                         "bkhcm1", "bkhcm2", "vietware_x", "vietware_full"};

struct Case {
  const char* input;
  const char* name;
  const char* expected;
};

TEST(CharsetDecode, Cases) {
  const Case cases[] = {
      {"Vie^.t Nam", "viqr", "Vi\u1EC7t Nam"},
      {"add", "viqr", "a\u0111"},                    // a plain "dd" reads as đ
      {"DD", "viqr", "\u0110"},
      {"ha\\.", "viqr", "ha."},                     // escaped punctuation
      {"a\\\\", "viqr", "a\\"},                     // doubled backslash
      {"\\a", "viqr", "\\a"},                       // backslash before a letter stays
      {"a\\", "viqr", "a\\"},                       // backslash at the end stays
      {"ddd", "viqr", "\u0111d"},
      {"u+o+ng", "viqr", "\u01B0\u01A1ng"},
      {"A^'", "viqr", "\u1EA4"},
      {"&#7843;", "ncr_decimal", "\u1EA3"},
      {"&#7843", "ncr_decimal", "&#7843"},          // no semicolon: not a reference
      {"&#x1EA3;", "ncr_hex", "\u1EA3"},
      {"&#x1ea3;", "ncr_hex", "&#x1ea3;"},          // lower-case digits: not in the table
      {"&#xE0;", "ncr_hex", "&#xE0;"},
      {"x&#225;&#226;y", "NCR", "x\u00E1\u00E2y"},
      {"\\x1EA3\\xE1", "cstring_hex", "\u1EA3\u00E1"},
      {"\\u7843", "cstring_decimal", "\u1EA3"},
      {"\\u78431", "cstring_decimal", "\u1EA31"},  // longest key wins, rest copied
      {"A\u00CC", "cp1258", "\u00C0"},
      {"\u00CC", "cp1258", "\u00CC"},               // combining byte alone stays
      {"\u00E2\u00EC", "cp1258", "\u1EA5"},
      {"\u00B8", "tcvn3", "\u00E1"},
      {"{}", "bkhcm1", "\u00DD\u0110"},
      {"\u02DC\u017D", "bkhcm1", "\u02DC\u017D"},   // shared by two letters: no entry
      {"\x02", "viscii", "\u1EB2"},
      {"\u00C6", "viscii", "\u1EB3"},
      {"a\u0301", "tcvn3", "\u00E1"},               // output is composed
      {"a\u0301", "unicode_nfd", "\u00E1"},
      {"a\u0301", "no such name", "\u00E1"},
      {"\xff", "tcvn3", "\uFFFD"},                  // ill-formed input
      {"\xC3", "viqr", "\uFFFD"},
      {"", "viqr", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cs::decode(c.input, c.name), c.expected) << c.name << ": " << c.input;
}

// The notations are read by table lookup only: numbers out of range, in the
// surrogate range or missing stay text, and a failed match moves on by one
// character.
TEST(CharsetDecode, MalformedReferencesStayText) {
  const Case cases[] = {
      {"&#99999999999;", "ncr_decimal", "&#99999999999;"},
      {"&#18446744073709551617;", "ncr_decimal", "&#18446744073709551617;"},
      {"&#55296;", "ncr_decimal", "&#55296;"},
      {"&#xD800;", "ncr_hex", "&#xD800;"},
      {"&#x110000;&#x0;", "ncr_hex", "&#x110000;&#x0;"},
      {"&#;&#x;&#", "ncr_decimal", "&#;&#x;&#"},
      {"&&#7843;", "ncr_decimal", "&\u1EA3"},
      {"&#&#7843;;", "ncr_decimal", "&#\u1EA3;"},
      {"\\x", "cstring_hex", "\\x"},
      {"\\xD800", "cstring_hex", "\\xD800"},
      {"\\x110000", "cstring_hex", "\u0110" "000"},  // no terminator: the longest key, \x110, wins
      {"\\\\x1EA3", "cstring_hex", "\\\u1EA3"},
      {"\\u", "cstring_decimal", "\\u"},
      {"\\u99999999999", "cstring_decimal", "\\u99999999999"},
      {"\\x1EA3", "cstring_decimal", "\\x1EA3"},
      {"\\u7843", "cstring_hex", "\\u7843"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cs::decode(c.input, c.name), c.expected) << c.name << ": " << c.input;
  // NUL is a character like any other.
  const std::string nul("a\0&#7843;\0", 10);
  EXPECT_EQ(cs::decode(nul, "ncr"), std::string("a\0\u1EA3\0", 6));
  EXPECT_EQ(cs::decode(std::string("\\\0", 2), "viqr"), std::string("\\\0", 2));
  EXPECT_EQ(cs::encode(std::string("a\0.", 3), "viqr"), std::string("a\0.", 3));
}

TEST(CharsetEncode, Cases) {
  const Case cases[] = {
      {"ha.", "viqr", "ha\\."},
      {"a..", "viqr", "a\\.."},                     // after an escape the context is empty
      {"d\u0111", "viqr", "ddd"},                   // letters are never escaped
      {"\u00E2'", "viqr", "a^\\'"},                 // "a^'" is a code: escape
      {"\u00E2^", "viqr", "a^^"},                   // "a^^" is none: plain
      {"a\\b", "viqr", "a\\\\b"},                   // backslash always doubled
      {"\\\\", "viqr", "\\\\\\\\"},
      {"Vi\u1EC7t Nam", "viqr", "Vie^.t Nam"},
      {"e?", "viqr", "e\\?"},
      {"\u0111?", "viqr", "dd?"},                   // "dd?" is no code
      {"\u00E1", "tcvn3", "\u00B8"},
      {"\u00C1", "tcvn3", "\u00B8"},                // shares its small letter's code
      {"\u1EB2", "viscii", "\u00C6"},
      {"\u1EA4", "viscii", "\u201E"},
      {"\u00E0", "ncr_hex", "\u00E0"},              // Latin-1: no entry
      {"\u1EA3", "ncr_hex", "&#x1EA3;"},
      {"\u1EA3", "cstring_decimal", "\\u7843"},
      {"\u00C0", "cp1258", "A\u00CC"},
      {"a\u0301", "tcvn3", "a\u0301"},              // not composed first
      {"a\u0301", "unicode", "\u00E1"},
      {"\u00E1", "unicode_nfd", "a\u0301"},
      {"a\u0301", "whatever", "\u00E1"},
      {"\xff", "tcvn3", "\uFFFD"},
      {"\xff", "viqr", "\uFFFD"},
      {"x\xE2\x82", "viscii", "x\uFFFD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cs::encode(c.input, c.name), c.expected) << c.name << ": " << c.input;
}

// Whatever VIQR writes reads back as the same text.
TEST(CharsetEncode, ViqrRoundTrip) {
  const char* texts[] = {
      "ha. Vi\u1EC7t Nam? \u0110\u00FAng! (a) [b] {c} a^ e+ o( u+? \\ \\\\ \\.",
      "\u00E2' \u00EA? \u01A1~ \u01B0. \u0111d \u0110D a`a~a?a'a.",
      "C\u00E1i g\u00EC? 100% - \"quoted\" - end.",
  };
  for (const char* t : texts) EXPECT_EQ(cs::decode(cs::encode(t, "viqr"), "viqr"), t) << t;
  std::string all;
  for (char32_t c : letters()) all += utf8(c) + ".'?";
  EXPECT_EQ(cs::decode(cs::encode(all, "viqr"), "viqr"), all);
}

TEST(CharsetBytes, EncodeBytesCases) {
  EXPECT_FALSE(cs::encode_bytes("a", "cp1258"));
  EXPECT_FALSE(cs::encode_bytes("a", "unicode"));
  EXPECT_FALSE(cs::encode_bytes("a", "viqr"));
  EXPECT_FALSE(cs::encode_bytes("a", "ncr_hex"));
  EXPECT_FALSE(cs::encode_bytes("\u1EAF\u4E00", "tcvn3"));
  EXPECT_FALSE(cs::encode_bytes("a\u0301", "tcvn3"));     // combining mark: no byte
  EXPECT_FALSE(cs::encode_bytes("\u0080", "tcvn3"));      // a C1 control 1252 assigns
  EXPECT_FALSE(cs::encode_bytes("ok\xff", "viscii"));     // ill-formed: U+FFFD
  EXPECT_EQ(cs::encode_bytes("\u00E4", "tcvn3"), bytes({0xE4}));
  EXPECT_EQ(cs::decode_bytes(bytes({0xE4}), "tcvn3"), "\u1ECD");
  auto empty = cs::encode_bytes("", "tcvn3");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(cs::encode_bytes("Vi\u1EC7t", "VNI"), bytes({'V', 'i', 0x65, 0xE4, 't'}));
  // Characters that stand for a byte pass through unmapped.
  EXPECT_EQ(cs::encode_bytes("\u20AC\u0081\u00A0", "tcvn3"), bytes({0x80, 0x81, 0xA0}));
}

TEST(CharsetBytes, DecodeBytesCases) {
  EXPECT_EQ(cs::decode_bytes(bytes({0xC3, 0xA1}), "unicode"), "\u00C3\u00A1");
  EXPECT_EQ(cs::decode_bytes(bytes({0xC3, 0xA1}), "nfd"), "\u00C3\u00A1");
  EXPECT_EQ(cs::decode_bytes(bytes({0x80, 0x9F, 0x81}), "unicode"), "\u20AC\u0178\u0081");
  EXPECT_EQ(cs::decode_bytes(bytes({0x80, 0x02, 0xA0}), "viscii"), "\u1EA0\u1EB2\u00D5");
  EXPECT_EQ(cs::decode_bytes(bytes({0x98, 0x8E}), "bkhcm1"), "\u02DC\u017D");
  EXPECT_EQ(cs::decode_bytes(bytes({0x98}), "vietware_full"), "\u0110");
  EXPECT_EQ(cs::decode_bytes(bytes({0x41, 0xCC}), "cp1258"), "\u00C0");
  EXPECT_EQ(cs::decode_bytes("a^'", "viqr"), "\u1EA5");
  EXPECT_EQ(cs::decode_bytes("&#7843;", "ncr"), "\u1EA3");
  EXPECT_EQ(cs::decode_bytes(std::string("a\0b", 3), "tcvn3"), std::string("a\0b", 3));
  EXPECT_EQ(cs::decode_bytes("", "vni"), "");
  // A mark byte with no base before it, and a base at the very end.
  EXPECT_EQ(cs::decode_bytes(bytes({0xF9, 'a'}), "vni"), "\u00F9a");
}

// Every letter survives encode_bytes -> decode_bytes, except a capital that
// shares its small letter's code (it comes back small) and the bkhcm1
// letters whose byte is shared by two different letters.
TEST(CharsetBytes, EveryLetterRoundTrips) {
  struct Expect {
    const char* id;
    std::u32string small;  // capitals that come back small
    std::u32string lost;   // letters that do not decode
    std::size_t small_count;
  };
  const Expect expects[] = {
      {"tcvn3", U"", U"", 60},
      {"vni_windows", U"", U"", 0},
      {"viscii", U"ÕẪẲẴỴỶỸ", U"", 7},
      {"vps", U"ẠẪẬẶẸỆỊỌỘỢỤỮỰỴ", U"", 14},
      {"bkhcm1", U"", U"ẶỊỤỴ", 0},
      {"bkhcm2", U"", U"", 0},
      {"vietware_x", U"", U"", 0},
      {"vietware_full", U"", U"", 60},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.id);
    std::u32string small, lost;
    std::string all_letters;
    std::string all_expected;
    for (char32_t c : letters()) {
      auto encoded = cs::encode_bytes(utf8(c), e.id);
      ASSERT_TRUE(encoded) << static_cast<std::uint32_t>(c);
      const std::string back = cs::decode_bytes(*encoded, e.id);
      all_letters += utf8(c) + " ";
      if (back == utf8(c)) {
        all_expected += utf8(c) + " ";
      } else if (back == utf8(zvn_text::lower_one(c)) && zvn_text::is_uppercase(c)) {
        small.push_back(c);
        all_expected += back + " ";
      } else {
        lost.push_back(c);
        all_expected += back + " ";
        EXPECT_EQ(back, cs::bytes_to_text(*encoded));  // the byte's own character
      }
    }
    EXPECT_EQ(small.size(), e.small_count);
    if (!e.small.empty()) {
      EXPECT_EQ(utf8(small), utf8(e.small));
    }
    EXPECT_EQ(utf8(lost), utf8(e.lost));
    // The same in one text: neighbouring codes do not run together.
    auto encoded = cs::encode_bytes(all_letters, e.id);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(cs::decode_bytes(*encoded, e.id), all_expected);
  }
  // In tcvn3 and vietware_full every capital but these shares its code.
  for (const char* id : {"tcvn3", "vietware_full"}) {
    for (char32_t c : std::u32string_view(U"ĂÂÊÔƠƯĐ")) {
      auto encoded = cs::encode_bytes(utf8(c), id);
      ASSERT_TRUE(encoded);
      EXPECT_EQ(cs::decode_bytes(*encoded, id), utf8(c)) << id;
    }
  }
}

// Text notations and cp1258 give every letter back exactly.
TEST(CharsetText, EveryLetterRoundTrips) {
  for (const char* id : {"cp1258", "viqr", "ncr_decimal", "ncr_hex", "cstring_hex",
                         "cstring_decimal", "unicode", "unicode_nfd"}) {
    std::string all;
    for (char32_t c : letters()) {
      const std::string letter = utf8(c);
      EXPECT_EQ(cs::decode(cs::encode(letter, id), id), letter) << id << " " << letter;
      all += letter + "x";
    }
    EXPECT_EQ(cs::decode(cs::encode(all, id), id), all) << id;
  }
}

// The table-driven byte path gives what the general algorithm gives: a
// character that stands for no byte forces the general path without
// changing the matches around it.
TEST(CharsetBytes, FastPathsAgreeWithTheGeneralRule) {
  std::mt19937 rng(1234);
  const char* ids[] = {"tcvn3", "vni_windows", "cp1258", "viqr", "viscii", "vps", "bkhcm1",
                       "bkhcm2", "vietware_x", "vietware_full", "ncr_decimal", "ncr_hex",
                       "cstring_hex", "cstring_decimal", "unicode"};
  const std::string marker = "\u4E00";
  for (int round = 0; round < 200; ++round) {
    std::string raw;
    const int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) {
      // Bias towards the letters and marks of the tables; printable ASCII
      // holds the punctuation codes of bkhcm1 and the VIQR escape.
      const unsigned r = rng() % 4;
      raw.push_back(static_cast<char>(r == 0 ? 0x20 + rng() % 95 : 0x80 + rng() % 128));
    }
    for (const char* id : ids) {
      const std::string fast = cs::decode_bytes(raw, id);
      EXPECT_EQ(cs::decode(cs::bytes_to_text(raw), id), fast) << id;
      EXPECT_EQ(cs::decode(cs::bytes_to_text(raw) + marker, id), fast + marker) << id;
    }
    // encode_bytes equals encode followed by writing each character as a byte.
    const std::string text = cs::decode_bytes(raw, "viscii") + cs::decode_bytes(raw, "vni");
    for (const char* id : BYTE_CHARSETS) {
      const std::string encoded = cs::encode(text, id);
      std::string expected;
      bool fits = true;
      for (char32_t c : zvn_text::decode_utf8(encoded)) {
        auto b = cs::char_byte(c);
        if (!b) fits = false;
        else expected.push_back(static_cast<char>(*b));
      }
      auto got = cs::encode_bytes(text, id);
      ASSERT_EQ(got.has_value(), fits) << id;
      if (fits) {
        EXPECT_EQ(*got, expected) << id;
      }
    }
  }
}

// decode_bytes skips composition for byte input; that is sound only if no
// character standing for a byte, nor any letter, changes under composition
// next to another.
TEST(CharsetBytes, ByteCharactersAndLettersAreComposed) {
  std::u32string all;
  for (unsigned b = 0; b < 256; ++b) all.push_back(cs::byte_char(static_cast<std::uint8_t>(b)));
  for (char32_t c : letters()) all.push_back(c);
  for (char32_t a : all) {
    for (char32_t b : all) {
      const std::u32string pair{a, b};
      ASSERT_EQ(zvn_text::nfc(pair), pair) << static_cast<std::uint32_t>(a) << " "
                                           << static_cast<std::uint32_t>(b);
    }
  }
}

TEST(CharsetBytes, LongInput) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Ti\u1EBFng Vi\u1EC7t c\u00F3 d\u1EA5u. ";
  for (const char* id : BYTE_CHARSETS) {
    auto encoded = cs::encode_bytes(text, id);
    ASSERT_TRUE(encoded) << id;
    EXPECT_EQ(cs::decode_bytes(*encoded, id), text) << id;
  }
}

}  // namespace
