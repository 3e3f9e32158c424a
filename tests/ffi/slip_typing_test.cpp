// Slips corrected the way typists correct them. The words of 240 real
// sentences are typed under each input method in both output modes, once
// straight and once with a slip on every word it fits: an extra letter after
// the word, a stray letter in the middle taken back at once, the tone
// forgotten and added after the space, another tone key before the right one,
// the last letter deleted and typed again, "ươ" typed letter by letter (with
// and without a letter typed ahead before the second horn). A new user's
// host gives no text before the caret. Each word must leave the document the
// straight keys leave, and those must be the word meant. The same words,
// typed straight, with the tone key pressed once more, with a letter after
// them, and in capitals, then take one Backspace, which must delete the
// last character shown and change nothing else but where a tone goes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus.h"
#include "document.h"
#include "host.h"

using namespace zvn_host;
using namespace zvn_corpus;

namespace {

constexpr std::size_t NONE = static_cast<std::size_t>(-1);
const std::string BACKSPACE = "Backspace";

// One word as keys, letter by letter, so that a slip can go between them.
// Straight typing puts each letter's mark key right after it, "ươ" with one
// horn key after the o ("uow", "uo7", "uo+"), and the tone key at the end.
struct Word {
  std::string text;
  std::vector<std::string> letters;  // each letter's keys: its base, then its mark key
  std::size_t toned = NONE;          // the letter that carries the tone
  int tone = 0;                      // 1 huyền, 2 sắc, 3 hỏi, 4 ngã, 5 nặng
  std::size_t horned_u = NONE;       // the u of an "ươ"
  std::string horn;                  // the method's horn key
};

Word word_of(std::u32string_view w, const Method& method) {
  Word word;
  word.text = utf8(w);
  word.horn = method.mark_key(Mark::Horn, 'u');
  for (std::size_t i = 0; i < w.size(); ++i) {
    const Letter l = *letter(w[i]);
    std::string keys(1, l.base);
    keys += method.mark_key(l.mark, l.base);
    word.letters.push_back(std::move(keys));
    if (l.tone != 0) {
      word.tone = l.tone;
      word.toned = i;
    }
    const bool horned_o_next = i + 1 < w.size() && letter(w[i + 1])->mark == Mark::Horn &&
                               (letter(w[i + 1])->base | 0x20) == 'o';
    if (l.mark == Mark::Horn && (l.base | 0x20) == 'u' && horned_o_next) word.horned_u = i;
  }
  return word;
}

using Keys = std::vector<std::string>;

void add(Keys& keys, std::string_view typed) {
  for (const char c : typed) keys.emplace_back(1, c);
}

std::string tone_key(const Method& method, int tone) { return std::string(1, method.tone_keys[tone - 1]); }

// The keys of letters [from, to), the u of "ươ" without its horn unless `both_horns`.
void add_letters(Keys& keys, const Word& w, std::size_t from, std::size_t to, bool both_horns = false) {
  for (std::size_t i = from; i < to; ++i) add(keys, i == w.horned_u && !both_horns ? w.letters[i].substr(0, 1) : w.letters[i]);
}

Keys straight(const Word& w, const Method& method) {
  Keys keys;
  add_letters(keys, w, 0, w.letters.size());
  if (w.tone != 0) keys.push_back(tone_key(method, w.tone));
  return keys;
}

enum class Slip {
  ExtraLetter,       // a letter after the word, taken back
  StrayInside,       // a letter between two letters, taken back at once
  ToneAfterSpace,    // the tone forgotten: space, Backspace, the tone key
  WrongTone,         // another tone key, then the right one (Telex methods)
  LastLetterAgain,   // the last letter deleted and typed again
  HornByLetter,      // "ươ" as u, horn, o, horn
  HornAfterAhead,    // the same, with the next letter typed before the second horn and taken back
};

const char* slip_name(Slip slip) {
  static const char* const NAMES[] = {"extra_letter",      "stray_inside",   "tone_after_space", "wrong_tone",
                                      "last_letter_again", "horn_by_letter", "horn_after_ahead"};
  return NAMES[static_cast<std::size_t>(slip)];
}

// Whether the word ends in c, ch, p or t.
bool ends_in_stop(const Word& w) {
  const auto base = [&](std::size_t from_end) { return w.letters[w.letters.size() - from_end][0] | 0x20; };
  const char last = static_cast<char>(base(1));
  if (last == 'c' || last == 'p' || last == 't') return true;
  return last == 'h' && w.letters.size() >= 2 && base(2) == 'c';
}

// Letters typed by mistake, none of them a mark or tone key of any method:
// codas, which move the tone or end the word, other consonants, and vowels,
// which may take the tone. (Not "y": "vẻ" and "y" are typed "very", an
// English word, which Backspace leaves as typed.)
constexpr std::string_view STRAY = "ntcmpkbglhqviu";

// The keys of the word with the slip, or nothing when the slip does not fit
// it. `n` counts the words the slip was put in, to vary it.
std::optional<Keys> slipped(const Word& w, const Method& method, Slip slip, std::size_t n) {
  const std::size_t letters = w.letters.size();
  const std::string stray(1, STRAY[n % STRAY.size()]);
  Keys keys;
  switch (slip) {
    case Slip::ExtraLetter:
      keys = straight(w, method);
      keys.push_back(stray);
      keys.push_back(BACKSPACE);
      return keys;
    case Slip::StrayInside: {
      if (letters < 2) return std::nullopt;
      const std::size_t at = 1 + n % (letters - 1);
      add_letters(keys, w, 0, at);
      keys.push_back(stray);
      keys.push_back(BACKSPACE);
      add_letters(keys, w, at, letters);
      if (w.tone != 0) keys.push_back(tone_key(method, w.tone));
      return keys;
    }
    case Slip::ToneAfterSpace:
      if (w.tone == 0) return std::nullopt;
      add_letters(keys, w, 0, letters);
      keys.insert(keys.end(), {" ", BACKSPACE, tone_key(method, w.tone)});
      return keys;
    case Slip::WrongTone: {
      if (w.tone == 0) return std::nullopt;
      // After c, ch, p or t only sắc and nặng stand: another tone key is
      // refused there and shows as a letter, which the typist takes back
      // with Backspace (an extra letter). The tone key mistaken is one the
      // word shows.
      const int wrong = ends_in_stop(w) ? (w.tone == 2 ? 5 : 2) : 1 + (w.tone + static_cast<int>(n % 4)) % 5;
      add_letters(keys, w, 0, letters);
      keys.push_back(tone_key(method, wrong));
      keys.push_back(tone_key(method, w.tone));
      return keys;
    }
    case Slip::LastLetterAgain:
      keys = straight(w, method);
      keys.push_back(BACKSPACE);
      add(keys, w.letters.back());
      if (w.toned == letters - 1) keys.push_back(tone_key(method, w.tone));
      return keys;
    case Slip::HornByLetter:
      if (w.horned_u == NONE) return std::nullopt;
      add_letters(keys, w, 0, letters, true);
      if (w.tone != 0) keys.push_back(tone_key(method, w.tone));
      return keys;
    case Slip::HornAfterAhead: {
      if (w.horned_u == NONE || w.horned_u + 2 >= letters) return std::nullopt;
      const std::size_t o = w.horned_u + 1;
      add_letters(keys, w, 0, o, true);
      add(keys, w.letters[o].substr(0, 1));
      add(keys, w.letters[o + 1].substr(0, 1));
      keys.push_back(BACKSPACE);
      keys.push_back(w.horn);
      add_letters(keys, w, o + 1, letters);
      if (w.tone != 0) keys.push_back(tone_key(method, w.tone));
      return keys;
    }
  }
  return std::nullopt;
}

std::string show_keys(const Keys& keys) {
  std::string out;
  for (const std::string& k : keys) out += k == BACKSPACE ? "<BS>" : k;
  return out;
}

// One field in one application, typed through the C interface.
struct Field {
  Session session;
  Document doc;

  Field(const char* config, std::int32_t mode) : session(new_session(config, mode)) {
    if (session) doc.apply(zvn_focus_changed(session.get(), "org.gnome.TextEditor"));
  }
  Field(const Method& method, std::int32_t mode) : Field(method.config, mode) {}
  void press(const Keys& keys) {
    for (const std::string& k : keys) doc.apply(zvn_process_key(session.get(), k.c_str(), false, false, false), k);
  }
  // The field, and the preedit area in brackets.
  std::string state() const { return doc.render() + "[" + utf8(doc.preedit) + "]"; }
  // What the typist sees at the end of the field: its text and the preedit
  // area as one ('|' marks a caret left before the end).
  std::u32string seen() const { return utf32(doc.render()) + doc.preedit; }
};

// The words of a sentence: its runs of letters.
std::vector<std::u32string> words_in(const char* sentence) {
  std::vector<std::u32string> words;
  const std::u32string t = utf32(sentence);
  for (std::size_t i = 0; i < t.size();) {
    if (!letter(t[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < t.size() && letter(t[end])) ++end;
    words.push_back(t.substr(i, end - i));
    i = end;
  }
  return words;
}

struct Case {
  const Method* method;
  std::int32_t mode;  // 1 replace, 0 preedit
  Slip slip;
};

const char* mode_name(std::int32_t mode) { return mode == 1 ? "replace" : "preedit"; }

std::string case_name(const Case& c) {
  return std::string(c.method->name) + "_" + mode_name(c.mode) + "_" + slip_name(c.slip);
}

void PrintTo(const Case& c, std::ostream* os) { *os << case_name(c); }

class SlipTyping : public ::testing::TestWithParam<Case> {};

// Each sentence's words, each followed by a space, typed into a field of
// their own: straight, and with the slip. After each word both fields must
// hold the same. Where they differ, the word counts as wrong, and both
// start afresh in new fields with the next word.
TEST_P(SlipTyping, TheSlipCorrectedLeavesTheWordTypedStraight) {
  const Case& c = GetParam();
  std::size_t eligible = 0, wrong = 0;
  std::vector<std::string> examples;
  for (const char* sentence : SENTENCES) {
    std::optional<Field> plain, slip;
    std::string meant;
    for (const std::u32string& w : words_in(sentence)) {
      if (!plain) {
        plain.emplace(*c.method, c.mode);
        slip.emplace(*c.method, c.mode);
        meant.clear();
        ASSERT_TRUE(plain->session && slip->session);
      }
      const Word word = word_of(w, *c.method);
      const Keys keys = straight(word, *c.method);
      const std::optional<Keys> with_slip = slipped(word, *c.method, c.slip, eligible);
      plain->press(keys);
      plain->press({" "});
      slip->press(with_slip ? *with_slip : keys);
      slip->press({" "});
      meant += word.text + " ";
      // The straight keys are the ones meant, so the slip is compared with the real word.
      ASSERT_EQ(plain->state(), meant + "[]") << case_name(c) << ": keys " << show_keys(keys);
      if (with_slip) ++eligible;
      if (slip->state() == plain->state()) continue;
      ++wrong;
      if (examples.size() < 8) {
        examples.push_back(word.text + ": " + show_keys(*with_slip) + " gives \"" + slip->state() + "\", straight \"" +
                           plain->state() + "\"");
      }
      plain.reset();
      slip.reset();
    }
  }
  std::printf("slip count: %s %s %s wrong %zu of %zu\n", c.method->name, mode_name(c.mode), slip_name(c.slip), wrong,
              eligible);
  EXPECT_GT(eligible, 0u);
  std::string shown;
  for (const std::string& e : examples) shown += "\n  " + e;
  EXPECT_EQ(wrong, 0u) << case_name(c) << ", of " << eligible << " words with the slip:" << shown;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Method* method : {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR}) {
    const bool telex = method == &TELEX || method == &SIMPLE_TELEX;
    for (const std::int32_t mode : {1, 0}) {
      for (const Slip slip : {Slip::ExtraLetter, Slip::StrayInside, Slip::ToneAfterSpace, Slip::WrongTone,
                              Slip::LastLetterAgain, Slip::HornByLetter, Slip::HornAfterAhead}) {
        // Two tone digits at the end of a VNI word are a number, and the
        // tone keys of VIQR are punctuation: a wrong tone there is no slip a
        // second tone key corrects.
        if (slip == Slip::WrongTone && !telex) continue;
        out.push_back(Case{method, mode, slip});
      }
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Typing, SlipTyping, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return case_name(info.param); });

// ---- Backspace in a word -----------------------------------------------------

// What a word was when Backspace came.
enum class Before {
  Straight,     // typed straight
  ToneAgain,    // its tone key pressed once more, which takes the tone off
  ExtraLetter,  // a letter typed after it
  Capitals,     // typed with Caps Lock on, smart capitals on
};

const char* before_name(Before b) {
  static const char* const NAMES[] = {"straight", "tone_again", "extra_letter", "capitals"};
  return NAMES[static_cast<std::size_t>(b)];
}

// A word's characters without their tones, and its tones.
struct Spelled {
  std::u32string letters;
  int tone = 0;   // the last tone found
  int toned = 0;  // how many characters carry one
};

Spelled spelled(std::u32string_view w) {
  Spelled s;
  for (const char32_t c : w) {
    char32_t bare = c;
    for (const VowelRow& row : VOWELS) {
      const std::size_t at = row.forms.find(c);
      if (at == std::u32string_view::npos || at == 0) continue;
      bare = row.forms[0];
      s.tone = static_cast<int>(at);
      ++s.toned;
    }
    s.letters += bare;
  }
  return s;
}

std::string joined(const Keys& keys) {
  std::string out;
  for (const std::string& k : keys) out += k;
  return out;
}

// Caps Lock: every letter key in capitals.
Keys in_capitals(Keys keys) {
  for (std::string& k : keys) {
    for (char& c : k) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return keys;
}

struct BackspaceCase {
  const Method* method;
  std::int32_t mode;
  Before before;
};

std::string case_name(const BackspaceCase& c) {
  return std::string(c.method->name) + "_" + mode_name(c.mode) + "_" + before_name(c.before);
}

void PrintTo(const BackspaceCase& c, std::ostream* os) { *os << case_name(c); }

class BackspaceInAWord : public ::testing::TestWithParam<BackspaceCase> {
 protected:
  void SetUp() override {
    const BackspaceCase& c = GetParam();
    config = c.before == Before::Capitals
                 ? std::string(R"({"input_method":")") + c.method->name + R"(","smart_caps":true})"
                 : std::string(c.method->config ? c.method->config : "{}");
  }

  // What the keys show, typed in a new field.
  std::u32string fresh(const Keys& keys) const {
    Field f(config.c_str(), GetParam().mode);
    f.press(keys);
    return f.seen();
  }

  // The word typed straight in a new field, as the typist types it here:
  // what the input method makes of these letters with this tone.
  std::u32string as_the_rule_has_it(std::u32string_view w) const {
    const Keys keys = straight(word_of(w, *GetParam().method), *GetParam().method);
    return fresh(GetParam().before == Before::Capitals ? in_capitals(keys) : keys);
  }

  // Whether Backspace turned `before`, typed with `keys`, into `after` as
  // the typist expects: the last character gone and nothing else changed,
  // save that a tone the deleted character carried comes back to the
  // letters left, and that a tone moves where the rule puts it in the
  // shorter word. A word shown exactly as its keys, which without the last
  // one compose, is shown composed.
  bool as_expected(std::u32string_view before, std::u32string_view after, const Keys& keys) const {
    if (before.empty()) return false;
    const std::u32string_view left = before.substr(0, before.size() - 1);
    if (after == left) return true;
    const Spelled a = spelled(after), l = spelled(left), gone = spelled(before.substr(before.size() - 1));
    const bool tone_back = l.toned == 0 && gone.tone != 0 && a.tone == gone.tone;
    const bool tone_moved = l.toned == 1 && a.tone == l.tone;
    if (a.letters == l.letters && a.toned == 1 && (tone_back || tone_moved) && as_the_rule_has_it(after) == after) {
      return true;
    }
    return utf8(before) == joined(keys) && after == fresh(Keys(keys.begin(), keys.end() - 1));
  }

  std::string config;
};

// Each sentence's words typed into one field, each word then Backspace and
// a space; a word gone wrong starts a new field for the next one.
TEST_P(BackspaceInAWord, DeletesTheLastCharacterShownAndAddsNothing) {
  const BackspaceCase& c = GetParam();
  const Method& method = *c.method;
  std::size_t eligible = 0, wrong = 0;
  std::vector<std::string> examples;
  for (const char* sentence : SENTENCES) {
    std::optional<Field> field;
    for (const std::u32string& w : words_in(sentence)) {
      const Word word = word_of(w, method);
      Keys keys = straight(word, method);
      switch (c.before) {
        case Before::Straight:
          break;
        case Before::ToneAgain:
          if (word.tone == 0) continue;
          keys.push_back(tone_key(method, word.tone));
          break;
        case Before::ExtraLetter:
          keys.emplace_back(1, STRAY[eligible % STRAY.size()]);
          break;
        case Before::Capitals:
          keys = in_capitals(std::move(keys));
          break;
      }
      if (!field) {
        field.emplace(config.c_str(), c.mode);
        ASSERT_TRUE(field->session);
      }
      ++eligible;
      const std::u32string start = field->seen();
      field->press(keys);
      const std::u32string typed = field->seen();
      field->press({BACKSPACE});
      const std::u32string deleted = field->seen();
      ASSERT_TRUE(typed.starts_with(start)) << case_name(c) << ": keys " << show_keys(keys);
      const std::u32string before = typed.substr(start.size());
      if (c.before == Before::Straight) {
        ASSERT_EQ(utf8(before), word.text) << case_name(c);
      }
      if (deleted.starts_with(start) && as_expected(before, deleted.substr(start.size()), keys)) {
        field->press({" "});
        continue;
      }
      ++wrong;
      if (examples.size() < 8) {
        examples.push_back(word.text + ": " + show_keys(keys) + " shows \"" + utf8(before) + "\", then <BS> \"" +
                           utf8(deleted.substr(std::min(start.size(), deleted.size()))) + "\"");
      }
      field.reset();
    }
  }
  std::printf("backspace count: %s %s %s wrong %zu of %zu\n", method.name, mode_name(c.mode), before_name(c.before),
              wrong, eligible);
  EXPECT_GT(eligible, 0u);
  std::string shown;
  for (const std::string& e : examples) shown += "\n  " + e;
  EXPECT_EQ(wrong, 0u) << case_name(c) << ", of " << eligible << " words:" << shown;
}

std::vector<BackspaceCase> backspace_cases() {
  std::vector<BackspaceCase> out;
  for (const Method* method : {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR}) {
    for (const std::int32_t mode : {1, 0}) {
      for (const Before before : {Before::Straight, Before::ToneAgain, Before::ExtraLetter, Before::Capitals}) {
        out.push_back(BackspaceCase{method, mode, before});
      }
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Typing, BackspaceInAWord, ::testing::ValuesIn(backspace_cases()),
                         [](const auto& info) { return case_name(info.param); });

// ---- Corrections one by one, under every host ---------------------------

// Keys as one text, "<" standing for Backspace.
struct Example {
  const char* name;
  const Method* method;
  const char* keys;
  const char* document;  // after the keys and a flush
};

const Method TELEX_SMART_CAPS{"telex", R"({"smart_caps":true})", telex_mark, "fsrxj", true};

const Example EXAMPLES[] = {
    // A tone added after the space to a word the final check gave back.
    {"tone_after_space", &TELEX, "bieet <s", "biết"},
    {"tone_after_space_nang", &TELEX, "moot <j", "một"},
    {"tone_after_space_horn", &TELEX, "nuwowc <s", "nước"},
    {"tone_after_space_vni", &VNI, "bie6t <1", "biết"},
    {"tone_after_space_composed_word", &TELEX, "vieetj <s", "viết"},
    // Right away, Backspace deletes and a separator ends the word as typed.
    {"backspace_right_away", &TELEX, "bieet <<", "biee"},
    {"separator_right_away", &TELEX, "bieet < ", "bieet "},
    {"separator_right_away_then_tone", &TELEX, "bieet < <s", "biết"},
    {"word_as_typed_loses_its_last_letter", &TELEX, "a/user<", "a/use"},
    // A word typed as typed stays so when it comes back.
    {"path_word_comes_back_as_typed", &TELEX, "a/bieet <s", "a/bieets"},
    {"word_given_back_while_typed", &TELEX, "booking <s", "bookings"},
    // A tone the letter taken back had moved goes back where the rule puts it.
    {"tone_moved_by_a_coda", &TELEX, "cuarn<", "của"},
    {"tone_moved_by_a_coda_then_another", &TELEX, "cuarn<f", "cùa"},
    {"tone_moved_by_a_coda_huyen", &TELEX, "muafn<", "mùa"},
    {"tone_moved_by_a_coda_vni", &VNI, "cua3n<", "của"},
    {"tone_taken_by_a_vowel", &TELEX, "chury<", "chủ"},
    // The keys as typed go on: the horn key marks the o.
    {"horn_after_backspace", &TELEX, "buwoc<wcs", "bước"},
    {"horn_after_backspace_no_onset", &TELEX, "uwoc<wm", "ươm"},
    {"horn_after_backspace_vni", &VNI, "Du7oc<7i1", "Dưới"},
    // A word shown as typed whose shorter keys compose is composed again.
    {"word_as_typed_composes_again", &TELEX, "Bieensn<", "Biến"},
    // A tone taken off by its key pressed again stays off: Backspace
    // deletes the letter the key left, and a tone key then sets the tone.
    {"tone_undone_then_backspace", &TELEX, "pass<", "pa"},
    {"tone_undone_then_backspace_huyen", &TELEX, "off<", "o"},
    {"tone_undone_then_backspace_after_i", &TELEX, "miss<", "mi"},
    {"tone_undone_then_backspace_capital", &TELEX, "Banff<", "Ban"},
    {"tone_undone_then_backspace_and_tone", &TELEX, "ass<s", "á"},
    {"tone_undone_then_backspace_and_tone_circumflex", &TELEX, "bieenss<s", "biến"},
    {"tone_undone_then_backspace_vni", &VNI, "bie6n11<", "bie6n"},
    {"tone_undone_then_backspace_viqr", &VIQR, "bie^n''<", "biên"},
    {"tone_undone_then_backspace_and_tone_viqr", &VIQR, "bie^n''<'", "biến"},
    {"mark_undone_then_backspace", &TELEX, "aww<", "a"},
    // Smart capitals: a word shown as typed loses its last key, and no more.
    {"capitals_as_typed_lose_a_letter", &TELEX_SMART_CAPS, "BOOK<", "BOO"},
    {"capitals_as_typed_lose_a_letter_doubled_inside", &TELEX_SMART_CAPS, "NOOB<", "NOO"},
    {"capitals_as_typed_lose_a_tone_key", &TELEX_SMART_CAPS, "CAAS<", "CAA"},
    {"capitals_as_typed_lose_a_consonant", &TELEX_SMART_CAPS, "VIEEJT<", "VIEEJ"},
    {"capitals_as_typed_lose_a_vowel", &TELEX_SMART_CAPS, "BIEEUR<", "BIEEU"},
};

const Feed FEEDS[] = {Feed::None, Feed::Fresh, Feed::Late, Feed::Once, Feed::Line, Feed::ChangeLate};

TEST(Corrections, EachGivesTheWordMeantUnderEveryHost) {
  for (const Example& e : EXAMPLES) {
    for (const std::int32_t mode : {1, 0}) {
      for (const Feed feed : FEEDS) {
        const Session s = new_session(e.method->config, mode);
        ASSERT_TRUE(s);
        HostLoop host(s.get(), Document::parse(""), feed);
        for (const char c : std::string_view(e.keys)) host.press(c == '<' ? BACKSPACE : std::string(1, c));
        host.deliver(zvn_flush(s.get()), {}, false);
        EXPECT_EQ(host.doc.render(), e.document)
            << e.name << ", " << mode_name(mode) << ", host feed " << static_cast<int>(feed);
      }
    }
  }
}

// A preedit host that follows an ordinary click with zvn_reset alone loses
// the word in its preedit area; flushing first commits it.
TEST(Corrections, APreeditHostFlushesBeforeItResetsAtAClick) {
  for (const bool flush_first : {true, false}) {
    const Session s = preedit_session();
    HostLoop host(s.get(), Document::parse("Hôm nay "), Feed::Fresh);
    host.type("Vieejt");
    ASSERT_EQ(utf8(host.doc.preedit), "Việt");
    if (flush_first) host.deliver(zvn_flush(s.get()), {}, false);
    host.reset();
    host.click_after("Hôm");
    EXPECT_EQ(host.doc.render(), flush_first ? "Hôm| nay Việt" : "Hôm| nay ");
    EXPECT_TRUE(host.doc.preedit.empty());
    EXPECT_STREQ(zvn_display_text(s.get()), "");
  }
}

}  // namespace
