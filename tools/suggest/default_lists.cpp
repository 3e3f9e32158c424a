/*
 * Builds the default engine: the frequent Vietnamese words and then the English ones become
 * priority words, and each new one is also an ordinary word. Then the syllable list and the
 * English list are loaded, each with one rebuild.
 */
#include "default_engine.h"

#include "embedded/english_words_txt.h"
#include "embedded/frequent_en_txt.h"
#include "embedded/frequent_vi_txt.h"
#include "embedded/vietnamese_syllables_txt.h"
#include "text.h"

namespace zvn_suggest::default_engine {

SuggestionEngine build() {
  SuggestionEngine engine(DEFAULT_LIMIT);
  engine.add_priority(zvn_text::split_white_space(zvn_embedded::frequent_vi_txt()));
  engine.add_priority(zvn_text::split_white_space(zvn_embedded::frequent_en_txt()));
  engine.load_text(zvn_embedded::vietnamese_syllables_txt());
  engine.load_text(zvn_embedded::english_words_txt());
  return engine;
}

}  // namespace zvn_suggest::default_engine
