// The table set is built on the first check that needs it, not before.
// Kept in its own binary: any other test would build the tables first.
#include <gtest/gtest.h>

#include "vi_syllable.h"

TEST(TablesLazy, BuiltOnlyByACheckPastTheAlphabetTest) {
  using vi_syllable::SyllableStatus;
  EXPECT_FALSE(vi_syllable::tables::built());
  EXPECT_EQ(vi_syllable::check_with("", 3, false), SyllableStatus::Incomplete);
  EXPECT_EQ(vi_syllable::check_with("B", 0, false), SyllableStatus::Invalid);
  EXPECT_EQ(vi_syllable::check_with("a1", 0, true), SyllableStatus::Invalid);
  // Parsing, tone placement and letter composition need no tables either.
  EXPECT_TRUE(vi_syllable::tone_allowed_with("hoc", 1, false));
  EXPECT_EQ(vi_syllable::tone_index("hoa", vi_syllable::ToneStyle::New), 2u);
  EXPECT_FALSE(vi_syllable::tables::built());
  EXPECT_EQ(vi_syllable::check_with("ba", 0, false), SyllableStatus::Valid);
  EXPECT_TRUE(vi_syllable::tables::built());
}
