// Parse and spelling check of toneless lower-case words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vi_syllable.h"

using vi_syllable::SyllableStatus;
using vi_syllable::check_final;
using vi_syllable::check_with;
using vi_syllable::parse;
using vi_syllable::tone_allowed_with;

namespace {

// One-letter aliases keep each row of six expected statuses in aligned columns.
constexpr SyllableStatus V = SyllableStatus::Valid;
constexpr SyllableStatus I = SyllableStatus::Incomplete;
constexpr SyllableStatus X = SyllableStatus::Invalid;

// Expected status under tones 0..5.
struct StatusCase {
  // Each row is run through the checker under all six tones with this same coda_k; by_tone[t] is
  // the status expected for tone t.
  const char* word;
  bool coda_k;
  SyllableStatus by_tone[6];
};

// Comparing these names rather than the enum values makes a failure print a readable letter; "?"
// covers any value outside the three cases.
std::string name(SyllableStatus s) {
  switch (s) {
    case V: return "V";
    case I: return "I";
    case X: return "X";
  }
  return "?";
}

// Runs every case under tones 0 to 5, with check_final when final_check is set and check_with
// otherwise. The message names word, tone and coda_k, so a failure points at one cell of the
// table.
void expect_statuses(const std::vector<StatusCase>& cases, bool final_check) {
  for (const StatusCase& c : cases) {
    for (std::uint8_t tone = 0; tone < 6; ++tone) {
      const SyllableStatus got = final_check ? check_final(c.word, tone, c.coda_k)
                                             : check_with(c.word, tone, c.coda_k);
      EXPECT_EQ(name(got), name(c.by_tone[tone]))
          << "word '" << c.word << "' tone " << int(tone) << " coda_k " << c.coda_k;
    }
  }
}

// Builds a row that expects the same status under every tone; k defaults to false, so a plain "k"
// coda is not treated as a stop.
constexpr StatusCase all(const char* w, SyllableStatus s, bool k = false) {
  return {w, k, {s, s, s, s, s, s}};
}

}  // namespace

// Each row gives the expected split; onset_chars counts characters, not bytes, so "đươc" has a
// two-byte onset "đ" but onset_chars 1. The rows also show that "gi" is taken as the onset only
// when a vowel follows: "gia" splits as gi + a, while "gin" and "gi" split as g + i. A toned
// letter is no vowel here, so "gìn" puts "ìn" in the coda.
TEST(Parse, CutsOnsetVowelCoda) {
  struct Case {
    const char* word;
    const char* onset;
    const char* vowel;
    const char* coda;
    std::size_t onset_chars;
  };
  const Case cases[] = {
      {"gia", "gi", "a", "", 2},       {"gin", "g", "i", "n", 1},
      {"gi", "g", "i", "", 1},         {"qu", "qu", "", "", 2},
      {"qua", "qu", "a", "", 2},       {"quy", "qu", "y", "", 2},
      {"nghi", "ngh", "i", "", 3},     {"ngx", "ng", "", "x", 2},
      {"ngh", "ngh", "", "", 3},       {"ng", "ng", "", "", 2},
      {"ana", "", "a", "na", 0},       {"đươc", "đ", "ươ", "c", 1},
      {"nguyên", "ng", "uyê", "n", 2}, {"giưa", "gi", "ưa", "", 2},
      {"q", "", "", "q", 0},           {"", "", "", "", 0},
      {"chuyện", "ch", "uy", "ện", 2}, {"khuya", "kh", "uya", "", 2},
      {"giêng", "gi", "ê", "ng", 2},   {"gìn", "g", "", "ìn", 1},
  };
  for (const Case& c : cases) {
    const vi_syllable::Syllable s = parse(c.word);
    EXPECT_EQ(s.onset, c.onset) << c.word;
    EXPECT_EQ(s.vowel, c.vowel) << c.word;
    EXPECT_EQ(s.coda, c.coda) << c.word;
    EXPECT_EQ(s.onset_chars, c.onset_chars) << c.word;
    // The three parts refer into the word and join to it.
    std::string joined = std::string(s.onset) + std::string(s.vowel) + std::string(s.coda);
    EXPECT_EQ(joined, c.word);
  }
}

// Ill-formed bytes, upper case, digits and an embedded NUL must all be split without losing or
// changing a byte. The string is built with an explicit length so the NUL is kept, and onset_chars
// must stay at most 3, the length of "ngh".
TEST(Parse, AcceptsAnyText) {
  const std::string odd[] = {"\xff\xfe", "ABC", "1a2", "\xef\xbf\xbd", std::string("a\0b", 3),
                             "\xc3", "ng\xe1\xbb", "gi\xff"};
  for (const std::string& w : odd) {
    const vi_syllable::Syllable s = parse(w);
    EXPECT_EQ(std::string(s.onset) + std::string(s.vowel) + std::string(s.coda), w);
    EXPECT_LE(s.onset_chars, 3u);
  }
}

// A bare onset or an empty word is Incomplete, since more letters may follow. Upper case, digits,
// a trailing space, a toned letter such as "bở", and any byte outside the lower-case alphabet are
// Invalid under every tone.
TEST(CheckWith, BareOnsetsAndLettersOutsideTheAlphabet) {
  expect_statuses(
      {
          all("", I),     all("b", I),    all("kh", I),  all("ngh", I), all("qu", I),
          all("đ", I),    all("q", I),    all("f", X),   all("w", X),   all("z", X),
          all("ngx", X),  all("dđ", X),   all("Ba", X),  all("b1", X),  all("bở", X),
          all("A", X),    all("1", X),    all("\xef\xbf\xbd", X),      all("\xff", X),
          all("ba ", X),  all("b\xc3", X), all("ñ", X),  all("j", X),   all("gi", V),
      },
      false);
}

// Spelling of the onset against the following vowel: k before a, c before e, g before e or ê, and
// ngh or gh before a are refused. Their partners (ky, ghi, nghi, ca, kê) pass.
TEST(CheckWith, OnsetRules) {
  expect_statuses(
      {
          all("ka", X),   all("ce", X),    all("ge", X),   all("gê", X),   all("ngi", X),
          all("ngha", X), all("gha", X),   all("quu", X),  all("quư", X),  all("ky", V),
          all("ghi", V),  all("nghi", V),  all("ngo", V),  all("gie", V),  all("quy", V),
          all("quynh", V), all("khuya", V), all("ca", V),  all("ghe", V),  all("nghiêng", V),
          all("kê", V),   all("co", V),    all("ga", V),   all("gi", V),   all("gin", V),
      },
      false);
}

// An unmarked nucleus that could still gain its marks, such as "nguyen" or "ieu", is Incomplete
// rather than Invalid. "ana" fails because "na" cannot be a coda.
TEST(CheckWith, NucleiOpenClosedAndUnfinished) {
  expect_statuses(
      {
          all("quyê", I),  all("quyên", V), all("nguyen", I), all("nguyên", V),
          all("ieu", I),   all("yeu", I),   all("uou", I),    all("uâ", I),
          all("oă", I),    all("oo", I),    all("iêu", V),    all("yêu", V),
          all("ươu", V),   all("uơ", V),    all("thuơ", V),   all("ia", V),
          all("uân", V),   all("oăn", V),   all("xoong", V),  all("ana", X),
          all("tuyen", I), all("muong", I), all("mương", V),  all("aaa", X),
          all("ă", I),     all("oeo", V),   all("uyu", V),    all("ao", V),
          all("bă", I),    all("băn", V),   all("mưa", V),    all("ngươi", V),
      },
      false);
}

// Under check_with a stop coda refuses tones 2, 3 and 4 and accepts 0, 1 and 5. "ech" is only
// Incomplete because e may still become ê, and "ak" passes only when coda_k is set.
TEST(CheckWith, StopCodasAndTones) {
  expect_statuses(
      {
          {"ech", false, {I, I, X, X, X, I}},
          {"êch", false, {V, V, X, X, X, V}},
          {"ach", false, {V, V, X, X, X, V}},
          {"oach", false, {V, V, X, X, X, V}},
          {"uych", false, {V, V, X, X, X, V}},
          all("ôch", X),
          {"tiec", false, {I, I, X, X, X, I}},
          {"ooc", false, {V, V, X, X, X, V}},
          {"hoc", false, {V, V, X, X, X, V}},
          all("muong", I),
          all("ong", V),
          all("ônh", X),
          {"ak", false, {X, X, X, X, X, X}},
          {"ak", true, {V, V, X, X, X, V}},
          {"iek", true, {I, I, X, X, X, I}},
      },
      false);
}

// Unlike check_with, the final check also refuses tone 0 on a stop. "hoc" is X under tone 0 here
// but V under check_with, while Incomplete words such as "ech" stay I.
TEST(CheckFinal, StopCodaNeedsSacOrNang) {
  expect_statuses(
      {
          {"hoc", false, {X, V, X, X, X, V}},
          all("ba", V),
          all("tuyen", I),
          all("ban", V),
          {"ak", true, {X, V, X, X, X, V}},
          all("ak", X),
          {"ech", false, {I, I, X, X, X, I}},
          {"êch", false, {X, V, X, X, X, V}},
          all("", I),
          all("ôch", X),
      },
      true);
}

// Only a stop coda is examined. "ngx" and "XC" have codas that are not stops, and "ak" counts k as
// a stop only with coda_k, so those rows accept every tone.
TEST(ToneAllowed, OnlyStopCodaUnderHuyenHoiNgaIsRefused) {
  struct Case {
    const char* word;
    bool coda_k;
    bool by_tone[6];
  };
  const Case cases[] = {
      {"hoc", false, {true, true, false, false, false, true}},
      {"ba", false, {true, true, true, true, true, true}},
      {"ngx", false, {true, true, true, true, true, true}},
      {"ak", false, {true, true, true, true, true, true}},
      {"ak", true, {true, true, false, false, false, true}},
      {"xach", false, {true, true, false, false, false, true}},
      {"tap", false, {true, true, false, false, false, true}},
      {"ot", false, {true, true, false, false, false, true}},
      {"ôch", false, {true, true, false, false, false, true}},  // only the coda is examined
      {"", false, {true, true, true, true, true, true}},
      {"XC", false, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    for (std::uint8_t tone = 0; tone < 6; ++tone) {
      EXPECT_EQ(tone_allowed_with(c.word, tone, c.coda_k), c.by_tone[tone])
          << c.word << " tone " << int(tone) << " coda_k " << c.coda_k;
    }
  }
}

TEST(CheckWith, TonesOutsideTheRangeCountAsMild) {
  // Only 2, 3 and 4 are refused on a stop; any other byte is answered too.
  EXPECT_EQ(check_with("hoc", 6, false), V);
  EXPECT_EQ(check_with("hoc", 255, false), V);
  // The final check treats the stray byte like tone 0, which it refuses on a stop.
  EXPECT_EQ(check_final("hoc", 200, false), X);
  EXPECT_TRUE(tone_allowed_with("hoc", 9, false));
}

// Very long words must still get a plain Invalid, whether the run of vowels, vowel letters or
// consonants is too long.
TEST(CheckWith, LongWordsAreAnsweredWithoutFault) {
  const std::string long_vowel = "qu" + std::string(100, 'y');
  EXPECT_EQ(check_with(long_vowel, 0, false), X);
  EXPECT_EQ(check_with(std::string(200, 'a'), 0, false), X);
  EXPECT_EQ(check_with(std::string(50, 'b'), 0, false), X);
  // Appending a coda and setting coda_k does not rescue an over-long nucleus.
  EXPECT_EQ(check_final(long_vowel + "n", 1, true), X);
}
