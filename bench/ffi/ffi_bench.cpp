// The C interface's speed, through zorvane.h only: zvn_process_key per key
// over a generated text of 3,000 words typed in Telex and VNI in both output
// modes, timed key by key for the median and the 99th percentile;
// zvn_plan_action per call; zvn_session_new and zvn_session_free with the
// default configuration; and the heap one idle session holds. A replaced
// global operator new, which libzorvane.so uses too, counts live bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "counting_new.h"
#include "typing_text.h"
#include "zorvane.h"

using zvn_test_support::g_allocations;
using zvn_test_support::g_live_bytes;

namespace {

using Clock = std::chrono::steady_clock;

// The generated text's keys as the names a host passes.
std::vector<std::string> key_names(const zvn_core::rules::InputMethodSpec& method) {
  const zvn_test_support::Typing typing = zvn_test_support::typing_text(ZVN_DATA_DIR, method, 3000, 7);
  std::vector<std::string> names;
  names.reserve(typing.keys.size());
  for (const auto& k : typing.keys)
    names.push_back(k.key.kind == zvn_engine::session::Key::Enter ? "Enter" : zvn_text::encode_utf8(k.key.ch));
  return names;
}

void BM_ProcessKey(benchmark::State& state, const zvn_core::rules::InputMethodSpec* method, std::int32_t mode) {
  const std::vector<std::string> keys = key_names(*method);
  const std::string config = std::string(R"({"input_method":")") + std::string(method->name) + "\"}";
  ZvnSession* session = zvn_session_new(config.c_str(), mode);
  zvn_focus_changed(session, "org.gnome.TextEditor");
  std::vector<std::int64_t> all;
  all.reserve(keys.size() * 64);
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load();
    for (const std::string& key : keys) {
      const auto t0 = Clock::now();
      const ZvnAction action = zvn_process_key(session, key.c_str(), false, false, false);
      const auto t1 = Clock::now();
      benchmark::DoNotOptimize(action);
      all.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    }
    allocations += g_allocations.load() - before;
  }
  zvn_session_free(session);
  std::sort(all.begin(), all.end());
  const auto pct = [&](double p) { return static_cast<double>(all[static_cast<std::size_t>(p * (all.size() - 1))]); };
  state.counters["p50_ns"] = pct(0.50);
  state.counters["p99_ns"] = pct(0.99);
  state.counters["max_ns"] = static_cast<double>(all.back());
  state.counters["allocs_per_key"] = static_cast<double>(allocations) / static_cast<double>(all.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(all.size()));
}

// One verified replacement, one trusted, one rejected: a call each.
void BM_PlanAction(benchmark::State& state) {
  ZvnSession* session = zvn_session_new(nullptr, 1);
  zvn_focus_changed(session, "chrome");
  const ZvnAction replace{ZVN_ACTION_REPLACE, 2, 0, 1, "ào"};
  const char* field = "Xin chao, ";
  ZvnPlan plan;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zvn_plan_action(session, &replace, 0, "chao", "Xin chao", 8, 8, false, &plan));
    benchmark::DoNotOptimize(zvn_plan_action(session, &replace, 0, "chao", field, 8, 8, true, &plan));
    benchmark::DoNotOptimize(zvn_plan_action(session, &replace, 0, "chao", field, 8, 2, false, &plan));
  }
  zvn_session_free(session);
  state.SetItemsProcessed(state.iterations() * 3);
}

// Creation and release timed apart, over batches of sessions.
void BM_SessionNewFree(benchmark::State& state) {
  zvn_session_free(zvn_session_new(nullptr, 0));  // the one-time tables
  constexpr int BATCH = 256;
  std::vector<ZvnSession*> sessions(BATCH);
  double new_ns = 0;
  double free_ns = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (ZvnSession*& s : sessions) s = zvn_session_new(nullptr, 0);
    const auto t1 = Clock::now();
    for (ZvnSession* s : sessions) zvn_session_free(s);
    const auto t2 = Clock::now();
    new_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    free_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double made = static_cast<double>(state.iterations()) * BATCH;
  state.counters["new_ns"] = new_ns / made;
  state.counters["free_ns"] = free_ns / made;
}

// Live heap bytes of one idle session, new and after a focus change and a
// text before the caret; the process-wide tables, built by a first round,
// excluded. All of it is given back when the session is freed.
void BM_IdleSessionHeap(benchmark::State& state) {
  const auto round = [](std::ptrdiff_t& created, std::ptrdiff_t& focused) {
    const std::ptrdiff_t start = g_live_bytes.load();
    ZvnSession* session = zvn_session_new(nullptr, 0);
    created = g_live_bytes.load() - start;
    zvn_focus_changed(session, "firefox");
    zvn_set_surrounding_text(session, "Xin chào ");
    focused = g_live_bytes.load() - start;
    zvn_session_free(session);
    return g_live_bytes.load() - start;
  };
  std::ptrdiff_t created = 0;
  std::ptrdiff_t focused = 0;
  round(created, focused);
  for (auto _ : state) {
    state.counters["after_free_bytes"] = static_cast<double>(round(created, focused));
    state.counters["new_bytes"] = static_cast<double>(created);
    state.counters["focused_bytes"] = static_cast<double>(focused);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ProcessKey, telex_preedit, &zvn_core::rules::TELEX, 0);
BENCHMARK_CAPTURE(BM_ProcessKey, telex_replace, &zvn_core::rules::TELEX, 1);
BENCHMARK_CAPTURE(BM_ProcessKey, vni_preedit, &zvn_core::rules::VNI, 0);
BENCHMARK_CAPTURE(BM_ProcessKey, vni_replace, &zvn_core::rules::VNI, 1);
BENCHMARK(BM_PlanAction);
BENCHMARK(BM_SessionNewFree);
BENCHMARK(BM_IdleSessionHeap)->Iterations(1);

BENCHMARK_MAIN();
