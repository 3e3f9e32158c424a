// zvn_engine::session: the typing session of one input field. Every key and
// every host event enters here and gets exactly one Action back: the word
// being typed is composed under the chosen input method and shown as preedit
// text or corrected in place in the document; word ends run the final
// spelling check, macros and capitalisation; Backspace, Escape and the
// session events (focus, cursor, flush, toggle, field kind, output mode,
// configuration reload) act on the word in progress. Counts in an Action are
// characters (Unicode scalar values).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "before_caret.h"
#include "diff.h"
#include "ports.h"
#include "rules.h"
#include "transform.h"

namespace zvn_engine::session {

using ports::AppProfile;
using ports::Config;
using ports::OutputMode;
using ports::Ports;
using ports::UnicodeForm;

// A parsed key. The kinds from Tab to PageDown are the navigation group.
struct Key {
  enum Kind : std::uint8_t {
    Char,
    Backspace,
    Enter,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Delete,
    PageUp,
    PageDown,
    Modifier,  // a modifier key pressed alone
    Other,     // every other name, the empty one included
  };

  Kind kind = Other;
  char32_t ch = 0;  // the character of a Char key; 0 otherwise

  static constexpr Key character(char32_t c) noexcept { return Key{Char, c}; }
  static constexpr Key named(Kind kind) noexcept { return Key{kind, 0}; }

  // A name of exactly one character (UTF-8; an ill-formed byte reads as
  // U+FFFD) is that character; otherwise the whole name is compared
  // case-sensitively with the key names; anything else is Other.
  static Key parse(std::string_view name) noexcept;

  constexpr bool is_navigation() const noexcept { return kind >= Tab && kind <= PageDown; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// A key with its three modifier flags; a flag is set when its byte is not 0,
// and any one set makes the key a shortcut.
struct KeyEvent {
  Key key;
  std::array<std::uint8_t, 3> modifiers{};

  constexpr bool has_modifier() const noexcept {
    return modifiers[0] != 0 || modifiers[1] != 0 || modifiers[2] != 0;
  }
};

// What the host is asked to do.
struct Action {
  enum Kind : std::uint8_t {
    Pass,     // nothing; the key goes on to the application
    Preedit,  // show `text` as preedit, caret after `cursor` characters
    Replace,  // delete `delete_count` characters before the caret, insert `text`
    Commit,   // commit `text` (in place of any preedit)
  };

  Kind kind = Pass;
  std::string text;
  std::size_t cursor = 0;        // Preedit
  std::size_t delete_count = 0;  // Replace
  bool pass_key = false;         // Replace, Commit: deliver the key after the change
  // Replace: the text the deletion removes, as the session knows it stands
  // before the caret, so that the host's units are counted on it and never
  // on a text from the host that may be late or missing.
  std::string deleted;

  static Action pass() { return Action{}; }
  static Action preedit(std::string text, std::size_t cursor) {
    return Action{Preedit, std::move(text), cursor, 0, false, {}};
  }
  // Deletes the characters of `deleted` before the caret and inserts `text`.
  static Action replace(std::string text, std::string deleted, bool pass_key);
  static Action commit(std::string text, bool pass_key) {
    return Action{Commit, std::move(text), 0, 0, pass_key, {}};
  }

  friend bool operator==(const Action&, const Action&) = default;
};

// The kind of the focused field: 1 to 3 turn the engine off, 4 turns off
// w as ư, bracket keys, quick Telex and macros, 0 and 5 are plain fields.
using FieldKind = std::uint8_t;

// A word that already stands in the document while it is edited: its text
// there, and how many of the first keys produced it.
struct CommittedWord {
  std::string text;
  std::size_t keys = 0;
  friend bool operator==(const CommittedWord&, const CommittedWord&) = default;
};

// Where the word in progress comes from. Every road that shows the word as
// typed, and Backspace, read it.
enum class Origin : std::uint8_t {
  Typed,     // typed in this session: its keys are what the user typed
  Document,  // taken back from the document: committed_word holds its text there
  Path,      // typed right after a character of a path or an address: stays as typed
};

// The word a separator ended, kept so that Backspace can bring it back as
// it was: its keys, its text, and where it came from.
struct LastWord {
  std::u32string keys;
  std::string text;
  char32_t separator = 0;  // the key that ended it
  bool raw = false;
  // Only the final spelling check at its end gave its keys back: it was
  // composed while typed, and comes back to be composed again.
  bool raw_by_final_check = false;
  // Separators were typed after its own: Backspace brings it back only where
  // the text before the caret is known to end with it and its separator again.
  bool followed = false;
  Origin origin = Origin::Typed;
  CommittedWord document;  // Origin::Document: its text in the document
  friend bool operator==(const LastWord&, const LastWord&) = default;
};

// The text an expansion put into the document and the text the user typed,
// each followed by the key that ended the word.
struct Expansion {
  std::string inserted;
  std::string typed;
  friend bool operator==(const Expansion&, const Expansion&) = default;
};

// The events after which the session forgets part of what it knew; each
// ends the word in progress. forget() says what each one drops.
enum class Lapse : std::uint8_t {
  OtherKey,    // a key outside the key table: the application may act on it
  Navigation,  // a navigation key or a shortcut: the caret may move
  Flush,       // the word ends without a separator: flush, toggle, field kind, mode, reload
  Caret,       // the caret moved, the focus changed, or the host reset the session
};

// The cached composer of the current word. Its storage is kept across
// words, so that starting a word allocates nothing.
class ComposerCache {
 public:
  ComposerCache();
  bool present() const noexcept { return present_; }
  const zvn_core::transform::Composer& get() const noexcept { return composer_; }
  zvn_core::transform::Composer& get() noexcept { return composer_; }
  // Whether the cached composer holds exactly these keys.
  bool holds(std::u32string_view keys) const noexcept {
    return present_ && std::u32string_view(composer_.raw) == keys;
  }
  void drop() noexcept { present_ = false; }
  // A composer of these keys under the method and options, in place of the old one.
  zvn_core::transform::Composer& rebuild(const zvn_core::rules::InputMethodSpec& method,
                                         const zvn_core::transform::TransformOptions& options,
                                         std::u32string_view keys);

 private:
  zvn_core::transform::Composer composer_;
  bool present_ = false;
};

struct ImeSession {
  // Longest history kept, in characters.
  static constexpr std::size_t HISTORY_CHARS = 256;
  // Letters and digits kept for macros typed while Vietnamese is off.
  static constexpr std::size_t OFF_BUFFER_CHARS = 24;
  // Characters read before the caret to take the previous word back, and
  // the longest word taken.
  static constexpr std::size_t SURROUNDING_CHARS = TextBeforeCaret::WINDOW;
  static constexpr std::size_t TAKE_BACK_CHARS = 12;

  Config config;
  std::u32string keys;       // raw keys of the current word; empty: no word
  std::string shown_text;    // the word as last shown, before the output form
  std::string history;       // finished words and separators, output form
  std::u32string off_buffer; // letters and digits typed while Vietnamese is off
  // The run in off_buffer expands nothing: it follows a character of a path
  // or an address, or it was longer than the buffer.
  bool off_literal = false;
  AppProfile profile;
  std::optional<LastWord> last_word;
  std::optional<Expansion> last_expansion;
  ComposerCache composer;
  std::optional<CommittedWord> committed_word;
  Origin origin = Origin::Typed;  // where the word in progress comes from
  Ports ports;
  TextBeforeCaret before_caret;  // for telling a current text from the host from a late one
  OutputMode output_mode;
  bool raw = false;
  // The word was brought back as the final check gave its keys back: the
  // next key composes them all again, Backspace or a separator ends it as it stands.
  bool raw_by_final_check = false;
  bool undo_literal = false;
  bool cap_next = false;
  bool sentence_end = false;
  bool vietnamese = true;
  bool surround_ok = true;
  // This key is a Backspace that brought the word before the separator back:
  // the application deletes the separator the session let through.
  bool separator_back = false;
  FieldKind field_kind = 0;

  // Loads the configuration through the ports and runs a focus change for
  // the application they report.
  ImeSession(Ports ports, OutputMode output_mode);
  ImeSession(const ImeSession&) = delete;
  ImeSession& operator=(const ImeSession&) = delete;

  // ---- The host side -------------------------------------------------------
  Action process_key(const KeyEvent& event);
  // The word as shown, in the output form.
  std::string display() const;
  // Clears the word in progress (keys, text, composer, flags of the word).
  void reset() noexcept;
  // What each event drops of what the session knew; Lapse::Caret, all of it,
  // is the reset of a host whose caret moved or whose text changed under it.
  void forget(Lapse lapse);

  Action backspace();
  Action escape();
  Action flush();
  Action flush_composition() { return flush(); }
  Action focus_changed(std::optional<std::string_view> app_id);
  Action cursor_moved();
  Action toggle_vietnamese();
  Action set_field_kind(FieldKind kind);
  Action set_output_mode(OutputMode mode);
  Action reload_config();

  // ---- Inside the engine ------------------------------------------------------
  static std::string out(UnicodeForm form, std::string_view text);
  Action boundary_passthrough();
  // The characters after which a word is part of a path, an address or an
  // identifier: "-", ".", "/", ":", "@", "\\" and "_".
  static bool is_path_char(char32_t c) noexcept;

  // The word.
  bool is_word_char(char32_t c) const noexcept;
  const zvn_core::rules::InputMethodSpec& im() const noexcept;
  zvn_core::transform::TransformOptions opt() const noexcept;
  Action letter(char32_t c);
  std::string compute(bool final);
  Action show(std::string text, std::optional<char32_t> key);

  // The word end.
  Action separator(char32_t c);
  Action word_end(std::optional<char32_t> key);
  // `given_back`: the text is the keys the final check gave back.
  Action finish(std::string text, std::optional<char32_t> key, bool pass, bool given_back = false);
  std::optional<std::string> macro_text(std::string_view source, std::string_view key) const;
  std::optional<std::string> macro_of(std::string_view word) const { return macro_text(word, word); }

  // Backspace.
  Action show_after_backspace(bool from_document);

 private:
  std::string out(std::string_view text) const { return out(config.unicode_form, text); }
  Action key_road(const KeyEvent& event);
  bool to_commit(std::string_view text) const noexcept;
  void end_word(bool keep);
  std::string typed_text() const;
  bool capitals_as_typed() const noexcept;
  Action replace_by_diff(std::string_view old_out, std::string_view new_out, bool pass_key) const;
  static Action replace_by_diff(std::string_view old_out, zvn_core::WordDiff d, bool pass_key);
  // Keeping before_caret up to date.
  void note_action(const Action& action, const KeyEvent* event);
  void note_key_delivered(const KeyEvent& event);
  void overtaken();
  Action end_word_and_pass(Lapse lapse);
  Action off_key(const KeyEvent& event);
  void clear_off_buffer() noexcept;
  bool take_back_previous_word(char32_t next);
  bool given_back_at_end(std::u32string& letters, std::string_view word, char32_t next) const;
  std::optional<Action> multi_word_macro(const std::string& t, std::optional<char32_t> key);
  void append_history(std::string_view text);
  std::optional<Action> undo_expansion();
  bool restore_last_word();
  // The keys of the word one character shorter, and whether it stays as typed.
  struct ShorterKeys {
    std::u32string keys;  // empty where `typed`
    bool raw = false;
    bool typed = false;  // the keys as they are, without the last one
  };
  std::optional<ShorterKeys> shorter_keys(std::string_view shortened);
  bool typed_keys_give(std::string_view shortened, std::string_view deleted);
  Action shorten_as_typed(std::string_view shortened, bool from_document);
  // A word past the composed length: a key or a Backspace changes only its end.
  template <class Change>
  Action change_long_word_end(Change&& change, std::optional<char32_t> key);
  Action extend_as_typed(char32_t key);
  std::optional<Action> shorten_long_word();
  std::size_t end_to_normalise(std::string_view text) const;
  Action show_change(std::string_view old_out, std::string new_out, bool whole_word, std::optional<char32_t> key) const;
};

}  // namespace zvn_engine::session
