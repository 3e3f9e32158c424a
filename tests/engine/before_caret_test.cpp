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
// no text at all; "k" a key comes (the record judges a new text); "+TEXT"
// the session puts TEXT; "-N" it deletes N characters; "u" a key the
// application handles; "c" a caret event.
struct Case {
  const char* name;
  std::vector<std::string> script;
  Verdict last;          // the judgement at the last key
  const char* current;   // the text a word may be taken back from then, or nullptr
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
      case '+': record.put(arg); break;
      case '-': record.removed(std::stoul(arg)); break;
      case 'u': record.changed_unseen(); break;
      case 'c': record.caret_moved(); break;
      default: ADD_FAILURE() << "unknown step " << step;
    }
  }
  return last;
}

const Case CASES[] = {
    // Nothing known since a caret event.
    {"first_text_is_current", {"=xin", "k"}, Verdict::Current, "xin"},
    {"text_of_the_new_place", {"=Hôm nay", "c", "=xin chao", "k"}, Verdict::Current, "xin chao"},
    {"text_given_before_the_caret_event", {"=xin chao", "c", "k"}, Verdict::OldPlace, nullptr},
    {"old_place_text_given_again", {"=xin chao", "c", "=xin chao", "k"}, Verdict::OldPlace, nullptr},
    {"old_place_state", {"=xin", "k", "+ a", "c", "=xin a", "k"}, Verdict::OldPlace, nullptr},
    {"old_place_state_a_key_earlier", {"=xin", "k", "+ a", "k", "+b", "c", "=xin a", "k"}, Verdict::OldPlace, nullptr},
    {"changed_before_any_text", {"c", "+ab", "=xab", "k"}, Verdict::Unproven, nullptr},

    // The state known.
    {"shows_the_state", {"=xin", "k", "+ a", "=xin a", "k"}, Verdict::Current, "xin a"},
    {"shows_an_earlier_state", {"=xin", "k", "+ a", "=xin", "k"}, Verdict::Older, nullptr},
    {"given_before_the_latest_change", {"=xin", "k", "=xin", "+a", "k"}, Verdict::Older, nullptr},
    {"given_once", {"=xin", "k", "+a", "k"}, Verdict::None, nullptr},
    {"nothing_changed_since", {"=xin", "k", "k"}, Verdict::None, "xin"},
    {"contradicts_the_state", {"=xin chao ", "k", "+viêt", "=xin chao", "k"}, Verdict::Contradicting, "xin chao"},
    {"no_text_at_all", {"=xin", "k", "+a", "~", "k"}, Verdict::None, nullptr},
    {"deleted_to_the_start_of_a_whole_text", {"=abc", "k", "-3", "=", "k"}, Verdict::Current, ""},
    {"deleted_past_what_is_known", {"=" + std::string(30, 'x'), "k", "-25", "=" + std::string(5, 'x'), "k"},
     Verdict::Unproven, nullptr},

    // A key the application handled after a current text.
    {"shows_the_keys_effect", {"=xin chao", "k", "u", "=xin cha", "k"}, Verdict::Current, "xin cha"},
    {"same_as_before_the_key", {"=xin chao", "k", "u", "=xin chao", "k"}, Verdict::Unproven, nullptr},
    {"what_the_session_put_for_the_key", {"=A1", "k", "+fk", "u", "=A1fk", "k"}, Verdict::Unproven, nullptr},
    {"a_state_before_the_key_came", {"=xin", "k", "+ ", "=xin ", "k", "u", "=xin", "k"}, Verdict::Current, "xin"},
    {"nothing_given_after_the_key", {"=xin chao", "k", "u", "k"}, Verdict::None, nullptr},
    {"after_an_older_text", {"=xin", "k", "+a", "=xin", "k", "u", "=xi", "k"}, Verdict::Unproven, nullptr},

    // Only what the session put since it lost track.
    {"shows_what_was_put_not_the_previous_key", {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k", "+t", "=xinst", "k"},
     Verdict::Current, "xinst"},
    {"a_key_late", {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k", "+t", "=xins", "k"}, Verdict::Unproven,
     nullptr},
    {"the_first_key_after", {"=xin", "k", "u", "=xin", "k", "+s", "=xins", "k"}, Verdict::Unproven, nullptr},
    {"a_doubled_key", {"=xin", "k", "u", "=xin", "k", "+s", "=xs", "k", "+s", "=xss", "k"}, Verdict::Unproven,
     nullptr},

    // Only the current line counts.
    {"current_line", {"=", "k", "+xin\nchao", "=chao", "k"}, Verdict::Current, "chao"},
    {"current_line_of_a_longer_text", {"=", "k", "+xin\nchao", "=other\nchao", "k"}, Verdict::Current,
     "other\nchao"},
    {"current_line_after_u2028", {"=", "k", "+xin\u2028chao", "=chao", "k"}, Verdict::Current, "chao"},
    {"current_line_after_u0085", {"=", "k", "+xin\u0085chao", "=khác\u0085chao", "k"}, Verdict::Current,
     "khác\u0085chao"},
    {"empty_line_after_a_line_break", {"=ab", "k", "+ok\n", "=", "k"}, Verdict::Current, ""},
};

class Judgement : public ::testing::TestWithParam<Case> {};

TEST_P(Judgement, OfTheLastText) {
  Host host;
  TextBeforeCaret record{host};
  record.caret_moved();
  EXPECT_EQ(run(host, record, GetParam().script), GetParam().last);
  const std::optional<std::string_view> current = record.current();
  if (GetParam().current == nullptr) {
    EXPECT_FALSE(current) << *current;
  } else {
    ASSERT_TRUE(current);
    EXPECT_EQ(*current, GetParam().current);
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

// Trusted again on the empty line after a line break the session put, the
// record knows only that line while the text a key earlier may have been
// late: the text does not show what stood before the break.
TEST_F(Record, KnowsOnlyTheLineATextShows) {
  EXPECT_EQ(run(host, record, {"+n", "=Xin", "k", "+\n", "=Xinn\n", "k"}), Verdict::Current);
  EXPECT_FALSE(record.known_ending("Xin\n", UnicodeForm::NFC));
  EXPECT_FALSE(record.known_ending("n\n", UnicodeForm::NFC));
  // Then what the session puts is known on that line.
  run(host, record, {"+ab"});
  EXPECT_EQ(record.known_ending("ab", UnicodeForm::NFC), "ab");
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

}  // namespace
