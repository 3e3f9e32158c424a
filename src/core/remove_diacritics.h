// zvn_core::remove_diacritics: folds a text to the same text without its
// accents and other combining marks ("Tiếng Việt" -> "Tieng Viet"). Used by
// the suggestion engine to match words regardless of diacritics and by
// zvn-charset for --remove-diacritics.
#pragma once

#include <string>
#include <string_view>

namespace zvn_core {

// Canonical decomposition, every character of non-zero combining class
// dropped, "đ"/"Đ" mapped to "d"/"D", then canonical composition. Letter
// case is kept; compatibility characters (ﬁ, ², ①) are left alone.
// Ill-formed UTF-8 input reads as U+FFFD. Pure, never fails.
std::string remove_diacritics(std::string_view text);

}  // namespace zvn_core
