// zvn_core::diff: the difference between the old and the new text of a word,
// as the text to append after deleting a number of characters from the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zvn_core {

struct WordDiff {
  std::string insert;        // new text from the first differing character on
  std::size_t delete_count;  // characters to delete from the end of the old text
  friend bool operator==(const WordDiff&, const WordDiff&) = default;
};

// Compares by Unicode scalar values; a precomposed letter and its decomposed
// form differ from their first code point on.
WordDiff diff(std::string_view old_text, std::string_view new_text);

}  // namespace zvn_core
