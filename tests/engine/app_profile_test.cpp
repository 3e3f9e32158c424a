/*
 * Tests the per-application profile layer: reducing an application id to a normal form, looking
 * that form up in a Config's profile map, reading and writing one AppProfile as JSON, merging a
 * user's map over the built-in table, and the contents of that table. normalize_app_id feeds
 * resolve_profile, which uses the result as an exact key. deserialize_app_profiles starts from
 * default_app_profiles() and replaces whole entries. app_profile_data::DATA() holds the table read
 * from the embedded JSON text, which is checked here against the data file on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "embedded/app_profiles_json.h"
#include "test_support.h"
#include "text.h"
#include "zvn_engine.h"

using namespace zvn_engine::ports;

namespace {

using zvn_test_support::read_file;

// Exact serialized text of one built-in profile. Every field appears in declaration order, and
// unset optionals are written as null. The two delays and wait_ack are written as plain values,
// here 4, 0 and false.
const char* const FIREFOX_TEXT =
    R"({"output_mode":"preedit","backspace_delay_ms":4,"delay_per_char_ms":0,"wait_ack":false,)"
    R"("edit_previous_word":false,"restore_after_space":null,"vietnamese":null,"input_method":null,)"
    R"("tone_style":null,"spell_check":null,"charset":null})";

}  // namespace

// ---- Application ids -----------------------------------------------------------------

TEST(NormalizeAppId, Table) {
  // An absent id (nullopt) is kept apart from an empty string, though both normalise to "".
  struct Row {
    std::optional<std::string_view> id;
    const char* expected;
  };
  // Steps run in a fixed order: trim Unicode white space, lower-case, take the last path
  // component, strip .exe, .app and .desktop once each in that order, cut at ":", apply the
  // reverse-domain step, then apply an alias. For "code.exe.app", .exe is not at the end when it
  // is checked, so only .app goes and the result is "code.exe". For "io.github.Foo:bar.baz", the
  // cut gives "io.github.foo" and the domain step gives "foo". The domain step does not fire on
  // every dotted id: "app.x.y" gives "y", but "application.x" is kept.
  const std::vector<Row> rows = {
      {std::nullopt, ""},
      {"", ""},
      {"  Firefox  ", "firefox"},
      {"/usr/bin/firefox", "firefox"},
      {"org.example.Firefox.desktop", "firefox"},
      {"C:\\Apps\\Firefox\\firefox.exe", "firefox"},
      {"/Applications/Slack.app", "slack"},
      {"WindowsTerminal.exe", "windowsterminal"},
      {"org.gnome.Terminal", "terminal"},
      {"net.example.kitty", "kitty"},
      {"com.example.VSCode", "code"},
      {"Microsoft-Edge-Stable.desktop", "msedge"},
      {"soffice.bin", "libreoffice"},
      {"firefox:42", "firefox"},
      {"code.exe:1", "code.exe"},
      {"com.example.", ""},
      {"/opt/tools/", ""},
      // Suffixes: each once, in the order .exe, .app, .desktop.
      {"code.app.exe", "code"},
      {"code.exe.app", "code.exe"},
      {"code.desktop.app.exe", "code"},
      {"code.exe.exe", "code.exe"},
      {"Code.EXE", "code"},
      {".exe", ""},
      // ":" is cut after the suffixes, then the reverse-domain step.
      {":x", ""},
      {"firefox.exe:2", "firefox.exe"},
      {"org.gnome.Terminal:1", "terminal"},
      {"io.github.Foo:bar.baz", "foo"},
      {"app.x.y", "y"},
      {"application.x", "application.x"},
      {"COM", "com"},
      {"/usr/lib/libreoffice/program/soffice.bin", "libreoffice"},
      // Aliases apply once, after every other step.
      {"Google-Chrome", "chrome"},
      {"google-chrome-stable.desktop", "chrome"},
      {"code-url-handler", "code"},
      {"gnome-terminal-server", "gnome-terminal"},
      {"chrome", "chrome"},
      // Unicode white space and full lower-case mapping.
      {"\u3000Kitty\u00A0\u2029", "kitty"},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
      {"\u0130X", "i\u0307x"},
  };
  // Absent ids are printed as "<absent>" so a failing row can be told apart from the empty-string
  // row.
  for (const auto& row : rows) {
    EXPECT_EQ(normalize_app_id(row.id), row.expected) << (row.id ? std::string(*row.id) : "<absent>");
  }
}

TEST(ResolveProfile, EmptyIdsGetTheUnsetProfile) {
  Config c;
  // A profile stored under the empty key is never used. Ids that normalise to "" get the default
  // AppProfile, not this entry with wait_ack set.
  c.app_profiles[""] = AppProfile{.wait_ack = true};
  for (std::optional<std::string_view> id : {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
                                             std::optional<std::string_view>{"/opt/tools/"},
                                             std::optional<std::string_view>{"com.example."},
                                             std::optional<std::string_view>{":x"}}) {
    EXPECT_EQ(resolve_profile(c, id), AppProfile{});
  }
}

TEST(ResolveProfile, LooksUpTheNormalisedIdExactly) {
  Config c;
  // A default-constructed Config already holds the built-in table, so these keys exist without any
  // setup.
  EXPECT_EQ(resolve_profile(c, "/usr/lib/firefox/Firefox"), c.app_profiles.at("firefox"));
  EXPECT_EQ(resolve_profile(c, "org.kde.konsole"), c.app_profiles.at("konsole"));
  // The alias step sends this id to the "chrome" entry.
  EXPECT_EQ(resolve_profile(c, "google-chrome"), c.app_profiles.at("chrome"));
  // An id with no entry gives the unset profile, not an error.
  EXPECT_EQ(resolve_profile(c, "gedit"), AppProfile{});

  // Keys not in normalised form are kept but never apply.
  c.app_profiles["Firefox"] = AppProfile{.charset = "x"};
  // The query is normalised but keys are not. "Firefox" and "google-chrome" normalise to other
  // keys, so these entries are stored but can never be reached.
  c.app_profiles["google-chrome"] = AppProfile{.charset = "y"};
  EXPECT_EQ(resolve_profile(c, "Firefox"), c.app_profiles.at("firefox"));
  EXPECT_EQ(resolve_profile(c, "google-chrome"), c.app_profiles.at("chrome"));

  // The built-in table has an alias to "libreoffice" but no profile under that key, so the alias
  // only matters once a user adds one.
  c.app_profiles["libreoffice"] = AppProfile{.output_mode = OutputMode::Replace};
  EXPECT_EQ(resolve_profile(c, "soffice.bin"), c.app_profiles.at("libreoffice"));
  EXPECT_EQ(resolve_profile(c, "/usr/lib/libreoffice/program/soffice.bin"), c.app_profiles.at("libreoffice"));

  // Clearing removes the built-ins too. Lookup never falls back to default_app_profiles().
  c.app_profiles.clear();
  EXPECT_EQ(resolve_profile(c, "firefox"), AppProfile{});
}

// ---- One profile -------------------------------------------------------------------------

TEST(AppProfileRead, AcceptedObjects) {
  struct Row {
    const char* text;
    AppProfile expected;
  };
  // Unknown members are ignored, even when repeated. null means unset for the optional fields.
  // 4294967295 is the largest delay accepted, since the next value up is refused. input_method
  // takes any string without checking it.
  const std::vector<Row> rows = {
      {"{}", AppProfile{}},
      {R"( {"delay": 7} )", AppProfile{}},
      {R"({"vietnamese":null,"output_mode":null,"charset":null})", AppProfile{}},
      {R"({"backspace_delay_ms":4294967295,"delay_per_char_ms":0})", AppProfile{.backspace_delay_ms = 4294967295u}},
      {R"({"output_mode":"replace","wait_ack":true,"edit_previous_word":false,"restore_after_space":true,)"
       R"("vietnamese":false,"input_method":"nonexistent","tone_style":"old","spell_check":false,"charset":"VNI Windows"})",
       AppProfile{.output_mode = OutputMode::Replace, .wait_ack = true, .edit_previous_word = false,
                  .restore_after_space = true, .vietnamese = false, .input_method = "nonexistent",
                  .tone_style = ToneStyle::Old, .spell_check = false, .charset = "VNI Windows"}},
      // Names are matched case-sensitively: these are other members.
      {R"({"Wait_ack":null,"OUTPUT_MODE":5})", AppProfile{}},
      {R"({"x":1,"x":2})", AppProfile{}},
  };
  for (const auto& row : rows) {
    const auto got = AppProfile::deserialize(row.text);
    // The error text from deserialize is printed when a row is refused.
    ASSERT_TRUE(got) << row.text << ": " << got.error();
    EXPECT_EQ(*got, row.expected) << row.text;
  }
}

TEST(AppProfileRead, RefusedObjects) {
  // Refused: a top level that is not an object, trailing text, and empty input. Delays must be
  // non-negative integers without a fraction or exponent, at most 4294967295. The two delays and
  // wait_ack may not be null. Enum names are case-sensitive. A known member may not repeat, even
  // with the same value or after a null.
  for (const char* text : {
           "null", "[]", R"(["preedit"])", "\"x\"", "5", "{} x", "",
           R"({"backspace_delay_ms":-1})", R"({"backspace_delay_ms":3.0})", R"({"backspace_delay_ms":1e2})",
           R"({"backspace_delay_ms":4294967296})", R"({"backspace_delay_ms":"3"})", R"({"backspace_delay_ms":null})",
           R"({"delay_per_char_ms":null})", R"({"delay_per_char_ms":true})",
           R"({"output_mode":"Replace"})", R"({"wait_ack":null})", R"({"wait_ack":1})",
           R"({"vietnamese":"true"})", R"({"input_method":1})", R"({"charset":false})",
           R"({"wait_ack":true,"wait_ack":true})", R"({"charset":null,"charset":"x"})",
       }) {
    EXPECT_FALSE(AppProfile::deserialize(text)) << text;
  }
}

TEST(AppProfileWrite, FirefoxIsWrittenExactly) {
  const AppProfile firefox = default_app_profiles().at("firefox");
  EXPECT_EQ(firefox.serialize(), FIREFOX_TEXT);
  // The second overload appends to the given string and keeps what it held.
  std::string appended = "x";
  firefox.serialize(appended);
  EXPECT_EQ(appended, std::string("x") + FIREFOX_TEXT);
}

TEST(AppProfileWrite, UnsetProfileAndRoundTrip) {
  // In the unset profile the delays and wait_ack are written as 0 and false, not null. They are
  // plain values, while every other field is optional.
  EXPECT_EQ(AppProfile{}.serialize(),
            R"({"output_mode":null,"backspace_delay_ms":0,"delay_per_char_ms":0,"wait_ack":false,)"
            R"("edit_previous_word":null,"restore_after_space":null,"vietnamese":null,"input_method":null,)"
            R"("tone_style":null,"spell_check":null,"charset":null})");
  // Quote, backslash and newline in the strings test escaping, and the largest delay tests the
  // upper bound.
  const AppProfile full{.output_mode = OutputMode::Replace, .backspace_delay_ms = 4294967295u,
                        .delay_per_char_ms = 7, .wait_ack = true, .edit_previous_word = true,
                        .restore_after_space = false, .vietnamese = true, .input_method = "v\"ni\\",
                        .tone_style = ToneStyle::New, .spell_check = true, .charset = "tcvn3\n"};
  // Each profile is checked three ways: the text round trip, the JSON-value round trip, and that
  // both writers produce the same JSON value.
  for (const AppProfile& p : {AppProfile{}, full, default_app_profiles().at("brave")}) {
    EXPECT_EQ(*AppProfile::deserialize(p.serialize()), p);
    EXPECT_EQ(*AppProfile::deserialize_value(p.serialize_value()), p);
    EXPECT_EQ(nlohmann::json::parse(p.serialize()), p.serialize_value());
  }
}

// ---- Profile maps ------------------------------------------------------------------------------

TEST(AppProfileMap, UserEntriesAddOrReplaceWhole) {
  // An empty user map gives exactly the built-in table.
  auto got = deserialize_app_profiles("{}");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, default_app_profiles());

  // Keys are stored as written. 27 is the 25 built-ins plus "mine" plus "Firefox", and "kitty"
  // only replaces an existing entry.
  got = deserialize_app_profiles(R"({"kitty":{"output_mode":"replace"},"mine":{},"Firefox":{"wait_ack":true}})");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->size(), 27u);
  // Replacement is whole: the built-in edit_previous_word for this id is not merged in.
  EXPECT_EQ(got->at("kitty"), AppProfile{.output_mode = OutputMode::Replace});  // edit_previous_word now absent
  EXPECT_EQ(got->at("mine"), AppProfile{});
  EXPECT_EQ(got->at("firefox"), default_app_profiles().at("firefox"));

  // Replacing with an empty object gives the unset profile and leaves the count at 25.
  got = deserialize_app_profiles(R"({"kitty":{}})");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->at("kitty"), AppProfile{});
  EXPECT_EQ(got->size(), 25u);
}

TEST(AppProfileMap, RefusedValues) {
  // Each value must be an object that reads as a profile. One bad entry fails the whole map, with
  // no partial result.
  for (const char* text : {"null", "[]", "\"x\"", R"({"a":null})", R"({"a":"x"})", R"({"a":1})",
                           R"({"a":{"wait_ack":1,"wait_ack":true}})", R"({"a":{"wait_ack":true,"wait_ack":true}})"}) {
    EXPECT_FALSE(deserialize_app_profiles(text)) << text;
  }
  // The JSON-value entry point refuses the same non-object tops as the text one.
  EXPECT_FALSE(deserialize_app_profiles_value(nlohmann::json(nullptr)));
  EXPECT_FALSE(deserialize_app_profiles_value(nlohmann::json::array()));
}

TEST(AppProfileMap, ConfigWithoutOrWithEmptyProfilesHasTheBuiltInTable) {
  // A Config with no app_profiles member, or an empty one, gets the built-in table. A null, a
  // non-object or any bad entry fails the whole Config.
  EXPECT_EQ(Config::deserialize("{}")->app_profiles, default_app_profiles());
  EXPECT_EQ(Config::deserialize(R"({"app_profiles":{}})")->app_profiles, default_app_profiles());
  for (const char* text : {R"({"app_profiles":null})", R"({"app_profiles":[]})", R"({"app_profiles":"x"})",
                           R"({"app_profiles":{"kitty":null}})", R"({"app_profiles":{"kitty":"x"}})",
                           R"({"app_profiles":{"kitty":3}})"}) {
    EXPECT_FALSE(Config::deserialize(text)) << text;
  }
}

// ---- The built-in table ---------------------------------------------------------------------------

TEST(BuiltInTable, EmbeddedTextIsTheDataFile) {
  // ZVN_DATA_DIR names the directory that holds the data file.
  const std::string file = read_file(std::string(ZVN_DATA_DIR) + "/app_profiles.json");
  ASSERT_FALSE(file.empty());
  // The embedded text must equal the file byte for byte.
  EXPECT_EQ(zvn_embedded::app_profiles_json(), file);
  EXPECT_TRUE(file.ends_with("}\n"));
  // Pretty-printed with two spaces, ids in alphabetical order.
  const auto doc = nlohmann::ordered_json::parse(file);
  // ordered_json keeps member order, so this holds only if the file is already in exactly this
  // two-space layout.
  EXPECT_EQ(doc.dump(2) + "\n", file);
  std::vector<std::string> ids;
  for (const auto& [k, v] : doc.at("profiles").items()) ids.push_back(k);
  // std::is_sorted on std::string compares bytes, so the order checked is byte order.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST(BuiltInTable, Contents) {
  const AppProfileData& data = app_profile_data::DATA();
  // DATA() returns the same object on every call.
  EXPECT_EQ(&data, &app_profile_data::DATA());
  EXPECT_EQ(data.aliases.size(), 9u);
  EXPECT_EQ(data.profiles.size(), 25u);
  EXPECT_EQ(data.aliases.at("soffice.bin"), "libreoffice");
  EXPECT_EQ(data.aliases.at("vscode"), "code");
  // "libreoffice" appears only as an alias target, never as a profile.
  EXPECT_FALSE(data.profiles.contains("libreoffice"));
  EXPECT_EQ(data.profiles.at("brave"), (AppProfile{.delay_per_char_ms = 2, .wait_ack = true}));
  EXPECT_EQ(data.profiles.at("konsole"),
            (AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}));
  EXPECT_EQ(data.profiles.at("minecraft"), AppProfile{.vietnamese = false});
  EXPECT_EQ(data.profiles.at("notion"), (AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 5}));
  for (const auto& [id, p] : data.profiles) {
    // A built-in id that is not in normal form could never be looked up, as shown above.
    EXPECT_EQ(normalize_app_id(id), id) << "built-in id not in normalised form: " << id;
    // No built-in profile sets input_method, tone_style, spell_check or charset.
    EXPECT_FALSE(p.input_method || p.tone_style || p.spell_check || p.charset) << id;
  }
}

TEST(BuiltInTable, EveryProfileAndAlias) {
  // The whole table is spelled out, so any change to the data file must be mirrored here.
  const AppProfileMap expected_profiles = {
      {"alacritty", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"brave", AppProfile{.delay_per_char_ms = 2, .wait_ack = true}},
      {"chrome", AppProfile{.delay_per_char_ms = 2, .wait_ack = true}},
      {"chromium", AppProfile{.delay_per_char_ms = 2, .wait_ack = true}},
      {"code", AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 3}},
      {"discord", AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 3}},
      {"firefox", AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 4, .edit_previous_word = false}},
      {"gnome-terminal", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"iterm2", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"kitty", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"konsole", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"minecraft", AppProfile{.vietnamese = false}},
      {"msedge", AppProfile{.delay_per_char_ms = 2, .wait_ack = true}},
      {"notion", AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 5}},
      {"ptyxis", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"rxvt", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"slack", AppProfile{.output_mode = OutputMode::Preedit, .backspace_delay_ms = 3}},
      {"terminal", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"terminator", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"tilix", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"urxvt", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"wezterm", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"windowsterminal", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false}},
      {"xfce4-terminal", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
      {"xterm", AppProfile{.output_mode = OutputMode::Preedit, .edit_previous_word = false, .restore_after_space = false}},
  };
  const TextMap<std::string> expected_aliases = {
      {"code-url-handler", "code"},
      {"gnome-terminal-server", "gnome-terminal"},
      {"google-chrome", "chrome"},
      {"google-chrome-beta", "chrome"},
      {"google-chrome-stable", "chrome"},
      {"microsoft-edge", "msedge"},
      {"microsoft-edge-stable", "msedge"},
      {"soffice.bin", "libreoffice"},
      {"vscode", "code"},
  };
  const AppProfileData& data = app_profile_data::DATA();
  EXPECT_EQ(data.profiles, expected_profiles);
  EXPECT_EQ(data.aliases, expected_aliases);

  // The shipped text: aliases sorted, each profile giving only its set keys,
  // in field order.
  const std::vector<std::string> field_order = {
      "output_mode", "backspace_delay_ms", "delay_per_char_ms", "wait_ack", "edit_previous_word",
      "restore_after_space", "vietnamese", "input_method", "tone_style", "spell_check", "charset"};
  const auto doc = nlohmann::ordered_json::parse(zvn_embedded::app_profiles_json());
  std::vector<std::string> aliases;
  for (const auto& [k, v] : doc.at("aliases").items()) aliases.push_back(k);
  EXPECT_TRUE(std::is_sorted(aliases.begin(), aliases.end()));
  // Each profile must list only set keys, with no nulls, in field order.
  for (const auto& [id, profile] : doc.at("profiles").items()) {
    auto next = field_order.begin();
    for (const auto& [key, value] : profile.items()) {
      // The search starts at the previous key's position, so a key that comes before it is not
      // found. For example, "output_mode" after "backspace_delay_ms" is searched from index 1 and
      // reaches end().
      next = std::find(next, field_order.end(), key);
      EXPECT_NE(next, field_order.end()) << id << ": " << key << " out of order";
      EXPECT_FALSE(value.is_null()) << id << ": " << key;
    }
  }
}

TEST(BuiltInTable, UnreadableTableIsAnInternalFault) {
  // Both "aliases" and "profiles" are required and must be objects. Alias values must be strings,
  // profiles must read, and neither top-level repeats nor trailing text are allowed.
  for (const char* text : {"", "{}", R"({"aliases":{}})", R"({"profiles":{}})",
                           R"({"aliases":{},"profiles":{},"aliases":{}})", R"({"aliases":{"a":1},"profiles":{}})",
                           R"({"aliases":{},"profiles":{"a":{"wait_ack":null}}})",
                           R"({"aliases":{},"profiles":{"a":{"wait_ack":true,"wait_ack":true}}})",
                           R"({"aliases":[],"profiles":{}})", R"({"aliases":{},"profiles":{}} x)"}) {
    try {
      app_profile_data::read(text);
      // This is reached only if read returned instead of throwing.
      ADD_FAILURE() << "read: " << text;
    } catch (const zvn_text::InternalFault& e) {
      // The fault always carries this one fixed message.
      EXPECT_STREQ(e.what(), "app_profiles.json không hợp lệ");
    }
  }
  // Unknown top-level members such as "extra" are ignored.
  const AppProfileData ok = app_profile_data::read(R"({"extra":[1],"aliases":{"a":"b"},"profiles":{"b":{}}})");
  EXPECT_EQ(ok.aliases.at("a"), "b");
  EXPECT_EQ(ok.profiles.at("b"), AppProfile{});
}
