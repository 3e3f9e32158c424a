// zvn_engine::session::TextBeforeCaret: what the typing session knows stands
// before the caret, and the one judgement of each text the host gives of it.
// A host gives that text as it can: fresh before every key, a key late (at
// some keys or at all), once, only the current line, or never. Each new text
// is judged once, at the next key, by this record alone; taking a word back,
// a macro undo and ending a word the text contradicts ask the record and
// never read the host's text themselves.
//
// Texts are compared on their current line (what follows the last line
// break), at most WINDOW characters of it. How a new text is judged:
//
// | the record knows                     | the text                                      | judged        |
// |---------------------------------------|-----------------------------------------------|---------------|
// | anything                              | given before the session's latest change      | older         |
// | nothing, since a caret event          | given before it, or shows the text the host   | old place     |
// |                                       | gave last or a state of the old place         |               |
// |                                       | any other                                     | current       |
// | the state                             | shows it                                      | current       |
// |                                       | shows an earlier state                        | older         |
// |                                       | any other                                     | contradicting |
// | the state before a key the            | shows a state since that key came             | unproven      |
// | application handled, after a          | any other                                     | current       |
// | current text                          |                                               |               |
// | only what the session put since it    | shows that, and not what the session knew     | current       |
// | lost track (after an old-place or     | when the previous key came (what a text a key |               |
// | unproven text, or a change unseen)    | late shows)                                   |               |
// |                                       | any other                                     | unproven      |
//
// Current: a word may be taken back from it, and the record knows the state
// from it. Older: the session goes on from what it knows. Old place and
// unproven: nothing is taken back, and the record knows no state until a
// current text comes. Contradicting: the caret moved or the text changed
// unreported (a click, a selection typed over); the word in progress ends
// without deleting anything, and the text is taken as current.
#pragma once

#include <array>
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
  OldPlace,
  Unproven,
  Contradicting,
};

class TextBeforeCaret {
 public:
  // Characters of the host's text read and compared at a time.
  static constexpr std::size_t WINDOW = 25;

  explicit TextBeforeCaret(const ports::SurroundingText& host) noexcept : host_(&host) {}

  // The caret moved or the focus changed: what the session knew, and the
  // texts the host gave, describe the old place.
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
  // (brought back after the separator the application deleted): where it
  // knows no more of the text, it knows that much.
  void relies_on(std::string_view word);
  // A key the application handles itself (a Backspace passed on, Escape,
  // navigation, a shortcut) may have changed the text unseen.
  void changed_unseen();

  // The host's text, when it was judged current at this key (or taken as
  // current) and the session changed nothing since.
  std::optional<std::string_view> current() const;
  // Whether that text is the first current one since the record lost track
  // (a caret event, a key handled unseen): it may show that a word the
  // session thinks stands before the caret does not.
  bool regained() const noexcept { return current_ && regained_; }
  // Whether the text read at this key does not show what the session put
  // since it lost track, and nothing tells whether it is a key late: what
  // the session put there, a word in progress among it, may be gone.
  bool put_unshown() const noexcept { return put_unshown_; }
  // The last characters before the caret, when the record knows the state
  // and it ends with `text` once both are in `form`.
  std::optional<std::string> known_ending(std::string_view text, ports::UnicodeForm form) const;

 private:
  enum class Trust : std::uint8_t {
    Nothing,  // nothing known since a caret event; `ring_` holds the old place
    Known,    // `known_` stands before the caret; `ring_` holds earlier states
    Unseen,   // a key the application handled changed it; `ring_` holds the states since the key came
    Lost,     // only `known_`, what the session put since, ends the text before the caret
  };

  // A state as texts are compared with it: its current line, at most WINDOW
  // characters of it, and whether that is the whole line.
  struct Tail {
    std::string text;
    bool whole = false;
  };

  // The session's changes over a stretch: characters removed from what
  // stood before it, then a text put. Not known across an unseen change.
  struct Delta {
    std::size_t removed = 0;
    std::string put;
    bool valid = true;
    void add(std::string_view text);
    void remove(std::size_t chars);
    void restart() noexcept;
  };

  // Earlier states the host's text may still show, oldest first overwritten,
  // each numbered as it came.
  class Ring {
   public:
    void push(std::string_view text, bool whole);
    // Takes the tail's text, giving back a buffer to reuse.
    void push(Tail& tail);
    void clear() noexcept { size_ = 0; }
    // How many states came so far.
    std::uint64_t pushed() const noexcept { return pushed_; }
    // Whether a text's tail shows one of the states numbered `from` on.
    bool shown_in(std::string_view seen, bool seen_whole, std::uint64_t from = 0) const;

   private:
    std::array<Tail, 8> tails_;
    std::uint64_t pushed_ = 0;
    std::size_t size_ = 0;
  };

  static bool apply(std::string& text, bool whole, const Delta& delta);
  static std::optional<std::string> applied(std::string_view text, bool whole, const Delta& delta,
                                            const Delta* then = nullptr);
  // `seen`: the tail of the text read, as texts are compared.
  Verdict judge(std::string_view seen, bool seen_whole, bool after_change);
  Verdict judge_lost(std::string_view seen, bool seen_whole);
  void adopt();
  void settle_key_start();
  void lose_track();
  void mark_change();

  const ports::SurroundingText* host_;
  Trust trust_ = Trust::Nothing;
  std::string known_;
  bool whole_ = false;  // known_ starts where the text starts
  // Known: the states when earlier keys came. Nothing: the old place's
  // states and texts. Unseen: also the state the key left.
  Ring ring_;
  std::string text_;  // the host's text read last
  bool text_whole_ = false;
  std::size_t text_line_ = 0;  // where its current line starts
  // The text read a key earlier, when there was one: with no state known,
  // what the text now may be follows from it and the session's changes
  // since it was read, and between the read before it and it.
  std::string earlier_;
  bool earlier_whole_ = false;
  bool has_earlier_ = false;
  bool has_text_ = false;
  Delta since_read_;
  Delta before_read_;
  std::uint64_t key_ = 0;
  bool keyed_ = false;  // a key came since the last caret event
  std::uint64_t read_key_ = 0;  // the key text_ was read at; 0: none
  bool current_ = false;      // text_ judged current, and nothing changed since
  bool key_current_ = false;  // so when this key came
  bool regained_ = false;     // text_ made the record trust again
  bool put_unshown_ = false;
  std::uint64_t read_at_ = 0;     // the host's count of texts when text_ was read
  std::uint64_t changed_at_ = 0;  // the count at the latest change or caret event
  // What the session knew of the text when the previous key came: what a
  // text given at this key a key late shows. And the number of the ring's
  // first state since this key came.
  Tail key_start_;
  bool key_start_known_ = false;
  bool key_start_full_ = false;  // the whole state, not only what the session put since it lost track
  bool key_start_raw_ = false;   // the state's last bytes, not yet cut to its tail
  std::uint64_t key_states_ = 0;
};

}  // namespace zvn_engine::session
