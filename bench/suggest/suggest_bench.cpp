// The parts of a zvn-suggest run: queries on the default engine, and the
// user engine's work for a 100,000-word file (split, fold, index).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "default_engine.h"
#include "suggestion_engine.h"
#include "text.h"

namespace {

using zvn_suggest::SuggestionEngine;
using zvn_suggest::default_engine::ENGINE;

// 100,000 two-syllable words, as bench/suggest/run.sh makes them.
const std::string& user_text() {
  // Built once, on the first call, from the lines of ZVN_SYLLABLES_TXT; each of the 100,000 output
  // lines joins two syllables with no separator and ends with a newline.
  static const std::string text = [] {
    std::ifstream in(ZVN_SYLLABLES_TXT);
    std::vector<std::string> s;
    for (std::string line; std::getline(in, line);) s.push_back(line);
    std::string out;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < 100000; ++i) {
      // a walks the lines in order and k counts completed walks, so the partner index shifts by
      // 4001 on each walk; with n = 10 and i = 13, a = 3, k = 1 and the partner is (21 + 4001) %
      // 10 = 2.
      const std::size_t a = i % n, k = i / n;
      out += s[a] + s[(a * 7 + k * 4001) % n] + "\n";
    }
    return out;
  }();
  return text;
}

void BM_DefaultSuggest(benchmark::State& state, const char* prefix) {
  // Called once before the loop so any first-call work is not timed.
  ENGINE();
  for (auto _ : state) benchmark::DoNotOptimize(ENGINE().suggest(prefix, 0));
}
BENCHMARK_CAPTURE(BM_DefaultSuggest, viet, "viet");
BENCHMARK_CAPTURE(BM_DefaultSuggest, t, "t");
BENCHMARK_CAPTURE(BM_DefaultSuggest, fuzzy_khonh, "khonh");
BENCHMARK_CAPTURE(BM_DefaultSuggest, fuzzy_nothing, "qqqqqqq");

void BM_FoldKey(benchmark::State& state, const char* word) {
  for (auto _ : state) benchmark::DoNotOptimize(zvn_suggest::fold_key(word));
}
BENCHMARK_CAPTURE(BM_FoldKey, ascii, "Vietnam");
BENCHMARK_CAPTURE(BM_FoldKey, vietnamese, "Nghiêng");

void BM_SplitUserText(benchmark::State& state) {
  const std::string& text = user_text();
  for (auto _ : state) benchmark::DoNotOptimize(zvn_text::split_white_space(text));
}
BENCHMARK(BM_SplitUserText)->Unit(benchmark::kMillisecond);

void BM_AddUserWords(benchmark::State& state) {
  const std::string& text = user_text();
  for (auto _ : state) {
    // A fresh engine each iteration, so add_words always starts from an empty one.
    SuggestionEngine e(8);
    benchmark::DoNotOptimize(e.add_words(text));
  }
}
BENCHMARK(BM_AddUserWords)->Unit(benchmark::kMillisecond);

void BM_RebuildUserEngine(benchmark::State& state) {
  // Filled once outside the loop; only rebuild over the same words is timed.
  SuggestionEngine e(8);
  e.add_words(user_text());
  for (auto _ : state) e.rebuild();
}
BENCHMARK(BM_RebuildUserEngine)->Unit(benchmark::kMillisecond);

void BM_BuildDefaultFromLists(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zvn_suggest::default_engine::build());
}
BENCHMARK(BM_BuildDefaultFromLists)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
