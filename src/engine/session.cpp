// The session record, the road of one key, the output form and clearing the
// word. The word itself, the word end and the events live in the other
// session_*.cpp files.
#include <algorithm>
#include <utility>

#include "session.h"
#include "text.h"

namespace zvn_engine::session {

namespace {

struct KeyName {
  std::string_view name;
  Key::Kind kind;
};

constexpr KeyName KEY_NAMES[] = {
    {"Backspace", Key::Backspace}, {"Enter", Key::Enter},     {"Escape", Key::Escape},
    {"Tab", Key::Tab},             {"Left", Key::Left},       {"Right", Key::Right},
    {"Up", Key::Up},               {"Down", Key::Down},       {"Home", Key::Home},
    {"End", Key::End},             {"Delete", Key::Delete},   {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},   {"Fn", Key::Modifier},     {"Alt", Key::Modifier},
    {"Meta", Key::Modifier},       {"Shift", Key::Modifier},  {"Super", Key::Modifier},
    {"Option", Key::Modifier},     {"Control", Key::Modifier}, {"Command", Key::Modifier},
    {"CapsLock", Key::Modifier},
};

bool is_ascii_digit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

}  // namespace

// ---- Small types -------------------------------------------------------------

Action Action::replace(std::string text, std::string deleted, bool pass_key) {
  const std::size_t chars = zvn_text::char_count(deleted);
  return Action{Replace, std::move(text), 0, chars, pass_key, std::move(deleted)};
}

Key Key::parse(std::string_view name) noexcept {
  if (!name.empty()) {
    std::size_t pos = 0;
    const char32_t c = zvn_text::next_char(name, pos);
    if (pos == name.size()) return character(c);
  }
  for (const KeyName& k : KEY_NAMES) {
    if (k.name == name) return named(k.kind);
  }
  return named(Other);
}

ComposerCache::ComposerCache() : composer_(zvn_core::rules::TELEX, zvn_core::transform::TransformOptions{}) {}

zvn_core::transform::Composer& ComposerCache::rebuild(const zvn_core::rules::InputMethodSpec& method,
                                                      const zvn_core::transform::TransformOptions& options,
                                                      std::u32string_view keys) {
  present_ = false;  // stays absent if a push fails half-way
  composer_.reset(method, options);
  for (const char32_t k : keys) composer_.push(k);
  present_ = true;
  return composer_;
}

// ---- Creation ----------------------------------------------------------------------

namespace {

// The ports are the session's only way to its host; a session without one
// could not answer the keys that need it.
const Ports& checked(const Ports& ports) {
  if (!ports.config_store || !ports.app || !ports.surrounding || !ports.dictionary) {
    throw zvn_text::InternalFault("phiên gõ thiếu cổng");
  }
  return ports;
}

}  // namespace

ImeSession::ImeSession(Ports ports_, OutputMode output_mode_)
    : config(checked(ports_).config_store->load()),
      ports(std::move(ports_)),
      before_caret(*ports.surrounding),
      output_mode(output_mode_) {
  // Room for a long word and a full history up front, so typing allocates nothing.
  keys.reserve(2 * zvn_core::transform::MAX_KEYS);
  shown_text.reserve(64);
  history.reserve(4 * HISTORY_CHARS);
  off_buffer.reserve(OFF_BUFFER_CHARS);
  const std::optional<std::string> app = ports.app->current_app();
  focus_changed(app ? std::optional<std::string_view>(*app) : std::nullopt);
}

// ---- The road of a key -------------------------------------------------------------

Action ImeSession::process_key(const KeyEvent& event) {
  separator_back = false;
  if (before_caret.at_key() == Verdict::Contradicting) overtaken();
  Action action = key_road(event);
  note_action(action, &event);
  return action;
}

Action ImeSession::key_road(const KeyEvent& event) {
  if (field_kind >= 1 && field_kind <= 3) return Action::pass();
  if (!vietnamese) return off_key(event);

  const Key& key = event.key;
  if (key.kind == Key::Modifier) return Action::pass();
  if (key.kind != Key::Backspace) last_expansion.reset();
  if (event.has_modifier() || key.is_navigation()) return end_word_and_pass(Lapse::Navigation);
  switch (key.kind) {
    case Key::Char:
      return is_word_char(key.ch) ? letter(key.ch) : separator(key.ch);
    case Key::Backspace:
      return backspace();
    case Key::Enter: {
      Action action = word_end(std::nullopt);
      cap_next = config.auto_capitalize;
      sentence_end = false;
      // Whatever the application does with Enter (a line break, nothing, a
      // message sent), what came before is no longer part of what follows:
      // the line's last character ("." or ":") must not make the next word
      // a path, and no macro may reach back across it.
      history.assign(1, '\n');
      return action;
    }
    case Key::Escape:
      return escape();
    default:
      return boundary_passthrough();
  }
}

bool ImeSession::to_commit(std::string_view text) const noexcept {
  return output_mode == OutputMode::Preedit && !committed_word && !text.empty();
}

// The word ends where the caret may move or the application may change the
// text itself (undo, paste); the key goes on to the application.
Action ImeSession::end_word_and_pass(Lapse lapse) {
  std::string text = display();
  const bool commit = to_commit(text);
  forget(lapse);
  return commit ? Action::commit(std::move(text), true) : Action::pass();
}

Action ImeSession::boundary_passthrough() { return end_word_and_pass(Lapse::OtherKey); }

void ImeSession::clear_off_buffer() noexcept {
  off_buffer.clear();
  off_literal = false;
}

// Vietnamese off: only macros typed while it is off do anything.
Action ImeSession::off_key(const KeyEvent& event) {
  const Key& key = event.key;
  // A modifier pressed alone (Shift for a capital) leaves the run whole, as
  // it leaves a word alone with Vietnamese on.
  if (key.kind == Key::Modifier) return Action::pass();
  if (key.is_navigation() || event.has_modifier() || field_kind == 4 || !config.macro_enabled ||
      !config.macro_in_off_mode) {
    clear_off_buffer();
    return Action::pass();
  }
  if (key.kind == Key::Char && (zvn_text::is_alphabetic(key.ch) || is_ascii_digit(key.ch))) {
    if (off_buffer.size() < OFF_BUFFER_CHARS) {
      off_buffer.push_back(key.ch);
    } else {
      // A run longer than the buffer is not the macro key: its last
      // characters before the caret are not the ones kept.
      off_literal = true;
    }
    return Action::pass();
  }
  // The run ends here. A run right after a character of a path or an
  // address ("abc.vn") is part of it, like a word typed there with
  // Vietnamese on, and expands nothing; so is the next one after this key.
  const bool expands = !off_buffer.empty() && !off_literal && output_mode == OutputMode::Replace;
  const std::string typed = expands ? zvn_text::encode_utf8(off_buffer) : std::string();
  clear_off_buffer();
  off_literal = key.kind == Key::Char && is_path_char(key.ch);
  if (!expands) return Action::pass();
  std::optional<std::string> m = macro_text(typed, typed);
  if (!m) return Action::pass();
  // The run was let through key by key, so it stands before the caret as typed.
  return Action::replace(std::move(*m), typed, key.kind == Key::Char || key.kind == Key::Enter);
}

// ---- Output form and the word's state --------------------------------------------------

std::string ImeSession::out(UnicodeForm form, std::string_view text) { return ports::in_form(form, text); }

std::string ImeSession::display() const { return out(shown_text); }

void ImeSession::reset() noexcept {
  keys.clear();
  shown_text.clear();
  raw = false;
  raw_by_final_check = false;
  origin = Origin::Typed;
  undo_literal = false;
  composer.drop();
  committed_word.reset();
}

// The word in progress ends. It becomes the finished word that Backspace
// right after its separator brings back, as it was (keys, text, origin), or,
// when it cannot stand as shown before the caret, no word does.
void ImeSession::end_word(bool keep) {
  if (keep) {
    // The word's buffers move into last_word; reset() below clears what comes back.
    if (!last_word) last_word.emplace();
    last_word->keys.swap(keys);
    last_word->text.swap(shown_text);
    last_word->raw = raw;
    last_word->followed = false;
    last_word->origin = origin;
    if (origin == Origin::Document && committed_word) {
      last_word->document = *committed_word;
    } else {
      last_word->document.text.clear();
      last_word->document.keys = 0;
    }
  } else {
    last_word.reset();
  }
  reset();
}

void ImeSession::forget(Lapse lapse) {
  switch (lapse) {
    case Lapse::OtherKey:
      // A word it ends cannot be brought back; between words the finished one stays.
      if (!keys.empty()) last_word.reset();
      break;
    case Lapse::Navigation:
      // A macro undo survives: only Backspace takes it, even with a modifier.
      cap_next = false;
      sentence_end = false;
      last_word.reset();
      break;
    case Lapse::Caret:
      // Nothing known around the caret holds, and the host's next text
      // before the caret describes the new place.
      cap_next = false;
      sentence_end = false;
      before_caret.caret_moved();
      [[fallthrough]];
    case Lapse::Flush:
      last_word.reset();
      last_expansion.reset();
      clear_off_buffer();
      break;
  }
  // Each ends the word, and the history no longer describes what stands
  // before the caret: no macro spanning several words may reach into it.
  reset();
  history.clear();
}

// What stands before the caret is not what the session knew (a click or a
// change nobody reported, a selection typed over, a text older than a key):
// what the session typed there no longer counts, and a word it shows in the
// text ends as it stands, nothing deleted (text that looks like it may be
// other text). A word in the preedit area goes on where the caret now is.
void ImeSession::overtaken() {
  if (output_mode == OutputMode::Replace || committed_word) reset();
  last_word.reset();
  history.clear();
  clear_off_buffer();
}

// The keys as typed; for a word taken back from the document, its text
// there followed by the keys typed after it, which is what the user typed.
std::string ImeSession::typed_text() const {
  if (origin != Origin::Document || !committed_word) return zvn_text::encode_utf8(keys);
  const std::size_t from = std::min(committed_word->keys, keys.size());
  return committed_word->text + zvn_text::encode_utf8(std::u32string_view(keys).substr(from));
}

// The action that turns the old text before the caret into the new one,
// both in the output form.
Action ImeSession::replace_by_diff(std::string_view old_out, std::string_view new_out, bool pass_key) const {
  return replace_by_diff(old_out, zvn_core::diff(old_out, new_out), pass_key);
}

Action ImeSession::replace_by_diff(std::string_view old_out, zvn_core::WordDiff d, bool pass_key) {
  std::string deleted(old_out.substr(zvn_text::start_of_last_chars(old_out, d.delete_count).value_or(0)));
  return Action{Action::Replace, std::move(d.insert), 0, d.delete_count, pass_key, std::move(deleted)};
}

// ---- What the session changed before the caret -------------------------------------------

void ImeSession::note_action(const Action& action, const KeyEvent* event) {
  // What an event between keys changes is a change of its own.
  if (!event) before_caret.at_event();
  switch (action.kind) {
    case Action::Pass:
      break;
    case Action::Preedit:
      return;
    case Action::Replace:
      before_caret.removed(action.delete_count);
      before_caret.put(action.text);
      if (!action.pass_key) return;
      break;
    case Action::Commit:
      before_caret.put(action.text);
      if (!action.pass_key) return;
      break;
  }
  if (!event) return;
  if (action.kind != Action::Pass) before_caret.key_follows();
  note_key_delivered(*event);
}

// A key that reaches the application: a character it inserts; a modifier
// alone, Delete and keys outside the key table leave the text before the
// caret as it is (Delete changes what follows it); an arrow, Home, End or a
// page key moves the caret over the text and changes none of it (Left and
// Right over one character the record may know); Backspace deletes the
// character before the caret where the record knows it stands alone; any
// other key (Enter, Escape, Tab, a shortcut) may change it in ways the
// session cannot see. An application
// may do anything with Enter: nothing in a one-line field, an indent after
// the line break, or send the message and empty the field.
void ImeSession::note_key_delivered(const KeyEvent& event) {
  const Key& key = event.key;
  if (key.kind == Key::Modifier) return;
  if (event.has_modifier()) {
    before_caret.changed_unseen();
    return;
  }
  switch (key.kind) {
    case Key::Char:
      before_caret.put(key.ch);
      break;
    case Key::Delete:
      before_caret.deleted_after();
      break;
    case Key::Other:
      break;
    case Key::Left:
      before_caret.left();
      break;
    case Key::Right:
      before_caret.right();
      break;
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
      // What the session knew describes the place the caret left, as after
      // a caret event the host reports.
      before_caret.caret_moved();
      break;
    case Key::Backspace:
      // The word brought back relies on the application deleting the
      // separator, and so does what the session knows.
      if (separator_back) {
        before_caret.removed(1);
        before_caret.relies_on(display());
      } else {
        before_caret.backspace();
      }
      break;
    default:
      before_caret.changed_unseen();
      break;
  }
}

}  // namespace zvn_engine::session
