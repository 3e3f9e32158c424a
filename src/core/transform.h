// zvn_core::transform: the keystroke composer. It turns the keys of one word,
// typed under one input method, into letters with vowel marks and one tone,
// refusing marks and tones that would misspell the word, undoing a mark or
// tone when its key is repeated, and giving the typed keys back for a word
// that cannot be Vietnamese. It also maps a composed word back to keys.
//
// Key lists are UTF-32 (one char32_t per key, as typed); words are UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules.h"
#include "text.h"
#include "vi_syllable.h"

namespace zvn_core::transform {

using rules::InputMethodSpec;
using vi_syllable::Mark;
using vi_syllable::SyllableStatus;
using vi_syllable::ToneStyle;

// A word longer than this many keys is not composed: it comes back as typed.
inline constexpr std::size_t MAX_KEYS = 24;
// Capacity of the letters of one state (24 keys, plus one from quick Telex).
inline constexpr std::size_t MAX_LETTERS = 32;

struct TransformOptions {
  ToneStyle tone_style = ToneStyle::New;
  bool spell_check = true;
  bool w_as_u = false;
  bool bracket_keys = false;
  bool quick_telex = false;
  bool allow_coda_k = false;

  static constexpr TransformOptions defaults() noexcept { return TransformOptions{}; }
  friend bool operator==(const TransformOptions&, const TransformOptions&) = default;
};

struct Letter {
  char32_t base = 0;        // lower-case base letter without mark (or the key)
  bool upper = false;       // shown in upper case
  bool standalone = false;  // inserted by a standalone or bracket key
  bool auto_horn = false;   // u of a u-o pair whose horn is dropped at the word end
  Mark mark = Mark::None;

  // The key taken as it is: lower-cased base (one-character mapping only).
  static Letter literal(char32_t key) noexcept;
  friend bool operator==(const Letter&, const Letter&) = default;
};

// A small sequence of fixed capacity held inline; exceeding it is an
// internal fault (the composer's bounds keep it from happening).
template <typename T, std::size_t N>
class FixedVec {
 public:
  constexpr std::size_t size() const noexcept { return count_; }
  constexpr bool empty() const noexcept { return count_ == 0; }
  static constexpr std::size_t capacity() noexcept { return N; }
  constexpr T& operator[](std::size_t i) noexcept { return items_[i]; }
  constexpr const T& operator[](std::size_t i) const noexcept { return items_[i]; }
  constexpr T& back() noexcept { return items_[count_ - 1]; }
  constexpr const T& back() const noexcept { return items_[count_ - 1]; }
  constexpr T* begin() noexcept { return items_.data(); }
  constexpr T* end() noexcept { return items_.data() + count_; }
  constexpr const T* begin() const noexcept { return items_.data(); }
  constexpr const T* end() const noexcept { return items_.data() + count_; }
  constexpr void clear() noexcept { count_ = 0; }
  void push_back(const T& v) {
    if (count_ == N) throw zvn_text::InternalFault("vượt quá sức chứa của trạng thái soạn từ");
    items_[count_++] = v;
  }
  bool contains(const T& v) const noexcept {
    for (const T& x : *this) {
      if (x == v) return true;
    }
    return false;
  }
  friend bool operator==(const FixedVec& a, const FixedVec& b) {
    if (a.count_ != b.count_) return false;
    for (std::size_t i = 0; i < a.count_; ++i) {
      if (!(a.items_[i] == b.items_[i])) return false;
    }
    return true;
  }

 private:
  std::array<T, N> items_{};
  std::size_t count_ = 0;
};

using Letters = FixedVec<Letter, MAX_LETTERS>;

struct ComposerState {
  FixedVec<char32_t, MAX_KEYS> disabled_keys;  // lower case; later presses are literal
  std::size_t stroke_pos = 0;
  std::optional<char32_t> undone_key;  // lower-cased key whose repetition last undid
  std::optional<char32_t> prev_key;    // previous key, lower-cased
  Letters letters;
  bool undo_happened = false;
  bool literal_mode = false;
  bool modified = false;
  bool stroke_applied = false;
  std::uint8_t tone = 0;

  friend bool operator==(const ComposerState&, const ComposerState&) = default;
};

struct TransformResult {
  std::string text;       // the word to show
  std::string undo_text;  // copy of text when a repeated key undid something; else empty
  bool restored = false;  // text is the raw keys (or the digit literal)
  SyllableStatus status = SyllableStatus::Incomplete;

  friend bool operator==(const TransformResult&, const TransformResult&) = default;
};

// The composer of one word. Fields are public records: the session compares
// `raw` with its own keys to decide whether the cached composer still fits.
struct Composer {
  std::u32string raw;                  // every key pushed, as typed
  std::vector<ComposerState> states;   // states[i]: after the first i keys (up to 24)
  const InputMethodSpec* method;
  TransformOptions options;

  Composer(const InputMethodSpec& method, TransformOptions options);
  static Composer with_raw(const InputMethodSpec& method, TransformOptions options,
                           std::u32string_view keys);

  // Starts a new word under the given table and options, keeping the
  // storage already reserved.
  void reset(const InputMethodSpec& method, TransformOptions options);
  void push(char32_t key);
  // Drops the last key and the state it made: the composer of the keys
  // without it. Nothing happens to a composer with no keys.
  void pop() noexcept;
  TransformResult result(bool final) const;
};

// One display entry: the letter as shown (horn adjustments applied).
struct DisplayEntry {
  char32_t base = 0;
  Mark mark = Mark::None;
  bool upper = false;
  friend bool operator==(const DisplayEntry&, const DisplayEntry&) = default;
};
using Display = FixedVec<DisplayEntry, MAX_LETTERS>;

// Applies one key to the state in place.
void step(ComposerState& state, char32_t key, const InputMethodSpec& method,
          const TransformOptions& options);

Display display(const Letters& letters);
// The toneless lower-case word the spelling checks take.
std::string toneless_lower(const Letters& letters);
// The vowel cluster [start, end) in letter positions.
std::pair<std::size_t, std::size_t> cluster_span(const Letters& letters);
SyllableStatus status(const Letters& letters, std::uint8_t tone, bool allow_coda_k);

TransformResult result(const ComposerState& state, std::u32string_view raw,
                       const TransformOptions& options, bool final);
// Composes a key list in one go (same answer as a composer fed the keys).
TransformResult transform(std::u32string_view keys, const InputMethodSpec& method,
                          const TransformOptions& options, bool final);
// The literal text of a key list under a digit-mark method, if it is one.
std::optional<std::string> vni_literal(std::u32string_view keys, bool digit_marks);
// The keystrokes that type `word` under the table; absent when some letter
// cannot be typed.
std::optional<std::string> to_raw(std::string_view word, const InputMethodSpec& method);
// The keys of `word` when composing them gives the word back exactly.
std::optional<std::u32string> rebuild(std::string_view word, const InputMethodSpec& method,
                                      const TransformOptions& options);
// The tones of two words that have the same letters in the same case with
// the same marks, each at most one tone (0: none), wherever they stand;
// absent when the words differ otherwise.
std::optional<std::pair<std::uint8_t, std::uint8_t>> tones_of_same_letters(std::string_view a,
                                                                        std::string_view b) noexcept;
// The keys of `word` when composing them gives the word back, or gives it
// with its tone on another letter: the same letters in the same case, the
// same marks and the same tone, placed where the tone style puts it.
std::optional<std::u32string> rebuild_moving_tone(std::string_view word, const InputMethodSpec& method,
                                                  const TransformOptions& options);

}  // namespace zvn_core::transform
