// Session life, key and event exports, and the action record, as a host
// sees them through zorvane.h.
#include <string>
#include <vector>

#include "host.h"

using namespace zvn_host;

namespace {

// ---- Creation ---------------------------------------------------------------------------

TEST(SessionNew, ConfigurationTextAndOutputMode) {
  // One configuration text and output mode for zvn_session_new, whether a session must come back,
  // and the action the new session must give for the key "a".
  struct Row {
    const char* json;
    std::int32_t mode;
    bool created;
    Act first_key;  // the answer to "a"
  };
  // A null text reads as the default configuration. Mode 1 passes "a" through, while 0, 2 and -1
  // all give a preedit. Whitespace after the object is accepted, but the session is refused for an
  // empty text, anything after the object, a non-object, a null or wrongly typed value, a repeated
  // key, or the value "NEW". An unknown key is ignored.
  const Row rows[] = {
      {nullptr, 0, true, Act::preedit("a", 1)},
      {nullptr, 1, true, Act::pass()},  // replace mode: the key itself is the only change
      {nullptr, 2, true, Act::preedit("a", 1)},
      {nullptr, -1, true, Act::preedit("a", 1)},
      {"{}", 1, true, Act::pass()},
      {"{} \t\r\n", 0, true, Act::preedit("a", 1)},
      {"", 0, false, {}},
      {"{}x", 0, false, {}},
      {"{} {}", 0, false, {}},
      {"[]", 0, false, {}},
      {"not json", 0, false, {}},
      {R"({"spell_check":null})", 0, false, {}},
      {R"({"spell_check":"yes"})", 0, false, {}},
      {R"({"spell_check":true,"spell_check":false})", 0, false, {}},
      {R"({"tone_style":"NEW"})", 0, false, {}},
      {R"({"unknown_key":[1,2,3]})", 0, true, Act::preedit("a", 1)},
  };
  for (const Row& row : rows) {
    // A null text is labelled "NULL" in the failure output.
    SCOPED_TRACE(row.json ? row.json : "NULL");
    Session s = new_session(row.json, row.mode);
    // ASSERT ends the whole test at the first row whose creation outcome is wrong, so key() never
    // runs on a missing session.
    ASSERT_EQ(s != nullptr, row.created);
    if (s) {
      EXPECT_EQ(key(s.get(), "a"), row.first_key);
    }
  }
}

TEST(SessionNew, DeepHugeAndIllFormedConfigurationsAreRefusedOrReadSafely) {
  // Nesting this deep, at the top level or 5000 levels inside a member, must give no session.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(zvn_session_new(deep.c_str(), 0), nullptr);
  const std::string deep_member = R"({"macros":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_EQ(zvn_session_new(deep_member.c_str(), 0), nullptr);

  std::string many_macros = R"({"macros":{)";
  // Builds "k0":"v","k1":"v",… with a comma before every key except the first: a wide but flat
  // object of 20000 members must still load.
  for (int i = 0; i < 20000; ++i) many_macros += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
  many_macros += "}}";
  EXPECT_NE(Session(zvn_session_new(many_macros.c_str(), 0)), nullptr);

  // An ill-formed byte reads as U+FFFD wherever it stands.
  Session s = preedit_session("{\"input_method\":\"te\xFFlex\"}");
  ASSERT_NE(s, nullptr);
  // zvn_config_json writes the configuration back out: the 0xFF byte in the value comes back as EF
  // BF BD, the UTF-8 encoding of U+FFFD.
  EXPECT_NE(std::string(zvn_config_json(s.get())).find("\"input_method\":\"te\xEF\xBF\xBDlex\""), std::string::npos);
}

// ---- The road of a key -----------------------------------------------------------------

TEST(ProcessKey, TelexWordInBothModes) {
  Session pre = preedit_session();
  // One expected action per key of "vieetj". The second "e" makes ê, and "j" puts the dot below on
  // it once the t is there. Each count equals the number of characters shown, for example 3 for
  // "viê".
  const std::vector<Act> preedit_steps = {
      Act::preedit("v", 1), Act::preedit("vi", 2), Act::preedit("vie", 3),
      Act::preedit("viê", 3), Act::preedit("viêt", 4), Act::preedit("việt", 4),
  };
  for (std::size_t i = 0; i < preedit_steps.size(); ++i) {
    SCOPED_TRACE(i);
    // One character of the literal is sent as the key name.
    EXPECT_EQ(key(pre.get(), std::string(1, "vieetj"[i]).c_str()), preedit_steps[i]);
  }
  EXPECT_EQ(display(pre.get()), "việt");
  // The space becomes part of the committed text, with count 0, and the preedit area empties.
  EXPECT_EQ(key(pre.get(), " "), Act::commit("việt ", 0));
  EXPECT_EQ(display(pre.get()), "");

  Session rep = replace_session();
  EXPECT_EQ(key(rep.get(), "a"), Act::pass());
  // The first "a" went into the application as typed. The second replaces it with "â" after
  // deleting one unit.
  EXPECT_EQ(key(rep.get(), "a"), Act::replace("â", 1, 0));
  EXPECT_EQ(display(rep.get()), "â");
}

TEST(ProcessKey, NamedKeysAndModifiers) {
  Session s = preedit_session();
  type(s.get(), "vieetj");
  EXPECT_EQ(key(s.get(), "Shift"), Act::pass());
  EXPECT_EQ(display(s.get()), "việt");
  // Left commits the word without adding any text, with a count of 1, where the space above, which
  // is included in the text, gave 0.
  EXPECT_EQ(key(s.get(), "Left"), Act::commit("việt", 1));
  type(s.get(), " vieetj");
  // A letter with the first flag set commits the word as a named key does. With only the last flag
  // set and no word, the key passes.
  EXPECT_EQ(key(s.get(), "c", true), Act::commit("việt", 1));
  EXPECT_EQ(act(zvn_process_key(s.get(), "x", false, false, true)), Act::pass());
  // Names are whole and case-sensitive; anything else is another key.
  type(s.get(), "vieetj");
  // Lowercase "enter" is not the Enter name, yet as another key it still ends the word.
  EXPECT_EQ(key(s.get(), "enter"), Act::commit("việt", 1));
  EXPECT_EQ(key(s.get(), ""), Act::pass());
  EXPECT_EQ(key(s.get(), "\xFF"), Act::pass());  // one ill-formed byte: U+FFFD, a separator
}

TEST(ProcessKey, NullKeyNameGivesTheZeroAction) {
  Session s = preedit_session();
  type(s.get(), "vie");
  // The action has kind zero, and the word in the preedit is kept.
  EXPECT_EQ(act(zvn_process_key(s.get(), nullptr, false, false, false)), Act::pass());
  EXPECT_EQ(display(s.get()), "vie");
}

TEST(ProcessChar, OnlyScalarValuesReachTheEngine) {
  Session s = preedit_session();
  type(s.get(), "vi");
  for (const std::uint32_t bad : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    // Each value is refused before the engine, and the word "vi" is left as it was.
    EXPECT_EQ(act(zvn_process_char(s.get(), bad, false, false, false)), Act::pass());
    EXPECT_EQ(display(s.get()), "vi");
  }
  EXPECT_EQ(act(zvn_process_char(s.get(), U'a', false, false, false)), Act::preedit("via", 3));
  // A character above U+FFFF is processed: it ends the word like any separator.
  EXPECT_EQ(act(zvn_process_char(s.get(), 0x1F600, false, false, false)), Act::commit("via\U0001F600", 0));
}

// ---- Counting in UTF-16 -------------------------------------------------------------------

// Vietnamese off, macros typed in off mode, replace mode: the expansion
// deletes the run the session let through, whatever text before the caret
// the host gave (late, stale or none).
const char* const OFF_MODE_MACROS =
    R"({"default_vietnamese":false,"macro_in_off_mode":true,"macros":{"xy":"XY!","btw":"by the way"}})";

TEST(ToC, DeletionCountsTheTextTheSessionRemoves) {
  Session s = replace_session(OFF_MODE_MACROS);
  // "default_vietnamese":false starts the session with Vietnamese off.
  ASSERT_FALSE(zvn_is_enabled(s.get()));

  // A text before the caret that does not show the run is not read.
  zvn_set_surrounding_text(s.get(), "ab\U0001F600");
  EXPECT_EQ(type(s.get(), "xy"), Act::pass());
  // Two units are deleted for the "xy" the session let through, not for any of the text that was
  // given.
  EXPECT_EQ(key(s.get(), " "), Act::replace("XY!", 2, 1));

  // No text at all: the three letters the application inserted.
  zvn_set_surrounding_text(s.get(), nullptr);
  EXPECT_EQ(type(s.get(), "btw"), Act::pass());
  EXPECT_EQ(key(s.get(), "Enter"), Act::replace("by the way", 3, 1));
  type(s.get(), "xy");
  // Escape ends the expansion with 0 as the last value, where space and Enter give 1.
  EXPECT_EQ(key(s.get(), "Escape"), Act::replace("XY!", 2, 0));
}

TEST(ToC, DeletionOfACharacterAboveUffffCountsTwoUnits) {
  // Taken back from the document: the word's own units.
  Session s = replace_session();
  zvn_set_surrounding_text(s.get(), "ab\U0001F600 Hà");
  // "f" on "Hà" takes its tone back off: one unit, the à, is deleted and "af" is written, giving
  // "Haf" without touching the emoji before it.
  EXPECT_EQ(key(s.get(), "f"), Act::replace("af", 1, 0));
  // A macro over two words deletes the character above U+FFFF whole.
  Session m = replace_session(R"({"macros":{"\ud83d\ude00 ok":"great"}})");
  EXPECT_EQ(act(zvn_process_char(m.get(), 0x1F600, false, false, false)), Act::pass());
  type(m.get(), " ok");
  // Five units are deleted: two for the emoji, one for the space and two for "ok".
  EXPECT_EQ(key(m.get(), " "), Act::replace("great", 5, 1));
}

TEST(ToC, MacroSpanningWordsDeletesEveryCharacterOfItsKey) {
  // The deletion reaches back past the word shown ("on") into "cam ".
  Session s = replace_session(R"({"macros":{"cam on":"cảm ơn"}})");
  type(s.get(), "cam on");
  // Six units are deleted, one for each character of "cam on".
  EXPECT_EQ(key(s.get(), " "), Act::replace("cảm ơn", 6, 1));
}

TEST(ToC, CommittedTextReachesTheHostWithoutU0000) {
  Session s = preedit_session(R"({"macros":{"ha":"H\u0000N"}})");
  type(s.get(), "ha");
  const ZvnAction a = zvn_process_key(s.get(), " ", false, false, false);
  ASSERT_EQ(a.kind, ZVN_ACTION_COMMIT);
  // The U+0000 in the macro value is dropped; as a C string the text would otherwise end after
  // "H".
  EXPECT_STREQ(a.text, "HN ");
}

// ---- Slots -------------------------------------------------------------------------------

TEST(Slots, PassLeavesTheActionTextValid) {
  Session s = preedit_session();
  const ZvnAction preedit = zvn_process_key(s.get(), "a", false, false, false);
  ASSERT_STREQ(preedit.text, "a");
  EXPECT_EQ(key(s.get(), "Shift"), Act::pass());
  EXPECT_EQ(key(s.get(), "Control"), Act::pass());
  // The text of an earlier action still reads "a" after two pass actions, so a pass leaves the
  // action text as it was.
  EXPECT_STREQ(preedit.text, "a");
}

TEST(Slots, EmptyActionTextIsAnEmptyStringNotNull) {
  Session s = replace_session();
  type(s.get(), "a");
  const ZvnAction a = zvn_process_key(s.get(), "Backspace", false, false, false);
  // Backspace after "a" in replace mode deletes one unit and writes nothing.
  EXPECT_EQ(act(a), Act::replace("", 1, 0));
  ASSERT_NE(a.text, nullptr);
}

TEST(Slots, DisplayTextIsItsOwnSlot) {
  Session s = preedit_session(R"({"unicode_form":"NFD"})");
  EXPECT_EQ(key(s.get(), "a"), Act::preedit("a", 1));
  const char* shown = zvn_display_text(s.get());
  EXPECT_STREQ(shown, "a");
  EXPECT_EQ(act(zvn_process_key(s.get(), "s", false, false, false)), Act::preedit("a\xCC\x81", 2));
  // The pointer from zvn_display_text is unchanged by the key, so the display text and the action
  // text are kept in separate slots.
  EXPECT_STREQ(shown, "a");  // keys write the action slot only
  EXPECT_EQ(display(s.get()), "a\xCC\x81");  // NFD: a and the combining acute accent
}

// ---- Events ---------------------------------------------------------------------------------

TEST(Events, EachEndsThePreeditWordWithACommit) {
  struct Row {
    const char* name;
    // Lambdas without captures convert to these plain function pointers.
    ZvnAction (*event)(ZvnSession*);
  };
  const Row rows[] = {
      {"flush", zvn_flush},
      {"cursor moved", zvn_cursor_moved},
      {"focus changed", [](ZvnSession* s) { return zvn_focus_changed(s, "firefox"); }},
      {"toggle", zvn_toggle_vietnamese},
      {"field kind", [](ZvnSession* s) { return zvn_set_field_kind(s, 4); }},
      {"output mode", [](ZvnSession* s) { return zvn_set_output_mode(s, 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Session pre = preedit_session();
    type(pre.get(), "vieetj");
    // In preedit mode every event commits the word with 0 and empties the preedit.
    EXPECT_EQ(act(row.event(pre.get())), Act::commit("việt", 0));
    EXPECT_EQ(display(pre.get()), "");

    Session rep = replace_session();
    type(rep.get(), "vieetj");
    // In replace mode the same events commit nothing and pass, and the session keeps no word.
    EXPECT_EQ(act(row.event(rep.get())), Act::pass());
    EXPECT_EQ(display(rep.get()), "");
  }
}

TEST(Events, OutputModeAndFieldKindValues) {
  Session s = preedit_session();
  zvn_set_output_mode(s.get(), 1);
  EXPECT_EQ(type(s.get(), "a"), Act::pass());  // replace mode
  zvn_set_output_mode(s.get(), 2);
  EXPECT_EQ(type(s.get(), " a"), Act::preedit("a", 1));

  zvn_set_field_kind(s.get(), 2);  // the engine is off in this field
  EXPECT_EQ(type(s.get(), "a"), Act::pass());
  // Kind 7 and 0xFFFFFFFF both act as kind 0.
  zvn_set_field_kind(s.get(), 7);  // as 0
  EXPECT_EQ(type(s.get(), "a"), Act::preedit("a", 1));
  zvn_set_field_kind(s.get(), 0xFFFFFFFF);
  EXPECT_EQ(type(s.get(), "a"), Act::preedit("a", 1));
}

TEST(Events, ResetDropsTheWordWithoutOutput) {
  Session s = preedit_session();
  type(s.get(), "vieetj");
  zvn_reset(s.get());
  EXPECT_EQ(display(s.get()), "");
  // After reset, a flush has nothing to commit.
  EXPECT_EQ(zvn_flush(s.get()).kind, ZVN_ACTION_PASS);
}

TEST(Events, FocusDecidesVietnameseAndToggleIsRememberedPerApplication) {
  Session s = preedit_session(R"({"excluded_apps":["/usr/bin/Tetris.exe"]})");
  EXPECT_TRUE(zvn_is_enabled(s.get()));
  // The entry, written as a path with an extension and capitals, still matches the name "tetris".
  zvn_focus_changed(s.get(), "tetris");
  EXPECT_FALSE(zvn_is_enabled(s.get()));
  EXPECT_EQ(type(s.get(), "a"), Act::pass());

  zvn_focus_changed(s.get(), "org.gnome.Terminal");
  EXPECT_TRUE(zvn_is_enabled(s.get()));
  zvn_toggle_vietnamese(s.get());
  EXPECT_FALSE(zvn_is_enabled(s.get()));
  // A toggle while an application has focus stores its mode: the version becomes 1 and the JSON
  // gains "app_modes" under the name "terminal".
  EXPECT_EQ(zvn_config_version(s.get()), 1u);
  EXPECT_NE(std::string(zvn_config_json(s.get())).find(R"("app_modes":{"terminal":false})"), std::string::npos);

  // Back to the terminal after another application: the stored mode holds.
  zvn_focus_changed(s.get(), "firefox");
  EXPECT_TRUE(zvn_is_enabled(s.get()));
  zvn_focus_changed(s.get(), "org.gnome.Terminal");
  EXPECT_FALSE(zvn_is_enabled(s.get()));

  // No application: the toggle flips the mode but stores nothing.
  zvn_focus_changed(s.get(), nullptr);
  zvn_toggle_vietnamese(s.get());
  // The version stays 1.
  EXPECT_EQ(zvn_config_version(s.get()), 1u);
}

// ---- NULL everywhere --------------------------------------------------------------------

TEST(NullArguments, EveryExportGivesItsNeutralResult) {
  ZvnSession* const none = nullptr;
  // Checks every field of the action for zero or null.
  auto is_zero = [](const ZvnAction& a) {
    return a.kind == 0 && a.delete_utf16 == 0 && a.cursor_utf16 == 0 && a.pass_key == 0 && a.text == nullptr;
  };

  zvn_session_free(none);
  zvn_reset(none);
  zvn_set_surrounding_text(none, "x");
  zvn_load_dictionary(none, "a", "b");
  zvn_add_dictionary_words(none, "a", true);
  EXPECT_TRUE(is_zero(zvn_process_key(none, "a", false, false, false)));
  EXPECT_TRUE(is_zero(zvn_process_char(none, 'a', false, false, false)));
  EXPECT_TRUE(is_zero(zvn_flush(none)));
  EXPECT_TRUE(is_zero(zvn_cursor_moved(none)));
  EXPECT_TRUE(is_zero(zvn_focus_changed(none, "x")));
  EXPECT_TRUE(is_zero(zvn_toggle_vietnamese(none)));
  EXPECT_TRUE(is_zero(zvn_set_field_kind(none, 0)));
  EXPECT_TRUE(is_zero(zvn_set_output_mode(none, 1)));
  EXPECT_EQ(zvn_display_text(none), nullptr);
  EXPECT_FALSE(zvn_is_enabled(none));
  EXPECT_EQ(zvn_config_json(none), nullptr);
  EXPECT_FALSE(zvn_set_config_json(none, "{}"));
  ZvnAction untouched{};
  // Sentinel values (kind 77 here, length 99, plan kind 77) show that an output parameter is not
  // written when the call fails.
  untouched.kind = 77;
  EXPECT_FALSE(zvn_apply_config_json(none, "{}", &untouched));
  EXPECT_EQ(untouched.kind, 77u);
  EXPECT_EQ(zvn_config_version(none), 0u);
  EXPECT_EQ(zvn_app_profile_json(none), nullptr);
  EXPECT_EQ(zvn_profile_backspace_delay_ms(none), 0u);
  EXPECT_EQ(zvn_profile_delay_per_char_ms(none), 0u);
  EXPECT_FALSE(zvn_profile_wait_ack(none));
  EXPECT_EQ(zvn_profile_output_mode(none), 0u);
  const std::uint8_t byte = 'a';
  std::size_t length = 99;
  EXPECT_EQ(zvn_charset_decode(none, "tcvn3", "a"), nullptr);
  EXPECT_EQ(zvn_charset_decode_bytes(none, "tcvn3", &byte, 1), nullptr);
  EXPECT_EQ(zvn_charset_encode(none, "tcvn3", "a"), nullptr);
  EXPECT_EQ(zvn_charset_encode_bytes(none, "tcvn3", "a", &length), nullptr);
  EXPECT_EQ(length, 99u);
  const ZvnAction action{};
  ZvnPlan plan{};
  plan.kind = 77;
  // Both planning exports fail with a null session and leave the plan untouched.
  EXPECT_FALSE(zvn_plan_action(none, &action, 0, nullptr, nullptr, 0, 0, false, &plan));
  EXPECT_FALSE(zvn_plan_action_with_fallback(none, &action, 0, nullptr, nullptr, 0, 0, false, 2, &plan));
  EXPECT_EQ(plan.kind, 77u);
  EXPECT_EQ(zvn_char_to_byte_offset(nullptr, 0), 0xFFFFFFFFu);
  EXPECT_EQ(zvn_char_to_utf16_offset(nullptr, 0), 0xFFFFFFFFu);
  EXPECT_EQ(zvn_utf16_to_byte_offset(nullptr, 0), 0xFFFFFFFFu);

  // And with a session, every required pointer left NULL.
  Session s = preedit_session();
  type(s.get(), "vie");
  EXPECT_FALSE(zvn_set_config_json(s.get(), nullptr));
  EXPECT_FALSE(zvn_apply_config_json(s.get(), nullptr, &untouched));
  EXPECT_EQ(zvn_charset_decode(s.get(), nullptr, "a"), nullptr);
  EXPECT_EQ(zvn_charset_decode(s.get(), "tcvn3", nullptr), nullptr);
  EXPECT_EQ(zvn_charset_decode_bytes(s.get(), nullptr, &byte, 1), nullptr);
  EXPECT_EQ(zvn_charset_decode_bytes(s.get(), "tcvn3", nullptr, 0), nullptr);
  EXPECT_EQ(zvn_charset_encode(s.get(), nullptr, "a"), nullptr);
  EXPECT_EQ(zvn_charset_encode_bytes(s.get(), "tcvn3", nullptr, &length), nullptr);
  EXPECT_FALSE(zvn_plan_action(s.get(), nullptr, 0, nullptr, nullptr, 0, 0, false, &plan));
  EXPECT_FALSE(zvn_plan_action(s.get(), &action, 0, nullptr, nullptr, 0, 0, false, nullptr));
  zvn_load_dictionary(s.get(), nullptr, nullptr);
  zvn_add_dictionary_words(s.get(), nullptr, false);
  // The word typed before these calls is still shown.
  EXPECT_EQ(display(s.get()), "vie");  // none of these touched the word
}

TEST(Version, StaticText) {
  EXPECT_STREQ(zvn_version(), "0.1.2");
  // EXPECT_EQ compares the pointers, so each call returns the same static text.
  EXPECT_EQ(zvn_version(), zvn_version());
}

}  // namespace
