// The road of a key: key names, field kinds, shortcuts and navigation,
// keys while Vietnamese is off (macros typed off), and the output form.
#include "session_host.h"

namespace {

using namespace zvn_session_test;
using zvn_engine::ports::UnicodeForm;

// Each row of ROAD runs as its own test: the session is opened with the row's mode and patch, then
// its steps run.
class Road : public Scripted {};
TEST_P(Road, Script) { run_script(); }

// Only the off-mode scripts use it, and each toggles Vietnamese off first. In them an expansion
// replaces the three typed letters.
constexpr const char* BTW_OFF = R"({"macros":{"btw":"by the way"},"macro_in_off_mode":true})";

// Expected actions use describe's compact form; for example "R+|by the way|3" deletes the three
// letters "btw", inserts the expansion and then lets the key itself through.
const Script ROAD[] = {
    {"field_kind_2_passes_everything", PRE, "{}",
     {{"<@kind=2>", "P"}, {"v", "P"}, {"a", "P"}, {"a", "P"}, {"<Backspace>", "P"}, {" ", "P"},
      {"<Enter>", "P"}, {"<@toggle>", "P"}, {"aa", "P"}}},
    {"field_kind_3_keeps_off_mode_buffer_untouched", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"<@kind=3>", "P"}, {"btw", "P"}, {" ", "P"}}},
    {"modifier_alone_keeps_the_word_preedit", PRE, "{}",
     {{"vieetj", "E|việt|4"}, {"<Shift>", "P"}, {"<CapsLock>", "P"}, {"<Up>", "C+|việt"}, {"a", "E|a|1"}}},
    {"navigation_commits_with_pass_key_preedit", PRE, "{}",
     {{"vieetj", "*"}, {"<Tab>", "C+|việt"}, {"vieetj", "*"}, {"<PageDown>", "C+|việt"}, {"<Delete>", "P"}}},
    {"modifier_flag_commits_like_navigation", PRE, "{}",
     {{"vieetj", "*"}, {"<^c>", "C+|việt"}, {"<^c>", "P"}}},
    {"replace_mode_navigation_and_shortcut_pass", REP, "{}",
     {{"vieetj", "*"}, {"<Up>", "P"}, {"s", "P"}, {"<^v>", "P"}, {"a", "P"}}},
    // Left goes over the word's last letter, which the session typed: the
    // next key takes back what stands before the caret.
    {"left_then_a_tone_takes_back_what_stands_before_the_caret", REP, "{}",
     {{"vieetj", "*"}, {"<Left>", "P"}, {"s", "R|ế|1"}}},
    {"backspace_with_modifier_commits", PRE, "{}", {{"vieetj", "*"}, {"<^Backspace>", "C+|việt"}}},
    {"other_key_commits_and_passes", PRE, "{}",
     {{"vieetj", "*"}, {"<F5>", "C+|việt"}, {"<>", "P"}, {"<enter>", "P"}}},
    {"tab_character_ends_word_like_a_space", PRE, "{}", {{"vieetj", "*"}, {"\t", "C|việt\t"}}},
    {"tab_key_commits_and_passes", PRE, "{}", {{"vieetj", "*"}, {"<Tab>", "C+|việt"}}},
    {"off_macro_at_space_replace", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"b", "P"}, {"t", "P"}, {"w", "P"}, {" ", "R+|by the way|3"}}},
    {"off_macro_at_backspace_consumes_it", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"btw", "P"}, {"<Backspace>", "R|by the way|3"}}},
    {"off_macro_at_enter_and_escape", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"btw", "P"}, {"<Enter>", "R+|by the way|3"}, {"btw", "P"},
      {"<Escape>", "R|by the way|3"}, {"btw", "P"}, {"<F1>", "R|by the way|3"}}},
    {"off_macro_case_follows_typed", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"BTW", "P"}, {".", "R+|BY THE WAY|3"}, {" ", "P"}, {"Btw", "P"},
      {",", "R+|By the way|3"}}},
    {"off_macro_preedit_passes_and_empties", PRE, BTW_OFF,
     {{"<@toggle>", "P"}, {"btw", "P"}, {" ", "P"}, {" ", "P"}}},
    {"off_macro_needs_off_mode_option", REP, R"({"macros":{"btw":"by the way"}})",
     {{"<@toggle>", "P"}, {"btw", "P"}, {" ", "P"}}},
    {"off_macro_not_in_field_kind_4", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"<@kind=4>", "P"}, {"btw", "P"}, {" ", "P"}}},
    {"off_buffer_emptied_by_navigation_and_shortcut_kept_by_modifier_alone", REP, BTW_OFF,
     {{"<@toggle>", "P"}, {"bt", "P"}, {"<Left>", "P"}, {"w", "P"}, {" ", "P"}, {"btw", "P"}, {"<^x>", "P"},
      {" ", "P"}, {"bt", "P"}, {"<Shift>", "P"}, {"w", "P"}, {" ", "R+|by the way|3"}}},
    {"off_buffer_keeps_letters_of_other_scripts_and_digits", REP,
     R"({"macros":{"αβ2":"alpha beta two"},"macro_in_off_mode":true})",
     {{"<@toggle>", "P"}, {"αβ2", "P"}, {" ", "R+|alpha beta two|3"}}},
    {"off_run_must_be_the_whole_key", REP, BTW_OFF, {{"<@toggle>", "P"}, {"xbtw", "P"}, {" ", "P"}}},
    {"off_empty_buffer_passes", REP, BTW_OFF, {{"<@toggle>", "P"}, {" ", "P"}, {"<Backspace>", "P"}}},
    {"off_macro_of_24_letters_expands", REP,
     R"({"macros":{"abcdefghijklmnopqrstuvwx":"alphabet"},"macro_in_off_mode":true})",
     {{"<@toggle>", "P"}, {"abcdefghijklmnopqrstuvwx", "P"}, {" ", "R+|alphabet|24"}}},
    // 25 letters: the buffer kept only the first 24, which are not what
    // stands before the caret; nothing may be replaced.
    {"off_overflowed_run_expands_nothing", REP,
     R"({"macros":{"abcdefghijklmnopqrstuvwx":"alphabet","bcdefghijklmnopqrstuvwxy":"shifted"},"macro_in_off_mode":true})",
     {{"<@toggle>", "P"}, {"abcdefghijklmnopqrstuvwxy", "P"}, {" ", "P"}, {"abcdefghijklmnopqrstuvwx", "P"},
      {" ", "R+|alphabet|24"}}},
};

// script_name turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(Session, Road, ::testing::ValuesIn(ROAD), script_name);

// One decoded character becomes a character key, and an invalid byte or a truncated sequence
// becomes one U+FFFD. Two invalid bytes are two characters and so parse as Other, like any unknown
// name. Names match only exactly, with no change of case, trailing space or NUL. Several modifier
// names all give Modifier, but "Ctrl" does not.
TEST(KeyParse, NamesAndCharacters) {
  struct Case {
    std::string_view name;
    Key expected;
  };
  // Explicit lengths keep the embedded NULs: "\0" alone would be an empty view, and "Tab\0" would
  // read as Tab.
  const Case cases[] = {
      {"a", Key::character(U'a')},
      {" ", Key::character(U' ')},
      {"ệ", Key::character(U'ệ')},
      {"😀", Key::character(U'\U0001F600')},
      {std::string_view("\0", 1), Key::character(U'\0')},
      {"\xFF", Key::character(U'\uFFFD')},
      {"\xE1\xBB", Key::character(U'\uFFFD')},  // one truncated character: one U+FFFD
      {"\xFF\xFF", Key::named(Key::Other)},
      {"Backspace", Key::named(Key::Backspace)},
      {"Enter", Key::named(Key::Enter)},
      {"Escape", Key::named(Key::Escape)},
      {"Tab", Key::named(Key::Tab)},
      {"Left", Key::named(Key::Left)},
      {"Right", Key::named(Key::Right)},
      {"Up", Key::named(Key::Up)},
      {"Down", Key::named(Key::Down)},
      {"Home", Key::named(Key::Home)},
      {"End", Key::named(Key::End)},
      {"Delete", Key::named(Key::Delete)},
      {"PageUp", Key::named(Key::PageUp)},
      {"PageDown", Key::named(Key::PageDown)},
      {"Fn", Key::named(Key::Modifier)},
      {"Alt", Key::named(Key::Modifier)},
      {"Meta", Key::named(Key::Modifier)},
      {"Shift", Key::named(Key::Modifier)},
      {"Super", Key::named(Key::Modifier)},
      {"Option", Key::named(Key::Modifier)},
      {"Control", Key::named(Key::Modifier)},
      {"Command", Key::named(Key::Modifier)},
      {"CapsLock", Key::named(Key::Modifier)},
      {"", Key::named(Key::Other)},
      {"enter", Key::named(Key::Other)},
      {"Ctrl", Key::named(Key::Other)},
      {"Tab ", Key::named(Key::Other)},
      {"F12", Key::named(Key::Other)},
      {std::string_view("Tab\0", 4), Key::named(Key::Other)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Key::parse(c.name), c.expected) << "name: " << c.name;
  }
  // These match the scripts above: Tab and PageDown commit a word as navigation, while a lone
  // modifier keeps it.
  EXPECT_TRUE(Key::named(Key::Tab).is_navigation());
  EXPECT_TRUE(Key::named(Key::PageDown).is_navigation());
  EXPECT_FALSE(Key::named(Key::Modifier).is_navigation());
  EXPECT_FALSE(Key::named(Key::Escape).is_navigation());
}

// Keys on the shortcut road end the word: the caret may have moved or the
// application changed the text, so the history goes with it and a macro
// spanning several words cannot reach into text that is no longer there.
TEST_F(Session, ShortcutsAndNavigationEmptyTheHistory) {
  // A two-word macro can only expand if the history still holds "cam " when "on " is typed.
  const char* patch = R"({"macros":{"cam on":"cảm ơn"}})";
  // One breaker of each kind (navigation, a shortcut with a modifier, an unknown key); the session
  // is reopened for each, so each starts with an empty history.
  for (const char* breaker : {"<Left>", "<^z>", "<F5>"}) {
    open(REP, patch);
    type("cam ");
    // The history holds the words as typed.
    ASSERT_EQ(session->history, "cam ");
    EXPECT_EQ(run(breaker), "P") << breaker;
    EXPECT_EQ(session->history, "") << breaker;
    type("on");
    // Since the history was emptied, "on " alone matches no macro and the space just passes.
    EXPECT_EQ(type(" "), "P") << "after " << breaker << " the macro must not reach back";
  }
  // Without a break the same typing expands.
  open(REP, patch);
  // The expansion deletes the six characters of "cam on" and lets the space through.
  EXPECT_EQ(type("cam on "), "R+|cảm ơn|6");
}

// An unknown key keeps both the pending capital and the last word, while navigation drops each.
TEST_F(Session, OtherKeyKeepsCapitalisationAndLastWordNavigationDropsThem) {
  open(REP, R"({"auto_capitalize":true})");
  // With auto_capitalize, a full stop and a space arm the next capital.
  type("a. ");
  ASSERT_TRUE(session->cap_next);
  run("<F5>");
  EXPECT_TRUE(session->cap_next);
  run("<Left>");
  EXPECT_FALSE(session->cap_next);

  open(REP);
  // The comma ends the word and keeps it as last_word.
  type("vieetj,");
  ASSERT_TRUE(session->last_word.has_value());
  run("<F5>");
  EXPECT_TRUE(session->last_word.has_value());
  run("<Up>");
  EXPECT_FALSE(session->last_word.has_value());
}

// The replacement keeps the shared leading "b": "btw" becomes "by the way" by deleting 2
// characters and inserting "y the way".
TEST_F(Session, BackspaceWithModifierKeepsPendingMacroUndo) {
  open(REP, R"({"macros":{"btw":"by the way"}})");
  ASSERT_EQ(type("btw "), "R+|y the way|2");
  ASSERT_TRUE(session->last_expansion.has_value());
  // This is what the document would show after the expansion and its space.
  host.before = "by the way ";
  EXPECT_EQ(run("<^Backspace>"), "P");
  EXPECT_TRUE(session->last_expansion.has_value());
  // The shortcut changed the text before the expansion, not the expansion.
  host.before = "so by the way ";
  // Backspace undoes the expansion by deleting the 11 characters of "by the way " and restoring
  // "btw ".
  EXPECT_EQ(run("<Backspace>"), "R|btw |11");
}

// The field kind is set directly, without the set_field_kind event, and the keys pass through
// while the buffered word stays untouched.
TEST_F(Session, FieldKindOffKeepsTheWordInProgress) {
  open(PRE);
  type("vie");
  session->field_kind = 2;  // as a host could leave it between events
  EXPECT_EQ(type("s"), "P");
  EXPECT_EQ(run("<Backspace>"), "P");
  EXPECT_EQ(session->display(), "vie");
  EXPECT_EQ(zvn_text::encode_utf8(session->keys), "vie");
}

TEST_F(Session, OutputFormAppliesToEveryShownText) {
  open(PRE, R"({"unicode_form":"NFD"})");
  const std::string nfd_viet = zvn_text::nfd("việt");
  // The preedit text is in NFD, and the caret stands at its end, counted in NFD characters.
  EXPECT_EQ(type("vieetj"), "E|" + nfd_viet + "|" + std::to_string(zvn_text::char_count(nfd_viet)));
  EXPECT_EQ(session->display(), nfd_viet);
  EXPECT_EQ(session->shown_text, "việt");  // kept as computed
  EXPECT_EQ(type(" "), "C|" + nfd_viet + " ");
  // The history records the text in the output form.
  EXPECT_EQ(session->history, nfd_viet + " ");

  // Converts to the chosen form either way; text with nothing to decompose stays as it is.
  EXPECT_EQ(ImeSession::out(UnicodeForm::NFC, zvn_text::nfd("Đường")), "Đường");
  EXPECT_EQ(ImeSession::out(UnicodeForm::NFD, "Đường"), zvn_text::nfd("Đường"));
  EXPECT_EQ(ImeSession::out(UnicodeForm::NFD, "ascii only"), "ascii only");
}

}  // namespace
