/*
 * Linear searches over an input method's constant key tables; the first matching entry wins.
 */
#include "rules.h"

#include "text.h"

namespace zvn_core::rules {

std::optional<std::pair<char32_t, Mark>> InputMethodSpec::insert_for(char32_t key) const noexcept {
  for (const LetterKey& entry : brackets) {
    if (entry.key == key) return std::pair{entry.letter, entry.mark};
  }
  return std::nullopt;
}

bool InputMethodSpec::extra_word_key(char32_t c) const noexcept {
  const char32_t lower = zvn_text::lower_one(c);
  // Plain letters a-z always give false here, even Telex's w or s; VNI's 6, for example, gives
  // true through its mark rule.
  if (lower >= U'a' && lower <= U'z') return false;
  if (lower == remove_key) return true;
  for (const ToneKey& t : tones) {
    if (t.key == lower) return true;
  }
  for (const MarkRule& r : marks) {
    if (r.key == lower) return true;
  }
  for (const LetterKey& s : standalone) {
    if (s.key == lower) return true;
  }
  return false;
}

}  // namespace zvn_core::rules
