// The record of the text before the caret on its own, over a host that gives
// its text only when the script says so: how each text is judged, whether a
// word may be taken back from it, and what the macro undo may rely on.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "before_caret.h"
#include "text.h"

namespace {

using zvn_engine::ports::UnicodeForm;
using zvn_engine::session::TextBeforeCaret;
using zvn_engine::session::Verdict;

struct Host : zvn_engine::ports::SurroundingText {
  std::optional<std::string> text;
  std::uint64_t given = 0;

  void give(std::optional<std::string> t) {
    text = std::move(t);
    ++given;
  }
  std::optional<std::string> before_cursor(std::size_t max_chars) const override {
    if (!text) return std::nullopt;
    return text->substr(zvn_text::start_of_last_chars(*text, max_chars).value_or(0));
  }
  std::uint64_t texts_given() const override { return given; }
};

// A script of events: "=TEXT" the host gives TEXT, "=" an empty text, "~"
// no text at all; "k" a key comes (the record judges a new text); "e" an
// event between keys; "+TEXT" the session puts TEXT; "-N" it deletes N
// characters; "f" the application handles the key after that; "u" a key
// the application handles; "c" a caret event.
struct Case {
  const char* name;
  std::vector<std::string> script;
  Verdict last;          // the judgement at the last key
  const char* current;   // the text a word may be taken back from then, or nullptr
  const char* knows;     // what the record then knows the text ends with, or nullptr: nothing
  bool relied = false;   // a macro undo may rely on what it knows: it rests on a current text
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs a script; gives the judgement at its last key.
Verdict run(Host& host, TextBeforeCaret& record, const std::vector<std::string>& script) {
  Verdict last = Verdict::None;
  for (const std::string& step : script) {
    const std::string arg = step.substr(1);
    switch (step[0]) {
      case '=': host.give(arg); break;
      case '~': host.give(std::nullopt); break;
      case 'k': last = record.at_key(); break;
      case 'e': record.at_event(); break;
      case '+': record.put(arg); break;
      case '-': record.removed(std::stoul(arg)); break;
      case 'f': record.key_follows(); break;
      case 'u': record.changed_unseen(); break;
      case 'c': record.caret_moved(); break;
      default: ADD_FAILURE() << "unknown step " << step;
    }
  }
  return last;
}

const std::string LONG_X(30, 'x');

constexpr bool RELIED = true;

// One group of cases for each line of the header's table, in its order.
const Case CASES[] = {
    // Given before the latest caret event.
    {"given_before_the_caret_event", {"=xin chao", "c", "k"}, Verdict::OldPlace, nullptr, nullptr},
    {"given_before_the_caret_event_after_keys", {"=xin", "k", "+ a", "=xin a", "c", "k"}, Verdict::OldPlace,
     nullptr, nullptr},

    // Given before the session's latest change.
    {"given_before_the_latest_change", {"=xin", "k", "=xin", "+a", "k"}, Verdict::Older, nullptr, "xina", RELIED},

    // Fits the old place: after caret events, however many, until the first
    // change at the new place.
    {"old_place_text_given_again", {"=xin chao", "c", "=xin chao", "k"}, Verdict::OldPlace, nullptr, nullptr},
    {"old_place_state", {"=xin", "k", "+ a", "c", "=xin a", "k"}, Verdict::OldPlace, nullptr, nullptr},
    {"old_place_before_its_latest_change", {"=xin", "k", "+ a", "k", "+b", "c", "=xin a", "k"}, Verdict::OldPlace,
     nullptr, nullptr},
    {"old_place_after_nine_caret_events",
     {"=xin", "k", "+ a", "k", "+b", "c", "c", "c", "c", "c", "c", "c", "c", "c", "=xin a", "k"}, Verdict::OldPlace,
     nullptr, nullptr},
    {"old_place_unknown_after_a_key_handled_there", {"=xin", "k", "u", "c", "=abc", "k"}, Verdict::OldPlace, nullptr,
     nullptr},
    {"old_place_between_two_caret_events", {"=xin", "k", "c", "c", "=abc", "k"}, Verdict::OldPlace, nullptr, nullptr},
    {"old_place_after_keys_that_changed_nothing", {"=xin", "k", "+ a", "c", "=new", "k", "k", "=xin a", "k"},
     Verdict::OldPlace, nullptr, nullptr},
    {"old_place_after_a_key_handled_at_the_new_place", {"=xin", "k", "+ a", "c", "=new", "k", "u", "=xin a", "k"},
     Verdict::OldPlace, nullptr, nullptr},
    // Moves in a row: a text that shows the place left last as it stood
    // when the caret left it (the state then, or before what the session
    // put at the key that moved it) is a move late, and the place after it
    // is not known.
    {"place_left_last_a_move_late", {"=xin", "k", "+ ab", "=xin ab", "k", "c", "=xin ab", "k", "c", "=xin a", "k"},
     Verdict::OldPlace, nullptr, nullptr},
    {"place_left_last_before_what_was_put_at_the_move",
     {"=xin", "k", "+a", "k", "+ b", "c", "=xina", "k", "c", "=xyz", "k"}, Verdict::OldPlace, nullptr, nullptr},

    // Fits now and no other reading.
    {"first_text", {"=xin", "k"}, Verdict::Current, "xin", "xin", RELIED},
    {"text_of_the_new_place", {"=Hôm nay", "c", "=xin chao", "k"}, Verdict::Current, "xin chao", "xin chao", RELIED},
    {"text_of_the_first_place_after_creation", {"c", "=xin chao", "k"}, Verdict::Current, "xin chao", "xin chao",
     RELIED},
    {"shows_the_state", {"=xin", "k", "+ a", "=xin a", "k"}, Verdict::Current, "xin a", "xin a", RELIED},
    {"nothing_changed_since_the_previous_key", {"=xin", "k", "=xin", "k"}, Verdict::Current, "xin", "xin", RELIED},
    // Moves in a row: the text of each place is the first at a new place; one
    // that shows a place left only as it stood before its change stands for
    // the place the caret is at.
    {"after_moves_in_a_row", {"=xin", "k", "+ ab", "=xin ab", "k", "c", "=xin a", "k", "c", "=xin ", "k"},
     Verdict::Current, "xin ", "xin ", RELIED},
    {"after_a_move_to_a_place_like_before_a_change", {"=xin", "k", "+ a", "=xin a", "k", "c", "=xin", "k", "c", "=xi", "k"},
     Verdict::Current, "xi", "xi", RELIED},
    {"shows_two_changes_put_at_the_new_place", {"c", "k", "+a", "k", "+b", "=xab", "k"}, Verdict::Current, "xab",
     "xab", RELIED},
    {"shows_the_keys_effect", {"=xin chao", "k", "+ ", "k", "u", "=xin cha", "k"}, Verdict::Current, "xin cha",
     "xin cha", RELIED},
    {"shows_two_changes_put_since_track_was_lost",
     {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k", "+t", "=xinst", "k"}, Verdict::Current, "xinst", "xinst",
     RELIED},
    {"deleted_to_the_start_of_a_whole_text", {"=abc", "k", "-3", "=", "k"}, Verdict::Current, "", nullptr},
    {"deleted_past_what_is_known", {"=" + LONG_X, "k", "-25", "=xxxxx", "k"}, Verdict::Current, "xxxxx", "xxxxx",
     RELIED},
    {"current_line", {"=", "k", "+xin\nchao", "=chao", "k"}, Verdict::Current, "chao", "xin\nchao", RELIED},
    {"current_line_of_a_longer_text", {"=", "k", "+xin\nchao", "=other\nchao", "k"}, Verdict::Current,
     "other\nchao", "xin\nchao", RELIED},
    {"current_line_after_u2028", {"=", "k", "+xin\u2028chao", "=chao", "k"}, Verdict::Current, "chao", "chao",
     RELIED},
    {"current_line_after_u0085", {"=", "k", "+xin\u0085chao", "=khác\u0085chao", "k"}, Verdict::Current,
     "khác\u0085chao", "chao", RELIED},
    {"empty_line_after_a_line_break", {"=ab", "k", "+ok\n", "=", "k"}, Verdict::Current, "", "abok\n", RELIED},

    // Fits a reading before the latest change, not now: the state is that
    // text with the change since.
    {"shows_the_state_before_the_latest_change", {"=xin", "k", "+ a", "=xin", "k"}, Verdict::Older, nullptr,
     "xin a"},
    {"before_the_latest_change_after_keys_that_changed_nothing", {"=xin", "k", "+ a", "k", "k", "k", "=xin", "k"},
     Verdict::Older, nullptr, "xin a"},
    {"before_a_change_made_between_keys", {"=xin", "k", "+a", "e", "+b", "=xina", "k"}, Verdict::Older, nullptr,
     "xinab"},
    {"before_the_latest_change_after_track_was_lost",
     {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k", "+t", "=xins", "k"}, Verdict::Older, nullptr, "xinst"},
    {"first_text_after_the_word_began", {"k", "+c", "k", "+h", "k", "+a", "k", "+o", "=X cha", "k"}, Verdict::Older,
     nullptr, "X chao"},
    {"before_a_deletion", {"=xin", "k", "+ ab", "k", "-1", "+c", "=xin ab", "k"}, Verdict::Older, nullptr, "xin ac"},

    // Fits another reading before the latest change: a late text, which
    // tells nothing new.
    {"between_what_was_put_and_the_key", {"=xin", "k", "+a", "f", "+ ", "=xina", "k"}, Verdict::Older, nullptr,
     "xina ", RELIED},

    // Fits only readings nothing is known of: it may be any other text, and
    // proves nothing.
    {"before_a_change_after_a_key_handled", {"=xin", "k", "+ a", "f", "u", "k", "+b", "=new", "k"},
     Verdict::Unproven, nullptr, "b"},
    {"before_the_first_change_after_a_contradiction",
     {"=xin chao ", "k", "+viêt", "=xin chao", "k", "+a", "=other", "k"}, Verdict::Unproven, nullptr, "a"},

    // Fits now and another reading: a key the application handled may have
    // changed nothing, and what the session knows in part fits a late text.
    {"same_as_when_the_key_the_application_handled_came", {"=xin chao", "k", "u", "=xin chao", "k"},
     Verdict::Unproven, nullptr, nullptr},
    {"before_the_change_before_a_key_that_changed_nothing", {"=xin", "k", "+ a", "k", "u", "=xin", "k"},
     Verdict::Unproven, nullptr, nullptr},
    // A key whose change came in two parts, what the session put and what
    // the application did with the key: a host that counts each edit gives
    // the text between them, and one that counts the net effect, where the
    // application undid what the session put, the text before the change
    // before it.
    {"between_what_was_put_and_the_key_handled", {"=xin", "k", "+a", "f", "u", "=xina", "k"}, Verdict::Unproven,
     nullptr, nullptr},
    {"before_the_change_before_a_key_that_undid_what_was_put",
     {"=xin", "k", "+ ", "k", "+a", "f", "u", "=xin", "k"}, Verdict::Unproven, nullptr, nullptr},
    // A key that changed nothing leaves every late reading before it.
    {"between_what_was_put_and_a_key_before_a_key_handled",
     {"=xin", "k", "+a", "f", "+ ", "k", "u", "=xina", "k"}, Verdict::Unproven, nullptr, nullptr},
    {"ends_with_one_change_put_after_nothing_known", {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k"},
     Verdict::Unproven, nullptr, "s"},
    {"shows_what_was_put_at_the_new_place", {"c", "+ab", "=xab", "k"}, Verdict::Unproven, nullptr, "ab"},
    {"one_change_after_a_contradiction", {"=xin chao ", "k", "+viêt", "=xin chao", "k", "+a", "=xin chaoa", "k"},
     Verdict::Unproven, nullptr, "a"},

    // Fits no reading: nothing is taken back, and the record knows only what
    // the session puts from then on.
    {"contradicts_the_state", {"=xin chao ", "k", "+viêt", "=xin chao", "k"}, Verdict::Contradicting, nullptr,
     nullptr},
    {"older_than_the_latest_change",
     {"=xin ", "k", "+b", "=xin b", "k", "+o", "=xin bo", "k", "-1", "+ô", "=xin b", "k"}, Verdict::Contradicting,
     nullptr, nullptr},
    {"another_form_than_the_sessions", {"=tie", "k", "-1", "+ê", "=tie\u0302", "k"}, Verdict::Contradicting, nullptr,
     nullptr},
    {"shorter_than_what_was_put", {"k", "+abc", "k", "+d", "=cd", "k"}, Verdict::Contradicting, nullptr, nullptr},
    {"old_place_until_the_first_change", {"=xin", "k", "+ab", "c", "=new", "k", "+d", "=xin abd", "k"},
     Verdict::Contradicting, nullptr, nullptr},
    {"two_changes_after_a_contradiction",
     {"=xin chao ", "k", "+viêt", "=xin chao", "k", "+a", "=xin chaoa", "k", "+b", "=xin chaoab", "k"},
     Verdict::Current, "xin chaoab", "xin chaoab", RELIED},

    // No new text.
    {"given_once", {"=xin", "k", "+a", "k"}, Verdict::None, nullptr, "xina", RELIED},
    {"no_text_at_all", {"=xin", "k", "+a", "~", "k"}, Verdict::None, nullptr, "xina", RELIED},
    {"nothing_changed_since_the_text", {"=xin", "k", "k"}, Verdict::None, "xin", "xin", RELIED},
};

class Judgement : public ::testing::TestWithParam<Case> {};

TEST_P(Judgement, OfTheLastText) {
  const Case& c = GetParam();
  Host host;
  TextBeforeCaret record{host};
  record.caret_moved();
  EXPECT_EQ(run(host, record, c.script), c.last);
  const std::optional<std::string_view> current = record.current();
  if (c.current == nullptr) {
    EXPECT_FALSE(current) << *current;
  } else {
    ASSERT_TRUE(current);
    EXPECT_EQ(*current, c.current);
  }
  // What the record knows: the state, as far as it starts, or nothing; and
  // whether a macro undo may rely on it.
  if (c.knows == nullptr) {
    EXPECT_FALSE(record.ends_with("x"));
    EXPECT_FALSE(record.ends_with("n"));
    EXPECT_FALSE(record.known_ending("x", UnicodeForm::NFC));
    EXPECT_FALSE(record.known_ending("n", UnicodeForm::NFC));
  } else {
    const std::string knows = c.knows;
    EXPECT_TRUE(record.ends_with(knows));
    EXPECT_FALSE(record.ends_with("x" + knows));
    if (c.relied) {
      EXPECT_EQ(record.known_ending(knows, UnicodeForm::NFC), knows);
    } else {
      EXPECT_FALSE(record.known_ending(knows, UnicodeForm::NFC));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Record, Judgement, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class Record : public ::testing::Test {
 protected:
  Host host;
  TextBeforeCaret record{host};
  void SetUp() override { record.caret_moved(); }
};

// The macro undo relies on what the record knows, in either form, and only
// while it knows the state.
TEST_F(Record, KnowsHowTheTextEnds) {
  run(host, record, {"=Tôi ", "k", "+by the way "});
  EXPECT_EQ(record.known_ending("by the way ", UnicodeForm::NFC), "by the way ");
  EXPECT_FALSE(record.known_ending("by the wax ", UnicodeForm::NFC));

  // A host text in NFD, the output form NFC.
  Host nfd_host;
  TextBeforeCaret nfd{nfd_host};
  nfd.caret_moved();
  const std::string viet = zvn_text::nfd("Việt");
  run(nfd_host, nfd, {"=" + viet, "k"});
  EXPECT_EQ(nfd.known_ending("Việt", UnicodeForm::NFC), viet);
  EXPECT_EQ(nfd.known_ending("Việt", UnicodeForm::NFD), viet);
  EXPECT_FALSE(nfd.known_ending("Viết", UnicodeForm::NFD));

  run(host, record, {"u"});
  EXPECT_FALSE(record.known_ending("by the way ", UnicodeForm::NFC));

  // Trusted again on a host that gives only the current line, the record
  // keeps the lines the session put before it.
  EXPECT_EQ(run(host, record, {"=xin", "k", "+b", "=xinb", "k", "+y the\nway\n", "=", "k"}), Verdict::Current);
  EXPECT_EQ(record.known_ending("by the\nway\n", UnicodeForm::NFC), "by the\nway\n");
}

// A long run of what the session put is cut to its last characters: the
// end still holds, what went is no longer known, and a text from the host
// is still judged on it.
TEST_F(Record, CutsALongText) {
  std::string typed = "x";
  for (int i = 0; i < 300; ++i) typed += "ab";
  run(host, record, {"=", "k", "+" + typed});
  std::string last40;
  for (int i = 0; i < 20; ++i) last40 += "ab";
  EXPECT_EQ(record.known_ending(last40, UnicodeForm::NFC), last40);
  EXPECT_FALSE(record.known_ending("x" + last40 + last40 + last40 + last40, UnicodeForm::NFC));
  EXPECT_EQ(run(host, record, {"=" + typed, "k"}), Verdict::Current);
  // A different text whose window ends the same way is the same as far as
  // anything can tell; one a character short is not.
  EXPECT_EQ(run(host, record, {"+a", "=" + typed, "k"}), Verdict::Older);
}

// A change longer than what the record keeps before it is kept whole: a long
// macro expansion can be undone after a long text.
TEST_F(Record, KeepsTheLatestChangeWhole) {
  std::string typed;
  for (int i = 0; i < 85; ++i) typed += "abcd ";
  std::string expansion;
  for (int i = 0; i < 14; ++i) expansion += "Số 1, ";
  expansion += " ";
  // Each key's text given fresh before the next.
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const std::string given = std::string("=").append(typed, 0, i), put = std::string("+").append(typed, i, 1);
    EXPECT_NE(run(host, record, {given, "k", put}), Verdict::Contradicting);
  }
  run(host, record, {"=" + typed, "k", "-4", "+" + expansion});
  EXPECT_EQ(record.known_ending(expansion, UnicodeForm::NFC), expansion);
}

}  // namespace
