#include "text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <optional>
#include <random>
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

// ICU's converter with substitution follows the same best practice: one
// U+FFFD per maximal ill-formed subsequence. Every way of reading UTF-8 here
// must agree with it byte for byte.
std::u16string icu_utf16(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len,
                       s.data(), static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  out.resize(static_cast<std::size_t>(len));
  return out;
}

void expect_like_icu(const std::string& s) {
  const std::u16string want = icu_utf16(s);
  const std::string want8 = from_utf16(want);
  std::string hex;
  for (unsigned char b : s) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15], hex += ' ';
  ASSERT_EQ(to_utf16(s), want) << hex;
  ASSERT_EQ(encode_utf8(decode_utf8(s)), want8) << hex;
  ASSERT_EQ(sanitize_utf8(s), want8) << hex;
  ASSERT_EQ(utf16_length(s), want.size()) << hex;
  ASSERT_EQ(char_count(s), decode_utf8(s).size()) << hex;
  ASSERT_EQ(is_valid_utf8(s), want8 == s) << hex;
  ASSERT_EQ(is_ascii(s), std::all_of(s.begin(), s.end(), [](char b) { return (b & 0x80) == 0; })) << hex;
  // Character k starts where the first k characters end.
  std::size_t pos = 0;
  for (std::size_t k = 0; k <= char_count(s); ++k) {
    ASSERT_EQ(byte_offset_of_char(s, k), pos) << hex << " k=" << k;
    if (pos < s.size()) next_char(s, pos);
  }
}

TEST(Utf8Decode, AgreesWithIcuOnAllShortAndRandomByteStrings) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      expect_like_icu(two);
      // Three bytes behind the lead bytes whose second byte has a narrowed range.
      if (a == 0xE0 || a == 0xED || a == 0xF0 || a == 0xF4 || a == 0xE1 || a == 0xF1) {
        for (int c = 0; c < 256; c += 3) expect_like_icu(two + static_cast<char>(c));
      }
    }
  }
  // Random strings over the bytes that matter at each boundary of the table.
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBD, 0xBF,
                                 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF,
                                 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 200000; ++i) {
    std::string s(rng() % 20, '\0');
    for (char& ch : s) {
      const std::uint64_t r = rng();
      ch = static_cast<char>((r & 3) == 0 ? (r >> 8) & 0xFF : edges[(r >> 8) % sizeof edges]);
    }
    expect_like_icu(s);
  }
  // Runs of ASCII long enough for the word-at-a-time paths, between such bytes.
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    while (s.size() < 40) {
      const std::uint64_t r = rng();
      if (r & 1) {
        s.append(static_cast<std::size_t>((r >> 1) % 19), static_cast<char>('a' + (r >> 8) % 26));
      } else {
        s += static_cast<char>(edges[(r >> 8) % sizeof edges]);
      }
    }
    expect_like_icu(s);
  }
}

TEST(Utf16, FromUtf16AgreesWithIcu) {
  const char16_t edges[] = {u'a', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFD, 0x00E9, 0, 0xFFFF};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    std::u16string s(rng() % 10, u'\0');
    for (char16_t& ch : s) {
      const std::uint64_t r = rng();
      ch = (r & 1) ? edges[(r >> 1) % std::size(edges)] : static_cast<char16_t>(r >> 8);
    }
    char buf[64];
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(buf, sizeof buf, &len, reinterpret_cast<const UChar*>(s.data()),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ASSERT_EQ(from_utf16(s), std::string(buf, static_cast<std::size_t>(len)));
  }
}

TEST(NonScalarValues, AnsweredAsTheReplacementTheyBecome) {
  // Surrogates and values above U+10FFFF are written as one U+FFFD each.
  const std::u32string odd = {static_cast<char32_t>(0x110000), static_cast<char32_t>(0xD800), U'a'};
  EXPECT_EQ(encode_utf8(odd), "\uFFFD\uFFFDa");
  EXPECT_EQ(utf16_length(odd), 3u);
  EXPECT_EQ(utf16_length(static_cast<char32_t>(0xFFFFFFFF)), 1u);
  EXPECT_EQ(utf16_length(U'\U0010FFFF'), 2u);
  // Mappings and decompositions of such a value give the value back, never nothing.
  for (char32_t c : {static_cast<char32_t>(0x110000), static_cast<char32_t>(0xDC00),
                     static_cast<char32_t>(0xFFFFFFFF)}) {
    EXPECT_EQ(canonical_decomposition(c), std::u32string(1, c));
    EXPECT_EQ(to_lower(c), std::u32string(1, c));
    EXPECT_EQ(to_upper(c), std::u32string(1, c));
    EXPECT_EQ(lower_one(c), c);
    EXPECT_EQ(upper_one(c), c);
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
  // Counted from the end.
  EXPECT_EQ(start_of_last_chars(s, 0), s.size());
  EXPECT_EQ(start_of_last_chars(s, 2), 3u);  // the emoji and x
  EXPECT_EQ(start_of_last_chars(s, 4), 0u);
  EXPECT_EQ(start_of_last_chars(s, 5), std::nullopt);
  EXPECT_EQ(start_of_last_chars("", 1), std::nullopt);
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

// A text cut right before a character with a boundary before it normalises
// as its two pieces do; without one, the piece before may change it.
TEST(Normalisation, BoundariesBeforeACharacter) {
  const char32_t chars[] = {U'a', U'K', U'\u212A', U'\u00E1', U'\u0301', U'\u0323', U'\u1161', U'\u0E33', U'\u1EA1'};
  const std::u32string befores[] = {U"", U"a", U"e\u0302", U"\u1100", U"\u00E2", U"a\u0301"};
  for (const char32_t c : chars) {
    for (const std::u32string& b : befores) {
      const std::u32string whole = b + c + U"\u0301";
      const std::u32string rest = std::u32string(1, c) + U"\u0301";
      SCOPED_TRACE(static_cast<std::uint32_t>(c));
      if (nfc_boundary_before(c)) {
        EXPECT_EQ(nfc(whole), nfc(b) + nfc(rest));
      }
      if (nfd_boundary_before(c)) {
        EXPECT_EQ(nfd(whole), nfd(b) + nfd(rest));
      }
    }
  }
  EXPECT_TRUE(nfc_boundary_before(U'a'));
  EXPECT_TRUE(nfc_boundary_before(U'\u212A'));   // KELVIN SIGN becomes K on its own
  EXPECT_FALSE(nfc_boundary_before(U'\u0301'));  // composes with the letter before
  EXPECT_FALSE(nfc_boundary_before(U'\u1161'));  // Hangul vowel jamo composes with a leading consonant
  EXPECT_TRUE(nfd_boundary_before(U'\u1161'));
  EXPECT_FALSE(nfd_boundary_before(U'\u0323'));  // reorders with marks before it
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
  // Final only after a cased letter and before none, case-ignorables skipped.
  EXPECT_EQ(to_lower("ΑΣ."), "ας.");
  EXPECT_EQ(to_lower("Α'Σ"), "α'ς");
  EXPECT_EQ(to_lower("ΑΣ'Α"), "ασ'α");
  EXPECT_EQ(to_lower(".Σ"), ".σ");
  EXPECT_EQ(to_lower("ΑΣ\u0301"), "ας\u0301");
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

// Pairs an application keeps together as one grapheme, and pairs it may split.
TEST(Properties, GraphemeJoins) {
  struct Case {
    std::optional<char32_t> a;
    char32_t b;
    bool joined;
  };
  const Case cases[] = {
      {U'a', U'b', false},
      {U'a', U'\u0301', true},           // a combining mark, in NFD text
      {std::nullopt, U'\u0301', true},   // whatever stands before it
      {U'\r', U'\n', true},
      {U'x', U'\n', false},
      {std::nullopt, U'\n', true},       // may be the half of CR LF
      {U'\n', U'x', false},
      {std::nullopt, U'a', false},
      {std::nullopt, U'ế', false},
      {U'\U0001F44D', U'\U0001F3FD', true},  // an emoji modifier
      {U'\U0001F468', U'\u200D', true},      // a joiner, and what follows it
      {U'\u200D', U'\U0001F469', true},
      {U'\u2764', U'\uFE0F', true},          // a variation selector
      {U'\U0001F1FB', U'\U0001F1F3', true},  // a flag's regional indicators
      {U'\U0001F600', U'a', false},
      {U'\u1100', U'\u1161', true},          // Hangul jamo, L V
      {U'\uAC00', U'\u11A8', true},          // LV T
      {U'\uAC00', U'\u1100', false},
      {std::nullopt, U'\u1161', true},
      {U' ', U' ', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joins(c.a, c.b), c.joined) << std::hex << (c.a ? static_cast<std::uint32_t>(*c.a) : 0u) << " "
                                         << static_cast<std::uint32_t>(c.b);
  }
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

namespace {

// Texts larger than ICU takes in one go are handled in pieces; whatever the
// piece size, the result must be the one-go result.
TEST(LargeTexts, PiecesGiveTheOneGoResult) {
  const std::string text =
      "Tie\u0302\u0301ng Vie\u0323\u0302t ΟΔΟΣ ΣΑ straße \u1112\u1161\u11AB q\u0323\u0302 "
      "a\u0301\u0301\u0301\u0301\u0301b ΑΣ\nΑΣ\tđường ĐƯỜNG \xF0\x9F\x98\x80 \xFF end";
  for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 16u, 1000u}) {
    EXPECT_EQ(detail::nfc_in_pieces(text, piece), nfc(text)) << piece;
    EXPECT_EQ(detail::nfd_in_pieces(text, piece), nfd(text)) << piece;
    EXPECT_EQ(detail::to_lower_in_pieces(text, piece), to_lower(text)) << piece;
    EXPECT_EQ(detail::to_upper_in_pieces(text, piece), to_upper(text)) << piece;
  }
  // A piece that cannot end early runs on to the next place it may end.
  EXPECT_EQ(detail::to_lower_in_pieces("ΑΣ ΑΣ", 1), "ας ας");
}

}  // namespace

namespace {

// The inline ASCII answers of the case and White_Space tests must be the
// ones ICU gives.
TEST(Properties, AsciiFastPathsAgreeWithIcu) {
  for (UChar32 c = 0; c < 0x80; ++c) {
    const auto ch = static_cast<char32_t>(c);
    EXPECT_EQ(is_white_space(ch), static_cast<bool>(u_isUWhiteSpace(c))) << c;
    EXPECT_EQ(lower_one(ch), static_cast<char32_t>(u_tolower(c))) << c;
    EXPECT_EQ(upper_one(ch), static_cast<char32_t>(u_toupper(c))) << c;
  }
}

}  // namespace
