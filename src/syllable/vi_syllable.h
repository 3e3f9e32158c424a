// vi_syllable: the Vietnamese syllable model. It owns the letter classes,
// the cut of a word into onset, vowel and coda, the spelling check of a
// toneless lower-case word (with its process-wide lookup tables), tone
// placement, and the composition of one letter from base, mark, tone and
// case (and back).
//
// Words are passed as UTF-8 views in their toneless lower-case form: the
// letters typed so far, each with its vowel mark or stroke but no tone.
// The tone travels separately as a number 0..5 (none, sắc, huyền, hỏi, ngã,
// nặng). No operation fails: every input has an answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vi_syllable {

// ---- Small types ---------------------------------------------------------

enum class Mark : std::uint8_t { Circumflex = 0, Breve = 1, Horn = 2, Stroke = 3, None = 4 };

// Where the tone goes on an open oa, oe, uy: first vowel (Old, hòa) or
// second (New, hoà). The numeric values are added to a position.
enum class ToneStyle : std::uint8_t { Old = 0, New = 1 };

enum class SyllableStatus : std::uint8_t { Valid = 0, Incomplete = 1, Invalid = 2 };

// Combining character of each tone, indexed by tone - 1 (sắc, huyền, hỏi,
// ngã, nặng).
inline constexpr std::array<char32_t, 5> TONE_CHARS = {U'\u0301', U'\u0300', U'\u0309', U'\u0303',
                                                       U'\u0323'};
// Combining character of Mark::Circumflex, Mark::Breve, Mark::Horn.
inline constexpr std::array<char32_t, 3> MARK_CHARS = {U'\u0302', U'\u0306', U'\u031B'};

// Letter classes, as UTF-8 texts.
inline constexpr std::string_view VOWEL_LETTERS = "aăâeêioôơuưy";  // 12 letters, 18 bytes
inline constexpr std::string_view FRONT_VOWELS = "eêiy";
inline constexpr std::string_view MARKED_VOWELS = "ăâêôơư";  // 6 letters, 12 bytes

// The literal lists the table set is built from.
inline constexpr std::array<std::string_view, 25> ONSETS = {
    "ngh", "ng", "nh", "gh", "kh", "ph", "th", "tr", "ch", "b", "c", "d", "đ",
    "g",   "h",  "k",  "l",  "m",  "n",  "p",  "r",  "s",  "t", "v", "x"};
inline constexpr std::array<std::string_view, 45> OPEN_NUCLEI = {
    "a",  "e",  "ê",  "i",  "o",  "ô",   "ơ",   "u",   "ư",   "y",   "ai",  "ao",
    "au", "ay", "âu", "ây", "eo", "êu",  "ia",  "iu",  "oa",  "oe",  "oi",  "ôi",
    "ơi", "ua", "uê", "ui", "uy", "ưa",  "ưi",  "ưu",  "uơ",  "iêu", "yêu", "oai",
    "oay", "oao", "oeo", "uây", "uôi", "ươi", "ươu", "uya", "uyu"};
inline constexpr std::array<std::string_view, 23> CLOSED_NUCLEI = {
    "a", "ă", "â", "e", "ê", "i", "o", "ô", "ơ", "u", "ư", "oa",
    "oă", "oe", "uâ", "uê", "uy", "iê", "yê", "uô", "ươ", "uyê", "oo"};
inline constexpr std::array<std::string_view, 6> CH_NH_NUCLEI = {"a", "ê", "i", "oa", "uê", "uy"};
inline constexpr std::array<std::string_view, 8> CODAS = {"c", "ch", "m", "n", "ng", "nh", "p", "t"};
inline constexpr std::array<std::string_view, 4> STOP_CODAS = {"c", "ch", "p", "t"};
inline constexpr std::array<std::string_view, 9> CODAS_K = {"c",  "ch", "m", "n", "ng",
                                                            "nh", "p",  "t", "k"};
inline constexpr std::array<std::string_view, 5> STOP_CODAS_K = {"c", "ch", "p", "t", "k"};

// Character tests of the letter classes.
constexpr bool is_vowel_letter(char32_t c) noexcept {
  switch (c) {
    case U'a': case U'ă': case U'â': case U'e': case U'ê': case U'i':
    case U'o': case U'ô': case U'ơ': case U'u': case U'ư': case U'y':
      return true;
    default:
      return false;
  }
}
constexpr bool is_front_vowel(char32_t c) noexcept {
  return c == U'e' || c == U'ê' || c == U'i' || c == U'y';
}
constexpr bool is_marked_vowel(char32_t c) noexcept {
  switch (c) {
    case U'ă': case U'â': case U'ê': case U'ô': case U'ơ': case U'ư':
      return true;
    default:
      return false;
  }
}
// Relaxation of a letter: â, ă -> a; ê -> e; ô, ơ -> o; ư -> u; others unchanged.
constexpr char32_t relaxed(char32_t c) noexcept {
  switch (c) {
    case U'ă': case U'â': return U'a';
    case U'ê': return U'e';
    case U'ô': case U'ơ': return U'o';
    case U'ư': return U'u';
    default: return c;
  }
}

// ---- Syllable --------------------------------------------------------------

// The cut of a word into onset, vowel and coda. The three views refer into
// the word given to `parse`: the Syllable is valid only while that word's
// storage lives. onset + vowel + coda is the word itself.
struct Syllable {
  std::string_view onset;  // initial consonant group; empty when none
  std::string_view vowel;  // longest run of vowel letters right after the onset
  std::string_view coda;   // the rest, whatever its characters
  std::size_t onset_chars = 0;  // characters of the onset, 0..3

  // onset_chars plus the number of characters of the vowel.
  static std::size_t cluster_end(const Syllable& s) noexcept;
};

// Any text is accepted; never allocates.
Syllable parse(std::string_view word) noexcept;

// ---- Spelling check --------------------------------------------------------

// Spelling status of a toneless lower-case word under a tone.
SyllableStatus check_with(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept;
// check_with plus the rule that a finished syllable with a stop coda
// carries sắc or nặng.
SyllableStatus check_final(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept;
// False only for a stop coda under huyền, hỏi or ngã; nothing else is examined.
bool tone_allowed_with(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept;

// Every variant of the text with any of its marked vowel letters relaxed
// (the text itself among them); the empty text gives {""}.
std::set<std::string> relax(std::string_view text);
// The character prefixes of the text, shortest first; empty text gives {}.
std::vector<std::string> prefixes(std::string_view text);

namespace tables {

// A fixed set of short texts with exact lookup. Iteration is in byte-wise
// order of the UTF-8.
class TextSet {
 public:
  TextSet() = default;
  void insert(std::string_view text);
  bool contains(std::string_view text) const noexcept;
  std::size_t size() const noexcept { return texts_.size(); }
  const std::vector<std::string>& texts() const noexcept { return texts_; }
  auto begin() const noexcept { return texts_.begin(); }
  auto end() const noexcept { return texts_.end(); }

 private:
  std::vector<std::string> texts_;    // sorted byte-wise, unique
  std::vector<std::uint64_t> packed_; // sorted packed forms of the short texts
};

// A fixed map from a short text to a TextSet, exact lookup only.
class TextMap {
 public:
  TextMap() = default;
  // The set under `key`, created empty when absent.
  TextSet& entry(std::string_view key);
  // The set under `key`, or nullptr.
  const TextSet* find(std::string_view key) const noexcept;
  std::size_t size() const noexcept { return entries_.size(); }
  const std::vector<std::pair<std::string, TextSet>>& entries() const noexcept { return entries_; }

 private:
  std::vector<std::pair<std::string, TextSet>> entries_;  // sorted byte-wise by key
};

// The lookup tables of the spelling check.
struct Tables {
  TextSet onset_prefixes;    // 28: every prefix of every onset, gi and qu included
  TextSet open_nuclei;       // 45
  TextSet closed_nuclei;     // 23
  TextSet ch_nh_nuclei;      // 6
  TextSet nucleus_prefixes;  // 72: relaxed variants of the prefixes of all nuclei
  TextMap coda_nuclei;       // 8 keys: coda prefix -> relaxed closed nuclei
  TextMap coda_nuclei_k;     // 9 keys: the same with k
};

// The process-wide table set, built on first use, read-only afterwards.
const Tables& T();
// Whether the table set has been built yet.
bool built() noexcept;

}  // namespace tables

// ---- Tone placement and letters --------------------------------------------

// Character index in the word of the letter that carries the tone; absent
// when the word has no vowel right after its onset.
std::optional<std::size_t> tone_index(std::string_view word, ToneStyle style) noexcept;

// One letter from a lower-case base, a mark, a tone and a case. A mark or
// tone with no precomposed letter is dropped.
char32_t compose_char(char32_t base, Mark mark, std::uint8_t tone, bool upper) noexcept;

struct DecomposedChar {
  char32_t base = 0;
  bool upper = false;
  Mark mark = Mark::None;
  std::uint8_t tone = 0;

  friend bool operator==(const DecomposedChar&, const DecomposedChar&) = default;
};

// Takes a letter apart into base, case, mark and tone.
DecomposedChar decompose_char(char32_t c) noexcept;

}  // namespace vi_syllable
