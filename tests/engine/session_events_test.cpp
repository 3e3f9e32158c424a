// Backspace inside and between words, Escape, and the session events:
// focus, cursor, flush, toggle, field kind, output mode and reload.
#include "session_host.h"

namespace {

using namespace zvn_session_test;

// Each instance runs one row of EVENTS as a scripted session.
class Events : public Scripted {};
TEST_P(Events, Script) { run_script(); }

// A patch adding one macro, shared by the macro-undo rows.
constexpr const char* BTW = R"({"macros":{"btw":"by the way"}})";

// Each row gives a name, an output mode, a config patch, and steps that pair an input with its
// expected result. Inputs in angle brackets name a key or a session event, and other inputs are
// typed as text.
const Script EVENTS[] = {
    {"backspace_in_word_replace", REP, "{}", {{"vieetj", "*"}, {"<Backspace>", "R||1"}, {"t", "P"}, {"s", "R|ết|2"}}},
    {"backspace_in_word_preedit", PRE, "{}", {{"vieetj", "*"}, {"<Backspace>", "E|việ|3"}, {"t", "E|việt|4"}}},
    {"backspace_of_one_letter_word_replace", REP, "{}", {{"a", "P"}, {"<Backspace>", "R||1"}, {"<Backspace>", "P"}}},
    {"backspace_of_one_letter_word_preedit", PRE, "{}", {{"a", "*"}, {"<Backspace>", "E||0"}, {"<Backspace>", "P"}}},
    {"backspace_removes_a_tone_with_its_letter", PRE, "{}", {{"ddaayj", "E|đậy|3"}, {"<Backspace>", "E|đậ|2"}, {"<Backspace>", "E|đ|1"}}},
    {"backspace_keeps_english_word_as_typed", PRE, "{}", {{"case", "E|case|4"}, {"<Backspace>", "E|cas|3"}}},
    // The keys as typed go on, so a mark key typed next marks; a tone that
    // the letter taken back moved or took goes back where it stood.
    {"backspace_keeps_the_keys_typed", PRE, "{}",
     {{"buwoc", "E|bươc|4"}, {"<Backspace>", "E|bươ|3"}, {"wcs", "E|bước|4"}}},
    {"backspace_keeps_the_keys_typed_vni", PRE, R"({"input_method":"vni"})",
     {{"Du7oc", "E|Dươc|4"}, {"<Backspace>", "E|Dươ|3"}, {"7i1", "E|Dưới|4"}}},
    {"backspace_puts_the_tone_where_the_rule_puts_it", PRE, "{}",
     {{"cuarn", "E|cuản|4"}, {"<Backspace>", "E|của|3"}, {"f", "E|cùa|3"}}},
    {"backspace_gives_back_the_tone_the_letter_took", PRE, "{}",
     {{"chury", "E|chuỷ|4"}, {"<Backspace>", "E|chủ|3"}}},
    {"backspace_composes_other_word_again", REP, "{}", {{"toansp", "*"}, {"<Backspace>", "R|án|4"}}},
    {"backspace_composes_other_word_again_preedit", PRE, "{}", {{"toansp", "E|toansp|6"}, {"<Backspace>", "E|toán|4"}}},
    {"backspace_after_undo_rebuilds_keys", PRE, "{}",
     {{"coo", "E|cô|2"}, {"o", "E|coo|3"}, {"<Backspace>", "E|co|2"}, {"o", "E|cô|2"}}},
    {"backspace_doubled_key_of_raw_word", PRE, "{}", {{"case", "*"}, {"e", "E|casee|5"}, {"<Backspace>", "E|case|4"}}},
    {"backspace_doubled_key_of_word_shown_as_keys_composes", PRE, "{}",
     {{"xoongg", "E|xoongg|6"}, {"<Backspace>", "E|xông|4"}}},
    // A digit typed twice is written once: Backspace deletes it, and what
    // is left is not composed into other letters.
    {"backspace_after_doubled_digit_deletes_it", PRE, R"({"input_method":"vni"})",
     {{"a66", "E|a6|2"}, {"<Backspace>", "E|a|1"}}},
    // Smart capitals show the keys: Backspace takes the last one, and one
    // key left composes on, unless it would show another letter.
    {"backspace_in_capitals_as_typed", PRE, R"({"smart_caps":true})",
     {{"BOOK", "E|BOOK|4"}, {"<Backspace>", "E|BOO|3"}, {"<Backspace>", "E|BO|2"}, {"<Backspace>", "E|B|1"},
      {"as", "E|Bá|2"}}},
    {"backspace_in_capitals_to_a_key_that_composes_another_letter", PRE, R"({"smart_caps":true,"w_as_u":true})",
     {{"W", "E|Ư|1"}, {"A", "E|WA|2"}, {"<Backspace>", "E|W|1"}}},
    {"macro_undo_with_text_before", REP, BTW,
     {{"btw", "*"}, {" ", "R+|y the way|2"}, {"<@before=so by the way >", "-"}, {"<Backspace>", "R|btw |11"},
      {"<Backspace>", "P"}}},
    {"macro_undo_without_text_before", REP, BTW, {{"btw ", "R+|y the way|2"}, {"<Backspace>", "P"}, {"<Backspace>", "P"}}},
    {"macro_undo_when_text_changed", REP, BTW,
     {{"btw ", "*"}, {"<@before=by the wax >", "-"}, {"<Backspace>", "P"}}},
    {"macro_undo_off", REP, R"({"macros":{"btw":"by the way"},"macro_undo":false})",
     {{"btw ", "*"}, {"<@before=by the way >", "-"}, {"<Backspace>", "P"}}},
    {"macro_undo_not_in_preedit", PRE, BTW, {{"btw ", "C|by the way "}, {"<@before=by the way >", "-"}, {"<Backspace>", "P"}}},
    {"macro_undo_of_spanning_macro", REP, R"({"macros":{"cam on":"cảm ơn"}})",
     {{"cam on ", "R+|cảm ơn|6"}, {"<@before=cảm ơn >", "-"}, {"<Backspace>", "R|cam on |7"}}},
    {"macro_undo_dropped_by_another_key", REP, BTW,
     {{"btw ", "*"}, {"<@before=by the way  >", "-"}, {" ", "P"}, {"<Backspace>", "P"}}},
    {"restore_after_space_replace", REP, "{}", {{"vieetj ", "P"}, {"<Backspace>", "P"}, {"s", "R|ết|2"}}},
    {"restore_after_space_preedit", PRE, "{}",
     {{"vieetj ", "C|việt "}, {"<Backspace>", "P"}, {"s", "R|ết|2"}, {" ", "R| |0"}}},
    {"restore_after_space_off_by_profile", REP,
     R"({"app_profiles":{"ed":{"restore_after_space":false}}})",
     {{"<@focus=ed>", "P"}, {"vieetj ", "P"}, {"<Backspace>", "P"}, {"s", "P"}}},
    {"restore_after_space_off_by_config", PRE, R"({"restore_after_space":false})",
     {{"vieetj ", "*"}, {"<Backspace>", "P"}, {"s", "E|s|1"}}},
    {"restore_after_two_spaces_brings_nothing", PRE, "{}", {{"vieetj  ", "*"}, {"<Backspace>", "P"}, {"s", "E|s|1"}}},
    // A word only the final check gave back as typed comes back to be
    // composed: its tone follows after the space, and the document's keys
    // are corrected.
    {"tone_after_space_to_word_given_back", REP, "{}",
     {{"bieet", "P"}, {" ", "R+|eet|2"}, {"<Backspace>", "P"}, {"s", "R|ết|3"}, {" ", "P"}}},
    {"tone_after_space_to_word_given_back_preedit", PRE, "{}",
     {{"bieet", "E|biêt|4"}, {" ", "C|bieet "}, {"<Backspace>", "P"}, {"s", "R|ết|3"}, {" ", "R| |0"}}},
    {"tone_after_space_to_word_given_back_vni", REP, R"({"input_method":"vni"})",
     {{"bie6t", "*"}, {" ", "R+|e6t|2"}, {"<Backspace>", "P"}, {"1", "R|ết|3"}}},
    // Right away, Backspace and a separator end it as they did: the
    // application deletes, the space follows the keys, and the word can
    // come back again.
    {"word_given_back_backspace_right_away", REP, "{}",
     {{"bieet ", "*"}, {"<Backspace>", "P"}, {"<Backspace>", "P"}, {"s", "P"}}},
    {"word_given_back_backspace_right_away_preedit", PRE, "{}",
     {{"bieet ", "*"}, {"<Backspace>", "P"}, {"<Backspace>", "P"}, {"s", "E|s|1"}}},
    {"word_given_back_separator_right_away", REP, "{}",
     {{"bieet ", "*"}, {"<Backspace>", "P"}, {" ", "P"}, {"<Backspace>", "P"}, {"s", "R|ết|3"}}},
    {"word_given_back_separator_right_away_preedit", PRE, "{}",
     {{"bieet ", "*"}, {"<Backspace>", "P"}, {",", "R|,|0"}, {"<Backspace>", "P"}, {"s", "R|ết|3"}}},
    // A word left as typed while it was typed comes back so: after a path
    // character, an English word Backspace kept, a word past 24 keys, one
    // given back as it was typed.
    {"path_word_comes_back_as_typed", REP, "{}",
     {{"a/bieet ", "*"}, {"<Backspace>", "P"}, {"s", "P"}, {"<Backspace>", "R||1"}}},
    {"english_word_comes_back_as_typed", REP, "{}",
     {{"case", "R|ase|1"}, {"<Backspace>", "R||1"}, {" ", "P"}, {"<Backspace>", "P"}, {"<Backspace>", "R||1"}}},
    {"long_word_comes_back_as_typed", REP, "{}",
     {{"bbbbbbbbbbbbbbbbbbbbbbbbb", "*"}, {" ", "P"}, {"<Backspace>", "P"}, {"<Backspace>", "R||1"}}},
    {"word_given_back_while_typed_comes_back_as_typed", REP, "{}",
     {{"booking ", "*"}, {"<Backspace>", "P"}, {"<Backspace>", "R||1"}}},
    {"backspace_inside_restored_word_edits_document", PRE, "{}",
     {{"vieetj ", "*"}, {"<Backspace>", "P"}, {"<Backspace>", "R||1"}, {"<Backspace>", "R||1"}}},
    {"escape_replace", REP, "{}", {{"vieetj", "*"}, {"<Escape>", "R|eetj|2"}, {"a", "P"}}},
    {"escape_unchanged_word_passes", REP, "{}", {{"vie", "*"}, {"<Escape>", "P"}}},
    {"escape_preedit", PRE, "{}", {{"vieetj", "*"}, {"<Escape>", "C|vieetj"}}},
    {"escape_with_no_word", PRE, "{}", {{"<Escape>", "P"}}},
    {"escape_of_taken_back_word_preedit", PRE, "{}", {{"<@before=xin chao>", "-"}, {"s", "R|áo|2"}, {"<Escape>", "R|aos|2"}}},
    {"events_commit_word_in_preedit", PRE, "{}",
     {{"vieetj", "*"}, {"<@focus=kate>", "C|việt"}, {"vieetj", "*"}, {"<@cursor>", "C|việt"},
      {"vieetj", "*"}, {"<@toggle>", "C|việt"}, {"<@toggle>", "P"}, {"vieetj", "*"}, {"<@kind=0>", "C|việt"},
      {"vieetj", "*"}, {"<@mode=preedit>", "C|việt"}, {"vieetj", "*"}, {"<@reload>", "C|việt"}, {"<@flush>", "P"}}},
    {"events_pass_in_replace", REP, "{}",
     {{"vieetj", "*"}, {"<@focus=kate>", "P"}, {"vieetj", "*"}, {"<@cursor>", "P"}, {"vieetj", "*"},
      {"<@toggle>", "P"}, {"<@toggle>", "P"}, {"vieetj", "*"}, {"<@kind=0>", "P"}, {"vieetj", "*"},
      {"<@mode=replace>", "P"}, {"vieetj", "*"}, {"<@reload>", "P"}, {"vieetj", "*"}, {"<@flush>", "P"}}},
    {"mode_change_flushes_under_old_mode", PRE, "{}", {{"vieetj", "*"}, {"<@mode=replace>", "C|việt"}, {"a", "P"}}},
    {"taken_back_word_is_not_committed_by_flush", PRE, "{}", {{"<@before=xin chao>", "-"}, {"s", "*"}, {"<@flush>", "P"}}},
};

// script_name turns each row into its own test name, so a failure names the script rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Session, Events, ::testing::ValuesIn(EVENTS), script_name);

// After Backspace the session keeps composing from the remaining keys, rather than freezing the
// shown text.
TEST_F(Session, BackspaceContinuesTheWordWithItsKeys) {
  open(REP);
  type("vieetj");
  run("<Backspace>");
  EXPECT_EQ(session->display(), "việ");
  // The keys now type "việ" themselves, so the word goes on composing.
  EXPECT_EQ(zvn_core::transform::transform(session->keys, zvn_core::rules::TELEX, session->opt(), false).text,
            "việ");
  EXPECT_FALSE(session->raw);
  run("<Backspace>");
  run("<Backspace>");
  EXPECT_EQ(session->display(), "v");
  // Taking the last letter clears the keys, the shown text and the composer together.
  EXPECT_EQ(run("<Backspace>"), "R||1");
  EXPECT_TRUE(session->keys.empty());
  EXPECT_TRUE(session->shown_text.empty());
  EXPECT_FALSE(session->composer.present());
}

// Backspace between words empties the typed history, so text before it cannot join a later
// multi-word macro.
TEST_F(Session, BackspaceBetweenWordsEmptiesHistory) {
  open(REP, R"({"macros":{"cam on":"cảm ơn"}})");
  type("cam  ");
  ASSERT_EQ(session->history, "cam  ");
  EXPECT_EQ(run("<Backspace>"), "P");
  EXPECT_EQ(session->history, "");
  type("on");
  // "cam" was cut off by the emptied history, so "on " does not complete "cam on".
  EXPECT_EQ(type(" "), "P");
}

// In preedit, Backspace right after the space brings the word back with its six keys and records
// the committed text. In replace mode nothing is kept.
TEST_F(Session, RestoreAfterSpaceBringsTheWordBack) {
  open(PRE);
  type("vieetj ");
  EXPECT_EQ(run("<Backspace>"), "P");
  EXPECT_EQ(zvn_text::encode_utf8(session->keys), "vieetj");
  EXPECT_EQ(session->shown_text, "việt");
  ASSERT_TRUE(session->committed_word.has_value());
  EXPECT_EQ(session->committed_word->text, "việt");
  EXPECT_EQ(session->committed_word->keys, 6u);
  EXPECT_FALSE(session->last_word.has_value());

  // open starts a fresh session, so nothing from the preedit run carries over.
  open(REP);
  type("vieetj ");
  run("<Backspace>");
  EXPECT_FALSE(session->committed_word.has_value());
  EXPECT_FALSE(session->composer.present());
}

// Settles the order of the checks: excluded_apps first, then app_modes, then a profile's
// vietnamese field, then default_vietnamese.
TEST_F(Session, FocusDecidesVietnamese) {
  const char* patch =
      R"({"excluded_apps":["/usr/bin/Code.exe","org.gnome.Terminal"],)"
      R"("app_modes":{"code":true,"kate":false,"":false,"gedit":true},)"
      R"("app_profiles":{"gedit":{"vietnamese":false},"notes":{"vietnamese":false}}})";
  struct Case {
    std::optional<std::string> app;
    bool vietnamese;
  };
  const Case cases[] = {
      {"code", false},                     // excluded, whatever app_modes says
      {R"(C:\Apps\code.exe)", false},       // in any form the id rules accept
      {"terminal", false},
      {"kate", false},                     // app_modes
      {"gedit", true},                     // app_modes before the profile
      {"notes", false},                    // the profile
      {"firefox", true},                   // default_vietnamese
      {std::nullopt, false},               // the empty id has an app_modes entry
  };
  // Each case opens a new session, so no earlier focus or toggle affects it.
  for (const Case& c : cases) {
    open(PRE, patch);
    if (c.app) {
      run("<@focus=" + *c.app + ">");
    } else {
      // A focus with no application gives the empty id, which the patch maps to false in
      // app_modes.
      run("<@focus>");
    }
    EXPECT_EQ(session->vietnamese, c.vietnamese) << c.app.value_or("(none)");
  }
  open(PRE, R"({"default_vietnamese":false})");
  // Even without a focus event, the new session is not in Vietnamese mode.
  EXPECT_FALSE(session->vietnamese);  // creation runs a focus change
}

TEST_F(Session, CreationResolvesTheReportedApplication) {
  // Set before open, so the focus change run at creation sees it and applies the "terminal"
  // profile.
  host.app = "org.gnome.Terminal";
  open(PRE, R"({"app_profiles":{"terminal":{"input_method":"vni"}}})");
  // im() returns a reference to a rule table, so the addresses show which table is active.
  EXPECT_EQ(&session->im(), &zvn_core::rules::VNI);
}

// Each toggle flips the mode, records it in app_modes under the resolved id "terminal", and saves
// the config through the host once.
TEST_F(Session, ToggleRecordsTheModeForTheApplication) {
  open(PRE);
  host.app = "org.gnome.Terminal";
  run("<@toggle>");
  EXPECT_FALSE(session->vietnamese);
  EXPECT_EQ(host.saves, 1);
  ASSERT_EQ(host.stored.app_modes.count("terminal"), 1u);
  EXPECT_FALSE(host.stored.app_modes.at("terminal"));
  EXPECT_EQ(session->config.app_modes.at("terminal"), false);
  run("<@toggle>");
  EXPECT_EQ(host.saves, 2);
  EXPECT_TRUE(host.stored.app_modes.at("terminal"));
  // The next focus on that application restores the recorded state.
  run("<@toggle>");
  run("<@focus=firefox>");
  EXPECT_TRUE(session->vietnamese);
  run("<@focus=org.gnome.Terminal>");
  EXPECT_FALSE(session->vietnamese);

  // With no application reported, a toggle still flips the mode but records nothing and does not
  // save.
  open(PRE);
  host.app.reset();
  host.saves = 0;
  run("<@toggle>");
  EXPECT_FALSE(session->vietnamese);
  EXPECT_EQ(host.saves, 0);
  EXPECT_TRUE(session->config.app_modes.empty());
}

// A reload takes the stored config at once (the macro appears), but the active profile keeps its
// old input method until the next focus.
TEST_F(Session, ReloadKeepsTheProfileUntilTheNextFocus) {
  open(PRE, R"({"app_profiles":{"ed":{"input_method":"vni"}}})");
  run("<@focus=ed>");
  ASSERT_EQ(&session->im(), &zvn_core::rules::VNI);
  host.stored.app_profiles["ed"].input_method = "viqr";
  host.stored.macros["btw"] = "by the way";
  run("<@reload>");
  EXPECT_EQ(session->config.macros.size(), 1u);
  EXPECT_EQ(&session->im(), &zvn_core::rules::VNI);
  run("<@focus=ed>");
  EXPECT_EQ(&session->im(), &zvn_core::rules::VIQR);
}

TEST_F(Session, FlushForgetsEverythingOfTheWord) {
  // macro_in_off_mode lets the later off-mode typing use the macro, so the flush of off_buffer can
  // be checked.
  open(REP, R"({"macros":{"btw":"by the way"},"macro_in_off_mode":true})");
  type("btw ");
  type("vieetj");
  // Makes sure there is word state to clear, so the checks after the flush are not trivially true.
  ASSERT_TRUE(session->last_expansion || session->last_word || !session->history.empty());
  run("<@flush>");
  EXPECT_TRUE(session->keys.empty());
  EXPECT_FALSE(session->last_word.has_value());
  EXPECT_FALSE(session->last_expansion.has_value());
  EXPECT_TRUE(session->history.empty());
  // Switches to off mode, where typed keys collect in off_buffer.
  run("<@toggle>");
  type("bt");
  run("<@flush>");
  EXPECT_TRUE(session->off_buffer.empty());
  EXPECT_EQ(type("w "), "P");  // the flushed "bt" is not part of the key
}

// A cursor move clears both the pending capital and surround_ok, and a later focus does not set
// surround_ok again.
TEST_F(Session, CursorMoveClearsCapitalisation) {
  open(PRE, R"({"auto_capitalize":true})");
  type("a. ");
  ASSERT_TRUE(session->cap_next);
  run("<@cursor>");
  EXPECT_FALSE(session->cap_next);
  EXPECT_FALSE(session->surround_ok);
  run("<@focus=kate>");
  EXPECT_FALSE(session->surround_ok);  // nothing sets it again
}

}  // namespace
