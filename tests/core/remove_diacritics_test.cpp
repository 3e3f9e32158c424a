#include "remove_diacritics.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using zvn_core::remove_diacritics;

struct Case {
  const char* input;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class RemoveDiacriticsTable : public ::testing::TestWithParam<Case> {};

TEST_P(RemoveDiacriticsTable, Folds) {
  const Case& c = GetParam();
  EXPECT_EQ(remove_diacritics(c.input), c.expected) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Vietnamese, RemoveDiacriticsTable,
    ::testing::Values(Case{"", ""}, Case{"Tiếng Việt", "Tieng Viet"}, Case{"ĐƯỜNG", "DUONG"},
                      Case{"đường", "duong"}, Case{"ơ ư Ơ Ư ă â ê ô", "o u O U a a e o"},
                      Case{"Ảnh ĩ Ỹ ự Ặ", "Anh i Y u A"},
                      // Already decomposed input folds the same way.
                      Case{"e\u0302\u0301", "e"}, Case{"Vie\u0323\u0302t", "Viet"},
                      // Lone marks, also at the very start, are dropped.
                      Case{"\u0301", ""}, Case{"\u0300abc\u0303", "abc"},
                      Case{"Hello, world! 123\t(x)", "Hello, world! 123\t(x)"}));

INSTANTIATE_TEST_SUITE_P(
    OtherScripts, RemoveDiacriticsTable,
    ::testing::Values(
        // Voiced-sound mark (class 8) dropped from the kana.
        Case{"が", "か"},
        // Hangul syllables decompose into class-0 jamo and compose back,
        // and decomposed jamo come back composed.
        Case{"한국어", "한국어"}, Case{"\u1112\u1161\u11AB", "한"},
        // Singleton decompositions.
        Case{"\u212B", "A"}, Case{"\u2126", "\u03A9"}, Case{"Ελληνικά", "Ελληνικα"},
        Case{"Crème brûlée, naïve, Ångström", "Creme brulee, naive, Angstrom"},
        // Letters without a decomposition stay (only đ/Đ are mapped).
        Case{"ø ł ß Ø Ł", "ø ł ß Ø Ł"}, Case{"\u0111\u0110", "dD"},
        // Compatibility characters are not touched.
        Case{"\uFB01", "\uFB01"}, Case{"x\u00B2", "x\u00B2"}, Case{"\u2460", "\u2460"},
        Case{"\u00A0\u00B4\u00BD", "\u00A0\u00B4\u00BD"}));

TEST(RemoveDiacritics, IllFormedInputReadsAsReplacement) {
  EXPECT_EQ(remove_diacritics(std::string("a\xFF" "b")), "a\uFFFDb");
  EXPECT_EQ(remove_diacritics(std::string("\xC3")), "\uFFFD");
}

TEST(RemoveDiacritics, NeverLongerThanDecomposition) {
  const std::string text = "Nguyễn Thị Thu Hương đã đến Hà Nội hôm qua.";
  const std::string folded = remove_diacritics(text);
  EXPECT_EQ(folded, "Nguyen Thi Thu Huong da den Ha Noi hom qua.");
  EXPECT_LE(folded.size(), text.size());
}

}  // namespace
