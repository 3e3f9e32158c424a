// Offset conversions and the word-character test, through zorvane.h.
#include <string>

#include "host.h"

namespace {

// The value every conversion returns when the offset cannot be converted: it is past the end of
// the text, falls inside a character, or the text is null. Passing it in as the argument also
// gives it back.
constexpr std::uint32_t NONE = 0xFFFFFFFF;

// One call of a conversion export, which takes a text and an offset counted in one unit and gives
// that offset in another unit.
struct Row {
  std::uint32_t (*convert)(const char*, std::uint32_t);
  const char* text;
  std::uint32_t argument;
  std::uint32_t expected;
};

TEST(Positions, Conversions) {
  const std::string big(100000, 'x');
  const Row rows[] = {
      {zvn_char_to_byte_offset, "a\u00E9", 0, 0},
      {zvn_char_to_byte_offset, "a\u00E9", 1, 1},
      {zvn_char_to_byte_offset, "a\u00E9", 2, 3},
      {zvn_char_to_byte_offset, "a\u00E9", 3, NONE},
      {zvn_char_to_byte_offset, "", 0, 0},
      {zvn_char_to_byte_offset, "", 1, NONE},
      {zvn_char_to_byte_offset, "\xFF" "a", 1, 3},  // the ill-formed byte is one U+FFFD
      {zvn_char_to_byte_offset, "\xE1\xBB" "a", 2, 4},
      {zvn_char_to_byte_offset, "a", NONE, NONE},
      {zvn_char_to_byte_offset, big.c_str(), 100000, 100000},
      {zvn_char_to_utf16_offset, "\U0001F600a", 1, 2},
      {zvn_char_to_utf16_offset, "\U0001F600a", 2, 3},
      {zvn_char_to_utf16_offset, "\U0001F600a", 3, NONE},
      {zvn_char_to_utf16_offset, "vi\u1EC7t", 4, 4},
      {zvn_utf16_to_byte_offset, "\U0001F600a", 0, 0},
      {zvn_utf16_to_byte_offset, "\U0001F600a", 1, NONE},  // inside the character
      {zvn_utf16_to_byte_offset, "\U0001F600a", 2, 4},
      {zvn_utf16_to_byte_offset, "\U0001F600a", 3, 5},
      {zvn_utf16_to_byte_offset, "\U0001F600a", 4, NONE},
      {zvn_utf16_to_byte_offset, "vi\u1EC7t", 3, 5},
      {zvn_utf16_to_byte_offset, "\xF0\x9F" "a", 1, 3},
      {zvn_utf16_to_byte_offset, "a", NONE, NONE},
  };
  for (const Row& row : rows) {
    // Only the first 16 bytes of the text go into the trace, so the 100000-byte row does not flood
    // the failure output.
    SCOPED_TRACE(std::string(row.text).substr(0, 16) + " @ " + std::to_string(row.argument));
    EXPECT_EQ(row.convert(row.text, row.argument), row.expected);
    // A null text gives NONE whatever the argument is.
    EXPECT_EQ(row.convert(nullptr, row.argument), NONE);
  }
}

TEST(Positions, WordCodePoints) {
  for (const std::uint32_t c : {U'_', U'7', U'Z', U'a', U'\u0111', U'\u01B0', U'\u0301', U'\u1EA1', U'\u00D7', U'\u00C0',
                                U'\u024F', U'\u1EFF'})
    EXPECT_TRUE(zvn_is_word_codepoint(c)) << std::hex << c;
  for (const std::uint32_t c : {U'-', U' ', U'\u2019', U'\u0430', U'\U0001F600', U'\u00BF', U'\u0250', U'\0'})
    EXPECT_FALSE(zvn_is_word_codepoint(c)) << std::hex << c;
  // Surrogates and values above U+10FFFF are never word characters.
  for (const std::uint32_t c : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) EXPECT_FALSE(zvn_is_word_codepoint(c));
}

}  // namespace
