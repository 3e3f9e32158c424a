// Backspace (inside a word, after a macro, after a space), Escape, and the
// session events: flush, focus change, cursor move, Vietnamese toggle, field
// kind, output mode and configuration reload. Every event but Backspace and
// Escape ends the word in progress through flush().
#include <utility>

#include "session.h"
#include "text.h"

namespace zvn_engine::session {

using vi_syllable::SyllableStatus;

namespace {

char32_t ascii_lower(char32_t c) noexcept { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// The text without its last character.
std::string_view without_last_char(std::string_view text) noexcept {
  return text.substr(0, zvn_text::start_of_last_chars(text, 1).value_or(0));
}

// Whether keys that compose `composed` give, in place of the word that
// Backspace shortened to `shortened` by deleting `deleted`, what the typist
// expects: the same text, or the same letters with the tone placed where
// the rule puts it in the shorter word, or with the tone the deleted
// character itself carried ("chủ" and "y" show "chuỷ"). A tone gone before
// the deletion never comes back ("pass" shows "pas", and its keys without
// the last one "pá").
bool gives_shortened(std::string_view composed, std::string_view shortened, std::string_view deleted) {
  if (composed == shortened) return true;
  const auto tones = zvn_core::transform::tones_of_same_letters(composed, shortened);
  if (!tones || tones->first == tones->second) return tones.has_value();
  std::size_t pos = 0;
  return tones->second == 0 && !deleted.empty() &&
         vi_syllable::decompose_char(zvn_text::next_char(deleted, pos)).tone == tones->first;
}

}  // namespace

// ---- Backspace ------------------------------------------------------------------------

Action ImeSession::backspace() {
  if (keys.empty()) {
    history.clear();
    clear_off_buffer();
    if (config.macro_undo && output_mode == OutputMode::Replace) {
      if (std::optional<Action> undone = undo_expansion()) return std::move(*undone);
    }
    separator_back = restore_last_word();
    return Action::pass();
  }
  if (raw_by_final_check) {
    // The word brought back as the final check gave it, and not typed on:
    // Backspace goes on deleting the text before the caret, as it would
    // had the word not come back.
    reset();
    return Action::pass();
  }
  if (std::optional<Action> shortened = shorten_long_word()) return std::move(*shortened);

  std::string shortened(without_last_char(shown_text));
  if (shortened.empty()) {
    Action action = show(std::string(), std::nullopt);
    reset();
    return action;
  }
  const bool from_document = committed_word.has_value();
  // A word of a path or of the document shown as typed: the user did not
  // type it as keys that could compose it, so it only loses its last character.
  if (origin != Origin::Typed && (raw || capitals_as_typed())) return shorten_as_typed(shortened, from_document);
  // Smart capitals show the keys as typed: the word loses its last key. Its
  // keys compose again once fewer than two capitals start them, unless that
  // would change what is shown.
  if (capitals_as_typed()) {
    committed_word.reset();
    keys.pop_back();
    if (!capitals_as_typed() && zvn_core::transform::transform(keys, im(), opt(), false).text != shortened) raw = true;
    return show_after_backspace(from_document);
  }

  std::optional<ShorterKeys> shorter = shorter_keys(shortened);
  committed_word.reset();
  if (shorter) {
    if (shorter->typed) {
      keys.pop_back();
    } else {
      keys = std::move(shorter->keys);
    }
    raw = shorter->raw;
    undo_literal = false;
  } else {
    keys = zvn_text::decode_utf8(shortened);
    raw = true;
  }
  return show_after_backspace(from_document);
}

// The keys that give the shortened word, or absent when it is to stay as
// typed: its characters are then its keys.
std::optional<ImeSession::ShorterKeys> ImeSession::shorter_keys(std::string_view shortened) {
  const std::size_t n = keys.size();
  const std::string_view deleted = std::string_view(shown_text).substr(shortened.size());
  if (raw && n >= 2 && ascii_lower(keys[n - 1]) == ascii_lower(keys[n - 2])) {
    // A doubled last key: dropping one may make the word composable again,
    // where it was shown as its keys; a text of its own (a digit written
    // once for two) only as the shortened text allows.
    std::u32string fewer = keys.substr(0, n - 1);
    const zvn_core::transform::TransformResult r = zvn_core::transform::transform(fewer, im(), opt(), false);
    if (zvn_text::encode_utf8(keys) != shown_text && !gives_shortened(r.text, shortened, deleted)) {
      return std::nullopt;
    }
    return ShorterKeys{std::move(fewer), r.restored, false};
  }
  if (raw && !undo_literal) {
    // A word left as typed: an English word stays so; another one is
    // composed again when its shorter keys make Vietnamese of it.
    if (zvn_text::encode_utf8(keys) != shown_text) return std::nullopt;
    if (ports.dictionary->is_english(zvn_text::to_lower(shown_text))) return std::nullopt;
    std::u32string fewer = keys.substr(0, keys.size() - 1);
    const zvn_core::transform::TransformResult r = zvn_core::transform::transform(fewer, im(), opt(), false);
    if (r.restored || r.text == shortened || r.status == SyllableStatus::Invalid) return std::nullopt;
    return ShorterKeys{std::move(fewer), false, false};
  }
  // The keys as typed go on where, without the last one, they give what is
  // left: a mark key typed next then acts as it would have (keys rebuilt
  // from the text may already hold it, and undo it). After an undo by a
  // repeated key they never give it.
  if (typed_keys_give(shortened, deleted)) return ShorterKeys{{}, false, true};
  // Cut from a longer word, a tone may stand where the rule does not put it
  // in the shorter one ("cuản" leaves "cuả"): its keys compose it with the
  // tone in place. Not over a word of the document, whose letters before
  // the caret Backspace leaves as they stand.
  std::optional<std::u32string> rebuilt = origin == Origin::Document
                                              ? zvn_core::transform::rebuild(shortened, im(), opt())
                                              : zvn_core::transform::rebuild_moving_tone(shortened, im(), opt());
  if (!rebuilt || rebuilt->empty()) return std::nullopt;
  return ShorterKeys{std::move(*rebuilt), false, false};
}

// Whether the keys without the last one give the shortened word: exactly,
// or with the tone where it stood before the last letter moved it ("của"
// and "n" show "cuản") or took it ("chủ" and "y" show "chuỷ"). The cached
// composer is then left holding them.
bool ImeSession::typed_keys_give(std::string_view shortened, std::string_view deleted) {
  if (keys.size() < 2 || keys.size() > zvn_core::transform::MAX_KEYS) return false;
  zvn_core::transform::Composer& c = composer.holds(keys) ? composer.get() : composer.rebuild(im(), opt(), keys);
  c.pop();
  const zvn_core::transform::TransformResult r = c.result(false);
  if (r.text == shortened || (!r.restored && gives_shortened(r.text, shortened, deleted))) return true;
  c.push(keys.back());
  return false;
}

Action ImeSession::shorten_as_typed(std::string_view shortened, bool from_document) {
  if (origin == Origin::Document && keys.size() > committed_word->keys) {
    // A key typed after the document's word goes; with the last of them the
    // word is the document's again, as it was taken back.
    keys.pop_back();
    if (keys.size() == committed_word->keys) {
      raw = false;
      undo_literal = false;
    }
    std::string text = compute(false);
    return show(std::move(text), std::nullopt);
  }
  // A path word, or a word of which only the document's part is left.
  keys = zvn_text::decode_utf8(shortened);
  raw = true;
  committed_word.reset();
  return show_after_backspace(from_document);
}

Action ImeSession::show_after_backspace(bool from_document) {
  std::string text = compute(false);
  if (from_document) committed_word = CommittedWord{text, keys.size()};
  return show(std::move(text), std::nullopt);
}

// Backspace right after an expansion puts back what was typed, provided the
// session knows the text before the caret still ends with the expansion
// (compared in the output form: a macro over several words inserts its
// expansion as stored, and the host's text may be in either form).
std::optional<Action> ImeSession::undo_expansion() {
  if (!last_expansion) return std::nullopt;
  Expansion e = std::move(*last_expansion);
  last_expansion.reset();
  std::optional<std::string> there = before_caret.known_ending(e.inserted, config.unicode_form);
  if (!there) return std::nullopt;
  return Action::replace(std::move(e.typed), std::move(*there), false);
}

// Backspace right after a separator: the application deletes the separator
// and the word before it becomes the word in progress again. Only where the
// session knows the separator stands before the caret and the Backspace
// deletes it alone: else the Backspace deletes something else, which the
// word brought back would not match. Backspaces over what was typed after
// the separator keep the word, where the session follows them.
bool ImeSession::restore_last_word() {
  if (!last_word) return false;
  const zvn_text::Utf8Char separator(last_word->separator);
  const bool deletes_one = before_caret.backspace_deletes_one();
  bool at_separator = deletes_one && before_caret.ends_with(separator.view());
  if (at_separator && last_word->followed) {
    std::string word_there = out(last_word->text);
    word_there += separator.view();
    at_separator = before_caret.ends_with(word_there);
  }
  if (!at_separator) {
    if (!last_word->followed || !deletes_one) last_word.reset();
    return false;
  }
  LastWord word = std::move(*last_word);
  last_word.reset();
  if (!profile.restore_after_space.value_or(config.restore_after_space)) return false;
  keys = std::move(word.keys);
  shown_text = std::move(word.text);
  raw = word.raw;
  raw_by_final_check = word.raw_by_final_check;
  origin = word.origin;
  // A word of the document keeps its text there; in preedit mode any word
  // brought back stands in the document.
  if (origin == Origin::Document) {
    committed_word = std::move(word.document);
  } else if (output_mode == OutputMode::Preedit) {
    committed_word = CommittedWord{shown_text, keys.size()};
  }
  return true;
}

// ---- Escape and the events ----------------------------------------------------------------

// The application may act on Escape itself (a cell or an address bar
// reverts), and the word it ends is not in the history: what stands before
// the caret is no longer what the session last saw there.
Action ImeSession::escape() {
  history.clear();
  if (keys.empty()) {
    last_word.reset();
    return Action::pass();
  }
  return finish(typed_text(), std::nullopt, false);
}

Action ImeSession::flush() {
  std::string text = display();
  const bool commit = to_commit(text);
  forget(Lapse::Flush);
  if (!commit) return Action::pass();
  Action action = Action::commit(std::move(text), false);
  note_action(action, nullptr);
  return action;
}

Action ImeSession::focus_changed(std::optional<std::string_view> app_id) {
  Action action = flush();
  forget(Lapse::Caret);
  profile = ports::resolve_profile(config, app_id);
  const std::string id = ports::normalize_app_id(app_id);

  bool excluded = false;
  if (!id.empty()) {
    for (const std::string& app : config.excluded_apps) {
      if (ports::normalize_app_id(app) == id) {
        excluded = true;
        break;
      }
    }
  }
  if (excluded) {
    vietnamese = false;
  } else if (const auto mode = config.app_modes.find(id); mode != config.app_modes.end()) {
    vietnamese = mode->second;
  } else {
    vietnamese = profile.vietnamese.value_or(config.default_vietnamese);
  }
  return action;
}

Action ImeSession::cursor_moved() {
  Action action = flush();
  forget(Lapse::Caret);
  surround_ok = false;
  return action;
}

Action ImeSession::toggle_vietnamese() {
  Action action = flush();
  vietnamese = !vietnamese;
  const std::optional<std::string> app = ports.app->current_app();
  const std::string id = ports::normalize_app_id(app ? std::optional<std::string_view>(*app) : std::nullopt);
  if (!id.empty()) {
    config.app_modes[id] = vietnamese;
    ports.config_store->save(config);
  }
  return action;
}

Action ImeSession::set_field_kind(FieldKind kind) {
  Action action = flush();
  field_kind = kind;
  return action;
}

Action ImeSession::set_output_mode(OutputMode mode) {
  Action action = flush();
  output_mode = mode;
  composer.drop();
  return action;
}

Action ImeSession::reload_config() {
  Action action = flush();
  config = ports.config_store->load();
  composer.drop();
  last_expansion.reset();
  return action;
}

}  // namespace zvn_engine::session
