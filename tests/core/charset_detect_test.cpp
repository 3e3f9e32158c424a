// Encoding detection and case change.
#include "charset.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text.h"

namespace cs = zvn_core::charset;

namespace {

using Ids = std::vector<std::string_view>;

TEST(CharsetDetect, Cases) {
  EXPECT_EQ(cs::detect(""), Ids{});
  EXPECT_EQ(cs::detect("hello world"), Ids{});
  EXPECT_EQ(cs::detect("&#7879;"), Ids{"ncr_decimal"});
  EXPECT_EQ(cs::detect("\\x1EC7"), Ids{"cstring_hex"});
  // Equal scores: bkhcm1 reads "^" as a letter, VIQR reads "e^."; the byte
  // table goes first although VIQR comes earlier in the list of ids.
  EXPECT_EQ(cs::detect("e^."), (Ids{"bkhcm1", "viqr"}));
  // A higher score wins over priority: two letters for VIQR, one for bkhcm1.
  EXPECT_EQ(cs::detect("e^.o+"), (Ids{"viqr", "bkhcm1"}));
}

TEST(CharsetDetect, TcvnBytesComeFirstAmongEqualScores) {
  auto tcvn = cs::encode_bytes("Ti\u1EBFng Vi\u1EC7t", "tcvn3");
  ASSERT_TRUE(tcvn);
  ASSERT_EQ(tcvn->size(), 10u);
  const Ids ids = cs::detect(*tcvn);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], "tcvn3");
  // Every byte table reads both high bytes as letters: the same score, so
  // they follow in priority order.
  EXPECT_EQ(ids[1], "vni_windows");
}

TEST(CharsetDetect, ResultIsOrderedByScoreThenPriority) {
  const std::string_view priority[] = {"tcvn3", "vni_windows", "viscii", "vps",
                                       "bkhcm1", "bkhcm2", "vietware_x", "vietware_full",
                                       "cp1258", "viqr", "ncr_hex", "ncr_decimal",
                                       "cstring_hex", "cstring_decimal"};
  auto score = [](std::string_view bytes, std::string_view id) {
    std::size_t n = 0;
    for (char32_t c : zvn_text::decode_utf8(cs::decode_bytes(bytes, id)))
      if (c >= 0x80 && !zvn_text::is_white_space(c)) ++n;
    return n;
  };
  auto rank = [&](std::string_view id) {
    return std::find(std::begin(priority), std::end(priority), id) - std::begin(priority);
  };
  const std::string samples[] = {
      *cs::encode_bytes("Vi\u1EC7t Nam \u0111\u1EB9p l\u1EAFm", "viscii"),
      *cs::encode_bytes("Vi\u1EC7t Nam \u0111\u1EB9p l\u1EAFm", "vni"),
      cs::encode("Vi\u1EC7t Nam", "viqr") + " &#7879; \\x1EC7",
      "\x80\x81\x9F\xA0\xFF",
  };
  for (const std::string& bytes : samples) {
    const Ids ids = cs::detect(bytes);
    ASSERT_FALSE(ids.empty());
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
      const auto a = score(bytes, ids[i]), b = score(bytes, ids[i + 1]);
      EXPECT_TRUE(a > b || (a == b && rank(ids[i]) < rank(ids[i + 1])))
          << ids[i] << " before " << ids[i + 1];
    }
    // Every candidate left out decodes the bytes to themselves.
    for (std::string_view id : priority) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        EXPECT_EQ(cs::decode_bytes(bytes, id), cs::bytes_to_text(bytes)) << id;
      }
    }
  }
}

TEST(CharsetCase, Modes) {
  struct Case {
    const char* text;
    const char* mode;
    const char* expected;
  };
  const Case cases[] = {
      {"\u0110\u01AF\u1EDCNG", "lower", "\u0111\u01B0\u1EDDng"},
      {"\u0111\u01B0\u1EDDng", "upper", "\u0110\u01AF\u1EDCNG"},
      {"stra\u00DFe", "UPPER", "STRASSE"},
      {"\u039F\u0394\u039F\u03A3", "lower", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"ti\u1EBFng vi\u1EC7t", "title", "Ti\u1EBFng Vi\u1EC7t"},
      {"ti\u1EBFng vi\u1EC7t", "Title", "Ti\u1EBFng Vi\u1EC7t"},
      {"hELLO wORLD", "title", "HELLO WORLD"},
      {"a  b", "title", "A  B"},
      {"xin\nch\u00E0o", "title", "Xin\nch\u00E0o"},
      {"xin\tch\u00E0o", "title", "Xin\tch\u00E0o"},
      {"\u00DF b", "title", "SS B"},        // upper-case mapping, not title case
      {"\u01C6a", "title", "\u01C4a"},
      {" a", "title", " A"},
      {"", "title", ""},
      {"", "lower", ""},
      {"\xff" "a b", "title", "\uFFFD" "a B"},
  };
  for (const Case& c : cases) {
    auto got = cs::change_case(c.text, c.mode);
    ASSERT_TRUE(got) << c.mode;
    EXPECT_EQ(*got, c.expected) << c.mode << ": " << c.text;
  }
  for (const char* mode : {"Upper ", "", "capitalize", " lower", "titles"})
    EXPECT_FALSE(cs::change_case("abc", mode)) << "[" << mode << "]";
}

}  // namespace
