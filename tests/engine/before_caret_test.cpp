// The record of the text before the caret on its own, over a host that
// gives its text only when the test says so: which texts it takes as
// current, through long tails, line breaks, deletions, caret events and
// keys the application handles.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "before_caret.h"
#include "text.h"

namespace {

using zvn_engine::session::TextBeforeCaret;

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

// The host's text as the session would read it: its last WINDOW characters.
std::string read(const Host& host) { return host.before_cursor(TextBeforeCaret::WINDOW).value_or(""); }

class Record : public ::testing::Test {
 protected:
  Host host;
  TextBeforeCaret record{host};

  // A key the session lets through, the host giving the text fresh before it.
  void type_fresh(std::string& doc, std::string_view keys) {
    for (const char c : keys) {
      host.give(doc);
      record.at_key();
      record.put(std::string_view(&c, 1));
      doc += c;
    }
  }
};

TEST_F(Record, FollowsALongTextAndItsWindow) {
  std::string doc = "Tiếng Việt ";
  host.give(doc);
  record.forget();
  type_fresh(doc, std::string(300, 'a') + " xin chao");
  host.give(doc);
  EXPECT_TRUE(record.is_current(read(host)));
  // The same window one character behind is not.
  EXPECT_FALSE(record.is_current(read(host).substr(0, 24)));
  EXPECT_TRUE(record.known_to_end_with("xin chao"));
}

TEST_F(Record, ATextGivenBeforeAChangeIsNeverCurrent) {
  host.give("xin");
  record.forget();
  host.give("xin");
  record.at_key();
  record.put(" ");
  // The host gave nothing since: its text cannot show the space, even if it
  // came to read the same.
  EXPECT_FALSE(record.is_current("xin "));
  host.give("xin ");
  EXPECT_TRUE(record.is_current("xin "));
}

TEST_F(Record, DeletionsThatEmptyTheRecord) {
  // Where the host's text was all there is, deleting it all leaves an exact
  // empty text; where it was only the last characters, nothing can tell a
  // late text then.
  for (const bool whole : {true, false}) {
    Host h;
    TextBeforeCaret r{h};
    const std::string doc = whole ? "abc" : std::string(40, 'x') + "abc";
    h.give(doc);
    r.forget();
    h.give(doc);
    r.at_key();
    r.removed(whole ? 3 : TextBeforeCaret::WINDOW);
    h.give(whole ? "" : std::string(15, 'x'));
    EXPECT_EQ(r.is_current(read(h)), whole);
  }
}

TEST_F(Record, OnlyTheCurrentLineCounts) {
  std::string doc;
  host.give(doc);
  record.forget();
  type_fresh(doc, "xin\nchao");
  host.give("chao");  // a host that gives the current line
  EXPECT_TRUE(record.is_current("chao"));
  EXPECT_FALSE(record.is_current("cha"));
  host.give("other\nchao");  // an earlier line the session never saw
  EXPECT_TRUE(record.is_current("other\nchao"));
}

TEST_F(Record, AKeyTheApplicationHandlesWaitsForItsEffect) {
  std::string doc = "xin chao";
  host.give(doc);
  record.forget();
  host.give(doc);
  record.at_key();  // Left, let through
  record.changed_outside();
  host.give(doc);  // a key late: still the text from before Left
  record.at_key();
  EXPECT_FALSE(record.is_current(doc));
  host.give("xin cha");  // Left's effect
  record.at_key();
  EXPECT_TRUE(record.is_current("xin cha"));

  // After something is put, no text short of a caret event is taken.
  record.changed_outside();
  record.put("s");
  host.give("xin cha|s");
  record.at_key();
  EXPECT_FALSE(record.is_current("xin cha|s"));
  record.forget();
  host.give("xin chas");
  record.at_key();
  EXPECT_TRUE(record.is_current("xin chas"));
}

}  // namespace
