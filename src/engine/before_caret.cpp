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

// ---- The state, a change and the old place -----------------------------------------------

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

void TextBeforeCaret::Change::start(bool is_known) {
  removed = 0;
  put.clear();
  known = is_known;
}

void TextBeforeCaret::Change::remove(std::size_t chars) {
  const std::size_t from_put = std::min(chars, zvn_text::char_count(put));
  put.erase(zvn_text::start_of_last_chars(put, from_put).value_or(0));
  removed += chars - from_put;
}

void TextBeforeCaret::OldPlace::add(const Known& state) {
  if (any) return;
  if (state.unknown() || count == MOST) {
    any = true;
    return;
  }
  Known& added = readings[count];
  added.assign_end(state);
  for (std::size_t i = 0; i < count; ++i) {
    if (readings[i].text == added.text && readings[i].whole == added.whole) return;
  }
  ++count;
}

bool TextBeforeCaret::OldPlace::shown_by(const Known& seen) const noexcept {
  if (any) return true;
  for (std::size_t i = 0; i < count; ++i) {
    if (readings[i].shown_by(seen)) return true;
  }
  return false;
}

// ---- Events -----------------------------------------------------------------------------

void TextBeforeCaret::caret_moved() {
  // A late text at the new place may show the place left, as it stood then
  // (nothing known of it fits every text) or before its latest change, or
  // the text the host gave last; and, while nothing changed at the new
  // place, the places left before it. Where the session was only created
  // and nothing happened, there was no place to show.
  if (!old_.active) {
    old_.count = 0;
    old_.any = false;
    old_.active = true;
  }
  if (entered_ || keyed_ || changed_here_) old_.add(now_);
  if (before_) old_.add(*before_);
  if (has_unchanged_) old_.add(unchanged_);
  if (host_->before_cursor_into(WINDOW, text_)) {
    tail_of(text_, seen_);
    old_.add(seen_);
  }
  current_ = false;
  lose_track();
  before_.reset();
  has_unchanged_ = false;
  change_.start(true);
  changed_in_step_ = false;
  changed_here_ = false;
  keyed_ = false;
  entered_ = started_;
  started_ = true;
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
      current_ = verdict == Verdict::Current;
    }
  }
  changed_in_step_ = false;
  keyed_ = true;
  return verdict;
}

Verdict TextBeforeCaret::judge(std::uint64_t given) {
  if (given <= moved_at_) return Verdict::OldPlace;
  if (given <= changed_at_) return Verdict::Older;
  if (old_.active && old_.shown_by(seen_)) return Verdict::OldPlace;
  const bool now = now_.shown_by(seen_);
  const bool before = before_ && before_->shown_by(seen_);
  const bool unchanged = has_unchanged_ && unchanged_.shown_by(seen_);
  if (now) {
    if (before || unchanged) return Verdict::Unproven;
    // The state holds as much as the text, or the text more.
    if (now_.text.size() >= seen_.text.size()) {
      now_.read = true;
      now_.whole = now_.whole || (seen_.whole && now_.text.size() == seen_.text.size());
    } else {
      know_seen();
    }
    return Verdict::Current;
  }
  if (before) {
    follow();
    return Verdict::Older;
  }
  // Nothing the session knew holds; the text may be later than a host may
  // be, so it is not taken for the state either.
  lose_track();
  if (!before_) before_.emplace();
  before_->text.clear();
  before_->whole = false;
  change_.start(false);
  has_unchanged_ = false;
  old_.active = false;
  return Verdict::Contradicting;
}

// The text shows the state before the latest change: the state now is that
// with the change, where the change is known. The text's current line is
// what the record knows from it, so hosts of the whole text and of the line
// fare alike.
void TextBeforeCaret::follow() {
  if (!change_.known) {
    lose_track();
    return;
  }
  if (!before_) before_.emplace();
  before_->text.assign(seen_.text);
  before_->whole = seen_.whole;
  know_seen();
  now_.read = false;
  if (now_.remove(change_.removed)) {
    now_.add(change_.put, change_.put);
  } else {
    lose_track();
  }
}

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
  changed_here_ = true;
  changed_at_ = host_->texts_given();
}

// The first change at a key or event: the state before it is the reading of
// a text as late as a host may be.
void TextBeforeCaret::begin_change() {
  changed_in_step_ = true;
  if (!before_) before_.emplace();
  before_->assign_end(now_);
  change_.start(true);
}

// A change the session saw: the readings before it, and the old place's, are gone.
void TextBeforeCaret::sure_change() {
  if (!changed_in_step_) begin_change();
  has_unchanged_ = false;
  old_.active = false;
}

void TextBeforeCaret::put(std::string_view text) {
  if (text.empty()) return;
  mark_change();
  sure_change();
  if (change_.known) change_.put += text;
  now_.add(text, change_.known ? std::string_view(change_.put) : text);
}

void TextBeforeCaret::put(char32_t c) { put(zvn_text::Utf8Char(c).view()); }

void TextBeforeCaret::removed(std::size_t chars) {
  if (chars == 0) return;
  mark_change();
  sure_change();
  if (change_.known) change_.remove(chars);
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
  if (!changed_in_step_) {
    // The key may have changed nothing: a late text may still show the
    // reading before the latest change, or the old place.
    has_unchanged_ = before_.has_value();
    if (has_unchanged_) unchanged_ = *before_;
    begin_change();
  }
  change_.start(false);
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
