/*
 * Checks the embedded word lists and the default engine made from them. Each list is split into
 * lines and checked for size, order and form. The engine returned by ENGINE() is then compared
 * with one rebuilt by build(): first field by field and by image, then by the answers of suggest
 * for many prefixes. A few fixed answers pin the ranking and the fuzzy fallback. The rebuilt
 * engine is made once and shared by every test that asks for it.
 */
#include "default_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embedded/english_words_txt.h"
#include "embedded/frequent_en_txt.h"
#include "embedded/frequent_vi_txt.h"
#include "embedded/vietnamese_syllables_txt.h"
#include "suggestion_engine.h"
#include "text.h"

namespace {

using zvn_suggest::SuggestionEngine;
using zvn_suggest::default_engine::ENGINE;
using Words = std::vector<std::string>;

// Building the engine from the lists takes a moment: do it once.
const SuggestionEngine& built() {
  // A function-local static is built on the first call only, and C++11 makes that initialisation
  // thread-safe; every later call returns the same engine.
  static const SuggestionEngine engine = zvn_suggest::default_engine::build();
  return engine;
}

// Returns views into text, so text must outlive the result. Each line must end in '\n': a last
// piece without one fails the test and is dropped, so "a\nb" yields only "a".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "last line without a line feed";
    if (end == std::string_view::npos) break;
    out.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return out;
}

TEST(DefaultLists, SyllablesAreSortedComposedLowerCaseAndShort) {
  const std::vector<std::string_view> syllables = lines(zvn_embedded::vietnamese_syllables_txt());
  EXPECT_EQ(syllables.size(), 21928u);
  // The predicate !(a < b) finds the first pair that is not strictly increasing, so passing means
  // sorted with no duplicates, which std::binary_search below relies on.
  EXPECT_TRUE(std::adjacent_find(syllables.begin(), syllables.end(),
                                 [](auto a, auto b) { return !(a < b); }) == syllables.end());
  for (const std::string_view s : syllables) {
    // Counts characters, not bytes: "nghiêng" counts 7 though its UTF-8 takes 8 bytes.
    const std::size_t n = zvn_text::char_count(s);
    ASSERT_TRUE(n >= 1 && n <= 7) << s;
    ASSERT_TRUE(zvn_text::is_nfc(s)) << s;
    ASSERT_EQ(zvn_text::to_lower(s), s);
    // Exactly one piece means the line has no inner white space and is not blank.
    ASSERT_EQ(zvn_text::split_white_space(s).size(), 1u) << s;
  }
  for (const char* word : {"việt", "nghiêng", "hoà", "hòa", "quốc", "gì", "khuya", "ươu"}) {
    EXPECT_TRUE(std::binary_search(syllables.begin(), syllables.end(), std::string_view(word)))
        << word;
  }
  // A stop coda needs sắc or nặng, so the bare "hoc" is no syllable.
  EXPECT_FALSE(std::binary_search(syllables.begin(), syllables.end(), std::string_view("hoc")));
}

TEST(DefaultLists, EnglishWordsAreTwoToFiveLowerCaseLetters) {
  const std::vector<std::string_view> words = lines(zvn_embedded::english_words_txt());
  EXPECT_EQ(words.size(), 20000u);
  EXPECT_TRUE(std::adjacent_find(words.begin(), words.end(),
                                 [](auto a, auto b) { return !(a < b); }) == words.end());
  for (const std::string_view w : words) {
    ASSERT_TRUE(w.size() >= 2 && w.size() <= 5) << w;
    ASSERT_TRUE(std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << w;
  }
}

TEST(DefaultEngine, HasTheFrequentWordsAsPriorityWords) {
  EXPECT_EQ(zvn_text::split_white_space(zvn_embedded::frequent_vi_txt()).size(), 603u);
  EXPECT_EQ(zvn_text::split_white_space(zvn_embedded::frequent_en_txt()).size(), 227u);
  // "a" and "do" are in both lists.
  EXPECT_EQ(ENGINE().priority_entries().size(), 828u);
  EXPECT_TRUE(ENGINE().is_priority("không"));
  EXPECT_TRUE(ENGINE().is_priority("the"));
  EXPECT_FALSE(ENGINE().is_priority("zebra"));
  // A limit of 0 passed to suggest means this default, so suggest(p, 0) returns at most 8 words.
  EXPECT_EQ(ENGINE().default_limit(), 8u);
}

// The embedded image is the engine that the lists build, field by field.
TEST(DefaultEngine, ImageEqualsTheEngineBuiltFromTheLists) {
  const SuggestionEngine& e = ENGINE();
  const SuggestionEngine& b = built();
  EXPECT_EQ(e.word_count(), b.word_count());
  EXPECT_EQ(e.priority_entries(), b.priority_entries());
  const std::vector<std::string_view> keys = e.keys();
  // ASSERT rather than EXPECT, so the loop below walks a key set both engines share.
  ASSERT_EQ(keys, b.keys());
  for (const std::string_view key : keys) ASSERT_EQ(e.words_under(key), b.words_under(key)) << key;
  EXPECT_EQ(e.image(), b.image());
}

TEST(DefaultEngine, AnswersLikeTheEngineBuiltFromTheLists) {
  std::vector<std::string> prefixes = {"viet", "VIỆT", "khonh", "nguoiz", "the", "a", "đ", "ng",
                                       "xyzzy", "thanks", "truong", "  khong  "};
  // Adds all 676 two-letter lower-case ASCII prefixes.
  for (char c = 'a'; c <= 'z'; ++c) {
    for (char d = 'a'; d <= 'z'; ++d) prefixes.push_back(std::string{c, d});
  }
  for (const std::string& p : prefixes) {
    ASSERT_EQ(ENGINE().suggest(p, 0), built().suggest(p, 0)) << p;
    // Limit 10000 compares the ranking well past the default 8.
    ASSERT_EQ(ENGINE().suggest(p, 10000), built().suggest(p, 10000)) << p;
  }
}

TEST(DefaultEngine, CompletesAndFallsBack) {
  EXPECT_EQ(ENGINE().suggest("viet", 0), (Words{"viết", "việt"}));
  // Priority words first, then shorter words, then byte order.
  const Words th = ENGINE().suggest("th", 0);
  ASSERT_EQ(th.size(), 8u);
  // Only the front is pinned, because the rest of the order depends on the list contents.
  EXPECT_TRUE(ENGINE().is_priority(th.front()));
  // Nothing completes "khonh": the nearest frequent word does.
  EXPECT_EQ(ENGINE().suggest("khonh", 0), (Words{"không"}));
  EXPECT_TRUE(ENGINE().suggest("qqqqqqq", 0).empty());
}

}  // namespace
