/*
 * Builds the default WordListDictionary: each embedded list is split at white space and its pieces
 * are stored unchanged, with no lower-casing, as the English and Vietnamese sets.
 */
#include "embedded/frequent_en_txt.h"
#include "embedded/frequent_vi_txt.h"
#include "testing.h"
#include "text.h"

namespace zvn_engine::testing {

namespace {

ports::TextSet words_of(std::string_view list) {
  const auto pieces = zvn_text::split_white_space(list);
  ports::TextSet set;
  set.reserve(pieces.size());
  for (const std::string_view w : pieces) set.emplace(w);
  return set;
}

}  // namespace

WordListDictionary WordListDictionary::defaults() {
  return WordListDictionary{words_of(zvn_embedded::frequent_en_txt()), words_of(zvn_embedded::frequent_vi_txt())};
}

}  // namespace zvn_engine::testing
