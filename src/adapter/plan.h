// zvn_adapter::plan: how the host applies an engine action against the
// field's real text. A replacement is checked against the text before the
// caret and the field's caret and selection (or, when trusted, only measured
// on the text before), and becomes a plan of one of five kinds with a reason
// and, for a replacement, a settle delay from the application's profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports.h"
#include "surrounding.h"

namespace zvn_adapter::plan {

using surrounding::SurroundingSnapshot;
using zvn_engine::ports::AppProfile;

// The action to plan. Texts are views: the caller keeps them alive for the
// length of the call.
struct AdapterAction {
  enum Kind : std::uint8_t { Pass, Preedit, Commit, Replace };

  Kind kind = Pass;
  std::string_view text;
  std::uint32_t cursor = 0;    // Preedit: caret in UTF-16 code units
  std::uint32_t unit = 1;      // Replace: 1 = count in UTF-16 code units, else characters
  std::uint32_t count = 0;     // Replace: how much to delete before the caret
  std::uint8_t pass_key = 0;   // Commit, Replace
};

struct AdapterContext {
  std::string_view before;  // text the action was computed against; empty: none given
  std::optional<SurroundingSnapshot> surrounding;
  std::uint8_t field_kind = 0;
  bool trusted = false;
};

enum class PlanKind : std::uint32_t { Pass = 0, Preedit = 1, Commit = 2, Replace = 3, Reject = 4 };

struct AdapterPlan {
  std::string text;              // empty for pass and reject
  std::string_view reason;       // static text; stays inside the library
  std::uint32_t cursor = 0;
  std::uint32_t delete_utf16 = 0;
  std::uint32_t delete_chars = 0;
  std::uint32_t delay_ms = 0;
  std::uint8_t pass_key = 0;
  PlanKind kind = PlanKind::Pass;
};

// Settle delay of a replacement deleting `deleted_chars` characters.
std::uint32_t settle_delay(const AppProfile& profile, std::uint32_t deleted_chars) noexcept;

AdapterPlan plan_action(const AdapterAction& action, const AdapterContext& context,
                        const AppProfile& profile);

// As plan_action, then a rejected replacement is planned once more as
// trusted under policy 2, and under policy 1 when the field was given,
// unless something is selected or a word character follows the caret.
// Policy 0, like any other value, never retries.
AdapterPlan plan_action_with_fallback(const AdapterAction& action, const AdapterContext& context,
                                      const AppProfile& profile, std::uint8_t policy);

}  // namespace zvn_adapter::plan
