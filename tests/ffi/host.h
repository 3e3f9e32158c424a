// What the host-side tests share: a session that frees itself, typing a
// string of keys, and actions compared as plain values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "zorvane.h"

namespace zvn_host {

struct SessionDeleter {
  void operator()(ZvnSession* s) const noexcept { zvn_session_free(s); }
};
using Session = std::unique_ptr<ZvnSession, SessionDeleter>;

inline Session new_session(const char* config_json = nullptr, std::int32_t mode = 0) {
  return Session(zvn_session_new(config_json, mode));
}
inline Session preedit_session(const char* config_json = nullptr) { return new_session(config_json, 0); }
inline Session replace_session(const char* config_json = nullptr) { return new_session(config_json, 1); }

// An action as a value: the text copied out of its slot.
struct Act {
  std::uint32_t kind = ZVN_ACTION_PASS;
  std::uint32_t del = 0;
  std::uint32_t cursor = 0;
  std::uint8_t pass_key = 0;
  std::string text;
  bool has_text = false;

  static Act pass() { return Act{}; }
  static Act preedit(std::string text, std::uint32_t cursor) {
    return Act{ZVN_ACTION_PREEDIT, 0, cursor, 0, std::move(text), true};
  }
  static Act replace(std::string text, std::uint32_t del, std::uint8_t pass_key) {
    return Act{ZVN_ACTION_REPLACE, del, 0, pass_key, std::move(text), true};
  }
  static Act commit(std::string text, std::uint8_t pass_key) {
    return Act{ZVN_ACTION_COMMIT, 0, 0, pass_key, std::move(text), true};
  }
  friend bool operator==(const Act&, const Act&) = default;
};

inline Act act(const ZvnAction& a) {
  return Act{a.kind, a.delete_utf16, a.cursor_utf16, a.pass_key, a.text ? std::string(a.text) : std::string(),
             a.text != nullptr};
}

inline std::ostream& operator<<(std::ostream& os, const Act& a) {
  static const char* const names[] = {"pass", "preedit", "replace", "commit"};
  os << (a.kind < 4 ? names[a.kind] : "kind?") << "{del=" << a.del << " cursor=" << a.cursor
     << " pass_key=" << int(a.pass_key) << " text=" << (a.has_text ? "\"" + a.text + "\"" : "NULL") << "}";
  return os;
}

// One key by name.
inline Act key(ZvnSession* s, const char* name, bool modifier = false) {
  return act(zvn_process_key(s, name, modifier, false, false));
}

// Each byte of `keys` as a key of one character (ASCII keys only); the
// action of the last one.
inline Act type(ZvnSession* s, std::string_view keys) {
  Act last;
  for (const char c : keys) {
    const char name[2] = {c, '\0'};
    last = key(s, name);
  }
  return last;
}

inline std::string display(ZvnSession* s) {
  const char* text = zvn_display_text(s);
  return text ? text : "(null)";
}

// The session's dictionary seen from outside: "text" types as "tẽt", which
// no spelling allows, so it stays as typed; Backspace then keeps "tex" as
// typed when "text" is an English word, and composes "tẽ" again when not.
inline std::string after_backspace_on_text(ZvnSession* s) {
  zvn_flush(s);
  type(s, "text");
  key(s, "Backspace");
  const std::string shown = display(s);
  zvn_flush(s);
  return shown;
}

// UTF-16 length of a well-formed UTF-8 text.
inline std::uint32_t utf16_length(std::string_view text) {
  std::uint32_t units = 0;
  for (const unsigned char b : text) units += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
  return units;
}

// Applies an action to a field whose caret is at its end, as a host does:
// planned against the field first. `key` is the key that caused it, if any.
inline void apply(ZvnSession* s, std::string& field, const ZvnAction& action, std::string_view key = {}) {
  const std::uint32_t caret = utf16_length(field);
  ZvnPlan plan;
  ASSERT_TRUE(zvn_plan_action(s, &action, 0, nullptr, field.c_str(), caret, caret, false, &plan));
  switch (plan.kind) {
    case ZVN_PLAN_PASS:
      field += key;
      break;
    case ZVN_PLAN_PREEDIT:
      break;
    case ZVN_PLAN_REPLACE:
      field.erase(zvn_utf16_to_byte_offset(field.c_str(), caret - plan.delete_utf16));
      [[fallthrough]];
    case ZVN_PLAN_COMMIT:
      if (plan.text != nullptr) field += plan.text;
      if (plan.pass_key) field += key;
      break;
    default:
      ADD_FAILURE() << "rejected " << act(action) << " on \"" << field << "\"";
  }
}

// Types ASCII keys into a field, telling the session the text before the
// caret before each key, and flushes at the end.
inline std::string type_into_field(ZvnSession* s, std::string field, std::string_view keys) {
  for (const char c : keys) {
    zvn_set_surrounding_text(s, field.c_str());
    const char name[2] = {c, '\0'};
    apply(s, field, zvn_process_key(s, name, false, false, false), std::string_view(name, 1));
  }
  apply(s, field, zvn_flush(s));
  return field;
}

}  // namespace zvn_host
