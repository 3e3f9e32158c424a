/*
 * Tests the name conversions of the three enumerations: OutputMode, UnicodeForm and ToneStyle.
 * Each value's name reads back as that value, and the spellings checked are "preedit", "replace",
 * "NFC", "NFD", "old" and "new". The from_name functions refuse anything but the exact string,
 * whether the difference is case, surrounding whitespace, an empty string or a name from another
 * enumeration. Inside AppProfile and Config records, only a JSON string holding an exact name is
 * accepted, and numbers, booleans, arrays, objects and null fail the whole record.
 */
#include <gtest/gtest.h>

#include "zvn_engine.h"

using namespace zvn_engine::ports;

TEST(Enums, NamesReadBackAsTheirValues) {
  // Converting to a name and back must give the same value for every value of each enumeration.
  for (auto m : {OutputMode::Preedit, OutputMode::Replace}) EXPECT_EQ(output_mode_from_name(output_mode_name(m)), m);
  for (auto f : {UnicodeForm::NFC, UnicodeForm::NFD}) EXPECT_EQ(unicode_form_from_name(unicode_form_name(f)), f);
  for (auto s : {ToneStyle::Old, ToneStyle::New}) EXPECT_EQ(tone_style_from_name(tone_style_name(s)), s);
  EXPECT_EQ(output_mode_name(OutputMode::Preedit), "preedit");
  EXPECT_EQ(output_mode_name(OutputMode::Replace), "replace");
  EXPECT_EQ(unicode_form_name(UnicodeForm::NFC), "NFC");
  EXPECT_EQ(unicode_form_name(UnicodeForm::NFD), "NFD");
  EXPECT_EQ(tone_style_name(ToneStyle::Old), "old");
  EXPECT_EQ(tone_style_name(ToneStyle::New), "new");
}

TEST(Enums, OnlyExactNamesRead) {
  // "nfc" is a valid name only in UnicodeForm, so output_mode_from_name must still refuse it.
  for (const char* name : {"Preedit", "REPLACE", "", " preedit", "preedit ", "replace\n", "nfc"}) {
    EXPECT_FALSE(output_mode_from_name(name)) << name;
  }
  for (const char* name : {"nfc", "nfd", "Nfd", "NFKC", "NFC ", ""}) EXPECT_FALSE(unicode_form_from_name(name)) << name;
  for (const char* name : {"Old", "OLD", "NEW", "New", "", "ne"}) EXPECT_FALSE(tone_style_from_name(name)) << name;
}

TEST(Enums, JsonFormsInsideARecord) {
  // Strings holding the names read; any other JSON form fails the record.
  EXPECT_EQ(AppProfile::deserialize(R"({"output_mode":"replace"})")->output_mode, OutputMode::Replace);
  EXPECT_EQ(AppProfile::deserialize(R"({"tone_style":"old"})")->tone_style, ToneStyle::Old);
  EXPECT_EQ(Config::deserialize(R"({"unicode_form":"NFD"})")->unicode_form, UnicodeForm::NFD);
  // None of these inputs holds an exact name in a JSON string, so each fails the whole AppProfile
  // record rather than leaving the field unset.
  for (const char* bad : {R"({"output_mode":"Replace"})", R"({"output_mode":1})", R"({"output_mode":true})",
                          R"({"output_mode":["preedit"]})", R"({"output_mode":{"preedit":null}})",
                          R"({"tone_style":"OLD"})", R"({"tone_style":0})"}) {
    EXPECT_FALSE(AppProfile::deserialize(bad)) << bad;
  }
  for (const char* bad : {R"({"unicode_form":"nfd"})", R"({"unicode_form":1})", R"({"unicode_form":{"NFD":null}})",
                          R"({"tone_style":"New"})", R"({"unicode_form":null})", R"({"tone_style":null})"}) {
    EXPECT_FALSE(Config::deserialize(bad)) << bad;
  }
}
