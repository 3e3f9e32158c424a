/*
 * Checks the surrounding helpers that cut UTF-8 texts by characters or UTF-16 code units, convert
 * between character, code unit and byte offsets, tell word characters apart, and decide through
 * check_replace whether a deletion before the field's caret matches the text the engine saw.
 * Hand-written tables pin edge cases, including surrogate pairs, ill-formed bytes and offsets near
 * 2^32. Generated tests then compare the helpers with a Reference built from decode_utf8, and with
 * a plain comparison of UTF-16 code units for check_replace. A memory-mapped text larger than 4
 * GiB shows that offsets which do not fit in 32 bits come back absent instead of wrapping.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text.h"
#include "zvn_adapter.h"

using namespace zvn_adapter::surrounding;

namespace {

// U+1F600: four bytes, two UTF-16 code units.
const std::string SMILE = "\U0001F600";
// Typed empty values, so EXPECT_EQ compares them with the optionals the helpers return without a
// conversion at each call.
const std::optional<std::string_view> NONE = std::nullopt;
const std::optional<std::uint32_t> ABSENT = std::nullopt;

// A cut is a view into the text it was taken from, never a copy.
void expect_within(std::string_view text, std::optional<std::string_view> cut) {
  // An absent cut has no bytes to check; a present one must start and end inside the text's own
  // buffer.
  if (!cut) return;
  EXPECT_GE(cut->data(), text.data());
  EXPECT_LE(cut->data() + cut->size(), text.data() + text.size());
}

}  // namespace

// ---- Cutting texts ----------------------------------------------------------------------

TEST(Cuts, CharSuffix) {
  // expected is absent where the text has fewer than n characters.
  struct Row {
    std::string text;
    std::uint32_t n;
    std::optional<std::string> expected;
  };
  // The emoji counts as one character, so "a" SMILE "b" with n = 2 starts at the emoji; n =
  // 0xFFFFFFFF must be refused rather than wrap around.
  const std::vector<Row> rows = {
      {"", 0, ""},
      {"", 1, std::nullopt},
      {"chà", 0, ""},
      {"chà", 1, "à"},
      {"chà", 3, "chà"},
      {"chà", 4, std::nullopt},
      {"a" + SMILE + "b", 2, SMILE + "b"},
      {"a" + SMILE, 1, SMILE},
      {"a" + SMILE, 0xFFFFFFFF, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + " n=" + std::to_string(row.n));
    const auto got = char_suffix(row.text, row.n);
    EXPECT_EQ(got, row.expected);
    expect_within(row.text, got);
  }
}

// n is in UTF-16 code units; prefix holds the first n units and suffix the last n, each absent
// when the cut falls inside a surrogate pair or past the end.
TEST(Cuts, Utf16PrefixAndSuffix) {
  struct Row {
    std::string text;
    std::uint32_t n;
    std::optional<std::string> prefix, suffix;
  };
  // "a😀b": a at unit 0, the pair at 1-2, b at 3; length 4.
  const std::string mixed = "a" + SMILE + "b";
  // In "ừ ạ" each letter is three bytes but one code unit, so two units cut after the space
  // (prefix) or before it (suffix).
  const std::vector<Row> rows = {
      {"", 0, "", ""},
      {"", 1, std::nullopt, std::nullopt},
      {"xin", 0, "", ""},
      {"xin", 2, "xi", "in"},
      {"xin", 3, "xin", "xin"},
      {"xin", 4, std::nullopt, std::nullopt},
      {"ừ ạ", 2, "ừ ", " ạ"},
      {mixed, 1, "a", "b"},
      {mixed, 2, std::nullopt, std::nullopt},  // both cuts split the pair
      {mixed, 3, "a" + SMILE, SMILE + "b"},
      {mixed, 4, mixed, mixed},
      {mixed, 5, std::nullopt, std::nullopt},
      {SMILE, 1, std::nullopt, std::nullopt},
      {SMILE, 2, SMILE, SMILE},
      {mixed, 0xFFFFFFFF, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + " n=" + std::to_string(row.n));
    const auto prefix = utf16_prefix(row.text, row.n);
    const auto suffix = utf16_suffix(row.text, row.n);
    EXPECT_EQ(prefix, row.prefix);
    EXPECT_EQ(suffix, row.suffix);
    expect_within(row.text, prefix);
    expect_within(row.text, suffix);
  }
}

// The offset is in UTF-16 code units and the result is the character starting there, absent at the
// end, past it or inside a pair.
TEST(Cuts, NextCodepoint) {
  struct Row {
    std::string text;
    std::uint32_t offset;
    std::optional<char32_t> expected;
  };
  const std::string mixed = "a" + SMILE + "ơ";
  // For "a" SMILE "ơ": offset 1 starts the emoji, 2 is its second unit, 3 starts "ơ" and 4 is the
  // end.
  const std::vector<Row> rows = {
      {"", 0, std::nullopt},     {"", 5, std::nullopt},    {"xin", 0, U'x'},
      {"xin", 2, U'n'},          {"xin", 3, std::nullopt}, {"xin", 4, std::nullopt},
      {mixed, 1, U'\U0001F600'}, {mixed, 2, std::nullopt},  // inside the pair
      {mixed, 3, U'ơ'},          {mixed, 4, std::nullopt}, {mixed, 0xFFFFFFFF, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + " offset=" + std::to_string(row.offset));
    EXPECT_EQ(next_codepoint(row.text, row.offset), row.expected);
  }
}

// ---- Offsets ----------------------------------------------------------------------------

TEST(Offsets, Table) {
  // Each expected offset is absent when n runs past the text or, for utf16_to_byte, when unit n is
  // inside a surrogate pair.
  struct Row {
    std::string text;
    std::uint32_t n;
    std::optional<std::uint32_t> char_to_byte, char_to_utf16, utf16_to_byte;
  };
  const std::string smile_a = SMILE + "a";  // bytes 0,4,5; units 0,2,3
  // For "ạ" SMILE "đ": "ạ" takes three bytes and one unit, the emoji four bytes and two units, so
  // character 2 starts at byte 7 and unit 3; unit 2 is inside the pair.
  const std::vector<Row> rows = {
      {"", 0, 0, 0, 0},
      {"", 1, ABSENT, ABSENT, ABSENT},
      {"aé", 0, 0, 0, 0},
      {"aé", 1, 1, 1, 1},
      {"aé", 2, 3, 2, 3},
      {"aé", 3, ABSENT, ABSENT, ABSENT},
      {smile_a, 1, 4, 2, ABSENT},  // unit 1 is inside the pair
      {smile_a, 2, 5, 3, 4},
      {smile_a, 3, ABSENT, ABSENT, 5},
      {smile_a, 4, ABSENT, ABSENT, ABSENT},
      {"ạ" + SMILE + "đ", 2, 7, 3, ABSENT},
      {"ạ" + SMILE + "đ", 3, 9, 4, 7},
      {"ạ" + SMILE + "đ", 0xFFFFFFFF, ABSENT, ABSENT, ABSENT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + " n=" + std::to_string(row.n));
    EXPECT_EQ(char_to_byte_offset(row.text, row.n), row.char_to_byte);
    EXPECT_EQ(char_to_utf16_offset(row.text, row.n), row.char_to_utf16);
    EXPECT_EQ(utf16_to_byte_offset(row.text, row.n), row.utf16_to_byte);
  }
}

// Each maximal ill-formed subsequence is one character of one code unit;
// byte offsets stay offsets in the bytes given, and no walk reads past the
// end of a truncated sequence.
TEST(Offsets, IllFormedSubsequencesCountAsOneCharacter) {
  // chars is the character count and units the UTF-16 length, one unit per ill-formed subsequence.
  struct Row {
    std::string text;
    std::uint32_t chars, units;
    std::vector<std::uint32_t> byte_of_char;  // for each character, and the end
  };
  // "\x80\x80" SMILE holds three characters (each stray byte alone) and four units, the emoji's
  // four bytes starting at byte 2.
  const std::vector<Row> rows = {
      {"\xFF"
       "a",
       2,
       2,
       {0, 1, 2}},
      {"a\xF0\x9F\x98", 2, 2, {0, 1, 4}},  // a four-byte character cut short
      {"\xE1\x80"
       "b",
       2,
       2,
       {0, 2, 3}},                           // a three-byte one cut short
      {"\xED\xA0\x80", 3, 3, {0, 1, 2, 3}},  // an encoded surrogate
      {"\xC3", 1, 1, {0, 1}},
      {"\x80\x80" + SMILE, 3, 4, {0, 1, 2, 6}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    // Every character boundary, the end included, is checked from the start with
    // char_to_byte_offset and from the end with char_suffix.
    for (std::uint32_t i = 0; i <= row.chars; ++i) {
      EXPECT_EQ(char_to_byte_offset(row.text, i), row.byte_of_char[i]);
      EXPECT_EQ(char_suffix(row.text, row.chars - i), row.text.substr(row.byte_of_char[i]));
    }
    // One character past the count is absent, as for well-formed text.
    EXPECT_EQ(char_to_byte_offset(row.text, row.chars + 1), ABSENT);
    EXPECT_EQ(char_to_utf16_offset(row.text, row.chars), row.units);
    EXPECT_EQ(utf16_prefix(row.text, row.units), row.text);
    EXPECT_EQ(utf16_suffix(row.text, row.units), row.text);
    EXPECT_EQ(utf16_suffix(row.text, row.units + 1), NONE);
    // The first character read agrees with zvn_text's own decoding, so both layers count
    // ill-formed bytes alike.
    EXPECT_EQ(next_codepoint(row.text, 0), zvn_text::decode_utf8(row.text)[0]);
  }
}

// ---- Word characters --------------------------------------------------------------------

TEST(WordCodepoint, RangesAndTheirEdges) {
  // Letters, digits, underscore, Latin letters with marks, combining marks and Vietnamese letters;
  // the numeric values sit at the ends of accepted ranges, and 0xD7 and 0xF7 are accepted with the
  // rest of their range.
  const std::vector<char32_t> words = {
      U'0', U'9', U'A', U'Z',  U'_',  U'a',  U'z',  0xC0,   0xD7,   0xF7,
      U'đ', U'ơ', U'ư', 0x24F, 0x300, 0x301, 0x36F, 0x1E00, 0x1EA1, 0x1EFF,
  };
  // Punctuation, spaces, the values just outside the accepted ranges, other scripts, U+FFFD, an
  // emoji and the largest scalar value are all refused.
  const std::vector<char32_t> others = {
      0x00, U' ', U'-',  U',',  U'/',  U':',  U'@',   U'[',   U'^',   U'`',   U'{',    0x7F,
      0xA0, 0xBF, 0x250, 0x2FF, 0x370, 0x430, 0x1DFF, 0x1F00, 0x2019, 0xFFFD, 0x1F600, 0x10FFFF,
  };
  for (char32_t c : words) EXPECT_TRUE(is_word_codepoint(c)) << std::hex << std::uint32_t(c);
  for (char32_t c : others) EXPECT_FALSE(is_word_codepoint(c)) << std::hex << std::uint32_t(c);
}

// ---- Checking a deletion against the field ----------------------------------------------

TEST(CheckReplace, Table) {
  // before is the text the engine saw, n the code units to delete, and the field is described by
  // its text, caret and anchor in code units.
  struct Row {
    const char* what;
    std::string before;
    std::uint32_t n;
    std::string field;
    std::uint32_t cursor, anchor;
    std::optional<VerifiedDeletion> expected;
  };
  const std::optional<VerifiedDeletion> no = std::nullopt;
  // VerifiedDeletion holds code units then characters: deleting the emoji is {2, 1}. An empty text
  // before is checked only on the field's length up to the caret; a space, comma or emoji after
  // the caret is allowed, while a letter, digit, underscore or combining mark there refuses, and
  // "à" against "á" refuses although both take two bytes and one unit.
  const std::vector<Row> rows = {
      {"matching end", "cha", 3, "xin cha", 7, 7, VerifiedDeletion{3, 3}},
      {"part of the text before", "xin cha", 2, "xin cha", 7, 7, VerifiedDeletion{2, 2}},
      {"nothing to delete", "cha", 0, "xin cha", 7, 7, no},
      {"a selection", "cha", 3, "xin cha", 7, 5, no},
      {"a selection ending at the caret", "cha", 3, "xin cha", 5, 7, no},
      {"a letter after the caret", "cha", 3, "xin chao", 7, 7, no},
      {"a Vietnamese letter after the caret", "cha", 3, "xin chaơ", 7, 7, no},
      {"a combining mark after the caret", "cha", 3, "xin cha\u0301", 7, 7, no},
      {"a digit after the caret", "cha", 3, "xin cha9", 7, 7, no},
      {"an underscore after the caret", "cha", 3, "xin cha_", 7, 7, no},
      {"a space after the caret", "cha", 3, "xin cha bạn", 7, 7, VerifiedDeletion{3, 3}},
      {"a comma after the caret", "cha", 3, "xin cha,", 7, 7, VerifiedDeletion{3, 3}},
      {"an emoji after the caret", "cha", 3, "xin cha" + SMILE, 7, 7, VerifiedDeletion{3, 3}},
      {"other text before", "chu", 3, "xin cha", 7, 7, no},
      {"the field is shorter", "xin cha", 7, "cha", 3, 3, no},
      {"the text before is shorter", "a", 2, "xin cha", 7, 7, no},
      {"caret past the end", "cha", 3, "xin cha", 8, 8, no},
      {"caret inside the first word", "xi", 2, "xin cha", 2, 2, no},
      {"caret before a space", "xin", 3, "xin cha", 3, 3, VerifiedDeletion{3, 3}},
      {"empty before: enough units", "", 3, "xin cha", 7, 7, VerifiedDeletion{3, 3}},
      {"empty before: too few units", "", 8, "xin cha", 7, 7, no},
      {"empty before: empty field", "", 1, "", 0, 0, no},
      {"empty before and a letter after", "", 3, "xin chao", 7, 7, no},
      {"a deletion of an emoji", "a" + SMILE, 2, "xa" + SMILE, 4, 4, VerifiedDeletion{2, 1}},
      {"emoji and letters", SMILE + "ừa", 4, "x" + SMILE + "ừa", 5, 5, VerifiedDeletion{4, 3}},
      {"a deletion splitting the emoji", "a" + SMILE, 1, "xa" + SMILE, 4, 4, no},
      {"a caret inside the emoji", "a", 1, "xa" + SMILE, 3, 3, no},
      {"empty before, splitting the emoji", "", 1, "xa" + SMILE, 4, 4, no},
      {"bytes of a different character", "à", 1, "xá", 2, 2, no},
  };
  // The row name is traced so a failure shows which case broke.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(
        check_replace(row.before, row.n, SurroundingSnapshot{row.field, row.cursor, row.anchor}),
        row.expected);
  }
}

// ---- Generated texts against a reference ------------------------------------------------

namespace {

// Positions of every character of a well-formed text, computed from its
// decoded form: bytes[i] and units[i] are where character i starts, the last
// entry of each is the text's length.
struct Reference {
  // chars is the decoded text; bytes and units start at 0 and gain one entry per character.
  std::u32string chars;
  std::vector<std::size_t> bytes{0}, units{0};

  // Byte lengths come from the UTF-8 thresholds and unit lengths from 0x10000, so the table is
  // built without using the helpers it checks.
  explicit Reference(std::string_view text) : chars(zvn_text::decode_utf8(text)) {
    for (char32_t c : chars) {
      bytes.push_back(bytes.back() + (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4));
      units.push_back(units.back() + (c < 0x10000 ? 1 : 2));
    }
  }
  // The character index at UTF-16 offset u, when u is a boundary.
  std::optional<std::size_t> char_at_unit(std::size_t u) const {
    // A linear scan: offsets inside a surrogate pair or past the end match no entry and give no
    // index.
    for (std::size_t i = 0; i < units.size(); ++i)
      if (units[i] == u) return i;
    return std::nullopt;
  }
  // The text as UTF-16 code units.
  std::vector<std::uint16_t> utf16() const {
    // U+1F600 becomes 0xD83D, 0xDE00: 0xF600 >> 10 = 0x3D is added to 0xD800 and 0xF600 & 0x3FF =
    // 0x200 to 0xDC00.
    std::vector<std::uint16_t> out;
    for (char32_t c : chars) {
      if (c < 0x10000) {
        out.push_back(static_cast<std::uint16_t>(c));
      } else {
        out.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      }
    }
    return out;
  }
};

// Random well-formed text mixing one- to four-byte characters, with a bias
// towards a small alphabet so that generated texts share their ends often.
class TextGenerator {
 public:
  // A fixed seed makes every run generate the same texts, so a failure repeats.
  explicit TextGenerator(std::uint32_t seed) : rng_(seed) {}

  std::string text(std::size_t max_chars) {
    std::string out;
    // The length is uniform from 0 to max_chars, both included, so empty texts occur too.
    const std::size_t length = pick(0, max_chars);
    for (std::size_t i = 0; i < length; ++i) zvn_text::append_utf8(out, character());
    return out;
  }

  std::size_t pick(std::size_t lo, std::size_t hi) {
    // Both bounds are included, as uniform_int_distribution is for integers.
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_);
  }

 private:
  char32_t character() {
    static const std::u32string common = U"ab _,9ếđ\u0301ạ\U0001F600\U00010000";
    // Five cases with equal chance: printable ASCII, two-byte, three-byte, four-byte characters,
    // and the small shared alphabet.
    switch (pick(0, 4)) {
      case 0:
        return static_cast<char32_t>(pick(0x20, 0x7E));
      case 1:
        return static_cast<char32_t>(pick(0x80, 0x7FF));
      case 2: {
        char32_t c;
        // Surrogates are not scalar values and append_utf8 would write them as U+FFFD, so they are
        // drawn again.
        do c = static_cast<char32_t>(pick(0x800, 0xFFFF));
        while (c >= 0xD800 && c <= 0xDFFF);
        return c;
      }
      case 3:
        // Every supplementary character takes four bytes and a surrogate pair.
        return static_cast<char32_t>(pick(0x10000, 0x10FFFF));
      default:
        // The shared alphabet holds a space, comma, digit, combining mark and characters of each
        // length, so generated texts often end alike.
        return common[pick(0, common.size() - 1)];
    }
  }

  std::mt19937 rng_;
};

}  // namespace

TEST(Generated, OffsetsMatchTheDecodedText) {
  TextGenerator gen(20240611);
  // 1500 texts of up to 20 characters each.
  for (int round = 0; round < 1500; ++round) {
    const std::string text = gen.text(20);
    const Reference ref(text);
    SCOPED_TRACE(::testing::PrintToString(text));
    // count is the number of characters, length the UTF-16 length.
    const std::size_t count = ref.chars.size(), length = ref.units.back();

    // n runs one past the count, so the absent result for too large an n is checked each round.
    for (std::uint32_t n = 0; n <= count + 1; ++n) {
      if (n <= count) {
        EXPECT_EQ(char_to_byte_offset(text, n), ref.bytes[n]);
        EXPECT_EQ(char_to_utf16_offset(text, n), ref.units[n]);
        EXPECT_EQ(char_suffix(text, n), std::string_view(text).substr(ref.bytes[count - n]));
      } else {
        EXPECT_EQ(char_to_byte_offset(text, n), ABSENT);
        EXPECT_EQ(char_to_utf16_offset(text, n), ABSENT);
        EXPECT_EQ(char_suffix(text, n), NONE);
      }
    }
    // Every code unit offset, including those inside pairs and one past the end, is compared with
    // the Reference.
    for (std::uint32_t u = 0; u <= length + 1; ++u) {
      const auto at = ref.char_at_unit(u);
      // The character index where the last u units start, absent when that cut falls inside a
      // pair.
      const auto from_end = u <= length ? ref.char_at_unit(length - u) : std::nullopt;
      EXPECT_EQ(utf16_to_byte_offset(text, u),
                at ? std::optional<std::uint32_t>(ref.bytes[*at]) : ABSENT);
      EXPECT_EQ(utf16_prefix(text, u),
                at ? std::optional(std::string_view(text).substr(0, ref.bytes[*at])) : NONE);
      EXPECT_EQ(
          utf16_suffix(text, u),
          from_end ? std::optional(std::string_view(text).substr(ref.bytes[*from_end])) : NONE);
      // At the end, index count, there is no character to return.
      EXPECT_EQ(next_codepoint(text, u),
                at && *at < count ? std::optional<char32_t>(ref.chars[*at]) : std::nullopt);
    }
  }
}

// The deletion check, recomputed on UTF-16 code units: the n units before
// the caret equal the last n units of the text before, neither cut splits a
// surrogate pair, nothing is selected, and no word character follows.
TEST(Generated, CheckReplaceMatchesACodeUnitComparison) {
  // Texts are built to share their ends often, so check_replace reaches its verified path as well
  // as each refusal.
  TextGenerator gen(77);
  int verified = 0;
  for (int round = 0; round < 4000; ++round) {
    // Mostly a field holding the end of the text before, the caret often
    // right after it and a space often after the caret.
    const std::string tail = gen.text(4);
    // before ends with tail, a text of up to four characters.
    const std::string before = gen.text(3) + tail;
    // Three times in four the part up to the caret also ends with tail, so the units before the
    // caret can match.
    const std::string up_to_caret = gen.text(3) + (gen.pick(0, 3) ? tail : gen.text(4));
    // Half the fields have a space after that part, which keeps a following word character away.
    const std::string field = up_to_caret + (gen.pick(0, 1) ? " " : "") + gen.text(3);
    const Reference b(before), f(field);
    const auto b16 = b.utf16(), f16 = f.utf16();
    const std::uint32_t cursor = static_cast<std::uint32_t>(
        gen.pick(0, 1) ? Reference(up_to_caret).units.back() : gen.pick(0, f16.size() + 1));
    const std::uint32_t anchor =
        gen.pick(0, 5) ? cursor : static_cast<std::uint32_t>(gen.pick(0, f16.size()));
    // n ranges from zero to one unit past the text before, so both the zero and the too-long
    // refusals occur.
    const std::uint32_t n = static_cast<std::uint32_t>(gen.pick(0, b16.size() + 1));
    SCOPED_TRACE(::testing::PrintToString(before) + " / " + ::testing::PrintToString(field) +
                 " caret " + std::to_string(cursor) + " anchor " + std::to_string(anchor) + " n " +
                 std::to_string(n));

    std::optional<VerifiedDeletion> expected;
    const auto caret_char = f.char_at_unit(cursor);
    const bool before_empty = before.empty();
    // With an empty text before, the deletion is limited by the units before the caret instead.
    const std::size_t base_units = before_empty ? cursor : b16.size();
    // The caret must be a character boundary, and n must fit both the text before and the part of
    // the field before the caret.
    if (n > 0 && cursor == anchor && caret_char && n <= base_units && n <= cursor) {
      const auto start_char = f.char_at_unit(cursor - n);
      // With an empty text before the field's cut stands in for both, so only the field's boundary
      // counts.
      const auto base_cut = before_empty ? start_char : b.char_at_unit(b16.size() - n);
      const bool same = before_empty ||
                        std::equal(f16.begin() + (cursor - n), f16.begin() + cursor, b16.end() - n);
      // A caret at the field's end has no character after it and never counts as inside a word.
      const bool inside_word =
          *caret_char < f.chars.size() && is_word_codepoint(f.chars[*caret_char]);
      if (start_char && base_cut && same && !inside_word)
        expected = VerifiedDeletion{n, static_cast<std::uint32_t>(*caret_char - *start_char)};
    }
    const auto got = check_replace(before, n, SurroundingSnapshot{field, cursor, anchor});
    EXPECT_EQ(got, expected);
    if (got) ++verified;
  }
  // The generator must reach the verified path, not only the refusals.
  EXPECT_GT(verified, 200);
}

// Texts with ill-formed subsequences: every cut decodes to the same
// characters as the matching part of the whole text's decoding.
TEST(Generated, IllFormedTextsCutAtTheirDecodedCharacters) {
  // A different seed from the other generated tests, so these texts differ too.
  TextGenerator gen(4242);
  static const std::vector<std::string> broken = {
      "\xFF", "\x80", "\xC3", "\xE1\x80", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF", "\xF5\x80"};
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    // One to five pieces, each of up to three characters followed by one ill-formed sequence, so
    // broken bytes appear at the start, middle and end.
    for (std::size_t i = gen.pick(1, 5); i > 0; --i)
      text += gen.text(3) + broken[gen.pick(0, broken.size() - 1)];
    const std::u32string chars = zvn_text::decode_utf8(text);
    SCOPED_TRACE(::testing::PrintToString(text));
    std::size_t units = 0;
    // Each boundary, the end included, must exist in bytes and decode to the same characters as
    // the matching part of the whole text.
    for (std::uint32_t i = 0; i <= chars.size(); ++i) {
      const auto byte = char_to_byte_offset(text, i);
      ASSERT_TRUE(byte.has_value());
      EXPECT_EQ(zvn_text::decode_utf8(std::string_view(text).substr(0, *byte)), chars.substr(0, i));
      EXPECT_EQ(char_to_utf16_offset(text, i), units);
      EXPECT_EQ(utf16_to_byte_offset(text, static_cast<std::uint32_t>(units)), byte);
      const auto suffix = char_suffix(text, static_cast<std::uint32_t>(chars.size() - i));
      ASSERT_TRUE(suffix.has_value());
      EXPECT_EQ(zvn_text::decode_utf8(*suffix), chars.substr(i));
      if (i < chars.size()) {
        EXPECT_EQ(next_codepoint(text, static_cast<std::uint32_t>(units)), chars[i]);
        // An ill-formed subsequence decodes to U+FFFD and adds one unit, an emoji two.
        units += zvn_text::utf16_length(chars[i]);
      }
    }
    // After the loop units is the text's UTF-16 length, so one more unit cannot be cut.
    EXPECT_EQ(utf16_prefix(text, static_cast<std::uint32_t>(units + 1)), NONE);
  }
}

// ---- Texts past the 32-bit range ----------------------------------------------------------

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer; clang reports it through __has_feature
// instead.
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// A read-only text of 4 GiB + 1 MiB of U+1F600, built by mapping one 1 MiB
// block over and over, so that it costs address space and not memory.
class HugeText : public ::testing::Test {
 protected:
  // One block is 1 MiB, a multiple of four, so it holds whole emojis and blocks joined end to end
  // stay well-formed.
  static constexpr std::size_t BLOCK = std::size_t{1} << 20;
  // 2^32 + 2^20 bytes, one block past the 32-bit byte range.
  static constexpr std::size_t SIZE = (std::size_t{1} << 32) + BLOCK;

  void SetUp() override {
    // The walks below read 4 GiB; instrumented, they take minutes.
    if (SANITIZED) GTEST_SKIP() << "too slow under the sanitizers";
    // An anonymous memory file holds the one block every mapping below shares.
    const int fd = ::memfd_create("huge-text", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, BLOCK), 0);
    void* block = ::mmap(nullptr, BLOCK, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(block, MAP_FAILED);
    for (std::size_t i = 0; i < BLOCK; i += SMILE.size())
      std::memcpy(static_cast<char*>(block) + i, SMILE.data(), SMILE.size());
    ::munmap(block, BLOCK);
    // Reserves the whole range without memory or swap, so the block mappings can be laid over it
    // at fixed addresses.
    base_ = ::mmap(nullptr, SIZE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(base_, MAP_FAILED);
    // MAP_FIXED replaces each 1 MiB of the reservation with the same file block, read-only; the
    // mappings keep the file after the descriptor is closed.
    for (std::size_t off = 0; off < SIZE; off += BLOCK)
      ASSERT_NE(
          ::mmap(static_cast<char*>(base_) + off, BLOCK, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0),
          MAP_FAILED);
    ::close(fd);
  }
  void TearDown() override {
    // base_ stays MAP_FAILED when SetUp skipped or failed before reserving, so nothing is unmapped
    // then.
    if (base_ != MAP_FAILED) ::munmap(base_, SIZE);
  }
  std::string_view text() const { return {static_cast<const char*>(base_), SIZE}; }

  // MAP_FAILED marks that no range is mapped yet.
  void* base_ = MAP_FAILED;
};

}  // namespace

// Character 2^30 + 1 starts at byte 2^32 + 4 (UTF-16 offset 2^31 + 2): a
// 32-bit byte offset would wrap to 4.
TEST_F(HugeText, ByteOffsetsPastTheRangeAreAbsent) {
  // 2^30 + 1 emojis of four bytes end at byte 2^32 + 4, inside the text but beyond a 32-bit
  // result, so the offset must be absent.
  EXPECT_EQ(char_to_byte_offset(text(), 0x40000001u), ABSENT);
  // Two units per emoji put character 2^30 + 1 at UTF-16 offset 2^31 + 2, which fits in 32 bits
  // while its byte offset does not.
  EXPECT_EQ(utf16_to_byte_offset(text(), 0x80000002u), ABSENT);
}
