// zvn_core::rules: the key tables of the four typing conventions (Telex,
// simple Telex, VNI, VIQR): which key gives which tone, which key puts which
// mark on which letters, which keys insert a marked letter by themselves,
// which key removes the tone, and whether marks are typed with digits.
// The tables are constant data shared by every session; nothing allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "vi_syllable.h"

namespace zvn_core::rules {

using vi_syllable::Mark;

// A key that gives a tone (1 sắc, 2 huyền, 3 hỏi, 4 ngã, 5 nặng).
struct ToneKey {
  char32_t key;
  std::uint8_t tone;
};

// One thing a mark key may do. A stroke target means the letter d; a pair
// target means an adjacent u, o inside the vowel cluster, both taking the
// horn; any other target means one vowel-cluster letter among `letters`.
struct MarkTarget {
  std::u32string_view letters;
  Mark mark;
  bool pair;
};

// A mark key with its targets, in the order the composer tries them.
struct MarkRule {
  char32_t key;
  std::span<const MarkTarget> targets;
};

// A key that inserts a marked letter by itself (letter is a lower-case base).
struct LetterKey {
  char32_t key;
  char32_t letter;
  Mark mark;
};

struct InputMethodSpec {
  std::string_view name;
  std::span<const ToneKey> tones;
  std::span<const MarkRule> marks;
  std::span<const LetterKey> standalone;  // used only with TransformOptions::w_as_u
  std::span<const LetterKey> brackets;    // used only with TransformOptions::bracket_keys
  char32_t remove_key;
  bool digit_marks;

  // The letter and mark of the first bracket entry whose key equals `key`
  // exactly (no case folding).
  std::optional<std::pair<char32_t, Mark>> insert_for(char32_t key) const noexcept;

  // Whether a key that is not one of the letters a-z still belongs to a word
  // under this method: a tone key, the remove key, a mark key or a
  // standalone key (compared after a one-character lower-case mapping).
  bool extra_word_key(char32_t c) const noexcept;

  // The key that puts `mark` on the lower-case base `letter` by itself
  // (pair targets are not considered), searching rules and targets in order.
  constexpr std::optional<char32_t> mark_key(char32_t letter, Mark mark) const noexcept {
    for (const MarkRule& rule : marks) {
      for (const MarkTarget& target : rule.targets) {
        if (target.mark == mark && !target.pair &&
            target.letters.find(letter) != std::u32string_view::npos) {
          return rule.key;
        }
      }
    }
    return std::nullopt;
  }
};

namespace detail {

inline constexpr ToneKey TELEX_TONES[] = {{U's', 1}, {U'f', 2}, {U'r', 3}, {U'x', 4}, {U'j', 5}};
inline constexpr ToneKey VNI_TONES[] = {{U'1', 1}, {U'2', 2}, {U'3', 3}, {U'4', 4}, {U'5', 5}};
inline constexpr ToneKey VIQR_TONES[] = {{U'\'', 1}, {U'`', 2}, {U'?', 3}, {U'~', 4}, {U'.', 5}};

inline constexpr MarkTarget TARGET_A_CIRCUMFLEX[] = {{U"a", Mark::Circumflex, false}};
inline constexpr MarkTarget TARGET_E_CIRCUMFLEX[] = {{U"e", Mark::Circumflex, false}};
inline constexpr MarkTarget TARGET_O_CIRCUMFLEX[] = {{U"o", Mark::Circumflex, false}};
inline constexpr MarkTarget TARGET_AEO_CIRCUMFLEX[] = {{U"aeo", Mark::Circumflex, false}};
inline constexpr MarkTarget TARGET_TELEX_W[] = {
    {U"uo", Mark::Horn, true}, {U"uo", Mark::Horn, false}, {U"a", Mark::Breve, false}};
inline constexpr MarkTarget TARGET_HORN[] = {{U"uo", Mark::Horn, true}, {U"uo", Mark::Horn, false}};
inline constexpr MarkTarget TARGET_A_BREVE[] = {{U"a", Mark::Breve, false}};
inline constexpr MarkTarget TARGET_D_STROKE[] = {{U"d", Mark::Stroke, false}};

inline constexpr MarkRule TELEX_MARKS[] = {
    {U'a', TARGET_A_CIRCUMFLEX}, {U'e', TARGET_E_CIRCUMFLEX}, {U'o', TARGET_O_CIRCUMFLEX},
    {U'w', TARGET_TELEX_W},      {U'd', TARGET_D_STROKE},
};
inline constexpr MarkRule VNI_MARKS[] = {
    {U'6', TARGET_AEO_CIRCUMFLEX},
    {U'7', TARGET_HORN},
    {U'8', TARGET_A_BREVE},
    {U'9', TARGET_D_STROKE},
};
inline constexpr MarkRule VIQR_MARKS[] = {
    {U'^', TARGET_AEO_CIRCUMFLEX},
    {U'(', TARGET_A_BREVE},
    {U'+', TARGET_HORN},
    {U'd', TARGET_D_STROKE},
};

inline constexpr LetterKey TELEX_STANDALONE[] = {{U'w', U'u', Mark::Horn}};
inline constexpr LetterKey TELEX_BRACKETS[] = {{U'[', U'o', Mark::Horn}, {U']', U'u', Mark::Horn}};

}  // namespace detail

inline constexpr InputMethodSpec TELEX{
    "telex", detail::TELEX_TONES, detail::TELEX_MARKS, detail::TELEX_STANDALONE,
    detail::TELEX_BRACKETS, U'z', false};
inline constexpr InputMethodSpec SIMPLE_TELEX{
    "simple_telex", detail::TELEX_TONES, detail::TELEX_MARKS, {}, {}, U'z', false};
inline constexpr InputMethodSpec VNI{"vni", detail::VNI_TONES, detail::VNI_MARKS, {}, {}, U'0', true};
inline constexpr InputMethodSpec VIQR{"viqr", detail::VIQR_TONES, detail::VIQR_MARKS, {}, {}, U'0',
                                      false};

}  // namespace zvn_core::rules
