// zvn_engine::session::TextBeforeCaret: what the typing session knows stands
// before the caret, and the one judgement of each text the host gives of it.
// Taking a word back, a macro undo and ending a word a text contradicts ask
// this record and never read the host's text themselves.
//
// A host gives each text fresh or at most one key late, and reports caret
// moves and focus changes. So a new text can show only these states, its
// readings:
// - now: the state now;
// - a key late: the state when the previous key came (for a key the
//   application handled, what stood there when it came); none at the first
//   key after a caret event;
// - the old place: at the first key after a caret event or focus change,
//   however many such events came in a row, the text the host gave last and
//   the old place's state then and when its last key came.
// A state known only in part (what the session put since it lost track of
// the text, or nothing) fits every text that ends with the part it knows;
// an empty part fits any text. Where the session changed nothing since the
// previous key came, now and a key late are one reading. Texts are compared
// on their current line (what follows the last line break), at most WINDOW
// characters of it, byte for byte.
//
// | the new text                                | verdict       | what the record knows then                     |
// |---------------------------------------------|---------------|------------------------------------------------|
// | given before the latest caret event         | OldPlace      | what it knew                                   |
// | given before the session's latest change    | Older         | what it knew                                   |
// | fits the old place                          | OldPlace      | what it knew                                   |
// | fits now, not a key late                    | Current       | the state, from the text                       |
// | fits a key late, not now                    | Older         | the state: the text and the change since       |
// | fits now and a key late                     | Unproven      | what it knew                                   |
// | fits no reading                             | Contradicting | the state, from the text                       |
//
// Current: a word may be taken back from the text. Older, Unproven and
// OldPlace: nothing is taken back and the word in progress goes on.
// Contradicting: the caret moved or the text changed unreported (a click, a
// selection typed over, a text older than a key); the word in progress ends
// as it stands, nothing deleted, and a word may be taken back from the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports.h"

namespace zvn_engine::session {

enum class Verdict : std::uint8_t {
  None,  // no new text, or the host has none
  Current,
  Older,
  Unproven,
  OldPlace,
  Contradicting,
};

// The last characters of a state or a text before the caret, and whether
// nothing stands before them (the text, or their line, starts there).
struct KnownEnd {
  std::string text;
  bool whole = false;
  // Whether a text's tail shows this state: the same tail where it is
  // known, else ending with all that is known of it.
  bool shown_by(const KnownEnd& seen) const noexcept;
  // Takes the last bytes of a state: enough to tell its tail.
  void assign_end(const KnownEnd& state);
};

class TextBeforeCaret {
 public:
  // The size limits, in characters. A host's text is read and compared on
  // at most WINDOW of them; the state keeps at least KEEP of them, more
  // where the session's latest change is longer.
  static constexpr std::size_t WINDOW = 25;
  static constexpr std::size_t KEEP = 64;

  explicit TextBeforeCaret(const ports::SurroundingText& host) noexcept : host_(&host) {}

  // The caret moved or the focus changed: what the record knew describes
  // the old place.
  void caret_moved();
  // At each key, before it is handled: judges the host's text if it gave a new one.
  Verdict at_key();

  // The session put this text before the caret, or let through a key that
  // the application inserts.
  void put(std::string_view text);
  void put(char32_t c);
  // The session deleted this many characters before the caret.
  void removed(std::size_t chars);
  // The session relies on the text before the caret ending with this word
  // (brought back after the separator the application deleted).
  void relies_on(std::string_view word);
  // A key the application handles itself (a Backspace passed on, Escape,
  // navigation, a shortcut) may have changed the text unseen.
  void changed_unseen();

  // The host's text, when it was judged current (or contradicting) at this
  // key and the session changed nothing since.
  std::optional<std::string_view> current() const;
  // The last characters before the caret, when the record knows the state
  // from a text of the host's and it ends with `text` once both are in `form`.
  std::optional<std::string> known_ending(std::string_view text, ports::UnicodeForm form) const;

 private:
  using Known = KnownEnd;

  // The state now: its last characters (the latest change whole, KEEP more).
  struct State : Known {
    std::size_t chars = 0;
    bool read = false;  // it rests on a text the host gave, not only on what the session put
    // Adds what the session put; `latest`, its latest change, is never cut.
    void add(std::string_view more, std::string_view latest);
    bool remove(std::size_t n);
  };

  // The session's change since the key came: characters removed from what
  // stood then, and a text put; unknown after a change it could not see.
  struct Change {
    std::size_t removed = 0;
    std::string put;
    bool known = true;
    void remove(std::size_t chars);
  };

  // The readings of the place the caret left.
  struct OldPlace {
    std::optional<Known> now, late, given;
    bool shown_by(const Known& seen) const noexcept;
  };

  Verdict judge(std::uint64_t given);
  void know_seen();
  void lose_track();
  void mark_change();

  const ports::SurroundingText* host_;
  State now_;
  Known key_start_;  // the state when this key came: what a text a key late shows at the next
  Change since_key_;
  bool keyed_ = false;   // a key came since the latest caret event
  std::optional<OldPlace> old_;
  std::string text_;     // the host's text read last
  Known seen_;           // its tail
  bool current_ = false;  // text_ judged current, and nothing changed since
  std::uint64_t read_at_ = 0;     // the host's count of texts when text_ was read
  std::uint64_t moved_at_ = 0;    // the count at the latest caret event
  std::uint64_t changed_at_ = 0;  // the count at the session's latest change
};

}  // namespace zvn_engine::session
