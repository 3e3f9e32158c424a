#include "suggestion_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text.h"

namespace {

using zvn_suggest::fold_key;
using zvn_suggest::SuggestionEngine;
using Words = std::vector<std::string>;

// Default limit 3; "viết" a priority word; then a text of eight words.
SuggestionEngine engine_a() {
  SuggestionEngine e(3);
  e.add_priority({"viết"});
  e.load_text("Việt việt viên vie viết\nĐà đá da");
  return e;
}

// Default limit 8; five priority words and nothing else.
SuggestionEngine engine_b() {
  SuggestionEngine e(8);
  e.add_priority({"không", "khoảng", "khong", "người", "nguoi"});
  return e;
}

TEST(FoldKey, RemovesDiacriticsAndLowersCase) {
  EXPECT_EQ(fold_key("Việt"), "viet");
  EXPECT_EQ(fold_key("ĐƯỜNG"), "duong");
  EXPECT_EQ(fold_key("e\u0302\u0301"), "e");  // decomposed input
  EXPECT_EQ(fold_key("HELLO world"), "hello world");
  EXPECT_EQ(fold_key(""), "");
  // Full lower-casing: the capital sigma ends a word as the final sigma.
  EXPECT_EQ(fold_key("ΟΔΟΣ"), "οδος");
  // The dotted capital I loses its dot with the diacritics, before lower-casing.
  EXPECT_EQ(fold_key("İ"), "i");
  EXPECT_EQ(fold_key("Straße"), "straße");
}

TEST(SuggestionEngineA, PriorityWordFirstThenLengthThenBytes) {
  const SuggestionEngine e = engine_a();
  EXPECT_EQ(e.suggest("Viet", 0), (Words{"viết", "Việt", "việt"}));
  for (const char* prefix : {"vie", "VIE", " vi "}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(e.suggest(prefix, 0), (Words{"viết", "vie", "Việt"}));
    EXPECT_EQ(e.suggest(prefix, 10), (Words{"viết", "vie", "Việt", "viên", "việt"}));
  }
  // Equal length: byte order puts "d" before "Đ" before "đ".
  EXPECT_EQ(e.suggest("đa", 0), (Words{"da", "Đà", "đá"}));
  EXPECT_EQ(e.suggest("DA", 0), (Words{"da", "Đà", "đá"}));
}

TEST(SuggestionEngineA, NothingForEmptyBlankOrUnknown) {
  const SuggestionEngine e = engine_a();
  for (const char* prefix : {"", "   ", "\t\u3000\n", "x", "vietnam"}) {
    SCOPED_TRACE(prefix);
    EXPECT_TRUE(e.suggest(prefix, 0).empty());
    EXPECT_TRUE(e.suggest(prefix, 10).empty());
  }
}

TEST(SuggestionEngineA, FuzzyCandidatesAreOnlyPriorityWords) {
  // "Việt" and "việt" are as close to "vietx" as "viết", but only priority
  // words are near misses.
  EXPECT_EQ(engine_a().suggest("vietx", 0), (Words{"viết"}));
}

TEST(SuggestionEngineB, FuzzyKeepsOnlyTheSmallestDistance) {
  const SuggestionEngine e = engine_b();
  EXPECT_EQ(e.suggest("khonh", 0), (Words{"khong", "không"}));
  EXPECT_EQ(e.suggest("khnog", 0), (Words{"khong", "không"}));  // a transposition costs 1
  EXPECT_TRUE(e.suggest("okhng", 0).empty());                     // distance 2 > bound 1
  EXPECT_EQ(e.suggest("nguoiiz", 0), (Words{"nguoi", "người"}));  // 7 characters: bound 2
  EXPECT_EQ(e.suggest("khonh", 1), (Words{"khong"}));
}

TEST(SuggestionEngineB, ShortQueriesOnlyComplete) {
  const SuggestionEngine e = engine_b();
  EXPECT_EQ(e.suggest("kho", 0), (Words{"khong", "không", "khoảng"}));
  EXPECT_TRUE(e.suggest("khx", 0).empty());
  // 4 characters run the fuzzy fallback with bound 1, and "khong" is 2 away.
  EXPECT_TRUE(e.suggest("khox", 0).empty());
  EXPECT_EQ(e.suggest("khonx", 0), (Words{"khong", "không"}));
}

TEST(SuggestionEngineB, SameFirstCharacterWinsAtEqualDistance) {
  SuggestionEngine e(8);
  e.add_priority({"khong", "xhonb"});
  EXPECT_EQ(e.suggest("xhong", 0), (Words{"xhonb", "khong"}));
}

TEST(SuggestionEngine, FuzzyBoundGrowsAtSevenCharacters) {
  SuggestionEngine e(8);
  e.add_priority({"abcdef", "abcdefgh", "abcdefghij"});
  // 6 characters allow 1 edit: "abcdef" (one deletion) but not two edits.
  EXPECT_EQ(e.suggest("abcdeg", 0), (Words{"abcdef"}));
  EXPECT_TRUE(e.suggest("abcdxy", 0).empty());
  // 7 characters allow 2, but only the smallest distance survives:
  // "abcdef" is 1 away (a deletion), "abcdefgh" 2.
  EXPECT_EQ(e.suggest("abcdefx", 0), (Words{"abcdef"}));
  EXPECT_EQ(e.suggest("abcdexyh", 0), (Words{"abcdefgh"}));  // two substitutions
  EXPECT_TRUE(e.suggest("abcdefgxxx", 0).empty());           // three
  EXPECT_EQ(e.suggest("abcdefgxij", 0), (Words{"abcdefghij"}));
}

TEST(SuggestionEngine, ZeroDefaultLimitGivesNothingForLimitZero) {
  SuggestionEngine e(0);
  e.add_priority({"khong"});
  e.load_text("khac khi");
  EXPECT_TRUE(e.suggest("kh", 0).empty());
  EXPECT_TRUE(e.suggest("khonx", 0).empty());
  EXPECT_EQ(e.suggest("kh", 2), (Words{"khong", "khi"}));
}

TEST(SuggestionEngine, HugeLimitReturnsEveryMatchOnce) {
  SuggestionEngine e(8);
  e.load_text("ba bà bá bả bã bạ ba bà");
  const Words all = e.suggest("ba", SIZE_MAX);
  EXPECT_EQ(all, (Words{"ba", "bà", "bá", "bã", "bạ", "bả"}));
}

TEST(SuggestionEngine, LoadedWordBecomesPriorityWithoutBeingAddedAgain) {
  SuggestionEngine e(8);
  e.load_text("viet việt viết");
  EXPECT_EQ(e.suggest("viet", 0), (Words{"viet", "viết", "việt"}));
  e.add_priority({"việt"});  // already a word: only the priority entries change
  EXPECT_EQ(e.suggest("viet", 0), (Words{"việt", "viet", "viết"}));
  EXPECT_EQ(e.word_count(), 3u);
  EXPECT_TRUE(e.is_priority("việt"));
  EXPECT_FALSE(e.is_priority("Việt"));  // membership is exact
}

TEST(SuggestionEngine, AddPriorityTrimsAndSkipsBlankTokens) {
  SuggestionEngine e(8);
  e.add_priority({"  khong\t", "", " \u00A0 ", "\u2003không"});
  EXPECT_EQ(e.priority_entries(),
            (std::vector<std::pair<std::string_view, std::string_view>>{{"khong", "khong"},
                                                                      {"khong", "không"}}));
  EXPECT_TRUE(e.contains("khong"));
  EXPECT_FALSE(e.contains("  khong\t"));
}

TEST(SuggestionEngine, LoadTextSplitsAtUnicodeWhiteSpace) {
  SuggestionEngine e(8);
  // No-break space, ideographic space, line separator, tab, line feed.
  e.load_text("một\u00A0hai\u3000ba\u2028bốn\tnăm\n\n");
  EXPECT_EQ(e.word_count(), 5u);
  EXPECT_TRUE(e.contains("bốn"));
  EXPECT_EQ(e.suggest("BON", 0), (Words{"bốn"}));
}

// Random texts over words, every kind of ASCII control and Unicode spaces,
// and ill-formed bytes: the engine keeps exactly the pieces of a White_Space split.
TEST(SuggestionEngine, LoadTextKeepsExactlyTheWhiteSpaceSeparatedPieces) {
  const std::vector<std::string> parts = {
      "a", "Đà", "x", " ", "\t", "\n", "\v", "\f", "\r", "\x1c", "\x1f", "\x7f", "\x85",
      "\u0085", "\u00A0", "\u1680", "\u2007", "\u200B", "\u2028", "\u3000", "\xff", "\xe1\xba"};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += parts[(seed >> 16) % parts.size()];
    }
    SuggestionEngine e(8);
    e.load_text(text);
    std::vector<std::string_view> pieces = zvn_text::split_white_space(text);
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    ASSERT_EQ(e.word_count(), pieces.size()) << text;
    for (const std::string_view p : pieces) ASSERT_TRUE(e.contains(p)) << text;
  }
}

TEST(SuggestionEngine, IndexHoldsEveryWordOnceUnderItsKeySorted) {
  SuggestionEngine e(8);
  e.add_priority({"Zebra", "ánh"});
  e.load_text("anh Anh ánh ảnh zebra Zebra ZEBRA straße STRASSE ΟΔΟΣ οδος");
  const std::vector<std::string_view> keys = e.keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string_view>{"anh", "strasse", "straße", "zebra", "οδος"}));
  EXPECT_EQ(e.words_under("anh"), (std::vector<std::string_view>{"Anh", "anh", "ánh", "ảnh"}));
  EXPECT_EQ(e.words_under("οδος"), (std::vector<std::string_view>{"ΟΔΟΣ", "οδος"}));
  EXPECT_TRUE(e.words_under("missing").empty());
  std::size_t indexed = 0;
  for (const std::string_view key : keys) indexed += e.words_under(key).size();
  EXPECT_EQ(indexed, e.word_count());
  EXPECT_EQ(e.priority_entries(),
            (std::vector<std::pair<std::string_view, std::string_view>>{{"anh", "ánh"},
                                                                      {"zebra", "Zebra"}}));
  EXPECT_EQ(e.suggest("a", 0), (Words{"ánh", "Anh", "anh", "ảnh"}));
}

// Latin letters fold one by one through a table when many words are added;
// each must agree with the fold of the whole word.
TEST(SuggestionEngine, BulkFoldAgreesWithFoldKeyForEveryLatinLetter) {
  SuggestionEngine e(8);
  std::vector<std::string> words;
  auto add_range = [&](char32_t from, char32_t to) {
    for (char32_t c = from; c < to; ++c) {
      const std::string letter = zvn_text::encode_utf8(c);
      words.push_back("Q" + letter + "ả" + letter);
    }
  };
  add_range(0x80, 0x250);
  add_range(0x1E00, 0x1F00);
  words.push_back("ΣΟΦΙΑĐẠI");  // mixed scripts take the whole-word path
  std::string text;
  for (const std::string& w : words) {
    if (!zvn_text::split_white_space(w).empty() && zvn_text::split_white_space(w).size() == 1) {
      text += w + "\n";
    }
  }
  e.load_text(text);
  std::size_t checked = 0;
  for (const std::string_view word : zvn_text::split_white_space(text)) {
    const std::vector<std::string_view> under = e.words_under(fold_key(word));
    EXPECT_NE(std::find(under.begin(), under.end(), word), under.end()) << word;
    ++checked;
  }
  EXPECT_GT(checked, 700u);
}

TEST(SuggestionEngine, ImageAnswersLikeTheEngineItCameFrom) {
  const SuggestionEngine a = engine_a();
  const std::string image = a.image();
  const SuggestionEngine b = SuggestionEngine::from_image(image);
  EXPECT_EQ(b.default_limit(), 3u);
  EXPECT_EQ(b.keys(), a.keys());
  EXPECT_EQ(b.priority_entries(), a.priority_entries());
  EXPECT_EQ(b.word_count(), a.word_count());
  for (const char* prefix : {"Viet", "vie", "đa", "vietx", "x", ""}) {
    EXPECT_EQ(b.suggest(prefix, 0), a.suggest(prefix, 0)) << prefix;
    EXPECT_EQ(b.suggest(prefix, 10), a.suggest(prefix, 10)) << prefix;
  }
  EXPECT_TRUE(b.contains("Việt"));
  EXPECT_FALSE(b.contains("viet"));
  EXPECT_TRUE(b.is_priority("viết"));
  EXPECT_EQ(b.image(), image);
}

TEST(SuggestionEngine, EngineFromImageCanStillGrow) {
  const std::string image = engine_a().image();
  SuggestionEngine e = SuggestionEngine::from_image(image);
  e.load_text("viettel");
  e.add_priority({"vie"});
  EXPECT_EQ(e.suggest("vi", 10), (Words{"vie", "viết", "Việt", "viên", "việt", "viettel"}));
  EXPECT_EQ(e.word_count(), 9u);
}

TEST(SuggestionEngine, MalformedImageIsAnInternalFault) {
  const std::string image = engine_a().image();
  EXPECT_THROW(SuggestionEngine::from_image(""), zvn_text::InternalFault);
  EXPECT_THROW(SuggestionEngine::from_image(image.substr(0, image.size() - 1)),
               zvn_text::InternalFault);
  std::string wrong_magic = image;
  wrong_magic[0] = 'X';
  EXPECT_THROW(SuggestionEngine::from_image(wrong_magic), zvn_text::InternalFault);
  // The first key record's offset pointing far outside the pool.
  std::string bad_offset = image;
  const std::uint32_t far = 0x7FFFFFFF;
  std::memcpy(bad_offset.data() + 8 + 6 * 8, &far, sizeof far);
  EXPECT_THROW(SuggestionEngine::from_image(bad_offset), zvn_text::InternalFault);
}

}  // namespace
