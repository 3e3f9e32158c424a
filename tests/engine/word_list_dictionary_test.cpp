/*
 * Checks that the embedded frequent-word texts equal the data files on disk and that
 * WordListDictionary::defaults() holds exactly their words. The first test reads both files from
 * ZVN_DATA_DIR and also pins their layout. The other two query the default dictionary, whose
 * membership is exact on bytes: letter case, a trailing space, the empty string, a prefix or the
 * NFD form of a listed word all fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "embedded/frequent_en_txt.h"
#include "embedded/frequent_vi_txt.h"
#include "test_support.h"
#include "text.h"
#include "zvn_engine.h"

using zvn_engine::testing::WordListDictionary;

namespace {

using zvn_test_support::read_file;

}  // namespace

TEST(FrequentLists, EmbeddedTextsAreTheDataFiles) {
  const std::string en = read_file(std::string(ZVN_DATA_DIR) + "/frequent_en.txt");
  const std::string vi = read_file(std::string(ZVN_DATA_DIR) + "/frequent_vi.txt");
  EXPECT_EQ(en.size(), 1120u);
  EXPECT_EQ(vi.size(), 3577u);
  EXPECT_EQ(zvn_embedded::frequent_en_txt(), en);
  EXPECT_EQ(zvn_embedded::frequent_vi_txt(), vi);
  for (const std::string* list : {&en, &vi}) {
    EXPECT_TRUE(list->ends_with('\n'));
    // The first newline being the last byte means each list is a single line of words separated by
    // single spaces, which the next check on double spaces completes.
    EXPECT_EQ(list->find('\n'), list->size() - 1);
    EXPECT_EQ(list->find("  "), std::string::npos);
  }
  EXPECT_TRUE(zvn_text::is_nfc(vi));
  // The Vietnamese list is kept in byte order of its UTF-8 words.
  const auto vi_words = zvn_text::split_white_space(vi);
  // is_sorted on the split words compares bytes, so the order is that of the UTF-8 encodings.
  EXPECT_TRUE(std::is_sorted(vi_words.begin(), vi_words.end()));
  EXPECT_EQ(vi_words.front(), "a");
  EXPECT_EQ(vi_words.back(), "\u1EEF");  // ữ
  const auto en_words = zvn_text::split_white_space(en);
  ASSERT_EQ(en_words.size(), 227u);
  EXPECT_EQ(en_words.front(), "a");
  EXPECT_EQ(en_words.back(), "sign");
}

TEST(WordListDictionary, DefaultHoldsExactlyTheListedWords) {
  const WordListDictionary d = WordListDictionary::defaults();
  EXPECT_EQ(d.english.size(), 227u);
  EXPECT_EQ(d.vietnamese.size(), 603u);
  for (const auto w : zvn_text::split_white_space(zvn_embedded::frequent_en_txt())) EXPECT_TRUE(d.is_english(w)) << w;
  for (const auto w : zvn_text::split_white_space(zvn_embedded::frequent_vi_txt())) {
    EXPECT_TRUE(d.is_vietnamese(w)) << w;
  }
  EXPECT_TRUE(d.is_english("a") && d.is_vietnamese("a"));
  EXPECT_TRUE(d.is_english("do") && d.is_vietnamese("do"));
  EXPECT_TRUE(d.is_english("sign"));     // last word of the list
  EXPECT_TRUE(d.is_vietnamese("ữ"));     // last word of the list
  EXPECT_FALSE(d.is_english("việt"));
  EXPECT_FALSE(d.is_vietnamese("the"));
}

TEST(WordListDictionary, MembershipIsExact) {
  const WordListDictionary d = WordListDictionary::defaults();
  EXPECT_TRUE(d.is_english("the"));
  EXPECT_FALSE(d.is_english("The"));
  EXPECT_FALSE(d.is_english("the "));
  EXPECT_FALSE(d.is_english(""));
  EXPECT_FALSE(d.is_english("th"));
  const std::string viet_nfc = "vi\u1EC7t";
  EXPECT_TRUE(d.is_vietnamese(viet_nfc));
  // NFD splits the mark off "ệ", so the bytes differ from the listed NFC word and the lookup
  // fails.
  EXPECT_FALSE(d.is_vietnamese(zvn_text::nfd(viet_nfc)));
  EXPECT_FALSE(d.is_vietnamese("Việt"));
}
