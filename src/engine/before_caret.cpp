#include "before_caret.h"

#include <algorithm>
#include <utility>

#include "text.h"

namespace zvn_engine::session {

namespace {

// How long the known text may grow before it is cut, and how many characters
// the cut keeps: more than a host's text holds, so that a macro undo can
// still be checked on it.
constexpr std::size_t TAIL_BYTES = 512;
constexpr std::size_t TAIL_KEEP = 64;

// A state or a text as they are compared: the current line, at most WINDOW
// characters of it, and whether that is the whole line. `whole`: nothing
// stands before the text. Walks back from the end, so a long text costs no
// more than a short one.
struct TailView {
  std::string_view text;
  bool whole;
};

// Whether a line break ends right before `end`: 0A to 0D, C2 85 (U+0085)
// or E2 80 A8/A9 (U+2028, U+2029).
bool line_break_before(std::string_view text, std::size_t end) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (end == 0) return false;
  const unsigned char b = byte(end - 1);
  return (b >= 0x0A && b <= 0x0D) || (b == 0x85 && end >= 2 && byte(end - 2) == 0xC2) ||
         ((b == 0xA8 || b == 0xA9) && end >= 3 && byte(end - 2) == 0x80 && byte(end - 3) == 0xE2);
}

TailView tail_of(std::string_view text, bool whole, std::size_t* counted = nullptr) noexcept {
  // Bytes from the end: a line break is seen at its last byte; a byte that
  // is no continuation byte starts a character.
  std::size_t chars = 0;
  std::size_t last_start = text.size();  // where the last character counted starts
  for (std::size_t at = text.size(); at-- > 0;) {
    if (line_break_before(text, at + 1)) return {text.substr(last_start), true};
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (chars == TextBeforeCaret::WINDOW) return {text.substr(last_start), false};
    ++chars;
    last_start = at;
  }
  if (counted) *counted = chars;
  return {text, whole};
}

// Where the current line of a text starts: after its last line break.
std::size_t line_start(std::string_view text) noexcept {
  for (std::size_t end = text.size(); end > 0; --end) {
    if (line_break_before(text, end)) return end;
  }
  return 0;
}

// Whether a text from the host shows the state: all of its line when the
// state holds all of it, else its end.
bool shows(TailView text, TailView state) noexcept {
  return state.whole ? text.text == state.text : text.text.ends_with(state.text);
}

// Whether a state ends the way a text's tail shows, found without walking
// back over the state: it ends with the tail, and where the tail holds the
// whole line, the state's line starts there too. A state this does not
// confirm may still be shown (one that knows less than the text holds).
bool ends_as(std::string_view state, bool whole, TailView seen) noexcept {
  if (!state.ends_with(seen.text)) return false;
  if (!seen.whole) return true;
  const std::size_t at = state.size() - seen.text.size();
  return at == 0 ? whole : line_break_before(state, at);
}

// A text read from the host: nothing stands before it when the host had
// fewer characters than asked for.
bool whole_read(std::string_view text) noexcept {
  std::size_t chars = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++chars == TextBeforeCaret::WINDOW) return false;
  }
  return true;
}

}  // namespace

// ---- The session's changes between texts ---------------------------------------------------

// The most the session may put between two texts and still have the later
// judged by the earlier.
constexpr std::size_t DELTA_BYTES = 256;

void TextBeforeCaret::Delta::add(std::string_view text) {
  if (!valid) return;
  put += text;
  valid = put.size() <= DELTA_BYTES;
}

void TextBeforeCaret::Delta::remove(std::size_t chars) {
  if (!valid) return;
  for (; chars > 0 && !put.empty(); --chars) put.erase(zvn_text::start_of_last_chars(put, 1).value_or(0));
  removed += chars;
}

void TextBeforeCaret::Delta::restart() noexcept {
  removed = 0;
  put.clear();
  valid = true;
}

// Applies the changes to a text (`whole`: nothing stands before it): its
// last `removed` characters go and `put` follows. False, the text as it may
// then be, when the removal runs past what is known.
bool TextBeforeCaret::apply(std::string& text, bool whole, const Delta& delta) {
  if (!delta.valid) return false;
  if (delta.removed > 0) {
    const std::optional<std::size_t> start = zvn_text::start_of_last_chars(text, delta.removed);
    if (!start || (*start == 0 && !whole)) return false;
    text.erase(*start);
  }
  text += delta.put;
  return true;
}

// What stood before the caret after the changes (and then the `then`
// changes), when it can be told.
std::optional<std::string> TextBeforeCaret::applied(std::string_view text, bool whole, const Delta& delta,
                                                    const Delta* then) {
  std::string out(text);
  if (!apply(out, whole, delta) || (then && !apply(out, whole, *then))) return std::nullopt;
  return out;
}

// ---- The ring of earlier states -------------------------------------------------------

void TextBeforeCaret::Ring::push(std::string_view text, bool whole) {
  const TailView tail = tail_of(text, whole);
  Tail& slot = tails_[pushed_ % tails_.size()];
  slot.text.assign(tail.text);
  slot.whole = tail.whole;
  ++pushed_;
  if (size_ < tails_.size()) ++size_;
}

void TextBeforeCaret::Ring::push(Tail& tail) {
  Tail& slot = tails_[pushed_ % tails_.size()];
  slot.text.swap(tail.text);
  slot.whole = tail.whole;
  ++pushed_;
  if (size_ < tails_.size()) ++size_;
}

bool TextBeforeCaret::Ring::shown_in(std::string_view seen_text, bool seen_whole, std::uint64_t from) const {
  const TailView seen{seen_text, seen_whole};
  for (std::uint64_t n = pushed_ - size_; n < pushed_; ++n) {
    const Tail& t = tails_[n % tails_.size()];
    if (n >= from && shows(seen, {t.text, t.whole})) return true;
  }
  return false;
}

// ---- Events -----------------------------------------------------------------------------

void TextBeforeCaret::caret_moved() {
  // The old place: what the session knew there, what a text a key late
  // shows, and the text the host gave last for it. Where the session knew
  // only what it put there, any text that ends with that may be the old
  // place's (with nothing put, any text at all).
  if (trust_ == Trust::Known || trust_ == Trust::Lost) ring_.push(known_, whole_);
  if (key_start_known_) {
    settle_key_start();
    ring_.push(key_start_);
  }
  // Where a key came with nothing known, or a key the application handled
  // left the text unseen, a text of the old place may be anything.
  if ((keyed_ && !key_start_known_) || trust_ == Trust::Unseen) ring_.push(std::string_view(), false);
  keyed_ = false;
  if (host_->before_cursor_into(WINDOW, text_)) ring_.push(text_, whole_read(text_));
  text_line_ = 0;
  trust_ = Trust::Nothing;
  known_.clear();
  whole_ = false;
  current_ = false;
  key_current_ = false;
  // The texts read so far, and the changes since, belong to the old place.
  since_read_.valid = false;
  read_key_ = 0;
  key_start_known_ = false;
  key_start_full_ = false;
  changed_at_ = host_->texts_given();
}

Verdict TextBeforeCaret::at_key() {
  ++key_;
  keyed_ = true;
  const std::uint64_t given = host_->texts_given();
  Verdict verdict = Verdict::None;
  TailView seen{};
  put_unshown_ = false;
  if (given != read_at_) {
    read_at_ = given;
    current_ = false;
    regained_ = false;
    // The text read before is the earlier one when it came a key earlier;
    // so are the session's changes between the two reads before this one.
    const bool consecutive = read_key_ != 0 && read_key_ + 1 == key_;
    has_earlier_ = has_text_ && consecutive;
    text_.swap(earlier_);
    // Only its current line: a host that gives no more is judged alike.
    earlier_.erase(0, std::min(text_line_, earlier_.size()));
    earlier_whole_ = text_line_ > 0 || text_whole_;
    has_text_ = host_->before_cursor_into(WINDOW, text_);
    text_line_ = 0;
    if (has_text_) {
      // Where the tail is all of the text, counting it told whether the
      // host had fewer characters than asked for.
      std::size_t chars = WINDOW;
      seen = tail_of(text_, false, &chars);
      text_whole_ = seen.text.size() == text_.size() ? chars < WINDOW : whole_read(text_);
      seen.whole = seen.whole || text_whole_;
      // The tail is the current line unless the line is longer than it.
      text_line_ = seen.whole || seen.text.size() == text_.size() ? text_.size() - seen.text.size() : line_start(text_);
      const bool trusted = trust_ == Trust::Known;
      verdict = judge(seen.text, seen.whole, given > changed_at_);
      current_ = verdict == Verdict::Current || verdict == Verdict::Contradicting;
      regained_ = !trusted && verdict == Verdict::Current;
    }
    std::swap(before_read_, since_read_);
    before_read_.valid = before_read_.valid && consecutive;
    since_read_.restart();
    read_key_ = key_;
  }
  // Right after a key handled unseen, only a text that came tells its effect.
  if (trust_ == Trust::Unseen) lose_track();
  key_current_ = current_;
  // The state when the previous key came joins the earlier ones; the state
  // now is what a text a key late shows at the next key. A current text's
  // tail is the state's.
  if (key_start_full_) {
    settle_key_start();
    ring_.push(key_start_);
  }
  key_states_ = ring_.pushed();
  key_start_known_ = trust_ == Trust::Known || trust_ == Trust::Lost;
  key_start_full_ = trust_ == Trust::Known;
  if (key_start_known_) {
    if (verdict == Verdict::Current && ends_as(known_, whole_, seen)) {
      key_start_.text.assign(seen.text);
      key_start_.whole = seen.whole;
      key_start_raw_ = false;
    } else {
      // The end of the state, cut to its tail only if a text comes to be
      // judged by it: enough bytes for more characters than a tail holds.
      constexpr std::size_t KEEP = 4 * (WINDOW + 1);
      std::size_t from = known_.size() > KEEP ? known_.size() - KEEP : 0;
      while (from > 0 && (static_cast<unsigned char>(known_[from]) & 0xC0) == 0x80) ++from;
      key_start_.text.assign(known_, from);
      key_start_.whole = from == 0 && whole_;
      key_start_raw_ = true;
    }
  }
  return verdict;
}

void TextBeforeCaret::mark_change() {
  current_ = false;
  changed_at_ = host_->texts_given();
}

void TextBeforeCaret::lose_track() {
  if (trust_ != Trust::Lost) {
    // From here on only what the session puts is known.
    known_.clear();
    whole_ = false;
    trust_ = Trust::Lost;
  }
}

void TextBeforeCaret::put(std::string_view text) {
  if (text.empty()) return;
  mark_change();
  since_read_.add(text);
  if (trust_ != Trust::Known) lose_track();
  known_ += text;
  if (known_.size() > TAIL_BYTES) {
    known_.erase(0, zvn_text::start_of_last_chars(known_, TAIL_KEEP).value_or(0));
    whole_ = false;
  }
}

void TextBeforeCaret::put(char32_t c) {
  char buf[4];
  put(std::string_view(buf, zvn_text::encode_utf8(c, buf)));
}

void TextBeforeCaret::removed(std::size_t chars) {
  if (chars == 0) return;
  mark_change();
  since_read_.remove(chars);
  if (trust_ != Trust::Known) lose_track();
  const std::optional<std::size_t> start = zvn_text::start_of_last_chars(known_, chars);
  // Where the known text runs out, what stands before the caret is not known.
  if (!start || (*start == 0 && !whole_)) {
    lose_track();
    known_.clear();
    return;
  }
  known_.erase(*start);
}

void TextBeforeCaret::relies_on(std::string_view word) {
  if (trust_ == Trust::Lost && known_.empty()) known_.assign(word);
}

void TextBeforeCaret::changed_unseen() {
  mark_change();
  since_read_.valid = false;
  // Only a current text before the key tells that a different one after it
  // shows the key's effect rather than something older.
  if (trust_ == Trust::Known && key_current_) {
    ring_.push(known_, whole_);
    trust_ = Trust::Unseen;
  } else {
    lose_track();
  }
  known_.clear();
  whole_ = false;
}

// ---- Judging a text from the host ------------------------------------------------------------

void TextBeforeCaret::settle_key_start() {
  if (!key_start_raw_) return;
  const TailView tail = tail_of(key_start_.text, key_start_.whole);
  key_start_.whole = tail.whole;
  key_start_.text.erase(0, key_start_.text.size() - tail.text.size());
  key_start_raw_ = false;
}

Verdict TextBeforeCaret::judge(std::string_view seen_text, bool seen_whole, bool after_change) {
  settle_key_start();
  const TailView seen{seen_text, seen_whole};
  const bool shows_key_start = key_start_known_ && shows(seen, {key_start_.text, key_start_.whole});
  switch (trust_) {
    case Trust::Nothing:
      if (!after_change || ring_.shown_in(seen_text, seen_whole)) {
        lose_track();
        return Verdict::OldPlace;
      }
      adopt();
      return Verdict::Current;
    case Trust::Known:
      if (!after_change) return Verdict::Older;
      if (ends_as(known_, whole_, seen) || shows(seen, tail_of(known_, whole_))) return Verdict::Current;
      if (shows_key_start || ring_.shown_in(seen_text, seen_whole)) return Verdict::Older;
      adopt();
      return Verdict::Contradicting;
    case Trust::Unseen:
      // A text at most a key late shows what stood there when the key came,
      // or what the session put for it before the application had it.
      if (!after_change || shows_key_start || ring_.shown_in(seen_text, seen_whole, key_states_)) {
        lose_track();
        return after_change ? Verdict::Unproven : Verdict::Older;
      }
      adopt();
      return Verdict::Current;
    case Trust::Lost:
      if (!after_change) return Verdict::Older;
      return judge_lost(seen_text, seen_whole);
  }
  return Verdict::None;
}

// With no state known, the text may show the state now or a key earlier;
// so may the text read a key earlier. What each would show follows from that
// text and the session's changes since (and between the read before it and
// it), where those are known; else only that it ends with what the session
// put since it lost track (now) or had put when the previous key came.
Verdict TextBeforeCaret::judge_lost(std::string_view seen_text, bool seen_whole) {
  const TailView seen{seen_text, seen_whole};
  // What the text may be, each from the text a key earlier (one line, or
  // all of it) and the session's changes.
  const auto shown = [&](const std::optional<std::string>& t) {
    return t && shows(seen, tail_of(*t, earlier_whole_));
  };
  std::optional<std::string> earlier_fresh_now, earlier_fresh_late, earlier_late_now, earlier_late_late;
  if (has_earlier_) {
    earlier_fresh_late = earlier_;
    earlier_fresh_now = applied(earlier_, earlier_whole_, since_read_);
    earlier_late_late = applied(earlier_, earlier_whole_, before_read_);
    earlier_late_now = applied(earlier_, earlier_whole_, before_read_, &since_read_);
  }
  const TailView put = tail_of(known_, whole_);
  const bool put_told = !put.text.empty() || put.whole;
  const bool shows_put = shows(seen, put);
  const bool start_told = key_start_known_ && (!key_start_.text.empty() || key_start_.whole);
  const bool shows_start = key_start_known_ && shows(seen, {key_start_.text, key_start_.whole});

  const bool exact = earlier_fresh_now && earlier_late_now;
  const bool now_exact = shown(earlier_fresh_now) || shown(earlier_late_now);
  const bool now = now_exact || (!exact && shows_put);
  const bool late_exact = shown(earlier_fresh_late) || shown(earlier_late_late);
  const bool late = late_exact || ((!earlier_fresh_late || !earlier_late_late) && (!start_told || shows_start));
  if (!now && !late) {
    // Nothing a text now or a key late may show: the caret moved or the
    // text changed unreported.
    adopt();
    return Verdict::Contradicting;
  }
  // Not a key late, and it shows a change the session knows of: what it put,
  // or all it changed since the text a key earlier.
  if (!late && (now_exact || (put_told && shows_put))) {
    // All the session changed since the text a key earlier: that text's line
    // with those changes, where the text's own line may hold less, when one
    // reading of that text (fresh or a key late) alone leads to this one, or
    // both lead to the same. Else only the text's line is known.
    const bool by_fresh = shown(earlier_fresh_now);
    const bool by_late = shown(earlier_late_now);
    // A reading whose changes are not known is not ruled out.
    const bool fresh_possible = by_fresh || !earlier_fresh_now;
    const bool late_possible = by_late || !earlier_late_now;
    if ((by_fresh && !late_possible) || (by_late && !fresh_possible) ||
        (by_fresh && by_late && *earlier_fresh_now == *earlier_late_now)) {
      known_ = std::move(by_fresh ? *earlier_fresh_now : *earlier_late_now);
      whole_ = earlier_whole_;
    } else if (now_exact || line_start(known_) == 0) {
      // What the session put, one line, is the end of the text's line.
      adopt();
    }
    trust_ = Trust::Known;
    ring_.clear();
    return Verdict::Current;
  }
  // Only nothing known tells this text apart from one a key late: what the
  // session put may be gone.
  put_unshown_ = !now && !late_exact;
  return Verdict::Unproven;
}

// The text's current line is what the record knows from it: whether a host
// gives the whole text or the line, it then knows the same.
void TextBeforeCaret::adopt() {
  trust_ = Trust::Known;
  known_.assign(text_, text_line_);
  whole_ = text_line_ > 0 || text_whole_;
  ring_.clear();
}

// ---- Readers -----------------------------------------------------------------------------

std::optional<std::string_view> TextBeforeCaret::current() const {
  if (!current_) return std::nullopt;
  return std::string_view(text_);
}

std::optional<std::string> TextBeforeCaret::known_ending(std::string_view text, ports::UnicodeForm form) const {
  if (trust_ != Trust::Known || text.empty()) return std::nullopt;
  if (std::string_view(known_).ends_with(text)) return std::string(text);
  // A text taken from the host may be in another form than the session's:
  // the shortest end of it that is the same text in the output form.
  const std::string want = ports::in_form(form, text);
  const std::size_t most = 3 * zvn_text::char_count(want);
  for (std::size_t n = 1; n <= most; ++n) {
    const std::optional<std::size_t> start = zvn_text::start_of_last_chars(known_, n);
    if (!start) break;
    const std::string_view end = std::string_view(known_).substr(*start);
    if (ports::in_form(form, end) == want) return std::string(end);
  }
  return std::nullopt;
}

}  // namespace zvn_engine::session
