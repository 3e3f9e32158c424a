// The word in progress: word characters, the input method and options, the
// automatic capital, smart capitals, the previous word taken back from the
// document, the rule for paths, and how a changed word is shown.
#include "session_host.h"

namespace {

using namespace zvn_session_test;

// Each row of WORD below becomes its own parameterised case; run_script feeds the row's steps to
// the session and compares each reply with the expected string.
class Word : public Scripted {};
TEST_P(Word, Script) { run_script(); }

// In the replies as these rows use them, "R|ệt|2" after "vieet" then "j" means the field held
// "viêt" and its last two characters "êt" give way to "ệt", while "R|V|0" deletes nothing and puts
// the capital in place of the key. "E|viêt|4" shows a preedit four characters long, and "C|a."
// commits text. Steps written "<@...>" set the field kind, the focused app, the text before the
// caret or a caret move before the keys that follow.
const Script WORD[] = {
    {"telex_aa_replace", REP, "{}", {{"a", "P"}, {"a", "R|â|1"}}},
    {"telex_aa_preedit", PRE, "{}", {{"a", "E|a|1"}, {"a", "E|â|1"}}},
    {"telex_viet_replace_each_key", REP, "{}",
     {{"v", "P"}, {"i", "P"}, {"e", "P"}, {"e", "R|ê|1"}, {"t", "P"}, {"j", "R|ệt|2"}}},
    {"telex_viet_preedit_each_key", PRE, "{}",
     {{"v", "E|v|1"}, {"i", "E|vi|2"}, {"e", "E|vie|3"}, {"e", "E|viê|3"}, {"t", "E|viêt|4"}, {"j", "E|việt|4"}}},
    {"auto_capital_after_sentence_end_replace", REP, R"({"auto_capitalize":true})",
     {{"a", "P"}, {".", "P"}, {" ", "P"}, {"v", "R|V|0"}, {"a", "P"}}},
    {"auto_capital_after_sentence_end_preedit", PRE, R"({"auto_capitalize":true})",
     {{"a", "E|a|1"}, {".", "C|a."}, {" ", "P"}, {"v", "E|V|1"}}},
    {"auto_capital_of_an_already_capital_key_passes", REP, R"({"auto_capitalize":true})",
     {{"a. ", "P"}, {"V", "P"}}},
    {"auto_capital_off_by_default", REP, "{}", {{"a. ", "P"}, {"v", "P"}}},
    {"smart_caps_keeps_capitals_as_typed", PRE, R"({"smart_caps":true})",
     {{"H", "E|H|1"}, {"T", "E|HT|2"}, {"<Escape>", "*"}, {"CAF", "E|CAF|3"}}},
    {"without_smart_caps_capitals_compose", PRE, "{}", {{"CAF", "E|CÀ|2"}}},
    {"smart_caps_composing_pairs", REP, R"({"smart_caps":true})",
     {{"D", "P"}, {"D", "R|Đ|1"}, {" ", "*"}, {"D", "P"}, {"d", "R|Đ|1"}, {" ", "*"}, {"OO", "R|Ô|1"}}},
    {"digit_never_starts_a_word_vni", REP, R"({"input_method":"vni"})",
     {{"1", "P"}, {"a", "P"}, {"1", "R|á|1"}}},
    {"digit_never_starts_a_word_preedit", PRE, R"({"input_method":"vni"})", {{"1", "P"}, {"a1", "E|á|1"}}},
    {"digit_ends_a_telex_word", PRE, "{}", {{"a", "E|a|1"}, {"1", "C|a1"}}},
    {"digit_continues_a_word_with_macro_digits", PRE, R"({"macro_digits":true})", {{"a", "*"}, {"1", "E|a1|2"}}},
    {"bracket_key_starts_a_word", REP, R"({"bracket_keys":true})", {{"[", "R|ơ|0"}, {"<Escape>", "R|[|1"}}},
    {"bracket_key_in_field_kind_4_stays_literal", REP, R"({"bracket_keys":true})",
     {{"<@kind=4>", "P"}, {"[", "P"}, {"a", "P"}}},
    {"bracket_key_without_option_is_a_separator", PRE, "{}", {{"[", "P"}, {"a[", "C|a["}}},
    {"method_name_in_other_case_is_telex", PRE, R"({"input_method":"VNI"})", {{"aa", "E|â|1"}, {"<Escape>", "*"}, {"a1", "C|a1"}}},
    {"method_telex_words", PRE, R"({"input_method":"Telex"})", {{"dduowngf", "E|đường|5"}}},
    {"method_vni", PRE, R"({"input_method":"vni"})", {{"d9u7o72ng", "E|đường|5"}}},
    {"method_viqr", PRE, R"({"input_method":"viqr"})", {{"ddu+o+`ng", "E|đường|5"}}},
    {"method_simple_telex_has_no_w_letter", PRE, R"({"input_method":"simple_telex","w_as_u":true})",
     {{"w", "E|w|1"}}},
    {"telex_w_as_u", PRE, R"({"w_as_u":true})", {{"w", "E|ư|1"}}},
    {"telex_w_as_u_off_in_field_kind_4", PRE, R"({"w_as_u":true})", {{"<@kind=4>", "P"}, {"w", "E|w|1"}}},
    {"take_back_word_before_caret_replace", REP, "{}", {{"<@before=xin chao>", "-"}, {"s", "R|áo|2"}}},
    {"take_back_word_before_caret_preedit", PRE, "{}", {{"<@before=xin chao>", "-"}, {"s", "R|áo|2"}, {" ", "R| |0"}}},
    {"take_back_stops_after_cursor_move", REP, "{}",
     {{"<@before=xin chao>", "-"}, {"<@cursor>", "P"}, {"s", "P"}}},
    {"take_back_stops_after_cursor_move_preedit", PRE, "{}",
     {{"<@before=xin chao>", "-"}, {"<@cursor>", "P"}, {"s", "E|s|1"}}},
    {"take_back_needs_the_option", REP, R"({"edit_previous_word":false})", {{"<@before=xin chao>", "-"}, {"s", "P"}}},
    {"take_back_off_by_profile", REP,
     R"({"app_profiles":{"notes":{"edit_previous_word":false}}})",
     {{"<@focus=notes>", "P"}, {"<@before=xin chao>", "-"}, {"s", "P"}}},
    {"take_back_after_a_space_gives_up", REP, "{}", {{"<@before=xin chao >", "-"}, {"s", "P"}}},
    {"take_back_of_13_letters_gives_up", PRE, R"({"spell_check":false})",
     {{"<@before=bcdghklmnpqaa>", "-"}, {"s", "E|s|1"}}},
    {"take_back_of_12_letters_edits_the_document", PRE, R"({"spell_check":false})",
     {{"<@before=bcdghklmnpqa>", "-"}, {"s", "R|s|0"}}},
    {"take_back_of_nfd_word_in_nfc_output_gives_up", REP, "{}", {{"<@before=cha\xcc\x80o>", "-"}, {"s", "P"}}},
    {"take_back_of_nfd_word_in_nfd_output", PRE, R"({"unicode_form":"NFD"})",
     {{"<@before=cha\xcc\x80o>", "-"}, {"s", "R|\xcc\x81o|2"}}},
    {"history_ending_in_slash_keeps_word_as_typed", REP, "{}",
     {{"src/", "*"}, {"a", "P"}, {"a", "P"}, {"s", "P"}, {" ", "P"}, {"aa", "R|â|1"}}},
    {"history_ending_in_at_sign_keeps_word_as_typed", PRE, "{}", {{"me@", "C|me@"}, {"vieetj", "E|vieetj|6"}}},
    {"spelling_check_gives_keys_back", PRE, "{}", {{"case", "E|case|4"}}},
    {"spelling_check_off_composes", PRE, R"({"spell_check":false})", {{"case", "E|cáe|3"}}},
};

// The fourth argument is gtest's name generator, so each generated case is reported under the name
// script_name builds from its row.
INSTANTIATE_TEST_SUITE_P(Session, Word, ::testing::ValuesIn(WORD), script_name);

// Whether a code point counts as a word character depends on the options, the input method and
// whether a word is already in progress, so the test opens three sessions and types into the last
// two.
TEST_F(Session, WordCharacterTest) {
  ImeSession& s = open(PRE, R"({"bracket_keys":true})");
  // Letters, by their single lower-case mapping.
  EXPECT_TRUE(s.is_word_char(U'a'));
  EXPECT_TRUE(s.is_word_char(U'Z'));
  EXPECT_TRUE(s.is_word_char(U'\u212A'));   // KELVIN SIGN lower-cases to k
  EXPECT_FALSE(s.is_word_char(U'\u0130'));  // lower-cases to two characters
  // In an empty session, neither a precomposed letter with a mark nor a lone combining acute
  // counts as a word character.
  EXPECT_FALSE(s.is_word_char(U'é'));
  EXPECT_FALSE(s.is_word_char(U'\u0301'));
  // Bracket keys start a word; digits and Telex tone keys outside letters do not.
  EXPECT_TRUE(s.is_word_char(U'['));
  // Neither a digit nor NUL counts while no word has begun.
  EXPECT_FALSE(s.is_word_char(U'1'));
  EXPECT_FALSE(s.is_word_char(U'\0'));

  // In VNI a digit key only joins a word that a letter has already started: '6' fails before "a"
  // is typed and passes after it, as does '0'.
  ImeSession& vni = open(PRE, R"({"input_method":"vni"})");
  EXPECT_FALSE(vni.is_word_char(U'6'));
  type("a");
  EXPECT_TRUE(vni.is_word_char(U'6'));
  EXPECT_TRUE(vni.is_word_char(U'0'));

  // VIQR treats its mark keys '?' and '(' the same way once "a" is typed, but a digit such as '1'
  // still stays out.
  ImeSession& viqr = open(PRE, R"({"input_method":"viqr"})");
  EXPECT_FALSE(viqr.is_word_char(U'?'));
  type("a");
  EXPECT_TRUE(viqr.is_word_char(U'?'));
  EXPECT_TRUE(viqr.is_word_char(U'('));
  EXPECT_FALSE(viqr.is_word_char(U'1'));
}

// The focused app's profile overrides the top-level config field by field, and fields the profile
// leaves out keep the config's value. A kind-4 field then switches some options off on top of
// that.
TEST_F(Session, MethodAndOptionsFollowProfileThenConfig) {
  ImeSession& s = open(PRE,
                       R"({"input_method":"vni","tone_style":"old","spell_check":false,"w_as_u":true,)"
                       R"("bracket_keys":true,"quick_telex":true,"allow_coda_k":true,)"
                       R"("app_profiles":{"ed":{"input_method":"viqr","tone_style":"new","spell_check":true},)"
                       R"("odd":{"input_method":"VIQR"}}})");
  // im() is compared by address with the rule tables, so the session must hand back the shared
  // table rather than a copy.
  EXPECT_EQ(&s.im(), &zvn_core::rules::VNI);
  auto o = s.opt();
  EXPECT_EQ(o.tone_style, vi_syllable::ToneStyle::Old);
  EXPECT_FALSE(o.spell_check);
  EXPECT_TRUE(o.w_as_u && o.bracket_keys && o.quick_telex && o.allow_coda_k);

  // Focusing "ed" takes VIQR, the new tone style and spell checking from its profile.
  run("<@focus=ed>");
  EXPECT_EQ(&s.im(), &zvn_core::rules::VIQR);
  o = s.opt();
  EXPECT_EQ(o.tone_style, vi_syllable::ToneStyle::New);
  EXPECT_TRUE(o.spell_check);

  // Field kind 4 turns off w_as_u, bracket_keys and quick_telex whatever the config says, yet
  // leaves allow_coda_k on.
  run("<@kind=4>");
  o = s.opt();
  EXPECT_FALSE(o.w_as_u || o.bracket_keys || o.quick_telex);
  EXPECT_TRUE(o.allow_coda_k);

  run("<@focus=odd>");  // a profile's method in another letter case selects Telex
  EXPECT_EQ(&s.im(), &zvn_core::rules::TELEX);
}

// With "xin chao" before the caret, typing "s" takes "chao" back as the word being edited. Its
// four characters count as four keys, the keys become "chaos", and the reply replaces the
// document's last two characters "ao" with "áo".
TEST_F(Session, TakenBackWordIsEditedInTheDocument) {
  open(REP);
  host.before = "xin chao";
  EXPECT_EQ(type("s"), "R|áo|2");
  ASSERT_TRUE(session->committed_word.has_value());
  EXPECT_EQ(session->committed_word->text, "chao");
  EXPECT_EQ(session->committed_word->keys, 4u);
  EXPECT_EQ(zvn_text::encode_utf8(session->keys), "chaos");
  EXPECT_EQ(session->display(), "cháo");
  // Keys that break the word bring back the document's text plus the keys
  // typed after it, never keys it was not typed with.
  EXPECT_EQ(type("k"), "R|aosk|2");
  EXPECT_EQ(session->display(), "chaosk");
}

// With spell checking off, "dd" plus 22 u compose to "đ" and 22 u, 23 characters. The 25th key
// makes the word raw and shows all 25 keys as typed. Later keys extend the raw word, and a space
// commits it together with the space.
TEST_F(Session, TwentyFifthKeyShowsTheWordAsTyped) {
  open(PRE, R"({"spell_check":false})");
  const std::string keys24 = "dd" + std::string(22, 'u');
  EXPECT_EQ(type(keys24), "E|đ" + std::string(22, 'u') + "|23");
  EXPECT_FALSE(session->raw);
  EXPECT_EQ(type("u"), "E|" + keys24 + "u|25");
  EXPECT_TRUE(session->raw);
  EXPECT_EQ(type("s"), "E|" + keys24 + "us|26");
  EXPECT_EQ(type(" "), "C|" + keys24 + "us ");
}

// After "nghie" the composer holds its states. Typing "eng" must leave the data pointer of that
// state vector unchanged, which shows the composer appended to the same storage for the new keys
// instead of building a fresh composition.
TEST_F(Session, ComposerIsExtendedNotRebuiltPerKey) {
  open(REP);
  type("nghie");
  ASSERT_TRUE(session->composer.present());
  const auto* states = session->composer.get().states.data();
  type("eng");
  EXPECT_TRUE(session->composer.holds(session->keys));
  EXPECT_EQ(session->composer.get().states.data(), states);  // same storage, no rebuild
  EXPECT_EQ(session->display(), "nghiêng");
}

}  // namespace
