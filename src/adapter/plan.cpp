#include "plan.h"

#include <algorithm>

#include "text.h"

namespace zvn_adapter::plan {

namespace {

AdapterPlan empty_plan(PlanKind kind, std::string_view reason) {
  AdapterPlan plan;
  plan.kind = kind;
  plan.reason = reason;
  return plan;
}

AdapterPlan commit_plan(const AdapterAction& action, std::string_view reason) {
  AdapterPlan plan = empty_plan(PlanKind::Commit, reason);
  plan.text = action.text;
  plan.pass_key = action.pass_key;
  return plan;
}

AdapterPlan replace_plan(const AdapterAction& action, std::uint32_t delete_utf16,
                         std::uint32_t delete_chars, const AppProfile& profile,
                         std::string_view reason) {
  AdapterPlan plan = empty_plan(PlanKind::Replace, reason);
  plan.text = action.text;
  plan.pass_key = action.pass_key;
  plan.delete_utf16 = delete_utf16;
  plan.delete_chars = delete_chars;
  plan.delay_ms = settle_delay(profile, delete_chars);
  return plan;
}

// The text the deletion is measured on: the text before the caret the
// engine saw, else the field's own text up to its caret.
std::string_view base_text(const AdapterContext& context) noexcept {
  if (!context.before.empty() || !context.surrounding) return context.before;
  return surrounding::utf16_prefix(context.surrounding->text, context.surrounding->cursor)
      .value_or(std::string_view{});
}

AdapterPlan plan_replace(const AdapterAction& action, const AdapterContext& context,
                         const AppProfile& profile) {
  const std::string_view base = base_text(context);
  std::size_t n = action.count;
  if (action.unit != 1) {
    const auto last = surrounding::char_suffix(base, action.count);
    if (!last) return empty_plan(PlanKind::Reject, "replace-suffix-out-of-range");
    n = zvn_text::utf16_length(*last);
    // That many characters above U+FFFF are more code units than a count
    // can carry.
    if (n > 0xFFFFFFFFu) return empty_plan(PlanKind::Reject, "replace-suffix-out-of-range");
  }
  const auto units = static_cast<std::uint32_t>(n);
  if (units == 0) return commit_plan(action, "replace-no-delete");

  if (context.trusted) {
    const auto deleted = surrounding::utf16_suffix(base, units);
    if (!deleted) return empty_plan(PlanKind::Reject, "replace-unverified-suffix");
    // units code units hold at most that many characters.
    const auto chars = static_cast<std::uint32_t>(zvn_text::char_count(*deleted));
    return replace_plan(action, units, chars, profile, "replace-trusted-direct");
  }
  if (!context.surrounding) return empty_plan(PlanKind::Reject, "replace-no-surrounding");
  const auto verified = surrounding::check_replace(context.before, units, *context.surrounding);
  if (!verified) return empty_plan(PlanKind::Reject, "replace-surrounding-mismatch");
  return replace_plan(action, verified->utf16, verified->chars, profile, "replace-verified");
}

}  // namespace

std::uint32_t settle_delay(const AppProfile& profile, std::uint32_t deleted_chars) noexcept {
  constexpr std::uint64_t shortest = 3, longest = 60;
  if (!profile.wait_ack) return shortest;
  // Both terms are below 2^32, so the sum of the product and the base stays
  // below 2^64: computing wide and clamping saturates without wrapping.
  const std::uint64_t delay =
      profile.backspace_delay_ms + std::uint64_t{profile.delay_per_char_ms} * deleted_chars;
  return static_cast<std::uint32_t>(std::clamp(delay, shortest, longest));
}

AdapterPlan plan_action(const AdapterAction& action, const AdapterContext& context,
                        const AppProfile& profile) {
  if (context.field_kind >= 1 && context.field_kind <= 3)
    return empty_plan(PlanKind::Pass, "field-disabled");
  switch (action.kind) {
    case AdapterAction::Pass:
      return empty_plan(PlanKind::Pass, "engine-pass");
    case AdapterAction::Preedit: {
      AdapterPlan plan = empty_plan(PlanKind::Preedit, "preedit");
      plan.text = action.text;
      plan.cursor = action.cursor;
      return plan;
    }
    case AdapterAction::Commit:
      return commit_plan(action, "commit");
    case AdapterAction::Replace:
      return plan_replace(action, context, profile);
  }
  throw zvn_text::InternalFault("unknown action kind");
}

AdapterPlan plan_action_with_fallback(const AdapterAction& action, const AdapterContext& context,
                                      const AppProfile& profile, std::uint8_t policy) {
  AdapterPlan plan = plan_action(action, context, profile);
  if (plan.kind != PlanKind::Reject || action.kind != AdapterAction::Replace) return plan;
  if (const auto& field = context.surrounding) {
    // Never trust a replacement over a selection or inside a word.
    if (field->cursor != field->anchor) return plan;
    const auto after = surrounding::next_codepoint(field->text, field->cursor);
    if (after && surrounding::is_word_codepoint(*after)) return plan;
  }
  // Policy 1 trusts only when the field was given, policy 2 always; any
  // other value never retries.
  const bool retry = policy == 2 || (policy == 1 && context.surrounding);
  if (!retry) return plan;
  AdapterContext trusted = context;
  trusted.trusted = true;
  return plan_action(action, trusted, profile);
}

}  // namespace zvn_adapter::plan
