// Configuration, profile, dictionary and charset exports, as a host sees
// them through zorvane.h.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"

using namespace zvn_host;
using nlohmann::json;

namespace {

// Parses the text zvn_config_json returns as JSON. nlohmann throws if the text is not JSON, and
// that fails the test that called it.
json config_of(ZvnSession* s) { return json::parse(zvn_config_json(s)); }

// ---- Configuration ------------------------------------------------------------------------

TEST(ConfigJson, PatchChangesOnlyItsKeys) {
  Session s = preedit_session();
  json expected = config_of(s.get());
  EXPECT_EQ(expected["spell_check"], true);
  // The full configuration is one object of 22 keys, with spell_check on at the start. Pinning the
  // count makes a key that is added or lost show up here, before the comparisons below.
  EXPECT_EQ(expected.size(), 22u);

  // A patch names only the keys it changes. After spell_check is turned off, the other 21 keys
  // must still equal what was read before, and zvn_config_version still reads 0.
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"spell_check":false})"));
  expected["spell_check"] = false;
  EXPECT_EQ(config_of(s.get()), expected);
  EXPECT_EQ(zvn_config_version(s.get()), 0u);

  // A later equal key wins in a patch.
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"w_as_u":true,"w_as_u":false,"macros":{"ko":"không"}})"));
  // expected keeps its w_as_u untouched. So the equality below holds only if the later false won
  // and false is also the value read at the start. The macros object is replaced whole by the
  // one-entry object.
  expected["macros"] = {{"ko", "không"}};
  EXPECT_EQ(config_of(s.get()), expected);
  // zvn_apply_config_json keeps the same rule with a null action pointer: of "vni" then "viqr" for
  // input_method, "viqr" stays.
  ASSERT_TRUE(zvn_apply_config_json(s.get(), R"({"input_method":"vni","input_method":"viqr"})", nullptr));
  expected["input_method"] = "viqr";
  EXPECT_EQ(config_of(s.get()), expected);
}

// Each refused patch is tried through both entry points. Both must leave the configuration text
// byte for byte as it read after the VNI patch.
TEST(ConfigJson, RefusedPatchesChangeNothing) {
  Session s = preedit_session();
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"input_method":"vni"})"));
  const std::string before = zvn_config_json(s.get());
  // A macros value nested 10000 arrays deep; it is well-formed JSON that the engine must still
  // refuse.
  const std::string deep = R"({"macros":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
  // Refused in turn: a top-level array, text that is not JSON, the empty string, trailing text
  // after an object, a null value, a number where a string is read, a non-string macro, and a
  // non-boolean wait_ack inside an app profile.
  for (const char* patch : {"[]", "not json", "", "{} x", R"({"spell_check":null})", R"({"tone_style":5})",
                            R"({"macros":{"a":1}})", R"({"app_profiles":{"x":{"wait_ack":"yes"}}})", deep.c_str()}) {
    SCOPED_TRACE(patch);
    // The action starts zeroed with kind 77, a value no call here sets. A refused apply must not
    // write it, which the check after the call shows.
    ZvnAction untouched{};
    untouched.kind = 77;
    EXPECT_FALSE(zvn_set_config_json(s.get(), patch));
    EXPECT_FALSE(zvn_apply_config_json(s.get(), patch, &untouched));
    EXPECT_EQ(untouched.kind, 77u);
    EXPECT_EQ(zvn_config_json(s.get()), before);
  }
  // The working configuration is still VNI.
  EXPECT_EQ(type(s.get(), "a6"), Act::preedit("â", 1));
}

// Changing a setting ends the word being typed. Apply hands back the action that ends it, while
// set gives none, though the engine drops the word all the same.
TEST(ConfigJson, ApplyReturnsTheActionThatSetLoses) {
  Session s = preedit_session();
  // With the start session's keys, "vieetj" is held as "việt". The tone_style change then commits
  // it.
  type(s.get(), "vieetj");
  ZvnAction action{};
  ASSERT_TRUE(zvn_apply_config_json(s.get(), R"({"tone_style":"old"})", &action));
  EXPECT_EQ(act(action), Act::commit("việt", 0));

  type(s.get(), "vieetj");
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"tone_style":"new"})"));
  EXPECT_EQ(display(s.get()), "");  // flushed inside the engine all the same

  type(s.get(), "vieetj");
  // Even an empty patch, with no action pointer, leaves nothing on display.
  EXPECT_TRUE(zvn_apply_config_json(s.get(), "{}", nullptr));
  EXPECT_EQ(display(s.get()), "");
}

// Tone placement follows the configuration from the next word: "hoaf" gives "hoà" with the start
// style and "hòa" once tone_style is "old".
TEST(ConfigJson, NewConfigurationTakesEffectForTyping) {
  Session s = preedit_session();
  EXPECT_EQ(type(s.get(), "hoaf"), Act::preedit("hoà", 3));
  // The space ends the first word before the configuration changes, so the second "hoaf" starts a
  // fresh word.
  key(s.get(), " ");
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"tone_style":"old"})"));
  EXPECT_EQ(type(s.get(), "hoaf"), Act::preedit("hòa", 3));
}

// ---- Profile ---------------------------------------------------------------------------------

TEST(Profile, ReadsFollowTheFocusedApplication) {
  // The session starts with one app profile. Its key "slowapp" is matched below by the focus name
  // "SlowApp.exe".
  Session s = preedit_session(
      R"({"app_profiles":{"slowapp":{"output_mode":"replace","backspace_delay_ms":10,"delay_per_char_ms":5,"wait_ack":true}}})");
  // Before any focus change, all 11 fields read as unset: null, zero or false.
  const json unset = {{"output_mode", nullptr},        {"backspace_delay_ms", 0},  {"delay_per_char_ms", 0},
                      {"wait_ack", false},             {"edit_previous_word", nullptr},
                      {"restore_after_space", nullptr}, {"vietnamese", nullptr},    {"input_method", nullptr},
                      {"tone_style", nullptr},         {"spell_check", nullptr},   {"charset", nullptr}};
  EXPECT_EQ(json::parse(zvn_app_profile_json(s.get())), unset);
  EXPECT_EQ(zvn_profile_output_mode(s.get()), 0u);
  EXPECT_FALSE(zvn_profile_wait_ack(s.get()));
  EXPECT_EQ(zvn_profile_backspace_delay_ms(s.get()), 0u);
  EXPECT_EQ(zvn_profile_delay_per_char_ms(s.get()), 0u);

  // This path has no entry in app_profiles, yet it resolves to a profile with output mode 1, a
  // backspace delay of 4 and edit_previous_word false.
  zvn_focus_changed(s.get(), "/usr/lib/firefox/firefox");
  EXPECT_EQ(zvn_profile_output_mode(s.get()), 1u);  // preedit
  EXPECT_EQ(zvn_profile_backspace_delay_ms(s.get()), 4u);
  EXPECT_EQ(json::parse(zvn_app_profile_json(s.get()))["edit_previous_word"], false);

  // The configured entry's four values come back through the accessors: mode 2, wait_ack true,
  // delays 10 and 5.
  zvn_focus_changed(s.get(), "SlowApp.exe");
  EXPECT_EQ(zvn_profile_output_mode(s.get()), 2u);  // replace
  EXPECT_TRUE(zvn_profile_wait_ack(s.get()));
  EXPECT_EQ(zvn_profile_backspace_delay_ms(s.get()), 10u);
  EXPECT_EQ(zvn_profile_delay_per_char_ms(s.get()), 5u);

  // A reload keeps the resolved profile until the next focus change.
  ASSERT_TRUE(zvn_set_config_json(s.get(), R"({"app_profiles":{}})"));
  EXPECT_TRUE(zvn_profile_wait_ack(s.get()));
  zvn_focus_changed(s.get(), "SlowApp.exe");
  EXPECT_FALSE(zvn_profile_wait_ack(s.get()));
}

// The profile text is parsed before zvn_config_json is called, because the two share one slot.
// Each text then shows its own key count, 11 and 22.
TEST(Profile, JsonSlotIsSharedWithTheConfiguration) {
  Session s = preedit_session();
  const char* profile = zvn_app_profile_json(s.get());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(json::parse(profile).size(), 11u);
  const char* config = zvn_config_json(s.get());
  EXPECT_EQ(json::parse(config).size(), 22u);
}

// ---- Dictionary ------------------------------------------------------------------------------

TEST(Dictionary, LoadReplacesOnlyTheGivenSetOfThisSession) {
  // after_backspace_on_text gives "tex" while the first dictionary list holds "text", and "tẽ"
  // once it does not. The loads below turn this on and off.
  Session a = preedit_session();
  Session b = preedit_session();
  ASSERT_EQ(after_backspace_on_text(a.get()), "tex");

  // Replacing a's first list with words that lack "text" changes only a; b and the later c still
  // read "tex". The tab and the double space only separate words.
  zvn_load_dictionary(a.get(), "Hello  WORLD\t", nullptr);
  EXPECT_EQ(after_backspace_on_text(a.get()), "tẽ");
  EXPECT_EQ(after_backspace_on_text(b.get()), "tex");
  Session c = preedit_session();  // sessions created later start from the default too
  EXPECT_EQ(after_backspace_on_text(c.get()), "tex");

  zvn_load_dictionary(a.get(), "TEXT", nullptr);  // lower-cased as it is read
  EXPECT_EQ(after_backspace_on_text(a.get()), "tex");
  zvn_load_dictionary(a.get(), "", nullptr);  // an empty list empties the set
  EXPECT_EQ(after_backspace_on_text(a.get()), "tẽ");
  // A null first list leaves that list empty as before, and "text" given in the second list does
  // not bring back "tex".
  zvn_load_dictionary(a.get(), nullptr, "text");  // the English set stays as it was
  EXPECT_EQ(after_backspace_on_text(a.get()), "tẽ");
}

// The first list starts empty here. A word added with true leaves the result at "tẽ", while the
// same word added with false restores "tex", once the no-break and em spaces around it are split
// off.
TEST(Dictionary, AddedWordsGoToTheNamedSetOnly) {
  Session s = preedit_session();
  zvn_load_dictionary(s.get(), "", nullptr);
  zvn_add_dictionary_words(s.get(), "TEXT", true);
  EXPECT_EQ(after_backspace_on_text(s.get()), "tẽ");
  zvn_add_dictionary_words(s.get(), "\u00A0TeXt\u2003", false);  // split at Unicode White_Space
  EXPECT_EQ(after_backspace_on_text(s.get()), "tex");

  Session other = preedit_session();
  // Adding to another session starts from the default first list, which still holds "text", not
  // from s's emptied one.
  zvn_add_dictionary_words(other.get(), "zzz", false);  // a copy of the default, "text" kept
  EXPECT_EQ(after_backspace_on_text(other.get()), "tex");
}

// Three sessions are made and freed in turn, the second after a load into both lists. The
// long-lived session must still read the default.
TEST(Dictionary, FreeingOneSessionLeavesTheOthersDictionary) {
  Session keep = preedit_session();
  for (int i = 0; i < 3; ++i) {
    Session gone = preedit_session();
    if (i == 1) zvn_load_dictionary(gone.get(), "x", "y");
  }
  EXPECT_EQ(after_backspace_on_text(keep.get()), "tex");
}

// ---- Charsets --------------------------------------------------------------------------------

TEST(Charsets, ListIsStaticWithSixteenLines) {
  // The list is one static text. The pointer is the same on each call, it holds 16 lines of a name
  // and a label split by exactly one tab, and it ends with a line break.
  const char* list = zvn_charset_list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, zvn_charset_list());
  std::istringstream lines(list);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0], "unicode\tUnicode (NFC)");
  EXPECT_EQ(rows[1], "unicode_nfd\tUnicode tổ hợp (NFD)");
  for (const std::string& row : rows) EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 1) << row;
  EXPECT_EQ(std::string(list).back(), '\n');
}

TEST(Charsets, TextRoundTripsAndSharesOneSlot) {
  Session s = preedit_session();
  // Encoding under " VNI Windows " and decoding under "vni_windows" round-trip, so both names find
  // one charset.
  const char* encoded = zvn_charset_encode(s.get(), " VNI Windows ", "Tiếng Việt");
  ASSERT_NE(encoded, nullptr);
  const std::string vni = encoded;
  EXPECT_NE(vni, "Tiếng Việt");
  EXPECT_STREQ(zvn_charset_decode(s.get(), "vni_windows", vni.c_str()), "Tiếng Việt");
  // A name that is no charset reads as Unicode.
  EXPECT_STREQ(zvn_charset_encode(s.get(), "no such charset", "Việt"), "Việt");
  // An empty name also reads as Unicode: the spelling with combining marks decodes to the same
  // "Việt" as above.
  EXPECT_STREQ(zvn_charset_decode(s.get(), "", "Vie\xCC\xA3\xCC\x82t"), "Việt");
  // The input may be the slot's own text.
  const char* nfd = zvn_charset_encode(s.get(), "unicode_nfd", "Việt");
  EXPECT_STREQ(zvn_charset_decode(s.get(), "unicode_nfd", nfd), "Việt");
}

TEST(Charsets, BytesRoundTripAndRefusals) {
  Session s = preedit_session();
  std::size_t length = 0;
  const std::uint8_t* bytes = zvn_charset_encode_bytes(s.get(), "tcvn3", "Tiếng Việt", &length);
  ASSERT_NE(bytes, nullptr);
  // The bytes are copied out before further calls on the session.
  const std::vector<std::uint8_t> tcvn3(bytes, bytes + length);
  // "Tiếng Việt" is 14 UTF-8 bytes, of which ế and ệ take 3 each. At one byte per character it is
  // 10 bytes, which is 14 minus 4.
  EXPECT_EQ(length, std::strlen("Tiếng Việt") - 4);  // each letter one byte
  EXPECT_STREQ(zvn_charset_decode_bytes(s.get(), "tcvn3", tcvn3.data(), tcvn3.size()), "Tiếng Việt");

  // Charsets that are not single-byte give NULL and keep the buffer and length.
  std::size_t kept = 12345;
  // Unicode and cp1258 are not single-byte charsets, so both calls return NULL. kept stays 12345,
  // and the TCVN3 bytes still sit unchanged in the buffer.
  EXPECT_EQ(zvn_charset_encode_bytes(s.get(), "unicode", "a", &kept), nullptr);
  EXPECT_EQ(zvn_charset_encode_bytes(s.get(), "cp1258", "a", &kept), nullptr);
  EXPECT_EQ(kept, 12345u);
  EXPECT_TRUE(std::equal(tcvn3.begin(), tcvn3.end(), bytes));
  // A character that no byte stands for: NULL as well.
  EXPECT_EQ(zvn_charset_encode_bytes(s.get(), "tcvn3", "\u4E2D", &kept), nullptr);

  // The empty text gives zero bytes at a real pointer; the length pointer may be NULL.
  EXPECT_NE(zvn_charset_encode_bytes(s.get(), "tcvn3", "", &length), nullptr);
  // The empty text gives length 0, and VISCII "Đà" encodes with no length pointer at all.
  EXPECT_EQ(length, 0u);
  EXPECT_NE(zvn_charset_encode_bytes(s.get(), "viscii", "Đà", nullptr), nullptr);

  // Bytes need no NUL and may hold any value; a zero byte empties the result.
  const std::uint8_t with_zero[] = {'a', 0, 'b'};
  // With a zero byte at index 1, the whole result is empty, not "a".
  EXPECT_STREQ(zvn_charset_decode_bytes(s.get(), "tcvn3", with_zero, sizeof with_zero), "");
  const std::uint8_t high[] = {0x80, 0x81, 0xFF};
  // Bytes 0x80, 0x81 and 0xFF decode under VISCII to some text rather than NULL.
  EXPECT_NE(zvn_charset_decode_bytes(s.get(), "viscii", high, sizeof high), nullptr);
  // A null buffer gives NULL even at length zero, while a real buffer of length zero gives the
  // empty string.
  EXPECT_EQ(zvn_charset_decode_bytes(s.get(), "tcvn3", nullptr, 0), nullptr);
  EXPECT_STREQ(zvn_charset_decode_bytes(s.get(), "tcvn3", high, 0), "");
}

}  // namespace
