// The end of a word: separators and Enter in both modes, the two macro
// roads with their case rules, the history and its cut, and sentence ends.
#include "session_host.h"

namespace {

using namespace zvn_session_test;

class WordEnd : public Scripted {};
TEST_P(WordEnd, Script) { run_script(); }

constexpr const char* BTW = R"({"macros":{"btw":"by the way"}})";
constexpr const char* CAM_ON = R"({"macros":{"cam on":"cảm ơn"}})";

const Script WORD_END[] = {
    {"space_after_shown_word_passes_replace", REP, "{}", {{"vieetj", "R|ệt|2"}, {" ", "P"}}},
    {"space_commits_word_and_space_preedit", PRE, "{}", {{"vieetj", "E|việt|4"}, {" ", "C|việt "}}},
    {"enter_commits_with_pass_key_preedit", PRE, "{}", {{"vieetj", "*"}, {"<Enter>", "C+|việt"}}},
    {"enter_with_unchanged_word_passes_replace", REP, "{}", {{"vieetj", "*"}, {"<Enter>", "P"}}},
    {"enter_with_no_word_passes", PRE, "{}", {{"<Enter>", "P"}}},
    {"second_space_passes", PRE, "{}", {{"vieetj", "*"}, {" ", "C|việt "}, {" ", "P"}}},
    {"final_check_gives_keys_back_replace", REP, "{}", {{"vieet", "P"}, {" ", "R+|eet|2"}}},
    {"final_check_gives_keys_back_preedit", PRE, "{}", {{"vieet", "E|viêt|4"}, {" ", "C|vieet "}}},
    {"macro_within_word_replace", REP, BTW, {{"btw", "P"}, {" ", "R+|y the way|2"}}},
    {"macro_within_word_preedit", PRE, BTW, {{"btw", "E|btw|3"}, {" ", "C|by the way "}}},
    {"macro_first_capital", REP, BTW, {{"Btw", "*"}, {" ", "R+|y the way|2"}}},
    {"macro_all_capitals", REP, BTW, {{"BTW", "*"}, {" ", "R+|Y THE WAY|2"}}},
    {"macro_all_capitals_preedit", PRE, BTW, {{"BTW", "*"}, {",", "C|BY THE WAY,"}}},
    {"macro_one_letter_key_capital_is_not_all_capitals", PRE, R"({"macros":{"b":"bởi vì"}})",
     {{"B", "*"}, {" ", "C|Bởi vì "}}},
    {"macro_at_enter", PRE, BTW, {{"btw", "*"}, {"<Enter>", "C+|by the way"}}},
    {"macro_stored_in_capitals_never_expands", PRE, R"({"macros":{"BTW":"by the way"}})",
     {{"btw", "*"}, {" ", "C|btw "}, {"BTW", "*"}, {" ", "C|BTW "}}},
    {"macro_with_empty_expansion_is_none", PRE, R"({"macros":{"btw":""}})", {{"btw", "*"}, {" ", "C|btw "}}},
    {"macro_off_expands_nothing", PRE, R"({"macros":{"btw":"by the way"},"macro_enabled":false})",
     {{"btw", "*"}, {" ", "C|btw "}}},
    {"macro_not_in_field_kind_4", PRE, BTW, {{"<@kind=4>", "P"}, {"btw", "*"}, {" ", "C|btw "}}},
    {"macro_key_found_by_typed_keys", PRE, R"({"macros":{"vieetj":"Việt Nam"}})",
     {{"vieetj", "E|việt|4"}, {" ", "C|Việt Nam "}}},
    {"macro_key_found_by_shown_text", PRE, R"({"macros":{"việt":"Việt Nam"}})", {{"vieetj", "*"}, {" ", "C|Việt Nam "}}},
    {"macro_spanning_words_replace", REP, CAM_ON, {{"cam", "*"}, {" ", "P"}, {"on", "*"}, {" ", "R+|cảm ơn|6"}}},
    {"macro_spanning_words_at_enter", REP, CAM_ON, {{"cam on", "*"}, {"<Enter>", "R+|cảm ơn|6"}}},
    {"macro_spanning_words_capitals", REP, CAM_ON, {{"Cam on", "*"}, {" ", "R+|Cảm ơn|6"}}},
    {"macro_spanning_words_not_in_preedit", PRE, CAM_ON, {{"cam", "*"}, {" ", "C|cam "}, {"on", "*"}, {" ", "C|on "}}},
    {"macro_spanning_words_needs_word_boundary", REP, CAM_ON, {{"xcam on", "*"}, {" ", "P"}}},
    {"macro_spanning_words_not_after_slash", REP, CAM_ON, {{"x/cam on", "*"}, {" ", "P"}}},
    {"macro_spanning_words_after_punctuation", REP, CAM_ON, {{"(cam on", "*"}, {" ", "R+|cảm ơn|6"}}},
    {"macro_spanning_words_longest_key_wins", REP,
     R"({"macros":{"cam on":"cảm ơn","xin cam on":"xin cảm ơn nhiều","on":"ổn"}})",
     {{"xin cam on", "*"}, {" ", "R+|xin cảm ơn nhiều|10"}}},
    {"macro_key_within_word_wins_when_not_longer_than_word", REP, R"({"macros":{"on":"ổn"}})",
     {{"cam on", "*"}, {" ", "R+|ổn|2"}}},
    {"sentence_end_capitalises_next_word", PRE, R"({"auto_capitalize":true})",
     {{"a. ", "*"}, {"b", "E|B|1"}}},
    {"closing_quote_keeps_sentence_end", PRE, R"({"auto_capitalize":true})", {{"a.\" ", "*"}, {"b", "E|B|1"}}},
    {"closing_brackets_and_quotes_keep_it", PRE, R"({"auto_capitalize":true})",
     {{"a!)\u201D\u00BB ", "*"}, {"b", "E|B|1"}}},
    {"comma_after_full_stop_cancels_it", PRE, R"({"auto_capitalize":true})", {{"a., ", "*"}, {"b", "E|b|1"}}},
    {"ellipsis_and_question_mark", PRE, R"({"auto_capitalize":true})",
     {{"a\u2026 ", "*"}, {"b", "E|B|1"}, {"? ", "*"}, {"c", "E|C|1"}}},
    {"line_feed_capitalises_without_sentence_end", PRE, R"({"auto_capitalize":true})", {{"a\n", "*"}, {"b", "E|B|1"}}},
    {"carriage_return_too", PRE, R"({"auto_capitalize":true})", {{"a\r", "*"}, {"b", "E|B|1"}}},
    {"enter_key_capitalises", PRE, R"({"auto_capitalize":true})", {{"a", "*"}, {"<Enter>", "*"}, {"b", "E|B|1"}}},
    {"space_without_sentence_end_does_not", PRE, R"({"auto_capitalize":true})", {{"a ", "*"}, {"b", "E|b|1"}}},
    {"unicode_white_space_after_sentence_end", PRE, R"({"auto_capitalize":true})",
     {{"a.\u00A0", "*"}, {"b", "E|B|1"}}},
    {"viqr_full_stop_in_word_is_a_tone", PRE, R"({"input_method":"viqr","auto_capitalize":true})",
     {{"a.", "E|ạ|1"}, {" ", "C|ạ "}, {"b", "E|b|1"}}},
    {"viqr_full_stop_alone_ends_sentence", PRE, R"({"input_method":"viqr","auto_capitalize":true})",
     {{"a. .", "*"}, {" ", "P"}, {"b", "E|B|1"}}},
};

INSTANTIATE_TEST_SUITE_P(Session, WordEnd, ::testing::ValuesIn(WORD_END), script_name);

TEST_F(Session, WordEndRecordsHistoryAndLastWord) {
  open(REP);
  type("vieetj ");
  EXPECT_EQ(session->history, "việt ");
  ASSERT_TRUE(session->last_word.has_value());
  EXPECT_EQ(zvn_text::encode_utf8(session->last_word->keys), "vieetj");
  EXPECT_EQ(session->last_word->text, "việt");
  EXPECT_FALSE(session->last_word->raw);
  EXPECT_TRUE(session->keys.empty());

  // Another separator keeps the word for Backspaces over both, as followed.
  type(" ");
  ASSERT_TRUE(session->last_word.has_value());
  EXPECT_TRUE(session->last_word->followed);
  EXPECT_EQ(session->history, "việt  ");

  // Enter ends the word without adding it to the history, and starts a
  // line: only the line break stands before the caret.
  type("ddi");
  run("<Enter>");
  EXPECT_EQ(session->history, "\n");
  EXPECT_FALSE(session->last_word.has_value());

  // A word given back as typed is remembered with its raw flag, and with
  // whether only the final check gave it back: "viêt" was composed while
  // typed and stands before the comma as its keys; "case" was given back
  // while typed.
  type("vieet,");
  ASSERT_TRUE(session->last_word.has_value());
  EXPECT_EQ(zvn_text::encode_utf8(session->last_word->keys), "vieet");
  EXPECT_EQ(session->last_word->text, "vieet");
  EXPECT_TRUE(session->last_word->raw);
  EXPECT_TRUE(session->last_word->raw_by_final_check);
  type("case.");
  ASSERT_TRUE(session->last_word.has_value());
  EXPECT_TRUE(session->last_word->raw);
  EXPECT_FALSE(session->last_word->raw_by_final_check);
}

TEST_F(Session, HistoryKeepsTheLast256Characters) {
  open(PRE);
  std::string all;
  for (int i = 0; i < 80; ++i) {
    type(i % 2 ? "vieetj" : "ddi");
    type(" ");
    all += (i % 2 ? "việt" : "đi");
    all += ' ';
    const std::size_t chars = zvn_text::char_count(all);
    const std::string expected =
        chars <= 256 ? all : all.substr(zvn_text::byte_offset_of_char(all, chars - 256));
    ASSERT_EQ(session->history, expected) << "after word " << i;
  }
  EXPECT_EQ(zvn_text::char_count(session->history), 256u);
}

TEST_F(Session, MacroSpanningWordsRewritesHistoryAndRecordsUndo) {
  open(REP, R"({"macros":{"cam on":"cảm ơn"}})");
  type("a cam on");
  EXPECT_EQ(type(" "), "R+|cảm ơn|6");
  EXPECT_EQ(session->history, "a cảm ơn ");
  EXPECT_FALSE(session->last_word.has_value());
  ASSERT_TRUE(session->last_expansion.has_value());
  EXPECT_EQ(session->last_expansion->inserted, "cảm ơn ");
  EXPECT_EQ(session->last_expansion->typed, "cam on ");

  // At Enter there is no end key: nothing to undo, and the new line
  // starts with only the line break in the history.
  open(REP, R"({"macros":{"cam on":"cảm ơn"}})");
  type("cam on");
  EXPECT_EQ(run("<Enter>"), "R+|cảm ơn|6");
  EXPECT_EQ(session->history, "\n");
  EXPECT_FALSE(session->last_expansion.has_value());
}

// A line ending in "." or ":" must not make the first word of the next line
// a path that stays as typed, and no macro reaches across the line break.
TEST_F(Session, EnterStartsALineTheHistoryDoesNotReach) {
  for (const char* end : {".", ":", "/", "-"}) {
    open(REP);
    type(std::string("khuya") + end);
    run("<Enter>");
    EXPECT_EQ(type("vieetj"), "R|ệt|2") << end;
  }
  // The document holds "cam \non": replacing six characters there as if it
  // held "cam on" would delete the wrong text.
  open(REP, R"({"macros":{"cam on":"cảm ơn"}})");
  type("cam ");
  run("<Enter>");
  type("on");
  EXPECT_EQ(type(" "), "P");
}

TEST_F(Session, MacroWithinWordRecordsUndoOnlyWhenAsked) {
  open(PRE, R"({"macros":{"vieetj":"Việt Nam"},"unicode_form":"NFD"})");
  type("vieetj ");
  ASSERT_TRUE(session->last_expansion.has_value());
  EXPECT_EQ(session->last_expansion->inserted, zvn_text::nfd("Việt Nam") + " ");
  EXPECT_EQ(session->last_expansion->typed, "vieetj ");

  open(PRE, R"({"macros":{"vieetj":"Việt Nam"},"macro_undo":false})");
  type("vieetj ");
  EXPECT_FALSE(session->last_expansion.has_value());
}

TEST_F(Session, MacroCaseRules) {
  ImeSession& s = open(PRE, R"({"macros":{"btw":"by the way","ß":"ßtraße","x":"ǆemal"}})");
  struct Case {
    std::string_view source;
    std::string_view key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"btw", "btw", "by the way"},
      {"Btw", "Btw", "By the way"},
      {"bTW", "bTW", "by the way"},
      {"BTW", "BTW", "BY THE WAY"},
      {"BT1", "btw", "BY THE WAY"},   // digits count neither way
      {"B1", "btw", "BY THE WAY"},    // no small letter, more than one character
      {"", "btw", "by the way"},
      {"ÀB", "btw", "BY THE WAY"},    // Unicode capitals count
      {"ß", "ß", "ßtraße"},
      {"X", "x", "Ǆemal"},            // first letter by its full upper-case mapping
      {"XX", "x", "ǄEMAL"},
      {"SS", "ß", "SSTRASSE"},       // full upper-case mapping of the whole expansion
      {"nope", "nope", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.macro_text(c.source, c.key), c.expected) << c.source << " / " << c.key;
  }
  EXPECT_EQ(s.macro_of("BTW"), std::optional<std::string>("BY THE WAY"));
}

// Lower-casing may change a character's length (U+0130 becomes two
// characters, U+212A stays three bytes but becomes one), so byte positions
// computed on the lower-cased text need not fall on characters of the typed
// text: such candidates are passed over, nothing fails.
TEST_F(Session, MacroSpanningWordsSurvivesLengthChangingCase) {
  const char* patches[] = {
      R"({"macros":{"i̇a b":"x","ia b":"y","\u212Aa b":"z","ka b":"w"}})",
      R"({"macros":{"a b":"q","İa b":"r"}})",
      R"({"macros":{"ıa b":"s","\u212A b":"t"}})",
  };
  const char* texts[] = {"İa b", "\u212Aa b", "Ka b", "ka b", "xİa b", "İİİa b", "\u212A\u212A b", "a b"};
  for (const char* patch : patches) {
    for (const char* text : texts) {
      for (const char* end : {" ", "<Enter>"}) {
        open(REP, patch);
        type(text);
        const std::string got = run(end);
        EXPECT_TRUE(got == "P" || got.rfind("R+|", 0) == 0) << patch << " " << text << " -> " << got;
        EXPECT_TRUE(session->keys.empty());
      }
    }
  }
  // "xİa b" lower-cases to "xi̇a b", one byte longer: the key "i̇a b" seems to
  // match from the very start of the typed text, which it does not.
  open(REP, R"({"macros":{"i̇a b":"x"}})");
  type("xİa b");
  EXPECT_EQ(type(" "), "P");
  EXPECT_EQ(session->history, "xİa b ");
}

}  // namespace
