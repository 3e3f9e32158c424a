/*
 * Checks the constant input-method tables for Telex, simple Telex, VNI and VIQR. It covers their
 * names and flags, the five tone keys, the mark rules and their targets, and the bracket keys. It
 * also covers the lookups mark_key, insert_for and extra_word_key. The static_asserts show that
 * the tables and mark_key can be evaluated at compile time.
 */
#include "rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vi_syllable::Mark;
using zvn_core::rules::InputMethodSpec;
using zvn_core::rules::SIMPLE_TELEX;
using zvn_core::rules::TELEX;
using zvn_core::rules::VIQR;
using zvn_core::rules::VNI;

// The order here matches the rows of the expected arrays below, which are indexed by the same m.
const InputMethodSpec* const ALL[] = {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR};

// The tables are constant data usable at compile time.
static_assert(TELEX.mark_key(U'a', Mark::Breve) == U'w');
static_assert(VNI.mark_key(U'd', Mark::Stroke) == U'9');
static_assert(VIQR.tones.size() == 5 && VIQR.tones[4].key == U'.');

TEST(Rules, NamesAndFlags) {
  EXPECT_EQ(TELEX.name, "telex");
  EXPECT_EQ(SIMPLE_TELEX.name, "simple_telex");
  EXPECT_EQ(VNI.name, "vni");
  EXPECT_EQ(VIQR.name, "viqr");
  EXPECT_EQ(TELEX.remove_key, U'z');
  EXPECT_EQ(SIMPLE_TELEX.remove_key, U'z');
  EXPECT_EQ(VNI.remove_key, U'0');
  EXPECT_EQ(VIQR.remove_key, U'0');
  EXPECT_FALSE(TELEX.digit_marks);
  EXPECT_FALSE(SIMPLE_TELEX.digit_marks);
  EXPECT_TRUE(VNI.digit_marks);
  EXPECT_FALSE(VIQR.digit_marks);
  EXPECT_EQ(TELEX.standalone.size(), 1u);
  EXPECT_TRUE(SIMPLE_TELEX.standalone.empty());
  EXPECT_TRUE(SIMPLE_TELEX.brackets.empty());
}

// The i-th key gives tone i + 1. For example, Telex 's' is tone 1 and 'j' is tone 5, and VNI uses
// the digits 1 to 5 in the same order.
TEST(Rules, ToneKeysInToneOrder) {
  const std::u32string expected[] = {U"sfrxj", U"sfrxj", U"12345", U"'`?~."};
  for (int m = 0; m < 4; ++m) {
    ASSERT_EQ(ALL[m]->tones.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(ALL[m]->tones[i].key, expected[m][i]) << ALL[m]->name;
      EXPECT_EQ(ALL[m]->tones[i].tone, i + 1) << ALL[m]->name;
    }
  }
}

// Each method lists its mark rules in a fixed key order. Telex w has three targets, with the horn
// on the "uo" pair listed before the single horn, and the breve on a listed last.
TEST(Rules, MarkRuleOrderAndTargets) {
  std::u32string keys;
  for (const auto& r : TELEX.marks) keys += r.key;
  EXPECT_EQ(keys, U"aeowd");
  keys.clear();
  for (const auto& r : VNI.marks) keys += r.key;
  EXPECT_EQ(keys, U"6789");
  keys.clear();
  for (const auto& r : VIQR.marks) keys += r.key;
  EXPECT_EQ(keys, U"^(+d");

  // Telex w: the pair first, then the single horn, then the breve.
  const auto& w = TELEX.marks[3].targets;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_TRUE(w[0].pair);
  EXPECT_EQ(w[0].letters, U"uo");
  EXPECT_EQ(w[0].mark, Mark::Horn);
  EXPECT_FALSE(w[1].pair);
  EXPECT_EQ(w[1].mark, Mark::Horn);
  EXPECT_EQ(w[2].letters, U"a");
  EXPECT_EQ(w[2].mark, Mark::Breve);
}

// Only Telex has bracket keys. Each one yields a base letter and a mark: '[' gives o with a horn
// and ']' gives u with a horn.
TEST(Rules, InsertFor) {
  ASSERT_TRUE(TELEX.insert_for(U'[').has_value());
  EXPECT_EQ(*TELEX.insert_for(U'['), std::pair(U'o', Mark::Horn));
  EXPECT_EQ(*TELEX.insert_for(U']'), std::pair(U'u', Mark::Horn));
  for (const InputMethodSpec* m : {&SIMPLE_TELEX, &VNI, &VIQR}) {
    EXPECT_FALSE(m->insert_for(U'[').has_value()) << m->name;
    EXPECT_FALSE(m->insert_for(U']').has_value()) << m->name;
  }
  for (const InputMethodSpec* m : ALL) EXPECT_FALSE(m->insert_for(U'{').has_value()) << m->name;
  // No case folding, and the standalone w is not a bracket key.
  EXPECT_FALSE(TELEX.insert_for(U'w').has_value());
}

// Keys are compared exactly as given, with no case folding. These cases show that VIQR reports its
// tone and mark punctuation plus '0', and VNI reports every digit. Telex and simple Telex report
// none of the tested keys, including 'z' and '['. Letters are never reported, even outside a-z.
TEST(Rules, ExtraWordKey) {
  for (char32_t c : {U'z', U'Z', U'[', U'1', U'w', U's'}) {
    EXPECT_FALSE(TELEX.extra_word_key(c)) << static_cast<unsigned>(c);
    EXPECT_FALSE(SIMPLE_TELEX.extra_word_key(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : std::u32string(U"'`?~.^(+0")) EXPECT_TRUE(VIQR.extra_word_key(c));
  for (char32_t c : {U'9', U'd', U'D', U'1', U'-', U'['}) EXPECT_FALSE(VIQR.extra_word_key(c));
  for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_TRUE(VNI.extra_word_key(c));
  for (char32_t c : {U'-', U'a', U'D', U'\'', U'^'}) EXPECT_FALSE(VNI.extra_word_key(c));
  // Letters outside a-z are not letters of the table either.
  EXPECT_FALSE(VNI.extra_word_key(U'ж'));
  EXPECT_FALSE(VIQR.extra_word_key(U'đ'));
}

// mark_key gives the key that puts the given mark on the given small letter. It returns empty for
// a capital, for Mark::None and for any letter and mark pair the method lacks. Telex and simple
// Telex agree on every case here.
TEST(Rules, MarkKey) {
  struct Case {
    char32_t letter;
    Mark mark;
    std::optional<char32_t> telex, vni, viqr;
  };
  const Case cases[] = {
      {U'a', Mark::Circumflex, U'a', U'6', U'^'},
      {U'e', Mark::Circumflex, U'e', U'6', U'^'},
      {U'o', Mark::Circumflex, U'o', U'6', U'^'},
      {U'a', Mark::Breve, U'w', U'8', U'('},
      {U'u', Mark::Horn, U'w', U'7', U'+'},
      {U'o', Mark::Horn, U'w', U'7', U'+'},
      {U'd', Mark::Stroke, U'd', U'9', U'd'},
      {U'e', Mark::Breve, std::nullopt, std::nullopt, std::nullopt},
      {U'a', Mark::None, std::nullopt, std::nullopt, std::nullopt},
      {U'A', Mark::Circumflex, std::nullopt, std::nullopt, std::nullopt},
      {U'u', Mark::Circumflex, std::nullopt, std::nullopt, std::nullopt},
      {U'a', Mark::Stroke, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto label = testing::Message() << static_cast<unsigned>(c.letter) << " mark "
                                          << static_cast<int>(c.mark);
    EXPECT_EQ(TELEX.mark_key(c.letter, c.mark), c.telex) << label;
    EXPECT_EQ(SIMPLE_TELEX.mark_key(c.letter, c.mark), c.telex) << label;
    EXPECT_EQ(VNI.mark_key(c.letter, c.mark), c.vni) << label;
    EXPECT_EQ(VIQR.mark_key(c.letter, c.mark), c.viqr) << label;
  }
}

}  // namespace
