#include "before_caret.h"

#include <algorithm>

#include "text.h"

namespace zvn_engine::session {

namespace {

// Whether a line break ends right before `end`: 0A to 0D, C2 85 (U+0085)
// or E2 80 A8/A9 (U+2028, U+2029).
bool line_break_before(std::string_view text, std::size_t end) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (end == 0) return false;
  const unsigned char b = byte(end - 1);
  return (b >= 0x0A && b <= 0x0D) || (b == 0x85 && end >= 2 && byte(end - 2) == 0xC2) ||
         ((b == 0xA8 || b == 0xA9) && end >= 3 && byte(end - 2) == 0x80 && byte(end - 3) == 0xE2);
}

// Whether a text's tail (`line`: it starts its line) shows a state the
// record knows the last characters of (`whole`: nothing stands before them):
// the same tail where those characters tell it, else ending with all of
// them. Compares bytes only, without walking back over the state.
bool shows(std::string_view seen, bool line, std::string_view state, bool whole) noexcept {
  if (state.ends_with(seen)) {
    const std::size_t at = state.size() - seen.size();
    return !line || at == 0 || line_break_before(state, at);
  }
  // A state shorter than the tail, with no line break and fewer than WINDOW
  // characters, tells the tail only where nothing stands before it.
  return !whole && seen.size() > state.size() && seen.ends_with(state);
}

// A host's text as texts are compared: its current line, at most WINDOW
// characters of it, and whether the line starts there (a line break, or the
// start of the text, where the host gave fewer characters than asked for).
// Walks back from the end, so a long text costs no more than a short one.
void tail_of(std::string_view text, KnownEnd& out) {
  std::size_t chars = 0;
  std::size_t last_start = text.size();  // where the last character counted starts
  const auto take = [&](std::size_t from, bool whole) {
    out.text.assign(text.substr(from));
    out.whole = whole;
  };
  for (std::size_t at = text.size(); at-- > 0;) {
    if (line_break_before(text, at + 1)) return take(last_start, true);
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (chars == TextBeforeCaret::WINDOW) return take(last_start, false);
    ++chars;
    last_start = at;
  }
  take(0, chars < TextBeforeCaret::WINDOW);
}

// The last bytes of a text, enough for more characters than a tail holds.
std::string_view last_bytes(std::string_view text) noexcept {
  constexpr std::size_t KEEP_BYTES = 4 * (TextBeforeCaret::WINDOW + 1);
  std::size_t from = text.size() > KEEP_BYTES ? text.size() - KEEP_BYTES : 0;
  while (from > 0 && from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return text.substr(from);
}

}  // namespace

// ---- The state and the change since a key -----------------------------------------------

bool KnownEnd::shown_by(const KnownEnd& seen) const noexcept {
  return shows(seen.text, seen.whole, text, whole);
}

void KnownEnd::assign_end(const KnownEnd& state) {
  const std::string_view end = last_bytes(state.text);
  text.assign(end);
  whole = state.whole && end.size() == state.text.size();
}

void TextBeforeCaret::State::add(std::string_view more, std::string_view latest) {
  text += more;
  chars += zvn_text::char_count(more);
  // Cut now and then, never into the latest change.
  if (chars <= 2 * KEEP) return;
  const std::size_t keep = std::max(KEEP, zvn_text::char_count(latest));
  if (chars <= 2 * keep) return;
  text.erase(0, zvn_text::start_of_last_chars(text, keep).value_or(0));
  chars = keep;
  whole = false;
}

// False when the removal runs past what is known.
bool TextBeforeCaret::State::remove(std::size_t n) {
  if (n > chars || (n == chars && !whole)) return false;
  text.erase(zvn_text::start_of_last_chars(text, n).value_or(0));
  chars -= n;
  return true;
}

void TextBeforeCaret::Change::remove(std::size_t chars) {
  const std::size_t from_put = std::min(chars, zvn_text::char_count(put));
  put.erase(zvn_text::start_of_last_chars(put, from_put).value_or(0));
  removed += chars - from_put;
}

bool TextBeforeCaret::OldPlace::shown_by(const Known& seen) const noexcept {
  const auto shown = [&](const std::optional<Known>& state) { return state && state->shown_by(seen); };
  return shown(now) || shown(late) || shown(given);
}

// ---- Events -----------------------------------------------------------------------------

void TextBeforeCaret::caret_moved() {
  // The place left is the one where the last key came; events in a row with
  // no key between leave it as it was. Its readings are what a text at the
  // next key may still show: the state then, the state when its last key
  // came, and the text the host gave last.
  if (keyed_ || !old_) {
    old_.emplace();
    if (keyed_) {
      old_->now.emplace().assign_end(now_);
      old_->late = key_start_;
    }
  }
  if (host_->before_cursor_into(WINDOW, text_)) tail_of(text_, old_->given.emplace());
  keyed_ = false;
  current_ = false;
  lose_track();
  moved_at_ = changed_at_ = host_->texts_given();
}

Verdict TextBeforeCaret::at_key() {
  const std::uint64_t given = host_->texts_given();
  Verdict verdict = Verdict::None;
  if (given != read_at_) {
    read_at_ = given;
    current_ = false;
    if (host_->before_cursor_into(WINDOW, text_)) {
      tail_of(text_, seen_);
      verdict = judge(given);
      current_ = verdict == Verdict::Current || verdict == Verdict::Contradicting;
    }
  }
  // The state when this key came, and the change since, start here.
  key_start_.assign_end(now_);
  since_key_.removed = 0;
  since_key_.put.clear();
  since_key_.known = true;
  keyed_ = true;
  old_.reset();
  return verdict;
}

Verdict TextBeforeCaret::judge(std::uint64_t given) {
  if (given <= moved_at_) return Verdict::OldPlace;
  if (given <= changed_at_) return Verdict::Older;
  if (!keyed_ && old_ && old_->shown_by(seen_)) return Verdict::OldPlace;
  const bool now = now_.shown_by(seen_);
  // Where the session changed nothing since the previous key came, a text
  // a key late shows the state now as well.
  const bool unchanged = since_key_.known && since_key_.removed == 0 && since_key_.put.empty();
  const bool late = keyed_ && !unchanged && key_start_.shown_by(seen_);
  if (now && late) return Verdict::Unproven;
  if (now) {
    // The state holds as much as the text, or the text more.
    if (now_.text.size() >= seen_.text.size()) {
      now_.read = true;
      now_.whole = now_.whole || (seen_.whole && now_.text.size() == seen_.text.size());
    } else {
      know_seen();
    }
    return Verdict::Current;
  }
  if (late) {
    // The text shows the state when the previous key came: the state now is
    // that with the session's change since, where that is known.
    if (since_key_.known) {
      know_seen();
      if (now_.remove(since_key_.removed)) {
        now_.add(since_key_.put, since_key_.put);
      } else {
        lose_track();
      }
    }
    return Verdict::Older;
  }
  know_seen();
  return Verdict::Contradicting;
}

// The text's current line is what the record knows from it: whether a host
// gives the whole text or the line, it then knows the same.
void TextBeforeCaret::know_seen() {
  now_.text.assign(seen_.text);
  now_.chars = zvn_text::char_count(seen_.text);
  now_.whole = seen_.whole;
  now_.read = true;
}

void TextBeforeCaret::lose_track() {
  now_.text.clear();
  now_.chars = 0;
  now_.whole = false;
  now_.read = false;
}

void TextBeforeCaret::mark_change() {
  current_ = false;
  changed_at_ = host_->texts_given();
}

void TextBeforeCaret::put(std::string_view text) {
  if (text.empty()) return;
  mark_change();
  if (since_key_.known) since_key_.put += text;
  now_.add(text, since_key_.put);
}

void TextBeforeCaret::put(char32_t c) {
  char buf[4];
  put(std::string_view(buf, zvn_text::encode_utf8(c, buf)));
}

void TextBeforeCaret::removed(std::size_t chars) {
  if (chars == 0) return;
  mark_change();
  if (since_key_.known) since_key_.remove(chars);
  // Where the known text runs out, what stands before the caret is not known.
  if (!now_.remove(chars)) lose_track();
}

void TextBeforeCaret::relies_on(std::string_view word) {
  if (!now_.whole && word.size() > now_.text.size() && word.ends_with(now_.text)) {
    now_.text.assign(word);
    now_.chars = zvn_text::char_count(word);
  }
}

void TextBeforeCaret::changed_unseen() {
  mark_change();
  since_key_.known = false;
  lose_track();
}

// ---- Readers -----------------------------------------------------------------------------

std::optional<std::string_view> TextBeforeCaret::current() const {
  if (!current_) return std::nullopt;
  return std::string_view(text_);
}

std::optional<std::string> TextBeforeCaret::known_ending(std::string_view text, ports::UnicodeForm form) const {
  if (!now_.read || text.empty()) return std::nullopt;
  const std::string_view known = now_.text;
  if (known.ends_with(text)) return std::string(text);
  // A text taken from the host may be in another form than the session's:
  // the shortest end of it that is the same text in the output form.
  const std::string want = ports::in_form(form, text);
  const std::size_t most = 3 * zvn_text::char_count(want);
  for (std::size_t n = 1; n <= most; ++n) {
    const std::optional<std::size_t> start = zvn_text::start_of_last_chars(known, n);
    if (!start) break;
    const std::string_view end = known.substr(*start);
    if (ports::in_form(form, end) == want) return std::string(end);
  }
  return std::nullopt;
}

}  // namespace zvn_engine::session
