/*
 * Builds the session, the text slots that hand C strings to the host, the reading of C text
 * arguments and the conversion of engine actions to ZvnAction. The constructor creates one Shared
 * record and gives a handle on it to make_ports, so the engine's ports and the session read the
 * same record. Lengths given to the host are UTF-16 units, clamped to NO_OFFSET.
 */
#include <algorithm>
#include <utility>

#include "text.h"
#include "zvn_ffi.h"

using zvn_engine::session::Action;
using zvn_engine::session::ImeSession;

// Members are built in declaration order, so `shared` exists before make_ports reads it.
ZvnSession::ZvnSession(zvn_engine::ports::Config config, zvn_engine::ports::OutputMode mode)
    : shared(new zvn_ffi::Shared(std::move(config))), engine(zvn_ffi::make_ports(shared), mode) {}

// Dropping U+0000 keeps the C string as long as the text, e.g. "a\0b" becomes "ab".
const char* ZvnSession::TextSlot::write_clean(std::string_view value) {
  // Reusing the buffer keeps the per-key path free of allocation; the old
  // pointer is no longer promised to the host either way.
  if (value.find('\0') == std::string_view::npos) {
    text.assign(value);
  } else {
    text.clear();
    for (const char c : value)
      if (c != '\0') text.push_back(c);
  }
  return text.c_str();
}

// A text holding U+0000 becomes empty rather than being cut short at the first one.
const char* ZvnSession::TextSlot::write_whole(std::string_view value) {
  if (value.find('\0') == std::string_view::npos)
    text.assign(value);
  else
    text.clear();
  return text.c_str();
}

namespace zvn_ffi {

// The view points at the host's bytes unless they are ill-formed. The sanitised copy is a member,
// so the view lives as long as the TextArg.
TextArg::TextArg(const char* text) : view_(text == nullptr ? std::string_view() : std::string_view(text)) {
  if (!zvn_text::is_valid_utf8(view_)) {
    copy_ = zvn_text::sanitize_utf8(view_);
    view_ = copy_;
  }
}

// ---- Counting ------------------------------------------------------------------------------

namespace {

// A count that does not fit in 32 bits becomes NO_OFFSET.
std::uint32_t saturated(std::size_t n) noexcept {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, NO_OFFSET));
}

}  // namespace

// Example: for "aé😀" and chars 3, the whole text is taken and counts 1 + 1 + 2 = 4 units.
std::uint32_t caret_units(std::string_view text, std::size_t chars) noexcept {
  return saturated(zvn_text::utf16_length(text.substr(0, zvn_text::byte_offset_of_char(text, chars))));
}

// ---- Actions ---------------------------------------------------------------------------------

ZvnAction to_c(ZvnSession& session, const Action& action) {
  // Zero-initialised, so Pass returns an all-zero record and leaves the action slot alone.
  ZvnAction out{};
  switch (action.kind) {
    case Action::Pass:
      return out;
    case Action::Preedit:
      out.kind = ZVN_ACTION_PREEDIT;
      out.cursor_utf16 = caret_units(action.text, action.cursor);
      break;
    case Action::Replace:
      out.kind = ZVN_ACTION_REPLACE;
      // Counts the units of the deleted text, not of the replacement.
      out.delete_utf16 = saturated(zvn_text::utf16_length(action.deleted));
      out.pass_key = action.pass_key ? 1 : 0;
      break;
    case Action::Commit:
      out.kind = ZVN_ACTION_COMMIT;
      out.pass_key = action.pass_key ? 1 : 0;
      break;
  }
  out.text = session.action_text.write_clean(action.text);
  return out;
}

}  // namespace zvn_ffi
