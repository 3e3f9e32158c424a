#include "before_caret.h"

#include <algorithm>
#include <utility>

#include "text.h"

namespace zvn_engine::session {

namespace {

// How long a tail may grow before it is cut, and how many characters the
// cut keeps: more than a host's text holds, so that a macro undo can still
// be checked on it.
constexpr std::size_t TAIL_BYTES = 512;
constexpr std::size_t TAIL_KEEP = 64;

bool is_line_break(char32_t c) noexcept {
  return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// Whether the host's text (at most WINDOW characters of it) can be the
// text before the caret that ends with `tail`: it ends with as much of the
// tail as it can hold. `whole`: nothing stands before the tail. Only the
// current line counts, what follows the last line break: a host may give no
// more than that, and a word taken back is a word of that line.
bool shows(std::string_view text, std::string_view tail, bool whole) {
  if (const std::optional<std::size_t> line = TextBeforeCaret::after_last_line_break(tail)) {
    tail.remove_prefix(*line);
    whole = true;
  }
  if (const std::optional<std::size_t> line = TextBeforeCaret::after_last_line_break(text)) text.remove_prefix(*line);
  if (const std::optional<std::size_t> window = zvn_text::start_of_last_chars(tail, TextBeforeCaret::WINDOW)) {
    return text.ends_with(tail.substr(*window));
  }
  return whole ? text == tail : text.ends_with(tail);
}

}  // namespace

std::optional<std::size_t> TextBeforeCaret::after_last_line_break(std::string_view text) {
  std::optional<std::size_t> after;
  for (std::size_t pos = 0; pos < text.size();) {
    if (is_line_break(zvn_text::next_char(text, pos))) after = pos;
  }
  return after;
}

// ---- Events -----------------------------------------------------------------------------

void TextBeforeCaret::forget() {
  state_ = State::Unread;
  known_.clear();
  since_.clear();
  whole_ = false;
  before_known_ = false;
  before_on_time_ = false;
  key_start_kept_ = false;
  changed_at_ = host_->texts_given();
  // A caret event says nothing of how late the host's texts come.
  changed_key_ = NO_KEY;
}

bool TextBeforeCaret::given_since_change() const { return host_->texts_given() > changed_at_; }

void TextBeforeCaret::mark_change() {
  changed_at_ = host_->texts_given();
  changed_key_ = key_;
  change_starts_line_ = false;
}

void TextBeforeCaret::start_from(std::string text) {
  state_ = State::Known;
  whole_ = zvn_text::char_count(text) < WINDOW;
  known_ = std::move(text);
  since_.clear();
  before_known_ = false;
  before_on_time_ = false;
}

void TextBeforeCaret::at_key() {
  ++key_;
  previous_key_changed_ = changed_key_ != NO_KEY && changed_key_ + 1 == key_;
  previous_change_starts_line_ = change_starts_line_;
  given_at_key_ = given_since_change();
  if (state_ != State::Known && given_at_key_ && (state_ == State::Unread || can_accept())) {
    std::optional<std::string> text = host_->before_cursor(WINDOW);
    if (text && state_ == State::Unread) {
      start_from(std::move(*text));
    } else if (text && (before_on_time_ || !late(*text))) {
      // A text that shows an unseen change of the key just before is on time.
      if (previous_key_changed_ && !previous_change_starts_line_) on_time_key_ = key_;
      start_from(std::move(*text));
    }
  }
  key_start_ = known_.size();
  key_start_kept_ = state_ == State::Known;
}

void TextBeforeCaret::put(std::string_view text) {
  if (text.empty()) return;
  mark_change();
  // A new line is empty, as the line before it may have been: a text from
  // the host cannot show that it came.
  if (const std::optional<std::size_t> line = after_last_line_break(text)) change_starts_line_ = *line == text.size();
  switch (state_) {
    case State::Unread:
      // Put before any text was read: the host's next text must show it.
      state_ = State::Changed;
      before_known_ = false;
      before_on_time_ = false;
      known_.clear();
      since_.assign(text);
      return;
    case State::Known: {
      known_ += text;
      const std::size_t gone = cut(known_);
      if (gone > 0) whole_ = false;
      if (gone > key_start_) key_start_kept_ = false;
      key_start_ -= std::min(gone, key_start_);
      return;
    }
    case State::Changed:
      since_ += text;
      cut(since_);
      return;
  }
}

void TextBeforeCaret::put(char32_t c) {
  char buf[4];
  put(std::string_view(buf, zvn_text::encode_utf8(c, buf)));
}

void TextBeforeCaret::removed(std::size_t chars) {
  if (chars == 0) return;
  mark_change();
  std::string& tail = state_ == State::Known ? known_ : since_;
  const std::optional<std::size_t> start = zvn_text::start_of_last_chars(tail, chars);
  // Where the known text runs out, a text from the host may still show what
  // went, and nothing tells it apart: only what is put from now on can.
  const bool exact = state_ == State::Known && whole_;
  if (state_ != State::Unread && start && (*start > 0 || exact)) {
    tail.erase(*start);
    if (state_ == State::Known && *start < key_start_) key_start_kept_ = false;
    return;
  }
  state_ = State::Changed;
  before_known_ = false;
  before_on_time_ = false;
  known_.clear();
  since_.clear();
}

void TextBeforeCaret::changed_outside() {
  before_on_time_ = host_on_time();
  mark_change();
  // From a known text the change is one key: a text that still shows what
  // stood there when the key came, or after what the session put for it,
  // is late. After an earlier unseen change, what stood before this one is
  // unknown.
  before_known_ = state_ == State::Known && key_start_kept_;
  before_start_ = key_start_;
  if (!before_known_) {
    known_.clear();
    before_on_time_ = false;
  }
  state_ = State::Changed;
  since_.clear();
}

// ---- Judging a text from the host ------------------------------------------------------------

// Only right after one unseen change to a known text can a text from the
// host be told apart from a late one: a text that still shows what stood
// before the change is late (unless the host was on time when it came), any
// other shows the change. Once the session has put something since, a late
// text may end like it by chance (a key typed twice), so nothing short of a
// caret event makes the record whole.
bool TextBeforeCaret::can_accept() const noexcept { return before_known_ && since_.empty(); }

bool TextBeforeCaret::late(std::string_view text) const {
  if (shows(text, known_, whole_)) return true;
  return before_start_ < known_.size() && shows(text, std::string_view(known_).substr(0, before_start_), whole_);
}

// A host a key late shows the previous key's change only one key later, so a
// text that shows it before this key is on time. Where the previous key
// changed nothing, a late text looks the same as a current one.
bool TextBeforeCaret::host_on_time() const {
  if (state_ != State::Known || !key_start_kept_) return false;
  if (on_time_key_ == key_) return true;
  if (!previous_key_changed_ || previous_change_starts_line_ || !given_at_key_) return false;
  const std::optional<std::string> text = host_->before_cursor(WINDOW);
  return text && shows(*text, std::string_view(known_).substr(0, key_start_), whole_);
}

bool TextBeforeCaret::is_current(std::string_view text) const {
  return state_ == State::Known && given_since_change() && shows(text, known_, whole_);
}

void TextBeforeCaret::confirm(std::string_view text) {
  known_.assign(text);
  whole_ = zvn_text::char_count(known_) < WINDOW;
  key_start_ = known_.size();
  key_start_kept_ = true;
}

bool TextBeforeCaret::known_to_end_with(std::string_view text) const {
  switch (state_) {
    case State::Known:
      return std::string_view(known_).ends_with(text);
    case State::Changed:
      return std::string_view(since_).ends_with(text);
    case State::Unread:
      break;
  }
  return false;
}

std::size_t TextBeforeCaret::cut(std::string& tail) {
  if (tail.size() <= TAIL_BYTES) return 0;
  const std::size_t gone = zvn_text::start_of_last_chars(tail, TAIL_KEEP).value_or(0);
  tail.erase(0, gone);
  return gone;
}

}  // namespace zvn_engine::session
