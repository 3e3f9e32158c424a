#include "default_engine.h"

#include "default_engine_image.h"

namespace zvn_suggest::default_engine {

const SuggestionEngine& ENGINE() {
  // The image is `build()` run at build time; reading it in place spares
  // every run the folding and sorting of some 44,000 words.
  static const SuggestionEngine engine = SuggestionEngine::from_image(image());
  return engine;
}

}  // namespace zvn_suggest::default_engine
