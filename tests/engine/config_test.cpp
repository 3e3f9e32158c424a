/*
 * Tests how a Config is read from JSON text or a JSON value tree, patched from JSON text, and
 * written back. Reading is strict: the input must be exactly one object, a top-level key given
 * twice fails, enumeration names must match exactly, schema_version must be a whole number from 0
 * to 4294967295, and unknown members are skipped. A patch replaces each key it names as a whole,
 * takes the later of two repeated keys, and on failure leaves the Config it was applied to
 * unchanged. Writing gives compact text with the keys in the order of CONFIG_KEYS, and writing
 * then reading gives back an equal value. sample_config supplies a non-default value that the
 * patch, write and mutation tests all start from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zvn_engine.h"

using namespace zvn_engine::ports;

namespace {

// The 22 top-level keys in the order serialize writes them. The write tests compare the written
// key order against this list, and NullFailsForEveryKey builds one null-valued text from each
// entry.
const std::vector<std::string> CONFIG_KEYS = {
    "input_method", "tone_style", "spell_check", "w_as_u", "bracket_keys", "quick_telex",
    "allow_coda_k", "macro_enabled", "macro_digits", "macro_undo", "macro_in_off_mode", "macros",
    "auto_capitalize", "excluded_apps", "app_modes", "default_vietnamese", "edit_previous_word",
    "app_profiles", "restore_after_space", "smart_caps", "unicode_form", "schema_version"};

// Returns the top-level member names in the order they appear in the text.
std::vector<std::string> top_level_keys(const std::string& text) {
  std::vector<std::string> keys;
  // ordered_json keeps members in text order. Plain nlohmann::json stores objects in a sorted map
  // and would hide the written order.
  const auto doc = nlohmann::ordered_json::parse(text);
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  return keys;
}

// A configuration that differs from the defaults in every kind of key.
Config sample_config() {
  // Starts from the default-constructed value. AcceptedTexts relies on that value being equal to
  // what "{}" reads.
  Config c;
  c.input_method = "vni";
  c.tone_style = ToneStyle::Old;
  c.spell_check = false;
  c.quick_telex = true;
  c.macros = {{"ko", "không"}, {"vn", "Việt Nam"}};
  // The duplicate and unsorted entries check that the list keeps every item in its given order
  // through a write and read.
  c.excluded_apps = {"b", "a", "b"};
  c.app_modes = {{"kitty", false}, {"code", true}};
  c.app_profiles["myapp"] = AppProfile{.wait_ack = true};
  // Only output_mode is set here, so every other field of this entry stays unset. Nothing else of
  // a built-in "kitty" profile is kept.
  c.app_profiles["kitty"] = AppProfile{.output_mode = OutputMode::Replace};
  c.unicode_form = UnicodeForm::NFD;
  // Differs from the default of 1, so a round trip also checks that schema_version is written and
  // read rather than reset.
  c.schema_version = 7;
  return c;
}

}  // namespace

// Checks every default field. The flags are grouped into one OR and one AND, so a single wrong
// flag fails the group.
TEST(ConfigDefaults, MatchTheDocumentedValues) {
  const Config c = Config::defaults();
  EXPECT_EQ(c.input_method, "telex");
  EXPECT_EQ(c.tone_style, ToneStyle::New);
  EXPECT_TRUE(c.spell_check);
  EXPECT_FALSE(c.w_as_u || c.bracket_keys || c.quick_telex || c.allow_coda_k || c.macro_digits ||
               c.macro_in_off_mode || c.auto_capitalize || c.smart_caps);
  EXPECT_TRUE(c.macro_enabled && c.macro_undo && c.default_vietnamese && c.edit_previous_word &&
              c.restore_after_space);
  EXPECT_TRUE(c.macros.empty());
  EXPECT_TRUE(c.excluded_apps.empty());
  EXPECT_TRUE(c.app_modes.empty());
  // The default profile table is the built-in table itself, not an empty map.
  EXPECT_EQ(c.app_profiles, default_app_profiles());
  // Pins the size of the built-in table at 25 entries. The value-tree tests count the same
  // entries.
  EXPECT_EQ(c.app_profiles.size(), 25u);
  EXPECT_EQ(c.unicode_form, UnicodeForm::NFC);
  EXPECT_EQ(c.schema_version, 1u);
}

// ---- Reading ---------------------------------------------------------------------

struct AcceptedCase {
  const char* text;
  // Receives a default Config and edits it into the value the text must read as, so each case only
  // states what differs from the defaults.
  std::function<void(Config&)> expect;  // turns the defaults into the expected value
};

// Each text must read successfully and compare equal to the defaults as edited by its expect
// function.
TEST(ConfigRead, AcceptedTexts) {
  const std::vector<AcceptedCase> cases = {
      {"{}", [](Config&) {}},
      {" \t\r\n{}\n\r\t ", [](Config&) {}},
      {R"({"input_method":"anything at all"})", [](Config& c) { c.input_method = "anything at all"; }},
      {R"({"tone_style":"old","unicode_form":"NFD"})",
       [](Config& c) { c.tone_style = ToneStyle::Old; c.unicode_form = UnicodeForm::NFD; }},
      {R"({"spell_check":false,"smart_caps":true})", [](Config& c) { c.spell_check = false; c.smart_caps = true; }},
      // Map members given twice: the later wins.
      {R"({"macros":{"ko":"a","ko":"b"}})", [](Config& c) { c.macros = {{"ko", "b"}}; }},
      {R"({"app_modes":{"kitty":true,"kitty":false}})", [](Config& c) { c.app_modes = {{"kitty", false}}; }},
      {R"({"app_profiles":{"x":{"wait_ack":true},"x":{"delay_per_char_ms":3}}})",
       [](Config& c) { c.app_profiles["x"] = AppProfile{.delay_per_char_ms = 3}; }},
      {R"({"macros":{"\u0111i":"đi \"nhé\"\n"}})", [](Config& c) { c.macros = {{"đi", "đi \"nhé\"\n"}}; }},
      {R"({"excluded_apps":["b","a","b"]})", [](Config& c) { c.excluded_apps = {"b", "a", "b"}; }},
      // Unknown members are skipped whatever they hold, repeated or null included.
      {R"({"zzz":[{"a":{"b":[1,2.5,null]}},{"a":1,"a":2}],"zzz":null,"Spell_check":null,"smart_caps":true})",
       [](Config& c) { c.smart_caps = true; }},
      {R"({"app_profiles":{"kitty":{"delay":[1,{"x":null}],"wait_ack":true}}})",
       [](Config& c) { c.app_profiles["kitty"] = AppProfile{.wait_ack = true}; }},
      {R"({"schema_version":4294967295})", [](Config& c) { c.schema_version = 4294967295u; }},
      {R"({"schema_version":0})", [](Config& c) { c.schema_version = 0; }},
      {R"({"schema_version":7})", [](Config& c) { c.schema_version = 7; }},
  };
  for (const auto& tc : cases) {
    const auto got = Config::deserialize(tc.text);
    // ASSERT ends the test at the first failure, since dereferencing a failed result on the next
    // line would not be valid.
    ASSERT_TRUE(got) << tc.text << ": " << got.error();
    // Default-constructed, to match what "{}" reads as in the first case.
    Config expected;
    tc.expect(expected);
    EXPECT_EQ(*got, expected) << tc.text;
  }
}

// Every text here must fail to read. In the whitespace group, form feed, vertical tab and a
// leading UTF-8 byte order mark are refused, because JSON allows only space, tab, CR and LF around
// a value. A top-level key given twice fails even with equal values, unlike repeated members
// inside the map-valued keys, which AcceptedTexts accepts.
TEST(ConfigRead, RefusedTexts) {
  // The NUL cases are built with explicit lengths because a C string literal would end at the
  // first NUL byte, leaving the byte out of the tested text.
  const std::vector<std::string> cases = {
      // Not one object with only white space around it.
      "", "   ", "[]", "null", "\"{}\"", "1", "true", "{} x", "{}{}", "{},", "{", R"({"a":})", "{'a':1}",
      "{/*c*/}", "\xEF\xBB\xBF{}", "{}\f", "\v{}",
      // A key given twice, whatever the values.
      R"({"input_method":"telex","input_method":"vni"})",
      R"({"spell_check":true,"spell_check":true})",
      R"({"macros":{},"smart_caps":false,"macros":{}})",
      // A field given twice inside one profile object, also after null.
      R"({"app_profiles":{"kitty":{"wait_ack":true,"wait_ack":true}}})",
      R"({"app_profiles":{"kitty":{"vietnamese":null,"vietnamese":true}}})",
      // Wrong JSON forms.
      R"({"spell_check":1})", R"({"spell_check":"true"})", R"({"input_method":5})", R"({"input_method":["telex"]})",
      R"({"macros":[]})", R"({"macros":{"a":1}})", R"({"macros":{"a":null}})", R"({"excluded_apps":"x"})",
      R"({"excluded_apps":[1]})", R"({"excluded_apps":[null]})", R"({"app_modes":{"a":"true"}})",
      R"({"app_modes":{"a":null}})", R"({"app_profiles":[]})", R"({"app_profiles":"x"})",
      R"({"app_profiles":{"a":null}})", R"({"app_profiles":{"a":5}})", R"({"app_profiles":{"a":"x"}})",
      R"({"app_profiles":{"a":[]}})", R"({"tone_style":0})",
      // A member replaced by a later one of the same name still has to read.
      R"({"macros":{"ko":1,"ko":"b"}})", R"({"app_modes":{"k":0,"k":true}})",
      R"({"app_profiles":{"x":{"wait_ack":null},"x":{}}})",
      // Enumeration names in the wrong case, or in another form.
      R"({"tone_style":"New"})", R"({"tone_style":"OLD"})", R"({"unicode_form":"nfd"})",
      R"({"unicode_form":"Nfc"})", R"({"tone_style":{"new":null}})",
      // schema_version limits.
      R"({"schema_version":-1})", R"({"schema_version":1.5})", R"({"schema_version":1e2})",
      R"({"schema_version":1.0})", R"({"schema_version":4294967296})", R"({"schema_version":"1"})",
      R"({"schema_version":18446744073709551616})", R"({"schema_version":1e400})",
      // Ill-formed UTF-8 inside a string.
      "{\"input_method\":\"\xC3\"}",
      // NUL bytes: after the object, and raw inside a string.
      std::string("{}\0", 3), std::string("{}\0x", 4), std::string("{\"input_method\":\"a\0b\"}", 22),
  };
  for (const auto& text : cases) EXPECT_FALSE(Config::deserialize(text)) << text;
}

// Every key rejects null, both when read and in a patch, so null never stands for "reset to the
// default".
TEST(ConfigRead, NullFailsForEveryKey) {
  for (const auto& key : CONFIG_KEYS) {
    const std::string text = "{\"" + key + "\":null}";
    EXPECT_FALSE(Config::deserialize(text)) << text;
    EXPECT_FALSE(Config().apply_json_patch(text)) << text;
  }
}

TEST(ConfigRead, DeepNestingFailsWithoutCrashing) {
  // An unknown member may hold nested values, up to the nesting limit.
  const auto nested = [](int depth) {
    // Builds {"x":[[...]]} with depth open and depth close brackets, placed under a member the
    // reader otherwise skips.
    return "{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // Twenty levels are within the nesting limit, so the skipped member is accepted.
  EXPECT_TRUE(Config::deserialize(nested(20)));
  // 100000 levels must give a failure result rather than exhausting the stack.
  EXPECT_FALSE(Config::deserialize(nested(100000)));
  // A million unclosed brackets, with no enclosing object, must fail the same way.
  EXPECT_FALSE(Config::deserialize(std::string(1000000, '[')));
  EXPECT_FALSE(Config::deserialize("{\"x\":" + std::string(1000000, '{')));
  // Applying a patch and reading an AppProfile are held to the same nesting limit.
  EXPECT_FALSE(Config().apply_json_patch(nested(100000)));
  EXPECT_FALSE(AppProfile::deserialize(nested(100000)));
}

// deserialize_value takes an already parsed nlohmann::json tree and must apply the same checks as
// the text reader.
TEST(ConfigRead, ValueTreeFormFollowsTheSameRules) {
  using nlohmann::json;
  // An empty object yields the 25 built-in profiles, as reading the text "{}" does.
  EXPECT_EQ(Config::deserialize_value(json::object())->app_profiles.size(), 25u);
  EXPECT_EQ(Config::deserialize_value(json{{"schema_version", 4294967295u}})->schema_version, 4294967295u);
  EXPECT_FALSE(Config::deserialize_value(json{{"schema_version", -1}}));
  // 3.0 is stored in the tree as a floating-point number and is refused, even though its value is
  // whole, matching the refusal of the text "1.0".
  EXPECT_FALSE(Config::deserialize_value(json{{"schema_version", 3.0}}));
  EXPECT_FALSE(Config::deserialize_value(json{{"macros", nullptr}}));
  EXPECT_FALSE(Config::deserialize_value(json::array()));
  // json("{}") is a JSON string holding braces, not an object, so it fails.
  EXPECT_FALSE(Config::deserialize_value(json("{}")));
}

// ---- Patches -------------------------------------------------------------------------

TEST(ConfigPatch, EmptyPatchChangesNothing) {
  const Config base = sample_config();
  // The third patch holds only a nested unknown member, which is skipped, so it also changes
  // nothing.
  for (const char* patch : {"{}", " {} ", R"({"unknown":[{"deep":{}}]})"}) {
    const auto got = base.apply_json_patch(patch);
    ASSERT_TRUE(got) << patch << ": " << got.error();
    EXPECT_EQ(*got, base) << patch;
  }
}

// A patch replaces only the keys it names and keeps every other field of base. A key it names is
// replaced as a whole, not merged.
TEST(ConfigPatch, ReplacesOnlyTheNamedKeysWhole) {
  const Config base = sample_config();

  auto got = base.apply_json_patch(R"({"spell_check":true})");
  ASSERT_TRUE(got);
  Config expected = base;
  expected.spell_check = true;
  EXPECT_EQ(*got, expected);

  // A repeated key in a patch: the later wins.
  got = base.apply_json_patch(R"({"input_method":"telex","input_method":"viqr"})");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->input_method, "viqr");

  // macros is replaced as a whole table.
  got = base.apply_json_patch(R"({"macros":{"hn":"Hà Nội"}})");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->macros, (TextMap<std::string>{{"hn", "Hà Nội"}}));
  expected = base;
  expected.macros = {{"hn", "Hà Nội"}};
  EXPECT_EQ(*got, expected);

  // An empty object and an empty array clear app_modes and excluded_apps, since each is replaced
  // rather than merged.
  got = base.apply_json_patch(R"({"app_modes":{}, "excluded_apps":[]})");
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->app_modes.empty());
  EXPECT_TRUE(got->excluded_apps.empty());
}

// A patched app_profiles becomes the built-in table plus exactly the patch's entries. Base's
// "myapp" entry is dropped and its "kitty" entry is rebuilt from the patch or the built-in table.
TEST(ConfigPatch, AppProfilesGiveTheBuiltInTablePlusExactlyTheEntries) {
  const Config base = sample_config();  // has "myapp" and a replaced "kitty"

  auto got = base.apply_json_patch(R"({"app_profiles":{}})");
  ASSERT_TRUE(got);
  // An empty map therefore restores the built-in table, not an empty one.
  EXPECT_EQ(got->app_profiles, default_app_profiles());

  got = base.apply_json_patch(R"({"app_profiles":{"firefox":{"wait_ack":true},"other":{"charset":"tcvn3"}}})");
  ASSERT_TRUE(got);
  AppProfileMap expected = default_app_profiles();
  expected["firefox"] = AppProfile{.wait_ack = true};  // replaced whole, other settings unset
  expected["other"] = AppProfile{.charset = "tcvn3"};
  EXPECT_EQ(got->app_profiles, expected);

  // Inside a patch a repeated field of one profile is no failure: the later wins.
  got = base.apply_json_patch(R"({"app_profiles":{"kitty":{"wait_ack":true,"wait_ack":false,"vietnamese":true}}})");
  ASSERT_TRUE(got) << got.error();
  // The profile is replaced whole, so base's output_mode for kitty is gone.
  EXPECT_EQ(got->app_profiles.at("kitty"), AppProfile{.vietnamese = true});
}

TEST(ConfigPatch, RefusedPatchLeavesTheConfigUntouched) {
  const Config base = sample_config();
  // A mutable copy, so the check below shows that even a non-const Config is left unchanged by a
  // refused patch.
  Config held = base;
  for (const char* patch :
       {"", "   ", "[]", "null", "1", "\"x\"", "true", "{} x", "{\"a\":1", R"({"spell_check":1})",
        R"({"macros":null})", R"({"tone_style":"New"})", R"({"schema_version":-1})",
        R"({"app_profiles":{"kitty":{"wait_ack":null}}})", R"({"app_profiles":null})",
        R"({"excluded_apps":[1]})"}) {
    EXPECT_FALSE(held.apply_json_patch(patch)) << patch;
    // The refused patch must leave no trace, including from keys it named before the failing one.
    EXPECT_EQ(held, base) << patch;
  }
}

// ---- Writing ---------------------------------------------------------------------------

TEST(ConfigWrite, DefaultsTextShape) {
  // The defaults are written compactly, with enumerations by name and keys in CONFIG_KEYS order.
  const std::string text = Config::defaults().serialize();
  EXPECT_TRUE(text.starts_with(R"({"input_method":"telex","tone_style":"new","spell_check":true,"w_as_u":false,)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"("smart_caps":false,"unicode_form":"NFC","schema_version":1})")) << text;
  EXPECT_NE(text.find(R"("macros":{},)"), std::string::npos);
  EXPECT_NE(text.find(R"("excluded_apps":[],"app_modes":{},)"), std::string::npos);
  // With default values no string holds whitespace, so any space, newline or tab found would have
  // to come from formatting.
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
  EXPECT_EQ(top_level_keys(text), CONFIG_KEYS);
}

TEST(ConfigWrite, WrittenReadAndWrittenAgainIsEqual) {
  // Checks both the default Config and sample_config, whose maps hold several entries.
  for (const Config& c : {Config::defaults(), sample_config()}) {
    const std::string first = c.serialize();
    const auto back = Config::deserialize(first);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, c);
    const std::string second = back->serialize();
    // Only the order inside the three maps may differ.
    EXPECT_EQ(nlohmann::json::parse(first), nlohmann::json::parse(second));
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(top_level_keys(second), CONFIG_KEYS);
  }
}

TEST(ConfigWrite, StringEscaping) {
  Config c;
  // Clearing the profiles makes app_profiles serialize as {}, which the find on the app_profiles
  // line checks.
  c.app_profiles.clear();
  c.macros = {{"a\"b\\c/\x01\x1f\x7f", "việt\b\t\n\f\r"}};
  c.input_method = "x/y";
  const std::string text = c.serialize();
  // The raw 0x7F byte sits between two raw string literals because a raw string cannot hold an
  // escape sequence.
  EXPECT_NE(text.find(R"("macros":{"a\"b\\c/\u0001\u001f)" "\x7f" R"(":"việt\b\t\n\f\r"})"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("input_method":"x/y")"), std::string::npos);
  EXPECT_NE(text.find(R"("app_profiles":{},)"), std::string::npos);
  // The escaped text must read back to the same macro key and value.
  EXPECT_EQ(Config::deserialize(text)->macros, c.macros);
}

// Bytes that are not valid UTF-8 are written as U+FFFD (EF BF BD): 0xC3 here starts a two-byte
// sequence that never finishes, and 0xFF never occurs in UTF-8. The written text therefore still
// reads.
TEST(ConfigWrite, IllFormedTextInMemoryIsWrittenAsReplacementCharacters) {
  Config c;
  c.macros = {{"k\xC3", "v\xFF"}};
  const std::string text = c.serialize();
  EXPECT_NE(text.find("\"k\xEF\xBF\xBD\":\"v\xEF\xBF\xBD\""), std::string::npos);
  EXPECT_TRUE(Config::deserialize(text));
}

// The value tree holds every key and every built-in profile, and each profile carries all of its
// fields. A field the profile does not set, such as kitty's charset here, is written as null
// rather than left out.
TEST(ConfigWrite, ValueTreeHoldsEveryKeyAndEveryProfileField) {
  const nlohmann::json v = Config::defaults().serialize_value();
  EXPECT_EQ(v.size(), 22u);
  for (const auto& key : CONFIG_KEYS) EXPECT_TRUE(v.contains(key)) << key;
  EXPECT_EQ(v.at("app_profiles").size(), 25u);
  EXPECT_EQ(v.at("app_profiles").at("kitty").size(), 11u);
  EXPECT_TRUE(v.at("app_profiles").at("kitty").at("charset").is_null());
}

// Damages the written sample text at random and feeds it both to the reader and to the patcher.
// Any success must survive another write and read unchanged.
TEST(ConfigRead, MutatedTextsGiveAValueOrAFailure) {
  // Byte-level damage to a real configuration text: every outcome must be a
  // clean success or a clean failure, and a success must survive a round trip.
  const Config base = sample_config();
  const std::string text = base.serialize();
  // Holds JSON punctuation, digits and the letters of true, false and null, plus a control byte,
  // the two-byte UTF-8 for é and the byte 0xFF, which never occurs in UTF-8.
  const std::string alphabet = "{}[]\":,\\ 0123456789.-eEtruefalsn\x01\xC3\xA9\xFF";
  // A fixed seed makes every run use the same damaged texts, so a failure can be reproduced.
  std::mt19937 rng(12345);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string t = text;
    // Applies between 1 and 4 edits to each text.
    const int edits = 1 + static_cast<int>(rng() % 4);
    // Stops once the text is empty, since rng() % t.size() would otherwise divide by zero.
    for (int e = 0; e < edits && !t.empty(); ++e) {
      const std::size_t pos = rng() % t.size();
      switch (rng() % 4) {
        case 0: t[pos] = alphabet[rng() % alphabet.size()]; break;
        // Erases from 1 to 8 bytes. erase clamps the count at the end of the string.
        case 1: t.erase(pos, 1 + rng() % 8); break;
        case 2: t.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
        // Truncates at pos, leaving a prefix of the text.
        case 3: t.resize(pos); break;
      }
    }
    const auto got = Config::deserialize(t);
    if (got) {
      ++accepted;
      EXPECT_EQ(*Config::deserialize(got->serialize()), *got) << t;
    }
    // The same damaged text is also tried as a patch on base, and any patched result must
    // round-trip as well.
    const auto patched = base.apply_json_patch(t);
    if (patched) {
      EXPECT_EQ(*Config::deserialize(patched->serialize()), *patched) << t;
    }
  }
  // Some single-byte edits (inside strings, say) keep the text valid.
  EXPECT_GT(accepted, 0);
}
