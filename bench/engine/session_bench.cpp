// Typing-session speed: ImeSession::process_key per key over a generated
// text of 3,000 words (frequent words, syllables, capitals, punctuation,
// numbers, line breaks, loanwords) under each input method in both output
// modes, timed key by key for the median and the 99th percentile, with a
// host that gives no text before the caret and (Telex) with one that gives
// it fresh before every key, as the actions leave it; the same
// for one word of 20,000 keys beside words of five letters; the heap
// a session holds after typing the text once and after typing it ten
// times more (the history is bounded, so it must not grow); and the cost
// of creating a session with the default configuration. A replaced global
// operator new counts allocations and live bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "counting_new.h"
#include "session.h"
#include "testing.h"
#include "text.h"
#include "typing_text.h"

using zvn_test_support::g_allocations;
using zvn_test_support::g_live_bytes;

namespace {

using zvn_engine::ports::Config;
using zvn_engine::ports::OutputMode;
using zvn_engine::session::ImeSession;
using zvn_engine::session::Key;
using zvn_engine::session::KeyEvent;

// Ports as a host with the default configuration and no text before the caret.
struct Store : zvn_engine::ports::ConfigStore {
  Config config;
  Config load() const override { return config; }
  void save(const Config&) const override {}
};
struct App : zvn_engine::ports::AppContext {
  std::optional<std::string> current_app() const override { return std::nullopt; }
};
// The document of a host that gives its text before every key: the last
// characters before the caret, as the actions leave them.
struct Document {
  std::string text;
  std::uint64_t given = 0;

  void erase_chars(std::size_t chars) {
    std::size_t at = text.size();
    for (; chars > 0 && at > 0; --chars) {
      do --at;
      while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    }
    text.erase(at);
  }
  void key(const KeyEvent& e) {
    if (e.key.kind == Key::Char) {
      zvn_text::append_utf8(text, e.key.ch);
    } else if (e.key.kind == Key::Enter) {
      text += '\n';
    } else if (e.key.kind == Key::Backspace) {
      erase_chars(1);
    }
  }
  void apply(const zvn_engine::session::Action& a, const KeyEvent& e) {
    using zvn_engine::session::Action;
    if (a.kind == Action::Pass) key(e);
    if (a.kind == Action::Replace) erase_chars(a.delete_count);
    if (a.kind == Action::Replace || a.kind == Action::Commit) {
      text += a.text;
      if (a.pass_key) key(e);
    }
    // A host gives a window of the text, not all of it.
    if (text.size() > 256) {
      std::size_t cut = text.size() - 128;
      while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
      text.erase(0, cut);
    }
    ++given;
  }
};

struct Before : zvn_engine::ports::SurroundingText {
  const Document* doc = nullptr;  // none: the host gives no text
  std::optional<std::string> before_cursor(std::size_t max_chars) const override {
    std::string text;
    if (!before_cursor_into(max_chars, text)) return std::nullopt;
    return text;
  }
  // As the library's own port: into the caller's storage.
  bool before_cursor_into(std::size_t max_chars, std::string& out) const override {
    if (!doc) return false;
    out.assign(doc->text, zvn_text::start_of_last_chars(doc->text, max_chars).value_or(0));
    return true;
  }
  std::uint64_t texts_given() const override { return doc ? doc->given : 0; }
};
struct Words : zvn_engine::ports::Dictionary {
  const zvn_engine::testing::WordListDictionary& dict;
  explicit Words(const zvn_engine::testing::WordListDictionary& d) : dict(d) {}
  bool is_english(std::string_view w) const override { return dict.is_english(w); }
  bool is_vietnamese(std::string_view w) const override { return dict.is_vietnamese(w); }
};

const zvn_engine::testing::WordListDictionary& dictionary() {
  static const auto d = zvn_engine::testing::WordListDictionary::defaults();
  return d;
}

std::unique_ptr<ImeSession> new_session(std::string_view method, OutputMode mode, const Document* doc = nullptr) {
  auto store = std::make_unique<Store>();
  store->config.input_method = std::string(method);
  auto before = std::make_unique<Before>();
  before->doc = doc;
  zvn_engine::ports::Ports ports{std::move(store), std::make_unique<App>(), std::move(before),
                                 std::make_unique<Words>(dictionary())};
  return std::make_unique<ImeSession>(std::move(ports), mode);
}

const zvn_test_support::Typing& text_for(const zvn_core::rules::InputMethodSpec& method) {
  static std::map<const void*, zvn_test_support::Typing> texts;
  auto it = texts.find(&method);
  if (it == texts.end()) it = texts.emplace(&method, zvn_test_support::typing_text(ZVN_DATA_DIR, method, 3000, 7)).first;
  return it->second;
}

void BM_ProcessKey(benchmark::State& state, const zvn_core::rules::InputMethodSpec* method, OutputMode mode,
                   bool fresh_text = false) {
  const zvn_test_support::Typing& text = text_for(*method);
  Document doc;
  doc.text.reserve(512);
  auto session = new_session(method->name, mode, fresh_text ? &doc : nullptr);
  std::vector<std::int64_t> ns(text.keys.size());
  std::vector<std::int64_t> all;
  all.reserve(text.keys.size() * 16);
  std::size_t allocations = 0;
  std::size_t keys = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load();
    for (std::size_t i = 0; i < text.keys.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      auto action = session->process_key(text.keys[i]);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(action);
      ns[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
      if (fresh_text) doc.apply(action, text.keys[i]);
    }
    allocations += g_allocations.load() - before;
    keys += text.keys.size();
    all.insert(all.end(), ns.begin(), ns.end());
  }
  std::sort(all.begin(), all.end());
  const auto pct = [&](double p) { return static_cast<double>(all[static_cast<std::size_t>(p * (all.size() - 1))]); };
  state.counters["p50_ns"] = pct(0.50);
  state.counters["p99_ns"] = pct(0.99);
  state.counters["max_ns"] = static_cast<double>(all.back());
  state.counters["allocs_per_key"] = static_cast<double>(allocations) / static_cast<double>(keys);
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
}

// 20,000 letter keys typed as words of `length` letters, each followed by a
// space: with a length of 20,000 that is one word (a stuck key, a token a
// program types), far past the composed length; with 5, short words. The
// keys of both are timed alike, so that their medians compare.
void BM_WordLength(benchmark::State& state, OutputMode mode) {
  const auto length = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t KEYS = 20000;
  constexpr std::u32string_view LETTERS = U"qwertyuiopasdfghjklzxcvbnm";
  std::vector<std::int64_t> all;
  all.reserve(KEYS * 8);
  for (auto _ : state) {
    auto session = new_session("telex", mode);
    for (std::size_t i = 0; i < KEYS; ++i) {
      const KeyEvent key{Key::character(LETTERS[i % LETTERS.size()]), {}};
      const auto t0 = std::chrono::steady_clock::now();
      auto action = session->process_key(key);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(action);
      all.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
      if ((i + 1) % length == 0) session->process_key(KeyEvent{Key::character(U' '), {}});
    }
  }
  std::sort(all.begin(), all.end());
  const auto pct = [&](double p) { return static_cast<double>(all[static_cast<std::size_t>(p * (all.size() - 1))]); };
  state.counters["p50_ns"] = pct(0.50);
  state.counters["p99_ns"] = pct(0.99);
  state.counters["max_ns"] = static_cast<double>(all.back());
}

// Live heap of one session after typing the text once and eleven times.
void BM_HeapGrowth(benchmark::State& state, OutputMode mode) {
  const zvn_test_support::Typing& text = text_for(zvn_core::rules::TELEX);
  for (auto _ : state) {
    const std::ptrdiff_t start = g_live_bytes.load();
    auto session = new_session("telex", mode);
    const std::ptrdiff_t created = g_live_bytes.load() - start;
    for (const auto& k : text.keys) session->process_key(k);
    const std::ptrdiff_t once = g_live_bytes.load() - start;
    for (int round = 0; round < 10; ++round) {
      for (const auto& k : text.keys) session->process_key(k);
    }
    const std::ptrdiff_t eleven = g_live_bytes.load() - start;
    state.counters["new_bytes"] = static_cast<double>(created);
    state.counters["after_1_bytes"] = static_cast<double>(once);
    state.counters["after_11_bytes"] = static_cast<double>(eleven);
    state.counters["growth_bytes"] = static_cast<double>(eleven - once);
  }
}

void BM_SessionNew(benchmark::State& state) {
  dictionary();
  for (auto _ : state) {
    auto session = new_session("telex", OutputMode::Preedit);
    benchmark::DoNotOptimize(session.get());
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ProcessKey, telex_preedit, &zvn_core::rules::TELEX, OutputMode::Preedit);
BENCHMARK_CAPTURE(BM_ProcessKey, telex_replace, &zvn_core::rules::TELEX, OutputMode::Replace);
BENCHMARK_CAPTURE(BM_ProcessKey, telex_preedit_fresh_text, &zvn_core::rules::TELEX, OutputMode::Preedit, true);
BENCHMARK_CAPTURE(BM_ProcessKey, telex_replace_fresh_text, &zvn_core::rules::TELEX, OutputMode::Replace, true);
BENCHMARK_CAPTURE(BM_ProcessKey, simple_telex_preedit, &zvn_core::rules::SIMPLE_TELEX, OutputMode::Preedit);
BENCHMARK_CAPTURE(BM_ProcessKey, simple_telex_replace, &zvn_core::rules::SIMPLE_TELEX, OutputMode::Replace);
BENCHMARK_CAPTURE(BM_ProcessKey, vni_preedit, &zvn_core::rules::VNI, OutputMode::Preedit);
BENCHMARK_CAPTURE(BM_ProcessKey, vni_replace, &zvn_core::rules::VNI, OutputMode::Replace);
BENCHMARK_CAPTURE(BM_ProcessKey, viqr_preedit, &zvn_core::rules::VIQR, OutputMode::Preedit);
BENCHMARK_CAPTURE(BM_ProcessKey, viqr_replace, &zvn_core::rules::VIQR, OutputMode::Replace);
BENCHMARK_CAPTURE(BM_WordLength, replace, OutputMode::Replace)->Arg(5)->Arg(20000)->Iterations(5);
BENCHMARK_CAPTURE(BM_WordLength, preedit, OutputMode::Preedit)->Arg(5)->Arg(20000)->Iterations(5);
BENCHMARK_CAPTURE(BM_HeapGrowth, preedit, OutputMode::Preedit)->Iterations(1);
BENCHMARK_CAPTURE(BM_HeapGrowth, replace, OutputMode::Replace)->Iterations(1);
BENCHMARK(BM_SessionNew);

BENCHMARK_MAIN();
