/*
 * Checks how plan_action turns an engine action and an AdapterContext into an AdapterPlan, how
 * settle_delay sizes the wait after a replacement, and how plan_action_with_fallback retries
 * rejected replacements under a numbered policy. Small builders make the actions, contexts and
 * profile, and expect_plan compares every plan field against an Expected value. The table rows
 * read as rules: a disabled field kind passes everything, a replacement with nothing to delete
 * commits, and any other replacement is either checked against the field's surrounding text or
 * measured on the text before it, each outcome named by its reason string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zvn_adapter.h"

using namespace zvn_adapter::plan;
using zvn_adapter::surrounding::SurroundingSnapshot;

namespace {

// U+1F600: four bytes, two UTF-16 code units.
#define SMILE "\U0001F600"

// Unit 1 makes the count a number of UTF-16 code units, the unit the field's caret and the plan's
// delete_utf16 use; pass_key is carried into the plan unchanged.
AdapterAction replace(std::string_view text, std::uint32_t count, std::uint8_t pass_key = 0) {
  return {.kind = AdapterAction::Replace,
          .text = text,
          .unit = 1,
          .count = count,
          .pass_key = pass_key};
}
// A replacement whose count is in characters.
AdapterAction replace_chars(std::string_view text, std::uint32_t count, std::uint32_t unit = 0) {
  // Unit defaults to 0, and the table shows every unit other than 1 (0 and 7 both) read as a count
  // of characters.
  return {.kind = AdapterAction::Replace, .text = text, .unit = unit, .count = count};
}
// Caret and anchor at the same UTF-16 offset, so nothing is selected; for "xa" SMILE the end is
// offset 4, since the emoji takes two units.
SurroundingSnapshot at(std::string_view text, std::uint32_t cursor) {
  return {text, cursor, cursor};
}

// The trusted flag stays false, so a replacement with something to delete is refused unless a
// field is given and its text matches.
AdapterContext untrusted(std::string_view before,
                         std::optional<SurroundingSnapshot> field = std::nullopt) {
  return {.before = before, .surrounding = field};
}
// With the trusted flag set the deletion is only measured: on the text before, or on the field up
// to its caret when the text before is empty, and a selection in the field is not looked at.
AdapterContext trusted(std::string_view before,
                       std::optional<SurroundingSnapshot> field = std::nullopt) {
  return {.before = before, .surrounding = field, .trusted = true};
}

// Waits for acknowledgement: 10 ms, and 5 ms a deleted character.
AppProfile waiting_profile() {
  // Chosen so that every delay in these tests, 10 + 5 per deleted character, stays inside the
  // 3..60 ms range settle_delay keeps.
  AppProfile profile;
  profile.wait_ack = true;
  profile.backspace_delay_ms = 10;
  profile.delay_per_char_ms = 5;
  return profile;
}

// Defaults are zero or empty, so a Pass or Reject expectation names only its kind and reason and
// still pins every other field to zero.
struct Expected {
  PlanKind kind;
  std::string_view reason;
  std::string text = "";
  std::uint32_t delete_utf16 = 0, delete_chars = 0, delay_ms = 0;
  std::uint8_t pass_key = 0;
  std::uint32_t cursor = 0;
};

// One EXPECT_EQ per field, so a failing row reports each field that differs, not only the first.
void expect_plan(const AdapterPlan& got, const Expected& want) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.reason, want.reason);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.delete_utf16, want.delete_utf16);
  EXPECT_EQ(got.delete_chars, want.delete_chars);
  EXPECT_EQ(got.delay_ms, want.delay_ms);
  EXPECT_EQ(got.pass_key, want.pass_key);
  EXPECT_EQ(got.cursor, want.cursor);
}

Expected reject(std::string_view reason) { return {PlanKind::Reject, reason}; }
// A preedit plan always carries the reason "preedit" and keeps the engine's caret as given, even
// one past the text's end.
Expected preedit(std::string text, std::uint32_t cursor) {
  Expected e{PlanKind::Preedit, "preedit", std::move(text)};
  e.cursor = cursor;
  return e;
}
Expected commit(std::string_view reason, std::string text, std::uint8_t pass_key = 0) {
  Expected e{PlanKind::Commit, reason, std::move(text)};
  e.pass_key = pass_key;
  return e;
}
// A replacement of "chào" under waiting_profile().
Expected replaced(std::string_view reason, std::uint32_t utf16, std::uint32_t chars,
                  std::uint8_t pass_key = 0) {
  // The delay follows deleted characters, not code units: three characters give 10 + 5 * 3 = 25
  // ms, and one emoji of two units gives 10 + 5 * 1 = 15 ms.
  return {PlanKind::Replace, reason, "chào", utf16, chars, 10 + 5 * chars, pass_key};
}

}  // namespace

// ---- plan_action --------------------------------------------------------------------------

TEST(PlanAction, DisabledFieldsPassEverything) {
  // One action of each kind: the default (an engine pass), a preedit, a commit and a replacement
  // that would otherwise verify.
  const std::vector<AdapterAction> actions = {
      AdapterAction{},
      {.kind = AdapterAction::Preedit, .text = "ch", .cursor = 2},
      {.kind = AdapterAction::Commit, .text = "chào", .pass_key = 1},
      replace("chào", 3, 1),
  };
  // Kinds 1 to 3 turn the field off: the plan is Pass with "field-disabled" whatever the action,
  // before any text is checked.
  for (std::uint8_t kind : {1, 2, 3}) {
    for (const auto& action : actions) {
      SCOPED_TRACE("field kind " + std::to_string(kind) + ", action " +
                   std::to_string(action.kind));
      // The context would verify the replacement, so the Pass can only come from the field kind.
      AdapterContext context = trusted("cha", at("xin cha", 7));
      context.field_kind = kind;
      expect_plan(plan_action(action, context, waiting_profile()),
                  {PlanKind::Pass, "field-disabled"});
    }
  }
  // The other kinds plan.
  for (std::uint8_t kind : {0, 4, 5, 9}) {
    // Kind 0, 4, 5 and the unlisted 9 all plan as usual, here as a verified replacement of three
    // units and three characters.
    AdapterContext context = untrusted("cha", at("xin cha", 7));
    context.field_kind = kind;
    expect_plan(plan_action(replace("chào", 3), context, waiting_profile()),
                replaced("replace-verified", 3, 3));
  }
}

// Each row pairs an action and a context with the one plan expected under waiting_profile().
TEST(PlanAction, Table) {
  struct Row {
    const char* what;
    AdapterAction action;
    AdapterContext context;
    Expected expected;
  };
  // Read in order, the rows show the checks: a count in characters is turned into code units
  // first, so too many characters are refused as out of range even with no field; a zero count
  // commits with its pass_key and needs no field; a field must have no selection, its caret on a
  // character boundary within the text, the same units before the caret as at the end of the text
  // before, and no letter right after the caret; one unit of a two-unit emoji is refused in every
  // mode.
  const std::vector<Row> rows = {
      // Actions other than a replacement pass through.
      {"pass", AdapterAction{}, untrusted(""), {PlanKind::Pass, "engine-pass"}},
      {"preedit",
       {.kind = AdapterAction::Preedit, .text = "chà", .cursor = 2},
       untrusted(""),
       preedit("chà", 2)},
      {"preedit caret kept as given",
       {.kind = AdapterAction::Preedit, .text = "a", .cursor = 99},
       untrusted(""),
       preedit("a", 99)},
      {"commit",
       {.kind = AdapterAction::Commit, .text = "xin", .pass_key = 1},
       untrusted(""),
       commit("commit", "xin", 1)},
      {"commit of nothing",
       {.kind = AdapterAction::Commit, .text = ""},
       untrusted(""),
       commit("commit", "")},

      // Nothing to delete: the text is committed, with or without a field.
      {"no deletion", replace("chào", 0, 1), untrusted(""), commit("replace-no-delete", "chào", 1)},
      {"no deletion, trusted", replace("chào", 0), trusted("", at("xin", 1)),
       commit("replace-no-delete", "chào")},

      // Checked against the field.
      {"no field", replace("chào", 3, 1), untrusted("cha"), reject("replace-no-surrounding")},
      {"verified", replace("chào", 3, 1), untrusted("cha", at("xin cha", 7)),
       replaced("replace-verified", 3, 3, 1)},
      {"verified, a space after", replace("chào", 3), untrusted("cha", at("xin cha tôi", 7)),
       replaced("replace-verified", 3, 3)},
      {"verified, a comma after", replace("chào", 3), untrusted("cha", at("xin cha,", 7)),
       replaced("replace-verified", 3, 3)},
      {"a selection", replace("chào", 3), untrusted("cha", SurroundingSnapshot{"xin cha", 7, 5}),
       reject("replace-surrounding-mismatch")},
      {"a letter after the caret", replace("chào", 3), untrusted("cha", at("xin chao", 7)),
       reject("replace-surrounding-mismatch")},
      {"other text before", replace("chào", 3), untrusted("chu", at("xin cha", 7)),
       reject("replace-surrounding-mismatch")},
      {"caret past the end", replace("chào", 3), untrusted("cha", at("xin cha", 9)),
       reject("replace-surrounding-mismatch")},
      {"no text before, enough in the field", replace("chào", 3), untrusted("", at("xin cha", 7)),
       replaced("replace-verified", 3, 3)},
      {"no text before, too little in the field", replace("chào", 3), untrusted("", at("ch", 2)),
       reject("replace-surrounding-mismatch")},
      {"an emoji deleted", replace("chào", 2), untrusted("a" SMILE, at("xa" SMILE, 4)),
       replaced("replace-verified", 2, 1)},
      {"half an emoji", replace("chào", 1), untrusted("a" SMILE, at("xa" SMILE, 4)),
       reject("replace-surrounding-mismatch")},

      // Trusted: only measured on the text before.
      {"trusted, too long", replace("chào", 5), trusted("cha"),
       reject("replace-unverified-suffix")},
      {"trusted, nothing to measure on", replace("chào", 1), trusted(""),
       reject("replace-unverified-suffix")},
      {"trusted", replace("chào", 2, 1), trusted("cha"),
       replaced("replace-trusted-direct", 2, 2, 1)},
      {"trusted, a selection is not looked at", replace("chào", 3),
       trusted("cha", SurroundingSnapshot{"x", 0, 1}), replaced("replace-trusted-direct", 3, 3)},
      {"trusted, half an emoji", replace("chào", 1), trusted("a" SMILE),
       reject("replace-unverified-suffix")},
      {"trusted, an emoji", replace("chào", 3), trusted("a" SMILE),
       replaced("replace-trusted-direct", 3, 2)},
      {"trusted, measured on the field", replace("chào", 3), trusted("", at("xin cha tôi", 7)),
       replaced("replace-trusted-direct", 3, 3)},
      {"trusted, the field's caret inside an emoji", replace("chào", 1), trusted("", at(SMILE, 1)),
       reject("replace-unverified-suffix")},

      // A count in characters becomes code units of the text before (or
      // of the field up to its caret).
      {"characters", replace_chars("chào", 2), untrusted("chà", at("xin chà", 7)),
       replaced("replace-verified", 2, 2)},
      {"characters, any unit but 1", replace_chars("chào", 2, 7),
       untrusted("chà", at("xin chà", 7)), replaced("replace-verified", 2, 2)},
      {"characters, an emoji", replace_chars("chào", 2), trusted("a" SMILE "b"),
       replaced("replace-trusted-direct", 3, 2)},
      {"characters, from the field", replace_chars("chào", 2), untrusted("", at("xa" SMILE "b", 5)),
       replaced("replace-verified", 3, 2)},
      {"characters, too many", replace_chars("chào", 4), trusted("chà"),
       reject("replace-suffix-out-of-range")},
      {"characters, none given", replace_chars("chào", 1), untrusted(""),
       reject("replace-suffix-out-of-range")},
      {"characters, zero", replace_chars("chào", 0), untrusted(""),
       commit("replace-no-delete", "chào")},
  };
  // The row name is traced so a failure shows which rule broke.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    expect_plan(plan_action(row.action, row.context, waiting_profile()), row.expected);
  }
}

// ---- Settle delay -------------------------------------------------------------------------

TEST(SettleDelay, Table) {
  // backspace and per_char are the profile's delays in ms, chars the number of deleted characters,
  // expected the result in ms.
  struct Row {
    bool wait_ack;
    std::uint32_t backspace, per_char, chars, expected;
  };
  // Without wait_ack the delay is 3 ms whatever the profile. With it the delay is backspace +
  // per_char * chars, e.g. 10 + 5 * 2 = 20, raised to at least 3 and capped at 60. The last rows
  // show the sum is not taken modulo 2^32: a wrapped 0 would be raised to 3, yet 60 is expected.
  const std::vector<Row> rows = {
      {false, 10, 5, 2, 3},
      {false, 100, 100, 100, 3},
      {true, 10, 5, 2, 20},
      {true, 0, 0, 7, 3},
      {true, 1, 1, 1, 3},  // raised to the shortest
      {true, 0, 1, 4, 4},
      {true, 60, 0, 0, 60},
      {true, 100, 0, 0, 60},
      {true, 0, 30, 3, 60},
      {true, 0, 0xFFFFFFFF, 2, 60},
      {true, 0, 0x80000000, 2, 60},  // the product wraps to 0 in 32 bits
      {true, 0xFFFFFFFF, 1, 1, 60},  // the sum wraps to 0 in 32 bits
      {true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 60},
  };
  // A fresh profile per row, so no setting leaks from one row to the next.
  for (const auto& row : rows) {
    AppProfile profile;
    profile.wait_ack = row.wait_ack;
    profile.backspace_delay_ms = row.backspace;
    profile.delay_per_char_ms = row.per_char;
    EXPECT_EQ(settle_delay(profile, row.chars), row.expected)
        << row.wait_ack << " " << row.backspace << " + " << row.per_char << " x " << row.chars;
  }
}

TEST(SettleDelay, OnlyReplacementsWait) {
  // Only the backspace delay is set, so two deleted characters give 40 ms here.
  AppProfile slow;
  slow.wait_ack = true;
  slow.backspace_delay_ms = 40;
  const AdapterContext context = trusted("cha");
  EXPECT_EQ(plan_action(replace("chào", 2), context, slow).delay_ms, 40u);
  // A zero count becomes a commit, and commits and preedits never wait, so their delay stays 0
  // even under a waiting profile.
  EXPECT_EQ(plan_action(replace("chào", 0), context, slow).delay_ms, 0u);
  EXPECT_EQ(plan_action({.kind = AdapterAction::Commit, .text = "a"}, context, slow).delay_ms, 0u);
  EXPECT_EQ(plan_action({.kind = AdapterAction::Preedit, .text = "a"}, context, slow).delay_ms, 0u);
  // Nine units cannot be measured on "cha", so the replacement is rejected and a rejected plan
  // carries no delay.
  EXPECT_EQ(plan_action(replace("chào", 9), context, slow).delay_ms, 0u);
  // The default profile still gives a replacement the shortest delay, 3 ms.
  EXPECT_EQ(plan_action(replace("chào", 2), context, AppProfile{}).delay_ms, 3u);
}

// ---- plan_action_with_fallback ------------------------------------------------------------

TEST(Fallback, Table) {
  // by_policy[p] is the plan expected from policy p; index 3 stands for a policy value that is not
  // recognised.
  struct Row {
    const char* what;
    AdapterAction action;
    AdapterContext context;
    Expected by_policy[4];  // policies 0, 1, 2, and 3 (unknown)
  };
  // Shared so that rows where every policy refuses read as four equal entries.
  const Expected mismatch = reject("replace-surrounding-mismatch");
  const Expected no_field = reject("replace-no-surrounding");
  // The rows show what each policy adds: 0 and the unrecognised 3 plan exactly like plan_action; 1
  // retries a mismatch as a direct measurement on the text before when no word character follows
  // the caret (a space, or a caret past the end), but never when a letter, combining mark or
  // selection is there; 2 also does so when there is no field at all. A verified replacement and
  // an out-of-range count come out the same under all four.
  const std::vector<Row> rows = {
      {"other text before, a space after",
       replace("chào", 3, 1),
       untrusted("chu", at("xin cha tôi", 7)),
       {mismatch, replaced("replace-trusted-direct", 3, 3, 1),
        replaced("replace-trusted-direct", 3, 3, 1), mismatch}},
      {"other text before, a letter after",
       replace("chào", 3),
       untrusted("chu", at("xin chao", 7)),
       {mismatch, mismatch, mismatch, mismatch}},
      {"other text before, a combining mark after",
       replace("chào", 3),
       untrusted("chu", at("xin cha\u0300", 7)),
       {mismatch, mismatch, mismatch, mismatch}},
      {"a selection",
       replace("chào", 3),
       untrusted("chu", SurroundingSnapshot{"xin cha", 7, 5}),
       {mismatch, mismatch, mismatch, mismatch}},
      {"a selection over the text to delete",
       replace("chào", 3),
       untrusted("cha", SurroundingSnapshot{"xin cha", 5, 7}),
       {mismatch, mismatch, mismatch, mismatch}},
      {"no field",
       replace("chào", 3),
       untrusted("chu"),
       {no_field, no_field, replaced("replace-trusted-direct", 3, 3), no_field}},
      {"no field, too little before",
       replace("chào", 5),
       untrusted("chu"),
       {no_field, no_field, reject("replace-unverified-suffix"), no_field}},
      {"caret past the end: nothing after it",
       replace("chào", 3),
       untrusted("chu", at("xin", 9)),
       {mismatch, replaced("replace-trusted-direct", 3, 3),
        replaced("replace-trusted-direct", 3, 3), mismatch}},
      {"verified at once",
       replace("chào", 3),
       untrusted("cha", at("xin cha", 7)),
       {replaced("replace-verified", 3, 3), replaced("replace-verified", 3, 3),
        replaced("replace-verified", 3, 3), replaced("replace-verified", 3, 3)}},
      {"too many characters",
       replace_chars("chào", 4),
       untrusted("chu", at("chu", 3)),
       {reject("replace-suffix-out-of-range"), reject("replace-suffix-out-of-range"),
        reject("replace-suffix-out-of-range"), reject("replace-suffix-out-of-range")}},
  };
  // Every row is run under all four policies, so each cell of by_policy is checked.
  for (const auto& row : rows) {
    for (std::uint8_t policy = 0; policy < 4; ++policy) {
      SCOPED_TRACE(std::string(row.what) + ", policy " + std::to_string(policy));
      expect_plan(plan_action_with_fallback(row.action, row.context, waiting_profile(), policy),
                  row.by_policy[policy]);
    }
  }
}

TEST(Fallback, OnlyRejectedReplacementsAreRetried) {
  // Policy 2 would accept a replacement with no field, yet a disabled field still passes it, and a
  // commit is planned unchanged: only a rejected replacement is retried.
  AdapterContext disabled = untrusted("chu");
  disabled.field_kind = 2;
  expect_plan(plan_action_with_fallback(replace("chào", 3), disabled, waiting_profile(), 2),
              {PlanKind::Pass, "field-disabled"});
  expect_plan(plan_action_with_fallback({.kind = AdapterAction::Commit, .text = "a"}, untrusted(""),
                                        waiting_profile(), 2),
              commit("commit", "a"));
}
