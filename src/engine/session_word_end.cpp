// The end of a word: separators and Enter, the two macro roads (a macro key
// within the word, and one that reaches back over earlier words), the
// history of finished text, sentence ends and the macro lookup with its case
// rules.
#include <utility>

#include "session.h"
#include "text.h"

namespace zvn_engine::session {

namespace {

std::string key_text(std::optional<char32_t> key) {
  return key ? zvn_text::encode_utf8(*key) : std::string();
}

// Characters after which a match does not start a word: letters, digits and
// the joiners of paths, addresses and identifiers.
bool joins_word(char32_t c) noexcept {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return true;
  return ImeSession::is_path_char(c) || zvn_text::is_alphabetic(c) || zvn_text::is_numeric(c);
}

// Whether a match starting at byte `s` of `text` starts a word. Absent when
// `s` is not the start of a character: the byte arithmetic on lower-cased
// text does not hold where lower-casing changed a character's length.
std::optional<bool> starts_word(std::string_view text, std::size_t s) noexcept {
  if (s > text.size()) return std::nullopt;
  if (s == 0) return true;
  std::size_t pos = 0;
  char32_t before = 0;
  while (pos < s) before = zvn_text::next_char(text, pos);
  if (pos != s) return std::nullopt;
  return !joins_word(before);
}

}  // namespace

Action ImeSession::separator(char32_t c) {
  Action action = word_end(c);
  switch (c) {
    // A closing quote or bracket may follow a sentence end.
    case U'"': case U'\'': case U')': case U']': case U'\u00BB': case U'\u2019': case U'\u201D': case U'\u203A':
      break;
    case U'!': case U'.': case U'?': case U'\u2026':
      sentence_end = true;
      break;
    default:
      if (zvn_text::is_white_space(c)) {
        if (sentence_end || c == U'\r' || c == U'\n') cap_next = config.auto_capitalize;
      } else {
        cap_next = false;
      }
      sentence_end = false;
      break;
  }
  return action;
}

Action ImeSession::word_end(std::optional<char32_t> key) {
  last_expansion.reset();
  if (keys.empty()) {
    // A separator with no word in progress keeps the word the last one
    // ended, for Backspaces over both; Enter drops it (what the application
    // did with Enter is not known).
    if (!key) {
      last_word.reset();
    } else if (last_word) {
      last_word->followed = true;
    }
    if (key) append_history(key_text(key));
    return Action::pass();
  }
  // A word composed while typed (or brought back as the final check gave it)
  // that the final check gives back as typed can come back to be composed:
  // its tone may yet follow after the separator.
  const bool composable = origin == Origin::Typed && (!raw || raw_by_final_check) && !capitals_as_typed();
  std::string t = compute(true);
  if (composable && raw) return finish(std::move(t), key, true, true);
  if (config.macro_enabled && field_kind != 4 && !raw && !config.macros.empty()) {
    if (output_mode == OutputMode::Replace) {
      if (std::optional<Action> expanded = multi_word_macro(t, key)) return std::move(*expanded);
    }
    // What the user typed: for a word taken back from the document, its text
    // there and the keys after it, never keys rebuilt for it. The undo puts
    // back the word the user saw when the macro matched it, else that.
    const std::string typed = typed_text();
    std::optional<std::string> m = macro_of(shown_text);
    const bool matched_shown = m.has_value();
    if (!m) m = macro_of(typed);
    if (m) {
      if (key && config.macro_undo) {
        const std::string k = key_text(key);
        // The document's part of a word taken back goes back as it stood there, in the output form.
        const std::string back = matched_shown ? out(shown_text) : origin == Origin::Document ? out(typed) : typed;
        last_expansion = Expansion{out(*m) + k, back + k};
      }
      t = std::move(*m);
    }
  }
  return finish(std::move(t), key, true);
}

// A macro key that ends with the word and reaches back into the history.
std::optional<Action> ImeSession::multi_word_macro(const std::string& t, std::optional<char32_t> key) {
  const std::string hay = history + t;
  const std::string low = zvn_text::to_lower(hay);
  const std::size_t word_chars = zvn_text::char_count(shown_text);

  const std::string* chosen = nullptr;
  std::size_t chosen_chars = 0;
  std::size_t start = 0;
  for (const auto& [k, expansion] : config.macros) {
    const std::string kl = zvn_text::to_lower(k);
    if (kl.empty() || !std::string_view(low).ends_with(kl) || kl.size() > hay.size()) continue;
    const std::size_t kl_chars = zvn_text::char_count(kl);
    if (kl_chars <= word_chars || (chosen && kl_chars <= chosen_chars)) continue;
    const std::size_t s = hay.size() - kl.size();
    // The key must reach back into the history, which the deletion counts.
    if (s >= history.size() || starts_word(hay, s) != true) continue;
    // Where lower-casing changed lengths, the byte position found on the
    // lower-cased text may start elsewhere in the typed text.
    if (zvn_text::to_lower(std::string_view(hay).substr(s)) != kl) continue;
    chosen = &k;
    chosen_chars = kl_chars;
    start = s;
  }
  if (!chosen) return std::nullopt;

  const std::string& k = *chosen;
  // The stored key may differ in length from its lower-cased form.
  if (k.size() > hay.size() || !starts_word(hay, hay.size() - k.size())) return std::nullopt;
  std::optional<std::string> m = macro_text(std::string_view(hay).substr(hay.size() - k.size()), k);
  if (!m) return std::nullopt;

  const std::string end = key_text(key);
  // The document holds the matched part of the history and the word as
  // shown, both in the output form: that goes, and an undo puts it back.
  std::string matched = history.substr(start) + display();
  if (key) {
    last_expansion = Expansion{*m + end, matched + end};
  } else {
    last_expansion.reset();
  }
  history.assign(hay, 0, start);
  history += *m;
  history += end;
  end_word(false);
  return Action::replace(std::move(*m), std::move(matched), true);
}

Action ImeSession::finish(std::string text, std::optional<char32_t> key, bool pass, bool given_back) {
  const std::string old_out = out(shown_text);
  std::string new_out = out(text);
  const std::string end = key_text(key);
  if (key) append_history(new_out + end);
  const bool from_document = committed_word.has_value();
  // Only a word that stands before its separator as it was shown can be
  // brought back, or one that stands there as the final check gave it.
  const bool keep = key && (text == shown_text || given_back);
  if (keep) shown_text = std::move(text);
  end_word(keep);
  if (last_word) {
    last_word->separator = *key;
    last_word->raw_by_final_check = given_back;
  }

  if (output_mode == OutputMode::Replace) {
    if (new_out == old_out) return Action::pass();
    return replace_by_diff(old_out, new_out, pass);
  }
  if (from_document) return replace_by_diff(old_out, new_out + end, pass && !key);
  if (!key) return Action::commit(std::move(new_out), pass);
  return Action::commit(new_out + end, false);
}

void ImeSession::append_history(std::string_view text) {
  history += text;
  if (history.size() <= HISTORY_CHARS) return;  // never more characters than bytes
  const std::size_t chars = zvn_text::char_count(history);
  if (chars > HISTORY_CHARS) history.erase(0, zvn_text::byte_offset_of_char(history, chars - HISTORY_CHARS));
}

std::optional<std::string> ImeSession::macro_text(std::string_view source, std::string_view key) const {
  if (config.macros.empty()) return std::nullopt;
  const auto it = config.macros.find(zvn_text::to_lower(key));
  if (it == config.macros.end() || it->second.empty()) return std::nullopt;
  const std::string& expansion = it->second;
  if (source.empty()) return expansion;

  bool upper = false;
  bool lower = false;
  std::size_t chars = 0;
  char32_t first = 0;
  for (std::size_t pos = 0; pos < source.size(); ++chars) {
    const char32_t c = zvn_text::next_char(source, pos);
    if (chars == 0) first = c;
    upper = upper || zvn_text::is_uppercase(c);  // A to Z included
    lower = lower || zvn_text::is_lowercase(c);
  }
  if (upper && !lower && chars > 1) return zvn_text::to_upper(expansion);
  if (!zvn_text::is_uppercase(first)) return expansion;
  std::size_t pos = 0;
  const char32_t head = zvn_text::next_char(expansion, pos);
  std::string capitalised = zvn_text::encode_utf8(zvn_text::to_upper(head));
  capitalised.append(expansion, pos);
  return capitalised;
}

}  // namespace zvn_engine::session
