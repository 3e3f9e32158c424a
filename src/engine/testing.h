// zvn_engine::testing: WordListDictionary, the word store behind the
// Dictionary port, filled by default from the two built-in lists of
// frequent words.
#pragma once

#include <string_view>

#include "ports.h"

namespace zvn_engine::testing {

// Two word sets. Membership is exact: byte-for-byte equal, no case folding,
// no normalisation.
struct WordListDictionary {
  ports::TextSet english;
  ports::TextSet vietnamese;

  // The built-in frequent words: 227 English, 603 Vietnamese.
  static WordListDictionary defaults();

  bool is_english(std::string_view word) const { return english.find(word) != english.end(); }
  bool is_vietnamese(std::string_view word) const { return vietnamese.find(word) != vietnamese.end(); }
};

}  // namespace zvn_engine::testing
