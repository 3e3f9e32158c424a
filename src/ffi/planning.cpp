/*
 * Turns a host's ZvnAction into an adapter action, plans it against the host's field, and writes
 * the result into the host's ZvnPlan. plan_action_inner checks its pointers and the action kind,
 * then runs inside guard, so an exception gives false and clears the engine's word. Text arguments
 * go through TextArg, so ill-formed UTF-8 reaches the planner as U+FFFD. The plan's text is copied
 * into the session's plan slot, whose pointer stays valid until that slot is written again.
 */
#include <optional>

#include "plan.h"
#include "zvn_ffi.h"

namespace zvn_ffi {

using zvn_adapter::plan::AdapterAction;
using zvn_adapter::plan::AdapterContext;
using zvn_adapter::plan::AdapterPlan;
using zvn_adapter::surrounding::SurroundingSnapshot;

namespace {

// Each kind copies only the fields it uses; Replace counts its deletion in delete_utf16 units. Any
// kind not named here becomes Pass.
AdapterAction adapter_action(const ZvnAction& action, std::string_view text) {
  AdapterAction a;
  a.text = text;
  switch (action.kind) {
    case ZVN_ACTION_PREEDIT:
      a.kind = AdapterAction::Preedit;
      a.cursor = action.cursor_utf16;
      break;
    case ZVN_ACTION_REPLACE:
      a.kind = AdapterAction::Replace;
      a.unit = 1;
      a.count = action.delete_utf16;
      a.pass_key = action.pass_key;
      break;
    case ZVN_ACTION_COMMIT:
      a.kind = AdapterAction::Commit;
      a.pass_key = action.pass_key;
      break;
    default:
      a.kind = AdapterAction::Pass;
      break;
  }
  return a;
}

}  // namespace

bool plan_action_inner(ZvnSession* session, const ZvnAction* action, std::uint32_t field_kind,
                       const char* text_before, const char* field_text, std::uint32_t caret,
                       std::uint32_t anchor, bool trusted, std::uint8_t policy, ZvnPlan* plan) noexcept {
  // These checks run before guard, so a null action or plan, or a kind past COMMIT, returns false
  // without touching the session.
  if (action == nullptr || plan == nullptr || action->kind > ZVN_ACTION_COMMIT) return false;
  return guard(session, false, [&](ZvnSession& s) {
    const TextArg text(action->text);
    const TextArg before(text_before);
    const TextArg field(field_text);
    AdapterContext context;
    context.before = before.view();
    // A null field_text leaves surrounding unset, while a null text_before reads as the empty
    // text.
    if (field_text != nullptr) context.surrounding = SurroundingSnapshot{field.view(), caret, anchor};
    // A field_kind of 6 or more is treated as 0.
    context.field_kind = static_cast<std::uint8_t>(field_kind >= 6 ? 0 : field_kind);
    context.trusted = trusted;

    // The action's text view points into `text`, which stays in scope for the whole call.
    const AdapterPlan p =
        zvn_adapter::plan::plan_action_with_fallback(adapter_action(*action, text.view()), context,
                                                     s.engine.profile, policy);
    // An empty text leaves the slot, and the pointer of an earlier plan, alone.
    const char* const plan_text = p.text.empty() ? nullptr : s.plan_text.write_clean(p.text);
    // Field by field: the host's padding bytes are not ours to write.
    plan->kind = static_cast<std::uint32_t>(p.kind);
    plan->delete_utf16 = p.delete_utf16;
    plan->delete_chars = p.delete_chars;
    plan->cursor = p.cursor;
    plan->delay_ms = p.delay_ms;
    plan->pass_key = p.pass_key;
    plan->text = plan_text;
    return true;
  });
}

}  // namespace zvn_ffi
