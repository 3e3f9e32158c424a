#include "transform.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "text.h"

namespace {

using vi_syllable::Mark;
using vi_syllable::SyllableStatus;
using vi_syllable::ToneStyle;
using zvn_core::rules::InputMethodSpec;
using zvn_core::rules::SIMPLE_TELEX;
using zvn_core::rules::TELEX;
using zvn_core::rules::VIQR;
using zvn_core::rules::VNI;
using namespace zvn_core::transform;

constexpr SyllableStatus V = SyllableStatus::Valid;
constexpr SyllableStatus I = SyllableStatus::Incomplete;
constexpr SyllableStatus X = SyllableStatus::Invalid;

std::u32string keys_of(std::string_view utf8) { return zvn_text::decode_utf8(utf8); }

TransformOptions opts(bool spell = true) {
  TransformOptions o;
  o.spell_check = spell;
  return o;
}
TransformOptions quick(bool on = true) {
  TransformOptions o;
  o.quick_telex = on;
  return o;
}
TransformOptions w_as_u(bool on = true) {
  TransformOptions o;
  o.w_as_u = on;
  return o;
}
TransformOptions brackets(bool on = true) {
  TransformOptions o;
  o.bracket_keys = on;
  return o;
}
TransformOptions style(ToneStyle s) {
  TransformOptions o;
  o.tone_style = s;
  return o;
}

ComposerState state_after(std::string_view keys, const InputMethodSpec& method = TELEX,
                          TransformOptions o = opts()) {
  return Composer::with_raw(method, o, keys_of(keys)).states.back();
}

// The letters of a state as "base+mark" text, upper case shown as such,
// e.g. "t h u+ o+" (+ horn, ^ circumflex, ( breve, - stroke).
std::string letters_of(const ComposerState& st) {
  std::string out;
  for (const Letter& l : st.letters) {
    if (!out.empty()) out += ' ';
    zvn_text::append_utf8(out, l.upper ? zvn_text::upper_one(l.base) : l.base);
    switch (l.mark) {
      case Mark::Circumflex: out += '^'; break;
      case Mark::Breve: out += '('; break;
      case Mark::Horn: out += '+'; break;
      case Mark::Stroke: out += '-'; break;
      case Mark::None: break;
    }
    if (l.standalone) out += '*';
    if (l.auto_horn) out += '!';
  }
  return out;
}

// ---- Composition states ------------------------------------------------------

TEST(ComposerSteps, RepeatedMarkKeyUndoesAndDisables) {
  EXPECT_EQ(letters_of(state_after("aa")), "a^");
  const ComposerState aaa = state_after("aaa");
  EXPECT_EQ(letters_of(aaa), "a a");
  EXPECT_TRUE(aaa.undo_happened);
  EXPECT_FALSE(aaa.literal_mode);
  EXPECT_TRUE(aaa.disabled_keys.contains(U'a'));
  EXPECT_EQ(aaa.undone_key, U'a');
  EXPECT_EQ(letters_of(state_after("aaaa")), "a a a");
}

TEST(ComposerSteps, StrokeIsRecordedWithoutSpellCheck) {
  const ComposerState dd = state_after("dd");
  EXPECT_EQ(letters_of(dd), "d-");
  EXPECT_TRUE(dd.stroke_applied);
  EXPECT_EQ(dd.stroke_pos, 0u);
  EXPECT_EQ(letters_of(state_after("ddd")), "d d");
  // After a vowel, the stroke goes on the first d and is checked, not recorded.
  const ComposerState did = state_after("did");
  EXPECT_EQ(letters_of(did), "d- i");
  EXPECT_FALSE(did.stroke_applied);
  // A d that ends a word after a vowel cannot take the stroke (no coda đ).
  EXPECT_EQ(letters_of(state_after("add")), "a d d");
}

TEST(ComposerSteps, ToneKeys) {
  EXPECT_EQ(state_after("as").tone, 1);
  const ComposerState ass = state_after("ass");
  EXPECT_EQ(ass.tone, 0);
  EXPECT_EQ(letters_of(ass), "a s");
  EXPECT_TRUE(ass.literal_mode);
  // Literal mode: every further key, tone and mark keys included, is appended.
  EXPECT_EQ(letters_of(state_after("asssaw")), "a s s a w");

  const ComposerState asz = state_after("asz");
  EXPECT_EQ(asz.tone, 0);
  EXPECT_EQ(letters_of(asz), "a");
  EXPECT_EQ(letters_of(state_after("az")), "a z");

  // The same tone key again, but not right after itself, is swallowed.
  const ComposerState asns = state_after("asns");
  EXPECT_EQ(letters_of(asns), "a n");
  EXPECT_EQ(asns.tone, 1);
  // A different tone replaces the first.
  EXPECT_EQ(state_after("asf").tone, 2);

  // No vowel: a tone key is a letter.
  EXPECT_EQ(letters_of(state_after("s")), "s");
  EXPECT_EQ(letters_of(state_after("bs")), "b s");

  // A stop coda refuses huyền: the key becomes a letter.
  const ComposerState hocf = state_after("hocf");
  EXPECT_EQ(hocf.tone, 0);
  EXPECT_EQ(letters_of(hocf), "h o c f");
  // Without the spelling check the same tone is taken.
  EXPECT_EQ(state_after("hocf", TELEX, opts(false)).tone, 2);
}

TEST(ComposerSteps, RemoveKeyDropsMarksOnlyWithoutTone) {
  const ComposerState s = state_after("vieetjz");
  EXPECT_EQ(s.tone, 0);
  EXPECT_EQ(letters_of(s), "v i e^ t");
  EXPECT_EQ(letters_of(state_after("vieetjzz")), "v i e t");
  EXPECT_EQ(letters_of(state_after("ddaz")), "d- a");  // the stroke stays
  EXPECT_EQ(letters_of(state_after("viet60", VNI)), "v i e t");
}

TEST(ComposerSteps, QuickTelex) {
  struct Case {
    std::string_view keys;
    const InputMethodSpec* method;
    bool on;
    std::string_view letters;
  };
  const Case cases[] = {
      {"cc", &TELEX, true, "c h"},      {"Cc", &TELEX, true, "C h"},
      {"CC", &TELEX, true, "C H"},      {"cC", &TELEX, true, "c h"},
      {"ccc", &TELEX, true, "c h c"},   {"gg", &TELEX, true, "g i"},
      {"kk", &TELEX, true, "k h"},      {"nn", &TELEX, true, "n g"},
      {"pp", &TELEX, true, "p h"},      {"qq", &TELEX, true, "q u"},
      {"tt", &TELEX, true, "t h"},      {"bb", &TELEX, true, "b b"},
      {"cc", &VNI, true, "c h"},        {"Cc", &VNI, true, "C h"},
      {"cc", &TELEX, false, "c c"},     {"cc", &VNI, false, "c c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letters_of(state_after(c.keys, *c.method, quick(c.on))), c.letters)
        << c.keys << " " << c.method->name << " " << c.on;
  }
  EXPECT_TRUE(state_after("cc", TELEX, quick()).modified);
}

TEST(ComposerSteps, StandaloneW) {
  const ComposerState w = state_after("w", TELEX, w_as_u());
  EXPECT_EQ(letters_of(w), "u+*");
  const ComposerState ww = state_after("ww", TELEX, w_as_u());
  EXPECT_EQ(letters_of(ww), "w");
  EXPECT_TRUE(ww.literal_mode);
  EXPECT_EQ(letters_of(state_after("Ww", TELEX, w_as_u())), "W");
  EXPECT_EQ(letters_of(state_after("wW", TELEX, w_as_u())), "w");
  EXPECT_EQ(letters_of(state_after("W", TELEX, w_as_u())), "U+*");
  EXPECT_EQ(letters_of(state_after("w", TELEX, w_as_u(false))), "w");
  EXPECT_EQ(letters_of(state_after("w", SIMPLE_TELEX, w_as_u())), "w");
  // The standalone letter is refused when it would misspell the word.
  EXPECT_EQ(letters_of(state_after("nw", TELEX, w_as_u())), "n u+*");
  EXPECT_EQ(letters_of(state_after("bbw", TELEX, w_as_u())), "b b w");
}

TEST(ComposerSteps, BracketKeys) {
  EXPECT_EQ(letters_of(state_after("[", TELEX, brackets())), "o+*");
  EXPECT_EQ(letters_of(state_after("t]", TELEX, brackets())), "t u+*");
  EXPECT_EQ(letters_of(state_after("[", TELEX, brackets(false))), "[");
  EXPECT_EQ(letters_of(state_after("[", VNI, brackets())), "[");
  // The one way to write uơ after an onset that keeps the horn of ư: the
  // bracket letter is not part of a u-o pair.
  EXPECT_EQ(transform(keys_of("bu["), TELEX, brackets(), true).text, "buơ");
  EXPECT_EQ(transform(keys_of("buow"), TELEX, brackets(), true).text, "bươ");
}

TEST(ComposerSteps, HornPair) {
  EXPECT_EQ(letters_of(state_after("thuow")), "t h u+! o+");
  EXPECT_EQ(letters_of(state_after("thuoww")), "t h u+ o+");
  const ComposerState s = state_after("thuowww");
  EXPECT_EQ(letters_of(s), "t h u o w");
  EXPECT_TRUE(s.disabled_keys.contains(U'w'));
  // The auto horn only follows the onsets of huơ, khuơ, thuơ, quơ.
  EXPECT_EQ(letters_of(state_after("truow")), "t r u+ o+");
  EXPECT_EQ(letters_of(state_after("thuongw")), "t h u+! o+ n g");
}

TEST(ComposerSteps, CandidatesTriedFromTheHighestPosition) {
  EXPECT_EQ(letters_of(state_after("uaw", TELEX, opts(false))), "u a(");
  // With the check, uă is no Vietnamese nucleus; ưa is.
  EXPECT_EQ(letters_of(state_after("uaw")), "u+ a");
  // VNI 6 on "aeo" letters: the last fitting one first.
  EXPECT_EQ(letters_of(state_after("toe6", VNI, opts(false))), "t o e^");
}

TEST(ComposerSteps, TwentyFifthKeyMakesNoState) {
  Composer c(TELEX, opts());
  for (int i = 0; i < 24; ++i) c.push(U'a' + (i % 3));
  EXPECT_EQ(c.states.size(), 25u);
  c.push(U'x');
  EXPECT_EQ(c.raw.size(), 25u);
  EXPECT_EQ(c.states.size(), 25u);
  EXPECT_EQ(c.raw.back(), U'x');
}

TEST(ComposerSteps, PopLeavesTheComposerOfTheKeysBefore) {
  for (const char* keys : {"buwoc", "vieetj", "coooo", "a"}) {
    Composer c = Composer::with_raw(TELEX, opts(), keys_of(keys));
    c.pop();
    const Composer fewer = Composer::with_raw(TELEX, opts(), keys_of(keys).substr(0, c.raw.size()));
    EXPECT_EQ(c.raw, fewer.raw) << keys;
    EXPECT_EQ(c.states, fewer.states) << keys;
    EXPECT_EQ(c.result(false), fewer.result(false)) << keys;
  }
  // Past 24 keys only the raw keys shrink, until the 24th goes.
  Composer c(TELEX, opts());
  for (int i = 0; i < 26; ++i) c.push(U'a' + (i % 3));
  c.pop();
  c.pop();
  EXPECT_EQ(c.raw.size(), 24u);
  EXPECT_EQ(c.states.size(), 25u);
  c.pop();
  EXPECT_EQ(c.states.size(), 24u);
  Composer empty(TELEX, opts());
  empty.pop();
  EXPECT_TRUE(empty.raw.empty());
  EXPECT_EQ(empty.states.size(), 1u);
}

TEST(ComposerSteps, ResetStartsAFreshWord) {
  Composer c(TELEX, opts());
  for (char32_t k : keys_of("vieetj")) c.push(k);
  c.reset(VNI, opts());
  EXPECT_TRUE(c.raw.empty());
  ASSERT_EQ(c.states.size(), 1u);
  EXPECT_EQ(c.states[0], ComposerState{});
  for (char32_t k : keys_of("vie65t")) c.push(k);
  EXPECT_EQ(c.result(false).text, "việt");
}

TEST(ComposerSteps, EmptyStateListIsAnInternalFault) {
  Composer c(TELEX, opts());
  c.states.clear();
  try {
    (void)c.result(false);
    FAIL() << "no fault";
  } catch (const zvn_text::InternalFault& f) {
    EXPECT_STREQ(f.what(), "states luôn có ít nhất 1 phần tử");
  }
}

TEST(ComposerSteps, LetterCapacityIsGuarded) {
  // A composer never gets near it (24 keys at most); a state driven past its
  // 32 letters directly is a fault, not an overrun.
  ComposerState st;
  for (std::size_t i = 0; i < MAX_LETTERS; ++i) step(st, U'b', TELEX, opts());
  EXPECT_EQ(st.letters.size(), MAX_LETTERS);
  EXPECT_THROW(step(st, U'b', TELEX, opts()), zvn_text::InternalFault);
}

// ---- Composition results -----------------------------------------------------

struct ResultCase {
  const InputMethodSpec* method;
  TransformOptions options;
  std::string_view keys;
  bool final;
  std::string_view text;
  std::string_view undo_text;
  bool restored;
  SyllableStatus status;
};

void expect_case(const ResultCase& c) {
  const auto label = testing::Message() << c.method->name << " keys '" << c.keys << "' final "
                                        << c.final;
  const std::u32string keys = keys_of(c.keys);
  const TransformResult r = Composer::with_raw(*c.method, c.options, keys).result(c.final);
  EXPECT_EQ(r.text, c.text) << label;
  EXPECT_EQ(r.undo_text, c.undo_text) << label;
  EXPECT_EQ(r.restored, c.restored) << label;
  EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(c.status)) << label;
  // The one-shot composition agrees with the composer.
  EXPECT_EQ(transform(keys, *c.method, c.options, c.final), r) << label;
}

TEST(ComposerResult, Words) {
  const ResultCase cases[] = {
      {&TELEX, opts(), "tieengs", true, "tiếng", "", false, V},
      {&TELEX, opts(), "Vieetj", false, "Việt", "", false, V},
      {&TELEX, opts(), "VIEETJ", false, "VIỆT", "", false, V},
      {&TELEX, opts(), "nguwowif", true, "người", "", false, V},
      {&TELEX, opts(), "ddi", true, "đi", "", false, V},
      {&TELEX, opts(), "Ddi", true, "Đi", "", false, V},
      {&TELEX, opts(), "DDi", true, "Đi", "", false, V},
      {&TELEX, opts(), "quys", true, "quý", "", false, V},
      {&TELEX, opts(), "gias", true, "giá", "", false, V},
      {&TELEX, opts(), "xooong", true, "xoong", "", false, V},
      {&TELEX, opts(), "hocj", true, "học", "", false, V},
      {&VNI, opts(), "tie6ng1", true, "tiếng", "", false, V},
      {&VNI, opts(), "nguo7i2", true, "người", "", false, V},
      {&VNI, opts(), "d9i", true, "đi", "", false, V},
      {&VIQR, opts(), "tie^ng'", true, "tiếng", "", false, V},
      {&VIQR, opts(), "ddi", true, "đi", "", false, V},
      {&VIQR, opts(), "nguo+i`", true, "người", "", false, V},
      {&SIMPLE_TELEX, opts(), "thuowngf", true, "thường", "", false, V},
      // Tone style on open oa, oe, uy.
      {&TELEX, style(ToneStyle::Old), "hoaf", true, "hòa", "", false, V},
      {&TELEX, style(ToneStyle::New), "hoaf", true, "hoà", "", false, V},
      {&TELEX, style(ToneStyle::Old), "thuyr", true, "thủy", "", false, V},
      {&TELEX, style(ToneStyle::New), "thuyr", true, "thuỷ", "", false, V},
      {&TELEX, style(ToneStyle::New), "hoanf", true, "hoàn", "", false, V},
      // No tone position after the onset: the last vowel letter takes it.
      {&TELEX, opts(), "qus", false, "qú", "", false, I},
      // Invalid words come back as typed.
      {&TELEX, opts(), "booking", true, "booking", "", true, X},
      {&TELEX, opts(), "booking", false, "booking", "", true, X},
      // Nothing was composed: shown as typed, but not "given back".
      {&TELEX, opts(), "Windows", false, "Windows", "", false, X},
      {&TELEX, opts(), "Teslas", false, "Teslas", "", true, X},
      // Incomplete at the word end with an onset: given back.
      {&TELEX, opts(), "tiee", false, "tiê", "", false, I},
      {&TELEX, opts(), "tiee", true, "tiee", "", true, I},
      {&TELEX, opts(), "iee", true, "iê", "", false, I},
      {&TELEX, opts(), "truow", true, "trươ", "", false, I},
      // The u-o pair: thuơ, then thươ, then undone.
      {&TELEX, opts(), "thuow", true, "thuơ", "", false, V},
      {&TELEX, opts(), "thuoww", true, "thươ", "", false, I},
      {&TELEX, opts(), "thuowww", true, "thuow", "", false, X},
      {&TELEX, opts(), "huow", true, "huơ", "", false, V},
      // Repeated keys.
      {&TELEX, opts(), "cooo", true, "coo", "", false, I},
      {&TELEX, opts(), "ass", false, "as", "as", false, X},
      {&TELEX, opts(), "ass", true, "as", "as", false, X},
      {&TELEX, opts(), "aaa", true, "aa", "", false, X},
      {&TELEX, opts(), "ddd", true, "dd", "", false, X},
      // A stroke on the last letter never gives the word back.
      {&TELEX, opts(), "bdd", true, "bđ", "", false, X},
      // Quick Telex.
      {&TELEX, quick(), "ccaf", true, "chà", "", false, V},
      {&TELEX, quick(), "nnuwowif", true, "người", "", false, V},
      {&TELEX, quick(), "Ccaf", true, "Chà", "", false, V},
      {&TELEX, quick(false), "ccaf", true, "ccaf", "", false, X},
      // w as ư.
      {&TELEX, w_as_u(), "w", true, "ư", "", false, V},
      {&TELEX, w_as_u(), "tw", true, "tư", "", false, V},
      {&TELEX, w_as_u(), "ww", true, "w", "w", false, X},
      {&TELEX, w_as_u(), "nhwngx", true, "những", "", false, V},
      {&TELEX, w_as_u(false), "w", true, "w", "", false, X},
      // Bracket keys.
      {&TELEX, brackets(), "t[", true, "tơ", "", false, V},
      {&TELEX, brackets(), "t]", true, "tư", "", false, V},
      {&TELEX, brackets(false), "t[", true, "t[", "", false, X},
      // The digit literal.
      {&VNI, opts(), "a66", false, "a6", "", true, X},
      {&VNI, opts(), "a15", false, "a15", "", true, X},
      {&VNI, opts(), "viet65", true, "việt", "", false, V},
      {&VNI, opts(), "100", false, "10", "", true, X},
      {&VNI, opts(), "a10", false, "a10", "", true, X},
      {&VNI, opts(false), "a10", false, "a10", "", true, X},
      {&TELEX, opts(), "a66", false, "a66", "", false, X},
      {&VIQR, opts(), "a10", false, "a10", "", false, X},
      // Without the spelling check nothing is given back or marked undone.
      {&TELEX, opts(false), "booking", true, "bôking", "", false, X},
      {&TELEX, opts(false), "ass", true, "as", "", false, X},
      {&TELEX, opts(false), "tiee", true, "tiê", "", false, I},
      {&TELEX, opts(false), "uaw", true, "uă", "", false, X},
  };
  for (const ResultCase& c : cases) expect_case(c);
}

TEST(ComposerResult, LongWordsComeBackAsTyped) {
  // 24 keys are still composed, 25 are not.
  std::string keys(23, 'a');
  keys += 's';
  const TransformResult at24 = transform(keys_of(keys), TELEX, opts(), false);
  EXPECT_NE(at24.text, keys);

  keys += 'x';
  for (const InputMethodSpec* method : {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR}) {
    for (bool final : {false, true}) {
      const TransformResult r = Composer::with_raw(*method, opts(), keys_of(keys)).result(final);
      EXPECT_EQ(r.text, keys);
      EXPECT_TRUE(r.undo_text.empty());
      EXPECT_FALSE(r.restored);
      EXPECT_EQ(r.status, X);
      EXPECT_EQ(transform(keys_of(keys), *method, opts(), final), r);
    }
  }
  // Also with digits under VNI: the length rule comes before the literal.
  const std::string digits(30, '1');
  const TransformResult r = transform(keys_of(digits), VNI, opts(), false);
  EXPECT_EQ(r.text, digits);
  EXPECT_FALSE(r.restored);
}

// ---- Literal digits --------------------------------------------------------

TEST(VniLiteral, Rule) {
  EXPECT_EQ(vni_literal(U"a66", true), "a6");
  EXPECT_EQ(vni_literal(U"a15", true), "a15");
  EXPECT_EQ(vni_literal(U"viet65", true), std::nullopt);
  EXPECT_EQ(vni_literal(U"100", true), "10");
  EXPECT_EQ(vni_literal(U"a10", true), "a10");
  EXPECT_EQ(vni_literal(U"a66", false), std::nullopt);
  EXPECT_EQ(vni_literal(U"abc", true), std::nullopt);
  EXPECT_EQ(vni_literal(U"", true), std::nullopt);
  EXPECT_EQ(vni_literal(U"1111", true), "11");
  EXPECT_EQ(vni_literal(U"111", true), "11");
  // Two trailing digits that are not tone digits make no literal.
  EXPECT_EQ(vni_literal(U"a89", true), std::nullopt);
  EXPECT_EQ(vni_literal(U"a3b5", true), std::nullopt);
}

// ---- Reverse mapping ---------------------------------------------------------

TEST(ToRaw, Words) {
  struct Case {
    std::string_view word;
    const InputMethodSpec* method;
    std::optional<std::string> keys;
  };
  const Case cases[] = {
      {"tiếng", &TELEX, "tieengs"},  {"tiếng", &VNI, "tie6ng1"},
      {"tiếng", &VIQR, "tie^ng'"},   {"tiếng", &SIMPLE_TELEX, "tieengs"},
      {"xoong", &TELEX, "xooong"},   {"xoong", &VNI, "xoong"},
      {"xoong", &VIQR, "xoong"},     {"Đi", &TELEX, "DDi"},
      {"Đi", &VNI, "D9i"},           {"Đi", &VIQR, "DDi"},
      {"ĐI", &TELEX, "DDI"},         {"người", &TELEX, "nguwowif"},
      {"NGƯỜI", &TELEX, "NGUWOWIf"}, {"NGƯỜI", &VNI, "NGU7O7I2"},
      {"ăn", &TELEX, "awn"},         {"ăn", &VIQR, "a(n"},
      {"hoà", &TELEX, "hoaf"},       {"", &TELEX, ""},
      {"a1", &TELEX, std::nullopt},  {"việt nam", &TELEX, std::nullopt},
      {"ж", &TELEX, std::nullopt},   {"ŵ", &TELEX, std::nullopt},
      {"ĕ", &VNI, std::nullopt},     {"hoà", &VIQR, "hoa`"},
      {"ẹ", &VIQR, "e."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_raw(c.word, *c.method), c.keys) << c.word << " " << c.method->name;
  }
}

TEST(Rebuild, OnlyWhatComposesBack) {
  EXPECT_EQ(rebuild("tiếng", TELEX, opts()), U"tieengs");
  EXPECT_EQ(rebuild("tiếng", VNI, opts()), U"tie6ng1");
  EXPECT_EQ(rebuild("Đi", TELEX, opts()), U"DDi");
  EXPECT_EQ(rebuild("", TELEX, opts()), U"");
  // The composer places this tone by the new rule, so the old form is not
  // given back under it.
  EXPECT_EQ(rebuild("hòa", TELEX, style(ToneStyle::New)), std::nullopt);
  EXPECT_EQ(rebuild("hòa", TELEX, style(ToneStyle::Old)), U"hoaf");
  // Typed back, "aa" would take the circumflex.
  EXPECT_EQ(rebuild("baa", VNI, opts()), U"baa");
  EXPECT_EQ(rebuild("hello", TELEX, opts()), U"hello");
  EXPECT_EQ(rebuild("a1", TELEX, opts()), std::nullopt);
  // Not composable: the tone key would be refused on a stop coda.
  EXPECT_EQ(rebuild("hòc", TELEX, opts()), std::nullopt);
}

// What is left of "cuản" after its last letter: the rule puts the tone of
// "cua" on the u, so the keys compose the word with the tone moved.
TEST(Rebuild, MovingToneAcceptsTheToneOnlyElsewhere) {
  struct Case {
    const char* word;
    const InputMethodSpec* method;
    ToneStyle style;
    std::optional<std::u32string> keys;
  };
  const Case cases[] = {
      {"cuả", &TELEX, ToneStyle::New, U"cuar"},
      {"cuả", &VNI, ToneStyle::New, U"cua3"},
      {"cuả", &VIQR, ToneStyle::New, U"cua?"},
      {"muà", &TELEX, ToneStyle::Old, U"muaf"},
      {"CUẢ", &TELEX, ToneStyle::New, U"CUAr"},
      {"hòa", &TELEX, ToneStyle::New, U"hoaf"},
      {"hoà", &TELEX, ToneStyle::Old, U"hoaf"},
      // What composes back exactly, as rebuild gives it.
      {"tiếng", &TELEX, ToneStyle::New, U"tieengs"},
      {"baa", &VNI, ToneStyle::New, U"baa"},
      {"", &TELEX, ToneStyle::New, U""},
      // Another mark: "ưo" is typed back as "ươ".
      {"ưo", &TELEX, ToneStyle::New, std::nullopt},
      {"ưo", &VNI, ToneStyle::New, std::nullopt},
      // Other letters: the tone key is refused on a stop coda and stays a letter.
      {"hòc", &TELEX, ToneStyle::New, std::nullopt},
      {"a1", &TELEX, ToneStyle::New, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rebuild_moving_tone(c.word, *c.method, style(c.style)), c.keys) << c.word << " " << c.method->name;
  }
  // The exact rebuild refuses the word with its tone moved.
  EXPECT_EQ(rebuild("cuả", TELEX, opts()), std::nullopt);
}

TEST(Rebuild, TonesOfWordsThatDifferOnlyInTheirTones) {
  using Tones = std::optional<std::pair<std::uint8_t, std::uint8_t>>;
  EXPECT_EQ(tones_of_same_letters("của", "cuả"), Tones({3, 3}));
  EXPECT_EQ(tones_of_same_letters("chủ", "chu"), Tones({3, 0}));
  EXPECT_EQ(tones_of_same_letters("hoà", "hòa"), Tones({2, 2}));
  EXPECT_EQ(tones_of_same_letters("ĐƯỜNG", "ĐƯƠNG"), Tones({2, 0}));
  EXPECT_EQ(tones_of_same_letters("", ""), Tones({0, 0}));
  EXPECT_EQ(tones_of_same_letters("Chủ", "chủ"), std::nullopt);  // case
  EXPECT_EQ(tones_of_same_letters("ươ", "uơ"), std::nullopt);    // mark
  EXPECT_EQ(tones_of_same_letters("ủa", "ủ"), std::nullopt);     // length
  EXPECT_EQ(tones_of_same_letters("áà", "aa"), std::nullopt);    // two tones
}

}  // namespace

// ---- Round trip: word -> keys -> word -------------------------------------------

namespace roundtrip {

struct Candidate {
  std::string toneless;  // lower case, marks but no tone
  bool needs_k;          // ends in the coda k
};

// Onsets x nuclei x codas: every shape the syllable tables could accept.
std::vector<Candidate> candidates() {
  std::vector<std::string_view> onsets = {"", "gi", "qu"};
  onsets.insert(onsets.end(), vi_syllable::ONSETS.begin(), vi_syllable::ONSETS.end());
  std::vector<Candidate> out;
  for (std::string_view o : onsets) {
    for (std::string_view v : vi_syllable::OPEN_NUCLEI) {
      out.push_back({std::string(o) + std::string(v), false});
    }
    for (std::string_view v : vi_syllable::CLOSED_NUCLEI) {
      for (std::string_view c : vi_syllable::CODAS_K) {
        out.push_back({std::string(o) + std::string(v) + std::string(c), c == "k"});
      }
    }
  }
  return out;
}

// The word with its tone placed as the syllable model places it.
std::optional<std::string> with_tone(std::string_view toneless, std::uint8_t tone, ToneStyle s,
                                     bool capital) {
  const std::u32string chars = zvn_text::decode_utf8(toneless);
  const std::optional<std::size_t> at = vi_syllable::tone_index(toneless, s);
  if (tone != 0 && !at) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto d = vi_syllable::decompose_char(chars[i]);
    const std::uint8_t t = (at && *at == i) ? tone : 0;
    zvn_text::append_utf8(out, vi_syllable::compose_char(d.base, d.mark, t, capital && i == 0));
  }
  return out;
}

}  // namespace roundtrip

// Words that the keys of the reverse mapping cannot compose, listed with the
// reason rather than weakening the property.
//
// The open nucleus uơ after an onset other than c, h, k, kh, qu, th (or none):
// the syllable tables accept it (buơ, tuơ, truơ, ...), but the horn key on a
// u-o pair marks both letters (the pair is tried before the single o and
// "ươ" is always an acceptable prefix), and only after those onsets does the
// u drop its horn at the word end (huơ, khuơ, thuơ). Typed back, these words
// come out with ươ (bươ, tươ, trươ). Only the Telex bracket key, which the
// reverse mapping never emits, inserts a lone ơ after a plain u ("bu[" gives
// buơ, see BracketKeys).
const std::set<std::string> NOT_TYPABLE_UO = {
    "buơ", "chuơ", "duơ", "giuơ", "guơ", "luơ", "muơ", "nguơ", "nhuơ", "nuơ",
    "phuơ", "puơ", "ruơ", "suơ", "truơ", "tuơ", "vuơ", "xuơ", "đuơ"};

TEST(RoundTrip, EveryValidSyllableUnderEveryMethod) {
  using roundtrip::Candidate;
  const InputMethodSpec* const methods[] = {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR};
  std::set<std::string> failures;
  std::set<std::string> seen_not_typable;
  std::size_t words = 0;
  for (const Candidate& cand : roundtrip::candidates()) {
    const bool not_typable = NOT_TYPABLE_UO.contains(cand.toneless);
    // What the composer gives for the listed words: the same word with ươ.
    std::string typed_as = cand.toneless;
    if (not_typable) typed_as.replace(typed_as.size() - std::string("uơ").size(), 1, "ư");
    for (std::uint8_t tone = 0; tone <= 5; ++tone) {
      const bool k = cand.needs_k;
      if (vi_syllable::check_final(cand.toneless, tone, k) != SyllableStatus::Valid) continue;
      if (not_typable) seen_not_typable.insert(cand.toneless);
      for (ToneStyle s : {ToneStyle::Old, ToneStyle::New}) {
        for (bool capital : {false, true}) {
          const auto word = roundtrip::with_tone(cand.toneless, tone, s, capital);
          const auto expected = roundtrip::with_tone(typed_as, tone, s, capital);
          ASSERT_TRUE(word && expected) << cand.toneless;
          ++words;
          TransformOptions o = style(s);
          o.allow_coda_k = k;
          for (const InputMethodSpec* m : methods) {
            const std::optional<std::string> keys = to_raw(*word, *m);
            ASSERT_TRUE(keys.has_value()) << *word << " " << m->name;
            for (bool final : {false, true}) {
              const TransformResult r = transform(keys_of(*keys), *m, o, final);
              if (r.text != *expected || r.restored) {
                failures.insert(std::string(m->name) + " " + *word + " <- " + *keys + " = " +
                                r.text + (final ? " (final)" : ""));
              }
            }
            // rebuild gives the keys back exactly for the typable words.
            EXPECT_EQ(rebuild(*word, *m, o).has_value(), !not_typable) << *word << " " << m->name;
          }
        }
      }
    }
  }
  EXPECT_GT(words, 20000u);
  EXPECT_EQ(seen_not_typable, NOT_TYPABLE_UO);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// ---- Any key ---------------------------------------------------------------------

bool is_table_key(const InputMethodSpec& m, char32_t key) {
  const char32_t c = zvn_text::lower_one(key);
  if (c == m.remove_key) return true;
  for (const auto& t : m.tones) if (t.key == c) return true;
  for (const auto& r : m.marks) if (r.key == c) return true;
  for (const auto& s : m.standalone) if (s.key == c) return true;
  for (const auto& b : m.brackets) if (b.key == key) return true;
  return false;
}

const std::u32string ODD_KEYS =
    U"0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ \tBHLMXYZÀÉĐƯжЖßİ€\U0001F600\u0301\uFFFD";

TEST(AnyKey, ForeignKeysBecomeLiteralLetters) {
  const InputMethodSpec* const methods[] = {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR};
  TransformOptions all_on;
  all_on.w_as_u = all_on.bracket_keys = all_on.quick_telex = all_on.allow_coda_k = true;
  const std::string_view prefixes[] = {"", "a", "vieet", "thuow", "ddd", "ass", "Nguw", "b"};
  for (const InputMethodSpec* m : methods) {
    for (const TransformOptions& o : {opts(), opts(false), all_on}) {
      for (std::string_view p : prefixes) {
        const ComposerState before = state_after(p, *m, o);
        for (char32_t key : ODD_KEYS) {
          if (is_table_key(*m, key)) continue;
          ComposerState after = before;
          step(after, key, *m, o);
          Letters expected = before.letters;
          expected.push_back(Letter::literal(key));
          EXPECT_EQ(after.letters, expected)
              << m->name << " '" << p << "' + U+" << std::hex << static_cast<unsigned>(key);
          EXPECT_EQ(after.tone, before.tone);
        }
      }
    }
  }
  // Letter::literal keeps a key whose lower case is two characters as it is.
  EXPECT_EQ(Letter::literal(U'İ').base, U'İ');
  EXPECT_FALSE(Letter::literal(U'İ').upper);
  EXPECT_EQ(Letter::literal(U'Ж').base, U'ж');
  EXPECT_TRUE(Letter::literal(U'Ж').upper);
}

TEST(AnyKey, LongRunsOfOneKey) {
  const InputMethodSpec* const methods[] = {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR};
  TransformOptions all_on;
  all_on.w_as_u = all_on.bracket_keys = all_on.quick_telex = true;
  for (const InputMethodSpec* m : methods) {
    for (const TransformOptions& o : {opts(), opts(false), all_on}) {
      for (char32_t key : std::u32string(U"aAswWdD6710^(+'[z.c")) {
        for (std::size_t len : {2u, 3u, 23u, 24u, 25u, 40u}) {
          const std::u32string keys(len, key);
          const Composer c = Composer::with_raw(*m, o, keys);
          EXPECT_EQ(c.states.size(), std::min<std::size_t>(len, MAX_KEYS) + 1);
          const TransformResult r = c.result(true);
          EXPECT_EQ(transform(keys, *m, o, true), r);
          if (len > MAX_KEYS) {
            EXPECT_EQ(r.text, zvn_text::encode_utf8(keys));
            EXPECT_FALSE(r.restored);
            EXPECT_EQ(r.status, X);
          }
        }
      }
    }
  }
}

TEST(AnyKey, RandomKeySequences) {
  const InputMethodSpec* const methods[] = {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR};
  const std::u32string pool = U"aaeeoouuiydwwsfrxjzAEODWSFR0123456789^(+'`?~.[]cgkntqh" + ODD_KEYS;
  std::mt19937 rng(20240611);
  for (int round = 0; round < 20000; ++round) {
    const InputMethodSpec& m = *methods[rng() % 4];
    TransformOptions o;
    o.tone_style = (rng() & 1) ? ToneStyle::New : ToneStyle::Old;
    o.spell_check = rng() & 1;
    o.w_as_u = rng() & 1;
    o.bracket_keys = rng() & 1;
    o.quick_telex = rng() & 1;
    o.allow_coda_k = rng() & 1;
    std::u32string keys;
    for (std::size_t n = rng() % 31; n > 0; --n) keys += pool[rng() % pool.size()];
    const bool final = rng() & 1;

    const Composer c = Composer::with_raw(m, o, keys);
    ASSERT_EQ(c.raw, keys);
    ASSERT_EQ(c.states.size(), std::min(keys.size(), MAX_KEYS) + 1);
    const TransformResult r = c.result(final);
    ASSERT_EQ(transform(keys, m, o, final), r);
    const std::string typed = zvn_text::encode_utf8(keys);
    const auto literal = vni_literal(keys, m.digit_marks);
    if (keys.size() > MAX_KEYS) {
      EXPECT_EQ(r.text, typed);
    } else if (literal) {
      EXPECT_EQ(r.text, *literal);
      EXPECT_TRUE(r.restored);
    } else {
      // Each key adds at most one letter (quick Telex once adds two for two).
      EXPECT_LE(c.states.back().letters.size(), keys.size());
      if (r.restored) {
        EXPECT_EQ(r.text, typed);
      }
      if (!o.spell_check) {
        EXPECT_FALSE(r.restored);
        EXPECT_TRUE(r.undo_text.empty());
      }
      if (!r.undo_text.empty()) {
        EXPECT_EQ(r.undo_text, r.text);
      }
    }
  }
}
