// The process-wide default suggestion engine: the frequent Vietnamese and
// English words as priority words, the Vietnamese syllables and the English
// word list as further words, default limit 8.
#pragma once

#include "suggestion_engine.h"

namespace zvn_suggest::default_engine {

inline constexpr std::size_t DEFAULT_LIMIT = 8;

// Builds the default engine from the built-in word lists, step by step:
// the Vietnamese frequent words, then the English ones, as priority words;
// then the syllables and the English word list. The build runs this once
// and embeds the result's image, which ENGINE answers from.
SuggestionEngine build();

// The default engine, made on first use (thread-safe) and never changed.
const SuggestionEngine& ENGINE();

}  // namespace zvn_suggest::default_engine
