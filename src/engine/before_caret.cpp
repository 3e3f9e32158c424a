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
  cut = true;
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

void TextBeforeCaret::OldPlace::add(const Known& state, bool as_it_stood) {
  if (any) return;
  if (state.unknown() || count == MOST) {
    any = true;
    return;
  }
  Known& added = readings[count];
  added.assign_end(state);
  for (std::size_t i = 0; i < count; ++i) {
    if (readings[i].text == added.text && readings[i].whole == added.whole) {
      stood[i] = stood[i] || as_it_stood;
      return;
    }
  }
  stood[count++] = as_it_stood;
}

TextBeforeCaret::OldPlace::Fit TextBeforeCaret::OldPlace::fit(const Known& seen) const noexcept {
  if (any) return Fit::AsItStood;
  Fit fit = Fit::None;
  for (std::size_t i = 0; i < count; ++i) {
    if (!readings[i].shown_by(seen)) continue;
    if (stood[i]) return Fit::AsItStood;
    fit = Fit::BeforeChange;
  }
  return fit;
}

// ---- Events -----------------------------------------------------------------------------

void TextBeforeCaret::caret_moved() {
  // A late text at the new place may show the place left, as it stood then
  // (nothing known of it fits every text) or before its latest change, or
  // the text the host gave last; and, while nothing changed at the new
  // place, the first place left, where the text last changed. Where the
  // session was only created and nothing happened, there was no place to show.
  // Where the session was created and read a text, with no change since,
  // the place it leaves first is that one.
  const bool first = !old_.active || (old_.first == 0 && !old_.any);
  if (first) {
    old_.count = 0;
    old_.any = false;
    old_.active = true;
  } else {
    // The place left before is no longer one a host late by a move shows:
    // only the first place's readings stay, as readings before its change.
    old_.count = old_.first;
    old_.stood.fill(false);
  }
  // The place left, as it stood when the caret left it: what was known of it
  // (where nothing was, it may have shown anything, unless the text given at
  // this key showed it), the state before a change made at this key, and the
  // text the host gave last.
  if ((entered_ || keyed_ || changed_here_) && !(now_.unknown() && shown_fresh_)) old_.add(now_, true);
  if (const Known* before_change = before()) old_.add(*before_change, changed_in_step_);
  if (has_passed_) old_.add(passed_, false);
  for (std::size_t i = 0; i < latest().also_count; ++i) old_.add(latest().also[i], false);
  if (host_->before_cursor_into(WINDOW, text_)) {
    tail_of(text_, seen_);
    old_.add(seen_, true);
  }
  if (first) old_.first = old_.count;
  shown_fresh_ = false;
  current_ = false;
  lose_track();
  for (Step& step : steps_) {
    step.has_before = false;
    step.also_count = 0;
  }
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
  shown_fresh_ = false;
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
  if (old_.active) {
    const OldPlace::Fit fit = old_.fit(seen_);
    if (fit != OldPlace::Fit::None) {
      shown_fresh_ = fit == OldPlace::Fit::BeforeChange;
      vouched_ = !old_.any;
      return Verdict::OldPlace;
    }
  }
  const bool now = now_.shown_by(seen_);
  const Known* before_change = before();
  const bool before = before_change && before_change->shown_by(seen_);
  const bool also = also_shown(false);
  const bool passed = has_passed_ && passed_.shown_by(seen_);
  // A text that fits only states nothing is known of may show a move nobody
  // reported: what the record knows is not vouched for until a text fits it.
  vouched_ = (now && !now_.unknown()) || passed || (before && !before_change->unknown()) || also_shown(true);
  if (now) {
    if (before || also || passed) return Verdict::Unproven;
    // The state holds as much as the text, or the text more.
    if (now_.text.size() >= seen_.text.size()) {
      now_.read = true;
      now_.whole = now_.whole || (seen_.whole && now_.text.size() == seen_.text.size());
    } else {
      know_seen();
    }
    vouched_ = true;
    return Verdict::Current;
  }
  // A place the caret passed with Left or Right, as a late host gives it.
  if (passed) return Verdict::OldPlace;
  if (before && !also && !before_change->unknown()) {
    // Where the caret moved since, the state is not the text with the change.
    if (!moved_) follow();
    return Verdict::Older;
  }
  if (before || also) {
    // A late text, of a state the record cannot tell it by; where nothing
    // is known of that state the text may as well be any other (a click
    // nobody reported), and nothing is learnt from it.
    if (also_shown(true)) return Verdict::Older;
    return before && !before_change->unknown() ? Verdict::Older : Verdict::Unproven;
  }
  // Nothing the session knew holds; the text may be later than a host may
  // be, so it is not taken for the state either.
  lose_track();
  latest().before.text.clear();
  latest().before.whole = false;
  latest().has_before = true;
  latest().also_count = 0;
  previous().has_before = false;
  change_.start(false);
  old_.active = false;
  return Verdict::Contradicting;
}

// The text shows the state before the latest change: the state now is that
// with the change, where the change is known. The text's current line is
// what the record knows from it, so hosts of the whole text and of the line
// fare alike. Where the record knew more of the state, and the text agrees
// with it, it keeps what it knew (what Left may go back over).
void TextBeforeCaret::follow() {
  if (!change_.known) {
    lose_track();
    return;
  }
  latest().before.text.assign(seen_.text);
  latest().before.whole = seen_.whole;
  latest().has_before = true;
  const std::optional<std::size_t> kept = zvn_text::start_of_last_chars(seen_.text, change_.removed);
  if (kept && (*kept > 0 || seen_.whole)) {
    scratch_.assign(seen_.text, 0, *kept);
    scratch_ += change_.put;
    if (now_.text.size() >= scratch_.size() && shows(scratch_, seen_.whole, now_.text, now_.whole)) {
      now_.read = false;
      return;
    }
  }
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
  now_.cut = !seen_.whole;
  now_.chars = zvn_text::char_count(seen_.text);
  now_.whole = seen_.whole;
  now_.read = true;
}

void TextBeforeCaret::lose_track() {
  now_.text.clear();
  now_.chars = 0;
  now_.whole = false;
  now_.read = false;
  now_.cut = false;
  after_.clear();
  has_passed_ = moved_ = false;
  // Nothing is known to be wrong in what the session puts from now on.
  vouched_ = true;
}

void TextBeforeCaret::mark_change() {
  current_ = false;
  // The place Left or Right passed is a reading of the state before this
  // step, which a late host still gives where the step changed nothing in all.
  if (has_passed_ && !changed_in_step_) add_also(passed_);
  has_passed_ = moved_ = false;
  changed_here_ = true;
  changed_at_ = host_->texts_given();
}

// The first change at a key or event: the state before it is the reading of
// a text as late as a host may be.
void TextBeforeCaret::begin_change() {
  changed_in_step_ = true;
  // The latest step becomes the one before, and the storage of the one
  // before that takes the new one.
  latest_ ^= 1U;
  Step& step = latest();
  step.also_count = 0;
  step.before.assign_end(now_);
  step.has_before = true;
  change_.start(true);
}

// A change the session saw: the old place's readings are gone.
void TextBeforeCaret::sure_change() {
  if (!changed_in_step_) begin_change();
  old_.active = false;
}

void TextBeforeCaret::add_also(const Known& reading) {
  Step& step = latest();
  if (step.also_count < ALSO) {
    step.also[step.also_count++].assign_end(reading);
  } else {
    step.also[ALSO - 1].text.clear();
    step.also[ALSO - 1].whole = false;
  }
}

bool TextBeforeCaret::also_shown(bool known_only) const noexcept {
  const Step& step = latest();
  for (std::size_t i = 0; i < step.also_count; ++i) {
    if ((!known_only || !step.also[i].unknown()) && step.also[i].shown_by(seen_)) return true;
  }
  return false;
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
    now_.cut = false;
    now_.chars = zvn_text::char_count(word);
  }
}

void TextBeforeCaret::key_follows() {
  if (changed_in_step_) add_also(now_);
}

void TextBeforeCaret::changed_unseen() {
  mark_change();
  if (!changed_in_step_) begin_change();
  // The key may have changed nothing in all (it undid what the session put,
  // or the session put nothing): a late host then still gives what it gave
  // before the key, and the old place may still show.
  keep_readings_before_step();
  change_.start(false);
  lose_track();
}

void TextBeforeCaret::keep_readings_before_step() {
  const Step& before_it = previous();
  if (before_it.has_before) add_also(before_it.before);
  for (std::size_t i = 0; i < before_it.also_count; ++i) add_also(before_it.also[i]);
}

// ---- Left, Right and Backspace over known text -----------------------------------------

// The known character `from_end` characters before the caret (0: the last);
// where the state starts its line or the text and nothing is known before
// that, a line break stands in for what is there, which nothing joins.
std::optional<char32_t> TextBeforeCaret::last_known(std::size_t from_end) const noexcept {
  if (from_end >= now_.chars) {
    if (from_end == now_.chars && now_.whole) return U'\n';
    return std::nullopt;
  }
  const std::optional<std::size_t> at = zvn_text::start_of_last_chars(now_.text, from_end + 1);
  if (!at) return std::nullopt;
  std::size_t pos = *at;
  return zvn_text::next_char(now_.text, pos);
}

std::optional<char32_t> TextBeforeCaret::next() const noexcept {
  if (after_.empty()) return std::nullopt;
  return after_.back();
}

// The caret stands where the session changed the text since the latest
// caret event (typing there replaced any selection), or where Left or Right
// took it from there: a text the host gave right after a caret event may end
// where a selection starts, not at the caret.
bool TextBeforeCaret::may_follow_caret() const noexcept { return changed_here_ && vouched_; }

void TextBeforeCaret::left() {
  const std::optional<char32_t> c = may_follow_caret() && now_.chars > 0 ? last_known(0) : std::nullopt;
  if (!c || zvn_text::joins(last_known(1), *c) || (!after_.empty() && zvn_text::joins(*c, after_.back()))) {
    caret_moved();
    return;
  }
  passed_.assign_end(now_);
  has_passed_ = moved_ = true;
  // Over what the session put at this key ("ơ" committed, then Left), the
  // key may have changed nothing in all before the caret, as a host that
  // hears of the net effect counts it.
  if (changed_in_step_) keep_readings_before_step();
  now_.text.erase(zvn_text::start_of_last_chars(now_.text, 1).value_or(0));
  --now_.chars;
  after_.push_back(*c);
  current_ = false;
}

void TextBeforeCaret::right() {
  // The character after the last one Left passed was where the caret stood:
  // a place the application allowed.
  const std::optional<char32_t> c = next();
  const bool alone = c && !zvn_text::joins(last_known(0), *c) &&
                     !(after_.size() >= 2 && zvn_text::joins(*c, after_[after_.size() - 2]));
  if (!alone || !may_follow_caret()) {
    caret_moved();
    return;
  }
  passed_.assign_end(now_);
  has_passed_ = moved_ = true;
  if (changed_in_step_) keep_readings_before_step();
  after_.pop_back();
  const zvn_text::Utf8Char bytes(*c);
  now_.add(bytes.view(), change_.known ? std::string_view(change_.put) : bytes.view());
  current_ = false;
}

bool TextBeforeCaret::backspace_deletes_one() const noexcept {
  const std::optional<char32_t> c = may_follow_caret() && vouched_ && now_.chars > 0 ? last_known(0) : std::nullopt;
  if (!c) return false;
  const std::optional<char32_t> before_it = last_known(1);
  if (zvn_text::joins(before_it, *c) || (!after_.empty() && zvn_text::joins(*c, after_.back()))) return false;
  const auto blank = [](char32_t b) { return b == U' ' || b == U'\t'; };
  return !(blank(*c) && (!before_it || blank(*before_it)));
}

void TextBeforeCaret::deleted_after() { after_.clear(); }

void TextBeforeCaret::backspace() {
  if (backspace_deletes_one()) {
    removed(1);
  } else {
    changed_unseen();
  }
}

std::optional<TextBeforeCaret::Passed> TextBeforeCaret::passed_to() const noexcept {
  if (!moved_ || !vouched_ || now_.text.empty()) return std::nullopt;
  return Passed{now_.text, now_.whole || !now_.cut};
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
