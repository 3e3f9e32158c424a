// Composer speed: one key pushed into a cached Composer followed by
// Composer::result, per key, over a paragraph of about 390 Vietnamese words
// typed as Telex and as VNI keystrokes (a space ends a word and resets the
// composer, as the session does). A replaced global operator new counts the
// allocations made inside the measured loops.
#include <benchmark/benchmark.h>

#include <string_view>

#include "counting_new.h"
#include "transform.h"

using zvn_test_support::g_allocations;

namespace {

using namespace zvn_core::transform;

// "Mùa thu năm ấy, tôi trở về quê ngoại sau nhiều năm xa cách. Con đường đất
// đỏ ngày xưa giờ đã được trải nhựa phẳng phiu, ..." (punctuation left out).
constexpr std::string_view TELEX_KEYS =
    "Muaf thu nawm aays tooi trowr veef quee ngoaij sau nhieeuf nawm xa cachs Con dduwowngf "
    "ddaats ddor ngayf xuwa giowf ddax dduwowcj trair nhuwaj phawngr phiu hai been laf "
    "nhuwngx hangf caay xanh mats Baf ngoaij vaanx ngooif been hieen nhaf ddooi mawts hieenf "
    "tuwf nhinf ra canhs ddoongf luas chins vangf Baf keer cho tooi nghe veef nhuwngx ngayf "
    "thangs khos khawn khi car langf phair thuwcs daayj tuwf lucs gaf gays ddeer ra ddoongf "
    "lamf vieecj Nguwowif daan nowi ddaay soongs gianr dij chaan thanhf vaf luoon giups "
    "ddowx laanx nhau trong nhuwngx lucs hoanj nanj Buooir chieeuf lux trer trong xoms rur "
    "nhau ra bowf soong tawms mats tieengs cuwowif nois vang vongj khawps mootj vungf Tooi "
    "ngooif treen chieecs thuyeenf nhor lawngs nghe tieengs nuwowcs voox nhej vaof manj "
    "thuyeenf vaf ngawms nhinf hoangf hoon buoong xuoongs Nhuwngx kyr nieemj tuooir thow "
    "boongx uaf veef trong taam tris khieens longf tooi xao xuyeens khoon nguooi Buooir "
    "toois car nhaf quaay quaanf been maam cowm ddamj bacj vowis canh rau muoongs cas kho "
    "tooj vaf ddiax duwa caf gionf tan OOng ngoaij rots cho tooi mootj chens traf nongs "
    "rooif chaamj raix keer chuyeenj chieens tranh veef nhuwngx nguwowif ddoongf ddooij ddax "
    "ngax xuoongs ddeer quee huwowng dduwowcj yeen binhf nhuw hoom nay Tooi hieeur rawngf "
    "mooix taacs ddaats nowi ddaay ddeeuf thaams ddaamx moof hooi vaf nuwowcs mawts cuar "
    "bieets bao thees heej DDeem xuoongs trawng sangs vawngf vawcj soi rox tuwngf mais nhaf "
    "tranh Tieengs dees keeu raam ran trong buij cor xa xa vongj laij tieengs chos suar Tooi "
    "nawmf treen chieecs giuwowngf tre quen thuoocj nghix veef cuoocj soongs boonj beef nowi "
    "thanhf phoos vaf tuwj hoir vif sao minhf laij ddeer laau ddeens thees mowis trowr veef "
    "Sangs hoom sau tooi daayj sowms cungf baf ddi chowj quee Chowj hopj tuwf towf mowf "
    "sangs nguwowif mua ker bans taaps naapj tieengs rao hangf lanh lanhr Baf mua cho tooi "
    "mootj gois xooi neeps conf nongs hooir vaf maays quar chuoois chins thowm luwngf "
    "Truwowcs khi rowif quee tooi huwas vowis oong baf rawngf nawm sau nhaats ddinhj sex "
    "veef thawm thuwowngf xuyeen hown Quee huwowng khoong chir laf nowi ta sinh ra maf conf "
    "laf nowi nuooi duwowngx taam hoonf vaf nhawcs ta nhows veef cooij nguoonf cuar chinhs "
    "minhf";

// Keys for the VNI input method, laid out like TELEX_KEYS: one byte per key, a single space
// between words and none at either end, so every space marks a word end and nothing else.
constexpr std::string_view VNI_KEYS =
    "Mua2 thu na8m a6y1 to6i tro73 ve62 que6 ngoai5 sau nhie6u2 na8m xa cach1 Con d9u7o7ng2 "
    "d9a6t1 d9o3 ngay2 xu7a gio72 d9a4 d9u7o7c5 trai3 nhu7a5 pha8ng3 phiu hai be6n la2 "
    "nhu7ng4 hang2 ca6y xanh mat1 Ba2 ngoai5 va6n4 ngo6i2 be6n hie6n nha2 d9o6i ma8t1 hie6n2 "
    "tu72 nhin2 ra canh1 d9o6ng2 lua1 chin1 vang2 Ba2 ke63 cho to6i nghe ve62 nhu7ng4 ngay2 "
    "thang1 kho1 kha8n khi ca3 lang2 phai3 thu7c1 da6y5 tu72 luc1 ga2 gay1 d9e63 ra d9o6ng2 "
    "lam2 vie6c5 Ngu7o7i2 da6n no7i d9a6y so6ng1 gian3 di5 cha6n thanh2 va2 luo6n giup1 "
    "d9o74 la6n4 nhau trong nhu7ng4 luc1 hoan5 nan5 Buo6i3 chie6u2 lu4 tre3 trong xom1 ru3 "
    "nhau ra bo72 so6ng ta8m1 mat1 tie6ng1 cu7o7i2 noi1 vang vong5 kha8p1 mo6t5 vung2 To6i "
    "ngo6i2 tre6n chie6c1 thuye6n2 nho3 la8ng1 nghe tie6ng1 nu7o7c1 vo64 nhe5 vao2 man5 "
    "thuye6n2 va2 nga8m1 nhin2 hoang2 ho6n buo6ng xuo6ng1 Nhu7ng4 ky3 nie6m5 tuo6i3 tho7 "
    "bo6ng4 ua2 ve62 trong ta6m tri1 khie6n1 long2 to6i xao xuye6n1 kho6n nguo6i Buo6i3 "
    "to6i1 ca3 nha2 qua6y qua6n2 be6n ma6m co7m d9am5 bac5 vo7i1 canh rau muo6ng1 ca1 kho "
    "to65 va2 d9ia4 du7a ca2 gion2 tan O6ng ngoai5 rot1 cho to6i mo6t5 chen1 tra2 nong1 "
    "ro6i2 cha6m5 rai4 ke63 chuye6n5 chie6n1 tranh ve62 nhu7ng4 ngu7o7i2 d9o6ng2 d9o6i5 d9a4 "
    "nga4 xuo6ng1 d9e63 que6 hu7o7ng d9u7o7c5 ye6n binh2 nhu7 ho6m nay To6i hie6u3 ra8ng2 "
    "mo6i4 ta6c1 d9a6t1 no7i d9a6y d9e6u2 tha6m1 d9a6m4 mo62 ho6i va2 nu7o7c1 ma8t1 cua3 "
    "bie6t1 bao the61 he65 D9e6m xuo6ng1 tra8ng sang1 va8ng2 va8c5 soi ro4 tu7ng2 mai1 nha2 "
    "tranh Tie6ng1 de61 ke6u ra6m ran trong bui5 co3 xa xa vong5 lai5 tie6ng1 cho1 sua3 To6i "
    "na8m2 tre6n chie6c1 giu7o7ng2 tre quen thuo6c5 nghi4 ve62 cuo6c5 so6ng1 bo6n5 be62 no7i "
    "thanh2 pho61 va2 tu75 hoi3 vi2 sao minh2 lai5 d9e63 la6u d9e6n1 the61 mo7i1 tro73 ve62 "
    "Sang1 ho6m sau to6i da6y5 so7m1 cung2 ba2 d9i cho75 que6 Cho75 hop5 tu72 to72 mo72 "
    "sang1 ngu7o7i2 mua ke3 ban1 ta6p1 na6p5 tie6ng1 rao hang2 lanh lanh3 Ba2 mua cho to6i "
    "mo6t5 goi1 xo6i ne6p1 con2 nong1 ho6i3 va2 ma6y1 qua3 chuo6i1 chin1 tho7m lu7ng2 "
    "Tru7o7c1 khi ro7i2 que6 to6i hu7a1 vo7i1 o6ng ba2 ra8ng2 na8m sau nha6t1 d9inh5 se4 "
    "ve62 tha8m thu7o7ng2 xuye6n ho7n Que6 hu7o7ng kho6ng chi3 la2 no7i ta sinh ra ma2 con2 "
    "la2 no7i nuo6i du7o7ng4 ta6m ho6n2 va2 nha8c1 ta nho71 ve62 co6i5 nguo6n2 cua3 chinh1 "
    "minh2";

// Counts keys as the non-space bytes, because a space resets the composer instead of being pushed;
// the bool from the comparison adds 0 or 1. For example "Muaf thu" gives 4 + 3 = 7.
std::size_t key_count(std::string_view keys) {
  std::size_t n = 0;
  for (char k : keys) n += k != ' ';
  return n;
}

// Turns one run's totals into per-key figures; per_run is the key count of a single pass over
// keys, so every figure divides by passes times keys.
void report(benchmark::State& state, std::string_view keys, std::size_t allocations) {
  const double per_run = static_cast<double>(key_count(keys));
  // Items are keys, so items per second reads as keys per second; 1,000 iterations over 2,000 keys
  // report 2,000,000 items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * per_run));
  // Seconds per key (shown with an SI prefix, e.g. "85n" for 85 ns).
  state.counters["time_per_key"] = benchmark::Counter(
      per_run, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Allocations per pushed key over all passes: 500 allocations across 1,000 iterations of 2,000
  // keys give 0.00025. Both key constants hold letters, so the divisor is above zero.
  state.counters["allocs_per_key"] =
      static_cast<double>(allocations) / (per_run * static_cast<double>(state.iterations()));
}

// Push one key into the cached composer and ask for the word shown.
void push_and_result(benchmark::State& state, const InputMethodSpec& method, std::string_view keys) {
  // Default options, used both to build the composer and at every reset, so each word starts under
  // the same settings.
  const TransformOptions options;
  // Built once outside the timed loop, so construction is not measured; each pass reuses it
  // through reset.
  Composer composer(method, options);
  // Summed over all passes and divided in report by passes times keys.
  std::size_t allocations = 0;
  for (auto _ : state) {
    // The counter is read before and after the pass on this thread, and only the difference is
    // used.
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    for (char k : keys) {
      // A space ends the word: reset returns the composer to its start with the same method and
      // options, and its cost falls inside the timed pass without being counted as a key.
      if (k == ' ') {
        composer.reset(method, options);
        continue;
      }
      // Every key in both constants is ASCII, so the cast yields the key's code point.
      composer.push(static_cast<char32_t>(k));
      // The shown word is asked for after every key, as a host would; building and destroying r is
      // part of the measured work and of its allocations.
      TransformResult r = composer.result(false);
      benchmark::DoNotOptimize(r);
    }
    // Allocations of this pass alone, including those of reset, push, result and the destroyed
    // results.
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  report(state, keys, allocations);
}

// transform::step alone, on a copy of the previous state (what push does).
void step_only(benchmark::State& state, const InputMethodSpec& method, std::string_view keys) {
  const TransformOptions options;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    // A default state at the start of each pass, so every pass types the same text from the same
    // start.
    ComposerState current;
    for (char k : keys) {
      if (k == ' ') {
        // Plays the part of reset in push_and_result: the next word starts from a default state.
        current = ComposerState{};
        continue;
      }
      // Copying the previous state, stepping the copy and assigning it back reproduces what push
      // does, so the copy and the assignment are in the timed work and in the allocation count.
      ComposerState next = current;
      step(next, static_cast<char32_t>(k), method, options);
      current = next;
      benchmark::DoNotOptimize(current);
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  report(state, keys, allocations);
}

// Each benchmark pairs a method with the text typed for it; handing the Telex text to VNI would
// time different keystrokes.
void BM_PushAndResult_Telex(benchmark::State& s) { push_and_result(s, zvn_core::rules::TELEX, TELEX_KEYS); }
void BM_PushAndResult_Vni(benchmark::State& s) { push_and_result(s, zvn_core::rules::VNI, VNI_KEYS); }
void BM_Step_Telex(benchmark::State& s) { step_only(s, zvn_core::rules::TELEX, TELEX_KEYS); }
void BM_Step_Vni(benchmark::State& s) { step_only(s, zvn_core::rules::VNI, VNI_KEYS); }

BENCHMARK(BM_PushAndResult_Telex);
BENCHMARK(BM_PushAndResult_Vni);
BENCHMARK(BM_Step_Telex);
BENCHMARK(BM_Step_Vni);

}  // namespace

// Supplies main, which parses the benchmark flags and runs the four registered cases.
BENCHMARK_MAIN();
