// Planning an action against the host's field, through zorvane.h.
#include <cstring>
#include <string>

#include "host.h"

using namespace zvn_host;

namespace {

// The largest 32-bit value, used below as a caret, a deletion count and a policy that all lie far
// out of range.
constexpr std::uint32_t NONE = 0xFFFFFFFF;

// Holds the plan fields that check compares. Every member but kind defaults to zero and text to
// NULL, so Expected{kind} stands for a plan that deletes nothing, has no delay and carries no
// text.
struct Expected {
  std::uint32_t kind;
  std::uint32_t delete_utf16 = 0;
  std::uint32_t delete_chars = 0;
  std::uint32_t cursor = 0;
  std::uint32_t delay_ms = 0;
  std::uint8_t pass_key = 0;
  const char* text = nullptr;  // NULL: the plan's text is NULL
};

// Describes one planning call, with fields passed in this order after the session. before is the
// text the caller gives as preceding the caret. caret equal to anchor means no selection, as the
// "selection" row shows: anchor 5 against caret 7 is rejected.
struct Case {
  const char* name;
  ZvnAction action;
  const char* before;
  const char* field;  // NULL: no field text
  std::uint32_t caret;
  std::uint32_t anchor;
  bool trusted;
  std::uint32_t policy;
  std::uint32_t field_kind;
  Expected expected;
};

// Builds a replace action that deletes units UTF-16 units, with cursor 0. The aggregate order is
// kind, delete count, cursor, pass_key, text; the preedit row shows this by planning its third
// value, 5, as the caret.
ZvnAction replace(std::uint32_t units, const char* text = "chà", std::uint8_t pass_key = 1) {
  return ZvnAction{ZVN_ACTION_REPLACE, units, 0, pass_key, text};
}

// The plan expected for an accepted replace: units counts UTF-16 units deleted, chars counts
// characters, the settle delay is 3 (the value when no acked profile is focused) and pass_key is
// 1.
Expected replaced(std::uint32_t units, std::uint32_t chars, const char* text = "chà") {
  return Expected{ZVN_PLAN_REPLACE, units, chars, 0, 3, 1, text};
}

const Expected REJECT{ZVN_PLAN_REJECT};
const Expected PASS{ZVN_PLAN_PASS};

// Runs one case and compares every plan field. With policy 0 it also checks that the plain planner
// agrees on kind and deletion count, so policy 0 behaves like the planner without fallback.
void check(ZvnSession* s, const Case& c) {
  SCOPED_TRACE(c.name);
  ZvnPlan plan;
  // A byte pattern fills the plan first, so a field the call never writes cannot match the
  // expectation by chance.
  std::memset(&plan, 0xAB, sizeof plan);
  ASSERT_TRUE(zvn_plan_action_with_fallback(s, &c.action, c.field_kind, c.before, c.field, c.caret, c.anchor,
                                            c.trusted, c.policy, &plan));
  EXPECT_EQ(plan.kind, c.expected.kind);
  EXPECT_EQ(plan.delete_utf16, c.expected.delete_utf16);
  EXPECT_EQ(plan.delete_chars, c.expected.delete_chars);
  EXPECT_EQ(plan.cursor, c.expected.cursor);
  EXPECT_EQ(plan.delay_ms, c.expected.delay_ms);
  EXPECT_EQ(plan.pass_key, c.expected.pass_key);
  // A NULL expectation compares the pointer itself; any other expectation compares the string.
  if (c.expected.text == nullptr)
    EXPECT_EQ(plan.text, nullptr);
  else
    EXPECT_STREQ(plan.text, c.expected.text);
  if (c.policy == 0) {
    ZvnPlan plain;
    ASSERT_TRUE(zvn_plan_action(s, &c.action, c.field_kind, c.before, c.field, c.caret, c.anchor, c.trusted, &plain));
    EXPECT_EQ(plain.kind, plan.kind);
    EXPECT_EQ(plain.delete_utf16, plan.delete_utf16);
  }
}

TEST(Plan, KindsAndFieldChecks) {
  Session s = replace_session();
  // A zero-initialised action is kind 0, which plans as a pass.
  const ZvnAction pass{};
  // In "astral deleted whole" the field "xa😀" has one unit each for x and a and two for the emoji,
  // so caret 4 sits after it and replace(2) deletes 2 units but 1 character. In "ill-formed field
  // text" the byte 0xFF counts as one unit, which puts caret 5 just after "cha". Field kinds 2 and
  // 3 give a pass, while 4 and 9 plan as kind 0 does. The literal is split so that the hex escape
  // does not take in the letters after it.
  const Case cases[] = {
      {"disabled field", replace(3), "cha", "xin cha", 7, 7, false, 0, 2, PASS},
      {"disabled field, preedit", ZvnAction{ZVN_ACTION_PREEDIT, 0, 2, 0, "ab"}, "", nullptr, 0, 0, false, 0, 3, PASS},
      {"field kind 9 is 0", replace(3), "cha", "xin cha", 7, 7, false, 0, 9, replaced(3, 3)},
      {"field kind 4 plans", replace(3), "cha", "xin cha", 7, 7, false, 0, 4, replaced(3, 3)},
      {"pass", pass, "", nullptr, 0, 0, false, 0, 0, PASS},
      {"preedit caret unchanged", ZvnAction{ZVN_ACTION_PREEDIT, 9, 5, 1, "việt"}, "", nullptr, 0, 0, false, 0, 0,
       Expected{ZVN_PLAN_PREEDIT, 0, 0, 5, 0, 0, "việt"}},
      {"commit keeps pass_key", ZvnAction{ZVN_ACTION_COMMIT, 4, 4, 1, "x"}, "", nullptr, 0, 0, false, 0, 0,
       Expected{ZVN_PLAN_COMMIT, 0, 0, 0, 0, 1, "x"}},
      {"commit of the empty text", ZvnAction{ZVN_ACTION_COMMIT, 0, 0, 0, ""}, "", nullptr, 0, 0, false, 0, 0,
       Expected{ZVN_PLAN_COMMIT}},
      {"commit of NULL text", ZvnAction{ZVN_ACTION_COMMIT, 0, 0, 0, nullptr}, "", nullptr, 0, 0, false, 0, 0,
       Expected{ZVN_PLAN_COMMIT}},
      {"nothing to delete", replace(0), "", nullptr, 0, 0, false, 0, 0, Expected{ZVN_PLAN_COMMIT, 0, 0, 0, 0, 1, "chà"}},
      {"no field text", replace(3), "cha", nullptr, 0, 0, false, 0, 0, REJECT},
      {"verified", replace(3), "cha", "xin cha", 7, 7, false, 0, 0, replaced(3, 3)},
      {"selection", replace(3), "cha", "xin cha", 7, 5, false, 0, 0, REJECT},
      {"letter after caret", replace(3), "cha", "xin chao", 7, 7, false, 0, 0, REJECT},
      {"other text before", replace(3), "chu", "xin cha", 7, 7, false, 0, 0, REJECT},
      {"space after caret", replace(3), "cha", "xin cha ", 7, 7, false, 0, 0, replaced(3, 3)},
      {"comma after caret", replace(3), "cha", "xin cha,", 7, 7, false, 0, 0, replaced(3, 3)},
      {"empty before: the field's own text", replace(3), "", "xin cha", 7, 7, false, 0, 0, replaced(3, 3)},
      {"empty before, too few units", replace(3), "", "ab", 2, 2, false, 0, 0, REJECT},
      {"caret past the end", replace(3), "cha", "xin cha", 8, 8, false, 0, 0, REJECT},
      {"huge caret", replace(3), "cha", "xin cha", NONE, NONE, false, 0, 0, REJECT},
      {"huge count", replace(NONE), "cha", "xin cha", 7, 7, false, 0, 0, REJECT},
      {"caret inside a pair", replace(1), "", "a\U0001F600", 2, 2, false, 0, 0, REJECT},
      {"astral deleted whole", replace(2), "a\U0001F600", "xa\U0001F600", 4, 4, false, 0, 0, replaced(2, 1)},
      {"ill-formed field text", replace(3), "cha", "x\xFF" "cha", 5, 5, false, 0, 0, replaced(3, 3)},
      {"trusted longer than before", replace(5), "cha", nullptr, 0, 0, true, 0, 0, REJECT},
      {"trusted without any text", replace(1), "", nullptr, 0, 0, true, 0, 0, REJECT},
      {"trusted direct", replace(2), "cha", nullptr, 0, 0, true, 0, 0, replaced(2, 2)},
      {"trusted ignores the field", replace(2), "cha", "zzz", 1, 0, true, 0, 0, replaced(2, 2)},
      {"trusted on the field", replace(2), "", "xin cha", 7, 7, true, 0, 0, replaced(2, 2)},
      {"trusted cut inside a pair", replace(1), "a\U0001F600", nullptr, 0, 0, true, 0, 0, REJECT},
  };
  for (const Case& c : cases) check(s.get(), c);
}

TEST(Plan, FallbackPolicies) {
  Session s = replace_session();
  struct Row {
    const char* name;
    const char* before;
    const char* field;
    std::uint32_t anchor;
    Expected by_policy[3];
  };
  // Policy 0 rejects every mismatch. Policies 1 and 2 plan from the field's own three units when a
  // space follows the caret. Only policy 2 plans from before alone when there is no field text,
  // and only if before holds enough units ("cha" for 3, but not "ch"). A letter after the caret or
  // a selection is rejected under all three.
  const Row rows[] = {
      {"mismatch before a space", "chu", "xin cha ", 7, {REJECT, replaced(3, 3), replaced(3, 3)}},
      {"letter after the caret", "chu", "xin chao", 7, {REJECT, REJECT, REJECT}},
      {"selection", "chu", "xin cha ", 5, {REJECT, REJECT, REJECT}},
      {"no field, enough before", "cha", nullptr, 7, {REJECT, REJECT, replaced(3, 3)}},
      {"no field, too little before", "ch", nullptr, 7, {REJECT, REJECT, REJECT}},
  };
  for (const Row& row : rows)
    for (std::uint32_t policy = 0; policy < 3; ++policy) {
      // Tags failures with the policy, since each row name is repeated three times.
      SCOPED_TRACE(policy);
      check(s.get(), Case{row.name, replace(3), row.before, row.field, 7, row.anchor, false, policy, 0,
                          row.by_policy[policy]});
    }
}

// Without wait_ack the expected delay stays 3. With wait_ack it is the backspace delay plus the
// per-character delay times the characters: "acked" gives 10 + 2 × 5 = 20. The result is held
// between 3 ("zero") and 60 ("slow" and "huge").
TEST(Plan, SettleDelayFollowsTheFocusedProfile) {
  Session s = replace_session(R"({"app_profiles":{
      "lazy":{"wait_ack":false,"backspace_delay_ms":10,"delay_per_char_ms":5},
      "acked":{"wait_ack":true,"backspace_delay_ms":10,"delay_per_char_ms":5},
      "zero":{"wait_ack":true},
      "slow":{"wait_ack":true,"backspace_delay_ms":100},
      "huge":{"wait_ack":true,"delay_per_char_ms":4294967295}}})");
  const struct {
    const char* app;
    std::uint32_t delay;
  } rows[] = {{"lazy", 3}, {"acked", 20}, {"zero", 3}, {"slow", 60}, {"huge", 60}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.app);
    // The focused application picks the profile whose settings the plan's delay follows.
    zvn_focus_changed(s.get(), row.app);
    Expected e = replaced(2, 2);
    e.delay_ms = row.delay;
    check(s.get(), Case{"two characters", replace(2), "cha", "xin cha", 7, 7, false, 0, 0, e});
    // A commit deletes nothing, so its delay stays 0 under every profile.
    check(s.get(), Case{"commit", ZvnAction{ZVN_ACTION_COMMIT, 0, 0, 0, "x"}, "", nullptr, 0, 0, false, 0, 0,
                        Expected{ZVN_PLAN_COMMIT, 0, 0, 0, 0, 0, "x"}});
  }
}

// Each refused call returns false and leaves every byte of the output as it was. The refusals
// cover an unknown action kind 4, a NULL output, a NULL action, a NULL session, and policies 3 and
// NONE, which lie past the three known ones.
TEST(Plan, RefusalsWriteNothing) {
  Session s = replace_session();
  ZvnPlan plan;
  std::memset(&plan, 0xAB, sizeof plan);
  ZvnPlan untouched;
  std::memcpy(&untouched, &plan, sizeof plan);
  const ZvnAction kind4{4, 0, 0, 0, "x"};
  const ZvnAction ok = replace(1);
  EXPECT_FALSE(zvn_plan_action(s.get(), &kind4, 0, "a", "a", 1, 1, false, &plan));
  EXPECT_FALSE(zvn_plan_action(s.get(), &ok, 2, "a", "a", 1, 1, false, nullptr));
  EXPECT_FALSE(zvn_plan_action(s.get(), nullptr, 0, "a", "a", 1, 1, false, &plan));
  EXPECT_FALSE(zvn_plan_action(nullptr, &ok, 0, "a", "a", 1, 1, false, &plan));
  EXPECT_FALSE(zvn_plan_action_with_fallback(s.get(), &ok, 0, "a", "a", 1, 1, false, 3, &plan));
  EXPECT_FALSE(zvn_plan_action_with_fallback(s.get(), &ok, 0, "a", "a", 1, 1, false, NONE, &plan));
  EXPECT_EQ(std::memcmp(&plan, &untouched, sizeof plan), 0);
}

// A plan's text is a pointer the caller reads after the call. A later pass plans a NULL text and a
// rejected replace writes no new text, so the first plan's pointer still reads "earlier".
TEST(Plan, EmptyTextKeepsThePointerOfAnEarlierPlan) {
  Session s = replace_session();
  const ZvnAction commit{ZVN_ACTION_COMMIT, 0, 0, 0, "earlier"};
  ZvnPlan first;
  ASSERT_TRUE(zvn_plan_action(s.get(), &commit, 0, nullptr, nullptr, 0, 0, false, &first));
  ASSERT_STREQ(first.text, "earlier");
  const ZvnAction pass{};
  ZvnPlan later;
  ASSERT_TRUE(zvn_plan_action(s.get(), &pass, 0, nullptr, nullptr, 0, 0, false, &later));
  EXPECT_EQ(later.text, nullptr);
  const ZvnAction rejected = replace(3);
  // An empty before with no field text leaves nothing to check three units against, so this
  // replace is rejected.
  ASSERT_TRUE(zvn_plan_action(s.get(), &rejected, 0, "", nullptr, 0, 0, false, &later));
  EXPECT_EQ(later.kind, static_cast<std::uint32_t>(ZVN_PLAN_REJECT));
  EXPECT_STREQ(first.text, "earlier");
}

// Drives the engine in both modes and expects its planned actions to turn the keys into "chào việt
// nhé" after each prefix; one prefix holds a two-unit character and one is empty.
TEST(Plan, EngineActionsApplyToTheHostsField) {
  for (const std::int32_t mode : {0, 1})
    for (const char* prefix : {"xin ", "\U0001F600 ", ""}) {
      SCOPED_TRACE(prefix);
      Session s = new_session(nullptr, mode);
      EXPECT_EQ(type_into_field(s.get(), prefix, "chaof vieetj nhes"), std::string(prefix) + "chào việt nhé");
    }
}

}  // namespace
