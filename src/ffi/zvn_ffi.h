// zvn_ffi: the session object behind libzorvane's C interface. It owns
// ZvnSession (the typing session, the shared record its ports read, the text
// slots and the byte buffer), the reading of C text arguments, the
// conversion of engine actions to ZvnAction, the planning of actions against
// the host's field, and the one guard through which every export keeps
// exceptions from crossing the C boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared.h"
#include "session.h"
#include "zorvane.h"

// One input context, as the host holds it.
struct ZvnSession {
  // Declared before the engine, whose ports hold it too, so that the engine
  // and its ports go first when the session is freed.
  zvn_ffi::SharedHandle shared;
  zvn_engine::session::ImeSession engine;
  // The slots: a pointer handed out from one stays valid until the same
  // slot is written again or the session is freed.
  struct TextSlot {
    // Writes the text without its U+0000 characters; the action, display and
    // plan slots.
    const char* write_clean(std::string_view text);
    // Writes the text, or the empty text when it holds U+0000; the JSON and
    // charset slots.
    const char* write_whole(std::string_view text);
    std::string text;
  };
  TextSlot action_text;
  TextSlot display_text;
  TextSlot plan_text;
  TextSlot json_text;
  TextSlot charset_text;
  std::string encoded_bytes;

  ZvnSession(zvn_engine::ports::Config config, zvn_engine::ports::OutputMode mode);

  zvn_ffi::Shared& record() const noexcept { return *shared.get(); }
};

namespace zvn_ffi {

inline constexpr std::uint32_t NO_OFFSET = 0xFFFFFFFF;

// ---- Crossing the boundary -----------------------------------------------------------

// Runs an export's body on a session. A NULL session, or any exception the
// body lets out (an internal fault, std::bad_alloc, anything), gives the
// neutral result; after an exception the engine's word is cleared, so the
// session goes on working. The shared record and the slots keep what they
// held.
template <class Result, class Body>
Result guard(ZvnSession* session, Result neutral, Body&& body) noexcept {
  if (session == nullptr) return neutral;
  try {
    return body(*session);
  } catch (...) {
    session->engine.reset();  // noexcept: nothing further can escape
    return neutral;
  }
}

template <class Body>
void guard(ZvnSession* session, Body&& body) noexcept {
  guard(session, false, [&](ZvnSession& s) {
    body(s);
    return true;
  });
}

// The same for the exports without a session.
template <class Result, class Body>
Result contain(Result neutral, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return neutral;
  }
}

// A text argument read as UTF-8: the host's own bytes when they are
// well-formed, else a copy in which each maximal ill-formed subsequence is
// one U+FFFD. NULL reads as the empty text.
class TextArg {
 public:
  explicit TextArg(const char* text);
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  std::string_view view() const noexcept { return view_; }
  std::string str() const { return std::string(view_); }

 private:
  std::string copy_;
  std::string_view view_;
};

// ---- Actions ---------------------------------------------------------------------------

// UTF-16 code units in the first `chars` characters of `text` (all of it when shorter).
std::uint32_t caret_units(std::string_view text, std::size_t chars) noexcept;

// The C record of an engine action; its text goes into the action slot
// (a pass leaves the slot alone). A deletion counts the UTF-16 units of the
// text the session knows it removes.
ZvnAction to_c(ZvnSession& session, const zvn_engine::session::Action& action);

// ---- Planning --------------------------------------------------------------------------

// The body of both planning exports; policy 0 for zvn_plan_action.
bool plan_action_inner(ZvnSession* session, const ZvnAction* action, std::uint32_t field_kind,
                       const char* text_before, const char* field_text, std::uint32_t caret,
                       std::uint32_t anchor, bool trusted, std::uint8_t policy, ZvnPlan* plan) noexcept;

}  // namespace zvn_ffi
