/*
 * Checks that diff(old, new) returns how many trailing characters of old to delete and what text
 * to append so that the result equals new. The apply helper replays a WordDiff on decoded code
 * points, so every case is checked by reconstruction as well as by its expected fields. For
 * example, "thuơ" to "thươ" keeps the common "th", deletes the two code points "uơ" and appends
 * "ươ".
 */
#include "diff.h"

#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

using zvn_core::diff;
using zvn_core::WordDiff;

// Applying a difference: delete that many characters from the end, append.
std::string apply(std::string_view old_text, const WordDiff& d) {
  // Decoding first makes delete_count a count of code points, not bytes; resize assumes
  // delete_count never exceeds the character count.
  std::u32string chars = zvn_text::decode_utf8(old_text);
  chars.resize(chars.size() - d.delete_count);
  return zvn_text::encode_utf8(chars) + d.insert;
}

TEST(Diff, Cases) {
  struct Case {
    std::string_view old_text, new_text, insert;
    std::size_t deleted;
  };
  const Case cases[] = {
      {"tiê", "tiến", "ến", 1},
      {"abc", "abc", "", 0},
      {"ab", "", "", 2},
      {"", "việt", "việt", 0},
      {"viet", "việt", "ệt", 2},
      {"người", "ngươ", "ơ", 2},
      {"đ", "d", "d", 1},
      {"thuơ", "thươ", "ươ", 2},
  };
  for (const Case& c : cases) {
    const WordDiff d = diff(c.old_text, c.new_text);
    EXPECT_EQ(d.insert, c.insert) << c.old_text << " -> " << c.new_text;
    EXPECT_EQ(d.delete_count, c.deleted) << c.old_text << " -> " << c.new_text;
    EXPECT_EQ(apply(c.old_text, d), c.new_text);
  }
}

TEST(Diff, CountsCharactersNotBytes) {
  // "ế" is three bytes but one character.
  const WordDiff d = diff("tiếng", "tiến");
  EXPECT_EQ(d.insert, "");
  EXPECT_EQ(d.delete_count, 1u);
}

// No normalisation is applied. After "ti", the precomposed letter and the base e with two
// combining marks already differ at their first code point. So one direction deletes 1 code point
// and appends 3, and the other deletes 3 and appends 1.
TEST(Diff, PrecomposedAndDecomposedDifferFromTheFirstCodePoint) {
  const std::string nfc = "\xE1\xBA\xBF";   // ế
  const std::string nfd = "e\xCC\x82\xCC\x81";  // e + circumflex + acute
  const WordDiff d = diff("ti" + nfc, "ti" + nfd);
  EXPECT_EQ(d.insert, nfd);
  EXPECT_EQ(d.delete_count, 1u);
  const WordDiff back = diff("ti" + nfd, "ti" + nfc);
  EXPECT_EQ(back.insert, nfc);
  EXPECT_EQ(back.delete_count, 3u);
}

TEST(Diff, RoundTripsOverManyPairs) {
  const std::string_view words[] = {"", "a", "â", "ấ", "ta", "tâ", "tấ", "tấn", "tấm", "t", "ư",
                                    "ươ", "ười", "người", "ngươi", "xoong", "xoon", "booking"};
  for (std::string_view a : words) {
    for (std::string_view b : words) {
      const WordDiff d = diff(a, b);
      EXPECT_EQ(apply(a, d), b) << a << " -> " << b;
      // Nothing common is deleted and re-inserted.
      if (d.delete_count > 0 && !d.insert.empty()) {
        EXPECT_NE(zvn_text::decode_utf8(d.insert)[0],
                  zvn_text::decode_utf8(a)[zvn_text::char_count(a) - d.delete_count]);
      }
    }
  }
}

}  // namespace
