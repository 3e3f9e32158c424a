// zvn_engine::session::TextBeforeCaret: what the typing session knows
// stands before the caret, for telling a current text from the host from
// a late or stale one. The host gives its text when it likes: fresh before
// every key, a key late, once at focus, or only the current line. The
// session takes a word back, or checks a macro undo, only on a text that
// shows every change it knows of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports.h"

namespace zvn_engine::session {

class TextBeforeCaret {
 public:
  // Characters of the host's text read and compared at a time.
  static constexpr std::size_t WINDOW = 25;

  explicit TextBeforeCaret(const ports::SurroundingText& host) noexcept : host_(&host) {}

  // The caret moved or the focus changed: nothing known holds, and texts the
  // host gave before describe the old place.
  void forget();
  // At each key, before it is handled: reads the host's text where the
  // record waits for one (nothing read since the caret moved, or the text
  // changed in a way the session could not see).
  void at_key();

  // The session put this text before the caret, or let through a key that
  // the application inserts.
  void put(std::string_view text);
  void put(char32_t c);
  // The session deleted this many characters before the caret.
  void removed(std::size_t chars);
  // A key the application handles itself (a Backspace passed on, navigation,
  // a shortcut) may have changed the text before the caret unseen.
  void changed_outside();

  // Whether a text from the host, read just now, shows all that the session
  // knows stands before the caret.
  bool is_current(std::string_view text) const;
  // A current text from the host, which may reach further back than the record.
  void confirm(std::string_view text);
  // Whether the session knows that the text before the caret ends with
  // `text` (compared as given).
  bool known_to_end_with(std::string_view text) const;

  // The position after the last line break in the text, if it has one: a
  // host that gives only the current line gives what follows it.
  static std::optional<std::size_t> after_last_line_break(std::string_view text);

 private:
  enum class State : std::uint8_t {
    Unread,   // the next text from the host describes the caret's place
    Known,    // `known_` is what stands before the caret
    Changed,  // it changed unseen; `since_` is what the session put after that
  };

  // Whether the host has given a text since the session last changed the
  // text before the caret (or since the caret moved): an older text cannot
  // show that change.
  bool given_since_change() const;
  void mark_change();
  // Starts knowing the text from a current text of the host's.
  void start_from(std::string text);
  // While `Changed`: whether a text from the host can end the change, and
  // whether it still shows what stood before it.
  bool can_accept() const noexcept;
  bool late(std::string_view text) const;
  // Whether the host's text before this key showed the change the previous
  // key made: then its next text will show this key's effect.
  bool host_on_time() const;
  // Cuts a tail that grew long; gives the bytes cut from its front.
  static std::size_t cut(std::string& tail);

  const ports::SurroundingText* host_;
  State state_ = State::Unread;
  // Known: the last characters before the caret. Changed: what stood there
  // when the unseen change came, when the session knew it (`before_known_`);
  // its first `before_start_` bytes stood there when that key came, before
  // the session put anything for it.
  std::string known_;
  bool whole_ = false;  // known_ starts where the host's text started: nothing before it
  bool before_known_ = false;
  std::size_t before_start_ = 0;
  // Changed: the host was on time when the change came, so a text equal to
  // what stood before it shows a key that changed nothing, not a late text.
  bool before_on_time_ = false;
  // Changed: what the session put after the change.
  std::string since_;
  // The host's count of given texts when the session last changed the text
  // before the caret, or the caret moved.
  std::uint64_t changed_at_ = 0;

  // Keys counted by at_key(). A caret event marks no key.
  static constexpr std::uint64_t NO_KEY = ~std::uint64_t{0};
  std::uint64_t key_ = 0;
  std::uint64_t changed_key_ = NO_KEY;  // the key of the last change
  std::uint64_t on_time_key_ = NO_KEY;  // the key whose text showed the previous key's unseen change
  // At the start of the current key: the previous key changed the text, and
  // the host has given a text since; how much of known_ stood there then,
  // and whether it still does.
  bool previous_key_changed_ = false;
  bool change_starts_line_ = false;  // the last change ended with a line break
  bool previous_change_starts_line_ = false;
  bool given_at_key_ = false;
  std::size_t key_start_ = 0;
  bool key_start_kept_ = false;
};

}  // namespace zvn_engine::session
