// The word in progress: which keys belong to it, the input method and the
// composer options, a new key (automatic capital, the previous word taken
// back from the document, the rule for paths), the word's text and the
// action that shows it.
#include <algorithm>
#include <utility>

#include "remove_diacritics.h"
#include "session.h"
#include "text.h"

namespace zvn_engine::session {

using zvn_core::transform::Composer;
using zvn_core::transform::MAX_KEYS;
using zvn_core::transform::TransformOptions;
using zvn_core::transform::TransformResult;

namespace {

// Two capitals that start a Vietnamese word (ÂĂƯĐÊÔƠ) compose even under smart capitals.
bool composing_capitals(char32_t a, char32_t b) noexcept {
  constexpr std::u32string_view PAIRS[] = {U"AA", U"AW", U"UW", U"DD", U"EE", U"OO", U"OW"};
  for (const std::u32string_view p : PAIRS) {
    if (p[0] == a && p[1] == b) return true;
  }
  return false;
}

// A word typed right after a character of a path stays as typed. All of
// them are ASCII, and no byte of a longer UTF-8 character is.
bool ends_path(std::string_view history) noexcept {
  return !history.empty() && ImeSession::is_path_char(static_cast<unsigned char>(history.back()));
}

// Whether the composed text keeps the letters of the word it grew from: a
// tone or a mark may change, a letter may not.
bool keeps_letters(std::string_view word, std::string_view composed) {
  return std::string_view(zvn_core::remove_diacritics(composed)).starts_with(zvn_core::remove_diacritics(word));
}

// The longest run at the end of the text of letters and combining marks.
std::string_view trailing_word(std::string_view text) noexcept {
  // Walks back from the end, so that a text ending in a space costs one
  // character. A character counts only where it decodes to exactly the
  // bytes walked over: an ill-formed sequence ends the word.
  std::size_t start = text.size();
  while (start > 0) {
    const std::size_t at = zvn_text::start_of_last_chars(text.substr(0, start), 1).value_or(0);
    std::size_t pos = at;
    const char32_t c = zvn_text::next_char(text, pos);
    if (pos != start || !(zvn_text::is_alphabetic(c) || zvn_text::combining_class(c) != 0)) break;
    start = at;
  }
  return text.substr(start);
}

}  // namespace

bool ImeSession::is_path_char(char32_t c) noexcept {
  switch (c) {
    case U'-': case U'.': case U'/': case U':': case U'@': case U'\\': case U'_':
      return true;
    default:
      return false;
  }
}

bool ImeSession::is_word_char(char32_t c) const noexcept {
  const char32_t lower = zvn_text::lower_one(c);
  if (lower >= U'a' && lower <= U'z') return true;
  const zvn_core::rules::InputMethodSpec& method = im();
  if (!keys.empty() && method.extra_word_key(c)) return true;
  if (config.bracket_keys && method.insert_for(c)) return true;
  return c >= U'0' && c <= U'9' && !keys.empty() &&
         (method.digit_marks || (config.macro_enabled && config.macro_digits));
}

const zvn_core::rules::InputMethodSpec& ImeSession::im() const noexcept {
  const std::string& name = profile.input_method ? *profile.input_method : config.input_method;
  if (name == "vni") return zvn_core::rules::VNI;
  if (name == "viqr") return zvn_core::rules::VIQR;
  if (name == "simple_telex") return zvn_core::rules::SIMPLE_TELEX;
  return zvn_core::rules::TELEX;
}

TransformOptions ImeSession::opt() const noexcept {
  const bool plain_field = field_kind != 4;
  TransformOptions o;
  o.tone_style = profile.tone_style.value_or(config.tone_style);
  o.spell_check = profile.spell_check.value_or(config.spell_check);
  o.w_as_u = config.w_as_u && plain_field;
  o.bracket_keys = config.bracket_keys && plain_field;
  o.quick_telex = config.quick_telex && plain_field;
  o.allow_coda_k = config.allow_coda_k;
  return o;
}

Action ImeSession::letter(char32_t c) {
  if (raw && keys.size() > MAX_KEYS) return extend_as_typed(c);
  char32_t key = c;
  if (keys.empty()) {
    if (cap_next) key = zvn_text::upper_one(c);
    cap_next = false;
    sentence_end = false;
    if (!take_back_previous_word(key)) {
      origin = ends_path(history) ? Origin::Path : Origin::Typed;
      raw = origin == Origin::Path;
    }
  }
  if (raw_by_final_check) {
    // Typed on, the word brought back is composed from all its keys again
    // (and corrected in the document).
    raw_by_final_check = false;
    raw = false;
  }
  const bool extend = composer.holds(keys);
  keys.push_back(key);
  if (extend) composer.get().push(key);
  if (keys.size() > MAX_KEYS) raw = true;
  std::string text = compute(false);
  return show(std::move(text), key == c ? std::optional<char32_t>(key) : std::nullopt);
}

// Whether a word of the document is the keys that, typed as a word, the
// check at its end gives back as they are ("bieet", a stop consonant without
// the tone it needs), and the next key adds that tone to what they compose
// ("biết"): nothing but the tone changes from the word as it was typed.
bool ImeSession::given_back_at_end(std::u32string& letters, std::string_view word, char32_t next) const {
  // Keys given back are the letters typed as keys: a letter with a mark
  // typed directly is no key of a word.
  for (const char32_t c : letters) {
    if (zvn_text::lower_one(c) < U'a' || zvn_text::lower_one(c) > U'z') return false;
  }
  const zvn_core::rules::InputMethodSpec& method = im();
  const TransformOptions options = opt();
  const TransformResult at_end = zvn_core::transform::transform(letters, method, options, true);
  if (!at_end.restored || at_end.text != word) return false;
  const TransformResult typed = zvn_core::transform::transform(letters, method, options, false);
  letters.push_back(next);
  const TransformResult r = zvn_core::transform::transform(letters, method, options, false);
  letters.pop_back();
  if (r.restored || r.status != zvn_core::transform::SyllableStatus::Valid) return false;
  const auto tones = zvn_core::transform::tones_of_same_letters(typed.text, r.text);
  return tones && tones->first == 0 && tones->second != 0;
}

// The word right before the caret becomes the word in progress, so that a
// tone or mark (the next key) can still be added to it.
bool ImeSession::take_back_previous_word(char32_t next) {
  if (!config.edit_previous_word || profile.edit_previous_word == false || !surround_ok) return false;
  // Only a text shown to be the current one (a late, stale or unproven one
  // may end with a word that no longer stands there), or what the session
  // knows stands where Left or Right took the caret.
  std::optional<std::string_view> before = before_caret.current();
  bool first_word_whole = true;
  if (!before) {
    const std::optional<TextBeforeCaret::Passed> passed = before_caret.passed_to();
    if (!passed) return false;
    before = passed->text;
    first_word_whole = passed->first_word_whole;
  }
  const std::string_view word = trailing_word(*before);
  if (word.empty() || (word.size() == before->size() && !first_word_whole) || out(word) != word) return false;
  std::string composed = zvn_text::nfc(word);
  if (zvn_text::char_count(composed) > TAKE_BACK_CHARS) return false;
  std::u32string letters = zvn_text::decode_utf8(composed);
  if (given_back_at_end(letters, composed, next)) {
    // The keys the final check gave back, as a word typed here ends: with
    // the next key they compose again, to take the tone left out.
    keys = std::move(letters);
    origin = Origin::Typed;
  } else {
    std::optional<std::u32string> k = zvn_core::transform::rebuild(composed, im(), opt());
    if (!k || k->empty()) return false;
    keys = std::move(*k);
    origin = Origin::Document;
  }
  raw = false;
  committed_word = CommittedWord{composed, keys.size()};
  shown_text = std::move(composed);
  // The word the last separator ended no longer stands before the caret.
  last_word.reset();
  return true;
}

// Wherever the word is shown as typed, a word taken from the document keeps
// its text there and only the keys typed after it come back (typed_text).
std::string ImeSession::compute(bool final) {
  if (raw || capitals_as_typed()) return typed_text();
  const Composer& c = composer.holds(keys) ? composer.get() : composer.rebuild(im(), opt(), keys);
  TransformResult r = c.result(final);
  if (!r.undo_text.empty()) undo_literal = true;
  if (r.restored) {
    raw = true;
    if (committed_word) return typed_text();
  }
  // Keys rebuilt for a word of the document may compose, with a key added,
  // into other letters than it has (a word that is not Vietnamese): it then
  // stays as the document has it, with the keys after it.
  if (origin == Origin::Document && committed_word && !keeps_letters(committed_word->text, r.text)) {
    raw = true;
    return typed_text();
  }
  return std::move(r.text);
}

// Smart capitals: a word that starts with two capitals stays as typed,
// unless they compose a Vietnamese capital.
bool ImeSession::capitals_as_typed() const noexcept {
  return config.smart_caps && keys.size() >= 2 && zvn_text::is_uppercase(keys[0]) &&
         zvn_text::is_uppercase(keys[1]) && !composing_capitals(keys[0], keys[1]);
}

Action ImeSession::show(std::string text, std::optional<char32_t> key) {
  const std::string old_out = out(shown_text);
  shown_text = std::move(text);
  return show_change(old_out, out(shown_text), true, key);
}

// The action for a change of the word: old_out and new_out are the word in
// the output form before and after it, whole or from a point both share.
Action ImeSession::show_change(std::string_view old_out, std::string new_out, bool whole_word,
                               std::optional<char32_t> key) const {
  if (output_mode == OutputMode::Replace || committed_word) {
    zvn_core::WordDiff d = zvn_core::diff(old_out, new_out);
    if (output_mode == OutputMode::Replace && key && d.delete_count == 0) {
      if (d.insert == zvn_text::Utf8Char(*key).view()) return Action::pass();
    }
    return replace_by_diff(old_out, std::move(d), false);
  }
  // The preedit shows the whole word.
  if (!whole_word) new_out = display();
  const std::size_t chars = zvn_text::char_count(new_out);
  return Action::preedit(std::move(new_out), chars);
}

// ---- A word past the composed length --------------------------------------------------------

// Where the word's end may be put in the output form on its own: the start
// of its last characters before which nothing changes how they normalise.
// The keys of a word are letters and mark keys, so that is near its end.
std::size_t ImeSession::end_to_normalise(std::string_view text) const {
  const bool nfd = config.unicode_form == UnicodeForm::NFD;
  std::size_t pos = text.size();
  while (pos > 0) {
    pos = zvn_text::start_of_last_chars(text.substr(0, pos), 1).value_or(0);
    std::size_t next = pos;
    const char32_t c = zvn_text::next_char(text, next);
    if (nfd ? zvn_text::nfd_boundary_before(c) : zvn_text::nfc_boundary_before(c)) break;
  }
  return pos;
}

// A change at the end of a word past the composed length, which stays as
// typed: only the end after the last normalisation boundary is put in the
// output form again, so however long the word grows a key costs the same.
template <class Change>
Action ImeSession::change_long_word_end(Change&& change, std::optional<char32_t> key) {
  composer.drop();
  const std::size_t from = end_to_normalise(shown_text);
  const std::string old_end = out(std::string_view(shown_text).substr(from));
  change();
  return show_change(old_end, out(std::string_view(shown_text).substr(from)), from == 0, key);
}

// A key in such a word is appended as it is (the word's text there, or as
// the document has it and the keys after).
Action ImeSession::extend_as_typed(char32_t key) {
  return change_long_word_end(
      [&] {
        keys.push_back(key);
        zvn_text::append_utf8(shown_text, key);
      },
      key);
}

// Backspace in a word past the composed length: whichever road it takes,
// such a word loses its last key and its last character and stays as
// typed, so only its end is shown anew.
std::optional<Action> ImeSession::shorten_long_word() {
  if (!raw || keys.size() <= MAX_KEYS + 1) return std::nullopt;
  // The document's part of a word taken back is not shortened here.
  if (origin == Origin::Document && committed_word && keys.size() <= committed_word->keys + 1) return std::nullopt;
  return change_long_word_end(
      [&] {
        keys.pop_back();
        shown_text.erase(zvn_text::start_of_last_chars(shown_text, 1).value_or(0));
        // A word brought back in preedit mode stands in the document as it is now.
        if (origin != Origin::Document && committed_word) *committed_word = CommittedWord{shown_text, keys.size()};
      },
      std::nullopt);
}

}  // namespace zvn_engine::session
