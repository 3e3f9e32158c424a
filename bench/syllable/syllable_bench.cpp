// Cost of the per-keystroke syllable operations over typical toneless
// lower-case syllables, with a count of heap allocations per call.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "counting_new.h"
#include "vi_syllable.h"

using zvn_test_support::g_allocations;

namespace {

// Typical syllables of running text, toneless and lower case, plus a few
// prefixes a word passes through while it is typed.
constexpr std::string_view WORDS[] = {
    "cua", "va", "co", "la", "nhưng", "đươc", "trong", "mot", "nguoi", "ngươi",
    "nay", "cac", "đa", "nhiêu", "đên", "vơi", "cho", "khi", "nam", "năm",
    "viêt", "nươc", "thanh", "phô", "chinh", "phu", "tư", "ra", "vê", "se",
    "lam", "đi", "theo", "không", "thê", "nhât", "nhưng", "hơn", "đâu", "sau",
    "tai", "nay", "tiêng", "hoc", "sinh", "trương", "đai", "quôc", "gia", "xa",
    "hôi", "kinh", "tê", "văn", "hoa", "lich", "sư", "thơi", "gian", "muôn",
    "biêt", "yêu", "thương", "hanh", "phuc", "gia", "đinh", "con", "cai", "me",
    "bô", "anh", "chi", "em", "ông", "ba", "chau", "ban", "be", "thây",
    "giao", "viên", "bac", "si", "ky", "sư", "công", "nhân", "nông", "dân",
    "thanh", "pho", "ha", "nôi", "sai", "gon", "huê", "đa", "năng", "cân",
    "thơ", "nhac", "phim", "sach", "bao", "tin", "tưc", "mơi", "cu", "hay",
    "đep", "xâu", "tôt", "lơn", "nho", "cao", "thâp", "dai", "ngăn", "nhanh",
    "châm", "nong", "lanh", "âm", "mat", "khoe", "yêu", "manh", "giau", "ngheo",
    "xuân", "ha", "thu", "đông", "mưa", "năng", "gio", "bao", "tuyêt", "sương",
    "sông", "suôi", "biên", "rưng", "nui", "đôi", "đông", "ruông", "vươn", "nha",
    "cưa", "sô", "ban", "ghê", "giương", "tu", "bêp", "xe", "đap", "may",
    "tau", "thuyên", "đương", "phô", "ngo", "cho", "khoa", "quyên", "luât", "phap",
    "nghiêp", "nghiên", "cưu", "khuya", "ngoai", "khoang", "huyên", "chuyên", "luyên", "tuyên",
    "oach", "uych", "xoong", "thuơ", "nguyên", "ngh", "tr", "qu", "quy", "ươu",
    "tiec", "muong", "nguyen", "hoang", "quynh", "khuyu", "giưa", "gin", "ech", "ach",
};

// Copies the views into a vector; they point at string literals, so they stay valid for the whole
// run.
std::vector<std::string_view> words() {
  std::vector<std::string_view> w;
  for (std::string_view s : WORDS) w.push_back(s);
  return w;
}

// Runs f over every word on each pass and reports per-call time and allocations; f must return a
// value that DoNotOptimize can take.
template <typename F>
void run(benchmark::State& state, F&& f) {
  const std::vector<std::string_view> list = words();
  f(list[0]);  // build the process-wide tables outside the measurement
  std::size_t allocations = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    // Allocations are counted per pass around the calls only, so building list and the warm-up
    // call above are left out.
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    for (std::string_view w : list) benchmark::DoNotOptimize(f(w));
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    calls += list.size();
  }
  // Items are calls, so items per second reads as calls per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
  // kIsRate divides calls by elapsed seconds and kInvert flips that to seconds per call, shown
  // with an SI prefix: 200 calls in 10 µs give 50n.
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The 1 keeps the division defined if no call was counted.
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(calls ? calls : 1);
}

// check_with under the arguments 0 and false; BM_CheckWithToneCodaK below times the same words
// with 2 and true.
void BM_CheckWith(benchmark::State& state) {
  run(state, [](std::string_view w) { return vi_syllable::check_with(w, 0, false); });
}
void BM_CheckWithToneCodaK(benchmark::State& state) {
  run(state, [](std::string_view w) { return vi_syllable::check_with(w, 2, true); });
}
void BM_CheckFinal(benchmark::State& state) {
  run(state, [](std::string_view w) { return vi_syllable::check_final(w, 1, false); });
}
void BM_ToneIndex(benchmark::State& state) {
  run(state, [](std::string_view w) { return vi_syllable::tone_index(w, vi_syllable::ToneStyle::New); });
}
void BM_Parse(benchmark::State& state) {
  // Only onset_chars is returned, so DoNotOptimize receives one field of each parse.
  run(state, [](std::string_view w) { return vi_syllable::parse(w).onset_chars; });
}

void BM_ComposeChar(benchmark::State& state) {
  // Eight base letters, each composed with the five mark values 0 to 4 and the six tone values 0
  // to 5.
  constexpr char32_t bases[] = {U'a', U'e', U'o', U'u', U'd', U'i', U'y', U'n'};
  // One call before the loop, like the warm-up in run, so one-time setup is not timed.
  vi_syllable::compose_char(U'a', vi_syllable::Mark::None, 0, false);
  std::size_t allocations = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    for (char32_t b : bases) {
      for (std::uint8_t m = 0; m < 5; ++m) {
        for (std::uint8_t t = 0; t < 6; ++t) {
          // The last argument is true on the odd tones 1, 3 and 5, so each letter and mark meets
          // both settings.
          benchmark::DoNotOptimize(
              vi_syllable::compose_char(b, static_cast<vi_syllable::Mark>(m), t, t & 1));
        }
      }
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    // Each pass makes 8 × 5 × 6 = 240 calls; std::size(bases) is 8.
    calls += std::size(bases) * 30;
  }
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(calls ? calls : 1);
}

void BM_DecomposeChar(benchmark::State& state) {
  // Sixteen letters mixing upper and lower case, marked and toned letters and plain ones such as
  // x, b and N.
  constexpr char32_t letters[] = {U'ấ', U'Ự', U'đ', U'x', U'ơ', U'ệ', U'Ỳ', U'a',
                                  U'ở', U'Ă', U'ũ', U'ĩ', U'b', U'N', U'ọ', U'ừ'};
  // Warm-up outside the measurement, as in the other benchmarks.
  vi_syllable::decompose_char(U'a');
  std::size_t allocations = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    for (char32_t c : letters) benchmark::DoNotOptimize(vi_syllable::decompose_char(c));
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    // Sixteen calls per pass, each letter once.
    calls += std::size(letters);
  }
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(calls ? calls : 1);
}

}  // namespace

// Registered in this order; BENCHMARK_MAIN below runs every registered case.
BENCHMARK(BM_CheckWith);
BENCHMARK(BM_CheckWithToneCodaK);
BENCHMARK(BM_CheckFinal);
BENCHMARK(BM_ToneIndex);
BENCHMARK(BM_Parse);
BENCHMARK(BM_ComposeChar);
BENCHMARK(BM_DecomposeChar);

BENCHMARK_MAIN();
