// zvn_engine::session::TextBeforeCaret: what the typing session knows stands
// before the caret, and the one judgement of each text the host gives of it.
// Taking a word back, a macro undo, bringing a word back after its separator
// and ending a word a text contradicts ask this record and never read the
// host's text themselves.
//
// A host gives each text fresh, or as the field stood before the text before
// the caret last changed, however many keys that changed nothing came since;
// it reports caret moves and focus changes. Every key (and every event that
// changes the text) is one change, known where the session made it or let
// through a character the application types, unknown where the application
// handled the key itself (a Backspace or Escape let through, Enter, Tab, a
// shortcut): nothing is guessed of what that did, but for a Backspace over a
// known character that stands alone (no mark, joiner or other half goes
// with it, see zvn_text::joins), which is no space or tab after another (an
// editor deletes a run of indentation at once): that deletes the character.
// A modifier alone, Delete and keys outside the key table change nothing;
// an arrow, Home, End or a page key moves the caret, which the session sees
// itself. Where the session changed the text at the caret's place (so that
// no selection stands there), Left and Right over a known character that
// stands alone move the caret over it: the state is then the text before the
// new place, and what Left passed is known to stand after the caret; any
// other move goes to a place nothing is known of (a caret event). A host may count
// what the session put at a key and what the application then did with the
// key as two changes, or only their net effect, which may be none. So a new
// text can show only these states, its readings:
// - now: the state now;
// - before the latest change: the state when the latest change came, which
//   stays where it is while keys change nothing; after a key whose change
//   was in two parts, also the state between them; after a key the
//   application handled, also the state before the change before it (the
//   key may have changed nothing in all);
// - the old place: after caret events or focus changes, until the first
//   change at the new place, the readings of the places left and the text
//   the host gave last before the event;
// - the place passed: after Left or Right, the place the caret left, until
//   the next change (after a key the application handled, among the
//   readings before it).
// A state known only in part (what the session put since it lost track of
// the text, or nothing) fits every text that ends with the part it knows; an
// empty part fits any text. Texts are compared on their current line (what
// follows the last line break), at most WINDOW characters of it, byte for byte.
//
// | the new text                                   | verdict       | what the record knows then                  |
// |------------------------------------------------|---------------|---------------------------------------------|
// | given before the latest caret event            | OldPlace      | what it knew                                |
// | given before the session's latest change       | Older         | what it knew                                |
// | fits the old place                             | OldPlace      | what it knew                                |
// | fits now and no other reading                  | Current       | the state, from the text                    |
// | fits the state before the latest change only   | Older         | the text with the change since, where known |
// | fits another reading before the latest change  | Older         | what it knew                                |
// | fits only earlier readings nothing is known of | Unproven      | what it knew                                |
// | fits now and another reading                   | Unproven      | what it knew                                |
// | fits the place passed, and not now             | OldPlace      | what it knew                                |
// | fits no reading                                | Contradicting | only what the session puts from then on     |
//
// Current: a word may be taken back from the text, and the macro undo may
// rely on it. Older, Unproven and OldPlace: nothing is taken back and the
// word in progress goes on. A text that fits only a reading nothing is known
// of proves nothing, and nothing is learnt from it. Contradicting: the caret
// moved or the text changed unreported, or the text is later than a host may
// be; the word in progress ends as it stands and nothing is deleted or taken
// back. The reading before the latest change is then unknown too, so a text
// proves current again only once it shows two changes the session made.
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
  // Nothing is known: every text fits.
  bool unknown() const noexcept { return text.empty() && !whole; }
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
  // Left and Right, which the application handles: the caret goes over one
  // character, followed where the record knows it and it stands alone, else
  // to a place nothing is known of.
  void left();
  void right();
  // At each key, before it is handled: judges the host's text if it gave a
  // new one. What the session changes until the next key or event is one change.
  Verdict at_key();
  // An event between keys (a flush, a toggle): what it changes is a change of its own.
  void at_event() noexcept { changed_in_step_ = false; }

  // The session put this text before the caret, or let through a key that
  // the application inserts.
  void put(std::string_view text);
  void put(char32_t c);
  // The session deleted this many characters before the caret.
  void removed(std::size_t chars);
  // The session relies on the text before the caret ending with this word
  // (brought back after the separator the application deleted).
  void relies_on(std::string_view word);
  // The application handles the key after what the session put at it: a
  // host that counts each edit may give the text between the two.
  void key_follows();
  // A key the application handles itself may have changed the text in any
  // way, or not at all.
  void changed_unseen();
  // A Backspace the application handles: where it deletes the known
  // character before the caret alone, the record follows it.
  void backspace();
  // Delete, which the application handles: what stood after the caret is
  // no longer known.
  void deleted_after();
  // Whether the application's Backspace deletes the known character before
  // the caret alone: it stands alone, and is no space or tab after another.
  bool backspace_deletes_one() const noexcept;

  // The host's text, when it was judged current at this key and the session
  // changed nothing since.
  std::optional<std::string_view> current() const;
  // The last characters before the caret, when the record knows the state
  // from a current text of the host's and it ends with `text` once both are in `form`.
  std::optional<std::string> known_ending(std::string_view text, ports::UnicodeForm form) const;
  // Whether the state, as far as it is known (from a text or from what the
  // session put), ends with `text`.
  bool ends_with(std::string_view text) const noexcept { return now_.text.ends_with(text); }
  // What the record knows stands before the caret, where Left or Right took
  // it there since the text last changed: the text it typed or read there,
  // and whether its first word is whole (the record knows where it starts).
  struct Passed {
    std::string_view text;
    bool first_word_whole = false;
  };
  std::optional<Passed> passed_to() const noexcept;

 private:
  using Known = KnownEnd;

  // The state now: its last characters (the latest change whole, KEEP more).
  struct State : Known {
    std::size_t chars = 0;
    bool read = false;  // it rests on a current text of the host's, not only on what the session put
    // Its start was cut from a longer text (a host's text, or to keep it
    // short): its first word may be the end of a longer one.
    bool cut = false;
    // Adds what the session put; `latest`, its latest change, is never cut.
    void add(std::string_view more, std::string_view latest);
    bool remove(std::size_t n);
  };

  // A change: characters removed from what stood before it, and a text put;
  // unknown where the application handled a key.
  struct Change {
    std::size_t removed = 0;
    std::string put;
    bool known = true;
    void start(bool is_known);
    void remove(std::size_t chars);
  };

  // The readings of the places the caret left since the text last changed:
  // those of the first place left, where it changed, and those of the place
  // left last. A host late by a move shows the place left last as it stood
  // when the key that moved the caret came; a host one change late shows the
  // place where the text changed as it stood before the change. Any other
  // text fits them only by chance, and is the text of the place the caret is at.
  struct OldPlace {
    static constexpr std::size_t MOST = 12;
    enum class Fit : std::uint8_t { None, BeforeChange, AsItStood };
    std::array<Known, MOST> readings;
    std::array<bool, MOST> stood{};  // the place left last, as it stood when the caret left it
    std::size_t count = 0;
    std::size_t first = 0;  // how many of them are the first place's
    bool any = false;  // a place left was unknown, or there were more than MOST: every text fits
    bool active = false;
    void add(const Known& state, bool as_it_stood);
    Fit fit(const Known& seen) const noexcept;
  };

  Verdict judge(std::uint64_t given);
  bool may_follow_caret() const noexcept;
  void keep_readings_before_step();
  std::optional<char32_t> last_known(std::size_t from_end) const noexcept;
  std::optional<char32_t> next() const noexcept;
  void begin_change();
  void sure_change();
  void follow();
  void know_seen();
  void lose_track();
  void mark_change();
  void add_also(const Known& reading);
  // Whether the text shows one of the latest step's other readings (only
  // those something is known of).
  bool also_shown(bool known_only) const noexcept;

  const ports::SurroundingText* host_;
  State now_;
  Change change_;                   // the latest change, from the state before it to now_
  // What a late text may show of a step that changed the text: the state
  // when its change began, and besides it the state between what the
  // session put and the application's own handling of the key, and, where
  // the step may have changed nothing in all, the readings before it (the
  // step before's). Past ALSO of these, nothing is known of the last.
  static constexpr std::size_t ALSO = 4;
  struct Step {
    Known before;
    bool has_before = false;
    std::array<Known, ALSO> also;
    std::size_t also_count = 0;
  };
  // The latest step and the one before it. They change roles at each
  // change, so that a change moves no text.
  std::array<Step, 2> steps_;
  std::uint8_t latest_ = 0;
  Step& latest() noexcept { return steps_[latest_]; }
  const Step& latest() const noexcept { return steps_[latest_]; }
  Step& previous() noexcept { return steps_[latest_ ^ 1U]; }
  // The state before the latest change, if known to be one.
  const Known* before() const noexcept { return latest().has_before ? &latest().before : nullptr; }
  // Left and Right within what the record knows: the characters known to
  // stand after the caret, nearest last; the place the latest of them left,
  // which a late host gives; and whether they moved the caret since the
  // latest change.
  std::u32string after_;
  Known passed_;
  bool has_passed_ = false;
  bool moved_ = false;
  // The host's latest text fitted a state something is known of (or there
  // was none): only then do Left, Right and Backspace rely on what is known.
  bool vouched_ = true;
  std::string scratch_;  // a state put together from a late text, to compare with what is known
  bool changed_in_step_ = false;    // the latest change came at this key or event
  bool changed_here_ = false;       // the text changed since the latest caret event
  bool keyed_ = false;              // a key came since the latest caret event
  bool entered_ = false;            // the caret came here by a caret event, not by the session's creation
  bool started_ = false;            // a caret event came: the first is the session's creation
  // The text judged at this key showed the place the caret left only as it
  // stood before its latest change: a host late by a move would show it as
  // it stood, so this is the text of the place the caret is at.
  bool shown_fresh_ = false;
  OldPlace old_;
  std::string text_;     // the host's text read last
  Known seen_;           // its tail
  bool current_ = false;  // text_ judged current, and nothing changed since
  std::uint64_t read_at_ = 0;     // the host's count of texts when text_ was read
  std::uint64_t moved_at_ = 0;    // the count at the latest caret event
  std::uint64_t changed_at_ = 0;  // the count at the session's latest change
};

}  // namespace zvn_engine::session
