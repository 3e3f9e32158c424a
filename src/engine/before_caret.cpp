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

// The current line of a text as texts are compared: at most WINDOW
// characters of it. `line`: the line starts there (a line break, or the
// start of a `whole` text); `exact`: that, or WINDOW characters are known.
// Walks back from the end, so a long text costs no more than a short one.
struct LineTail {
  std::string_view text;
  bool line = false;
  bool exact = false;
};

// Whether a text's tail (`line`: it starts its line) shows a state the record
// knows the last characters of (`whole`: nothing stands before them): the
// same tail where those characters tell it, else ending with all of them.
// Compares bytes only, without walking back over the state.
bool shows(std::string_view seen, bool line, std::string_view state, bool whole) noexcept {
  if (state.ends_with(seen)) {
    const std::size_t at = state.size() - seen.size();
    return !line || at == 0 || line_break_before(state, at);
  }
  // A state shorter than the tail, with no line break and fewer than WINDOW
  // characters, tells the tail only where nothing stands before it.
  return !whole && seen.size() > state.size() && seen.ends_with(state);
}

// A host's text is all there is where it holds fewer characters than asked for.
enum class Start : std::uint8_t { Unknown, Whole, HostText };

LineTail line_tail(std::string_view text, Start start) noexcept {
  std::size_t chars = 0;
  std::size_t last_start = text.size();  // where the last character counted starts
  for (std::size_t at = text.size(); at-- > 0;) {
    if (line_break_before(text, at + 1)) return {text.substr(last_start), true, true};
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (chars == TextBeforeCaret::WINDOW) return {text.substr(last_start), false, true};
    ++chars;
    last_start = at;
  }
  const bool whole = start == Start::Whole || (start == Start::HostText && chars < TextBeforeCaret::WINDOW);
  return {text, whole, whole || chars == TextBeforeCaret::WINDOW};
}

LineTail line_tail(std::string_view text, bool whole) noexcept {
  return line_tail(text, whole ? Start::Whole : Start::Unknown);
}

// The last bytes of a text, enough for more characters than a tail holds.
std::string_view last_bytes(std::string_view text) noexcept {
  constexpr std::size_t KEEP_BYTES = 4 * (TextBeforeCaret::WINDOW + 1);
  std::size_t from = text.size() > KEEP_BYTES ? text.size() - KEEP_BYTES : 0;
  while (from > 0 && from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return text.substr(from);
}

// Whether a text seen shows a state: all of it where the state is known
// exactly, else its known end.
bool fits(std::string_view seen, std::string_view state, bool exact) noexcept {
  return exact ? seen == state : seen.ends_with(state);
}

}  // namespace

// ---- The state and the change since a key -----------------------------------------------

bool TextBeforeCaret::Tail::fitted_by(std::string_view seen) const noexcept { return fits(seen, text, exact); }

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

bool TextBeforeCaret::OldPlace::fitted_by(std::string_view seen) const noexcept {
  const auto fit = [&](const std::optional<Tail>& t) { return t && t->fitted_by(seen); };
  return fit(now) || fit(late) || fit(given);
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
      const LineTail t = line_tail(now_.text, now_.whole);
      old_->now = Tail{std::string(t.text), t.exact};
      const LineTail late = line_tail(key_start_.text, key_start_.whole);
      old_->late = Tail{std::string(late.text), late.exact};
    }
  }
  if (host_->before_cursor_into(WINDOW, text_)) {
    old_->given = Tail{std::string(line_tail(text_, Start::HostText).text), true};
  }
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
      const LineTail seen = line_tail(text_, Start::HostText);
      verdict = judge(seen.text, seen.line, given);
      current_ = verdict == Verdict::Current || verdict == Verdict::Contradicting;
    }
  }
  // The state when this key came, and the change since, start here. Its
  // last bytes only: cut to its tail if a text comes to be judged by it.
  const std::string_view start = last_bytes(now_.text);
  key_start_.text.assign(start);
  key_start_.whole = now_.whole && start.size() == now_.text.size();
  since_key_.removed = 0;
  since_key_.put.clear();
  since_key_.known = true;
  keyed_ = true;
  old_.reset();
  return verdict;
}

Verdict TextBeforeCaret::judge(std::string_view seen, bool seen_whole, std::uint64_t given) {
  if (given <= moved_at_) return Verdict::OldPlace;
  if (given <= changed_at_) return Verdict::Older;
  if (!keyed_ && old_ && old_->fitted_by(seen)) return Verdict::OldPlace;
  const bool now = shows(seen, seen_whole, now_.text, now_.whole);
  // Where the session changed nothing since the previous key came, a text
  // a key late shows the state now as well.
  const bool unchanged = since_key_.known && since_key_.removed == 0 && since_key_.put.empty();
  const bool late = keyed_ && !unchanged && shows(seen, seen_whole, key_start_.text, key_start_.whole);
  if (now && late) return Verdict::Unproven;
  if (now) {
    // The state holds as much as the text, or the text more.
    if (now_.text.size() >= seen.size()) {
      now_.read = true;
      now_.whole = now_.whole || (seen_whole && now_.text.size() == seen.size());
    } else {
      know(seen, seen_whole);
    }
    return Verdict::Current;
  }
  if (late) {
    // The text shows the state when the previous key came: the state now is
    // that with the session's change since, where that is known.
    if (since_key_.known) {
      know(seen, seen_whole);
      if (now_.remove(since_key_.removed)) {
        now_.add(since_key_.put, since_key_.put);
      } else {
        lose_track();
      }
    }
    return Verdict::Older;
  }
  know(seen, seen_whole);
  return Verdict::Contradicting;
}

// The text's current line is what the record knows from it: whether a host
// gives the whole text or the line, it then knows the same.
void TextBeforeCaret::know(std::string_view seen, bool seen_whole) {
  now_.text.assign(seen);
  now_.chars = zvn_text::char_count(seen);
  now_.whole = seen_whole;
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
  // Known only in part, the state is at most as long as the word.
  if (!line_tail(now_.text, now_.whole).exact && word.size() > now_.text.size() && word.ends_with(now_.text)) {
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
