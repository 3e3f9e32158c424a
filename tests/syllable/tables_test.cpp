// relax, prefixes and the exact contents of the table set.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vi_syllable.h"

using vi_syllable::prefixes;
using vi_syllable::relax;
namespace tables = vi_syllable::tables;

namespace {

using Texts = std::set<std::string>;

// Copies into an ordered std::set, so the comparison ignores TextSet's own order and a failure
// prints sorted contents.
Texts contents(const tables::TextSet& set) { return Texts(set.begin(), set.end()); }

// Expected nuclei before the codas c, m, n, ng, p and t. Unmarked forms such as "ie", "uye" and
// "ưo" sit beside the marked ones.
const Texts CLOSED_31 = {"a",  "ă",  "â",  "e",  "ê",  "i",  "o",  "ô",  "ơ",  "u",  "ư",
                         "oa", "oă", "oe", "uâ", "uê", "uy", "iê", "yê", "uô", "ươ", "uyê",
                         "oo", "ie", "ye", "ua", "ue", "uo", "ưo", "uơ", "uye"};
// The six entries of ch_nh_nuclei plus "e" and "ue", the forms of ê and uê without their
// circumflex.
const Texts CH_NH_8 = {"a", "e", "ê", "i", "oa", "ue", "uê", "uy"};

}  // namespace

// Each marked letter may keep or drop its mark, so n marked letters give 2 to the power n forms:
// six letters give 64. đ keeps its stroke.
TEST(Relax, EveryVariantOfTheMarkedLetters) {
  EXPECT_EQ(relax("ươ"), (Texts{"ươ", "ưo", "uơ", "uo"}));
  EXPECT_EQ(relax("đa"), (Texts{"đa"}));
  EXPECT_EQ(relax(""), (Texts{""}));
  EXPECT_EQ(relax("uyê"), (Texts{"uyê", "uye"}));
  EXPECT_EQ(relax("ăâêôơư").size(), 64u);
  EXPECT_EQ(relax("ăâ"), (Texts{"ăâ", "aâ", "ăa", "aa"}));
  // Any text is answered; characters outside the alphabet stay as they are.
  EXPECT_EQ(relax("Ư1"), (Texts{"Ư1"}));
  EXPECT_EQ(relax("\xff"), (Texts{"\xff"}));
}

// Cuts fall on character boundaries: "ươi" is five bytes but yields three prefixes.
TEST(Prefixes, CharacterPrefixesShortestFirst) {
  EXPECT_EQ(prefixes("ngh"), (std::vector<std::string>{"n", "ng", "ngh"}));
  EXPECT_TRUE(prefixes("").empty());
  EXPECT_EQ(prefixes("ươi"), (std::vector<std::string>{"ư", "ươ", "ươi"}));
  EXPECT_EQ(prefixes("đ"), (std::vector<std::string>{"đ"}));
}

// Holds every character prefix of an onset, so "q" appears for "qu" alongside the full onsets.
TEST(Tables, OnsetPrefixes) {
  const tables::Tables& t = tables::T();
  EXPECT_EQ(contents(t.onset_prefixes),
            (Texts{"b", "c", "ch", "d", "đ", "g", "gh", "gi", "h", "k", "kh", "l", "m", "n",
                   "ng", "ngh", "nh", "p", "ph", "q", "qu", "r", "s", "t", "th", "tr", "v", "x"}));
  EXPECT_EQ(t.onset_prefixes.size(), 28u);
}

TEST(Tables, NucleusLists) {
  const tables::Tables& t = tables::T();
  EXPECT_EQ(contents(t.open_nuclei),
            Texts(vi_syllable::OPEN_NUCLEI.begin(), vi_syllable::OPEN_NUCLEI.end()));
  EXPECT_EQ(t.open_nuclei.size(), 45u);
  EXPECT_EQ(contents(t.closed_nuclei),
            Texts(vi_syllable::CLOSED_NUCLEI.begin(), vi_syllable::CLOSED_NUCLEI.end()));
  EXPECT_EQ(t.closed_nuclei.size(), 23u);
  EXPECT_EQ(contents(t.ch_nh_nuclei), (Texts{"a", "ê", "i", "oa", "uê", "uy"}));
  EXPECT_TRUE(t.open_nuclei.contains("ươu"));
  EXPECT_TRUE(t.closed_nuclei.contains("uyê"));
  EXPECT_FALSE(t.closed_nuclei.contains("uye"));
}

// Every character prefix of an accepted nucleus, marked or not. The empty string is absent, and so
// is "a" followed by a NUL, so lookup compares all bytes rather than stopping at a NUL.
TEST(Tables, NucleusPrefixes) {
  const Texts expected = {
      "a",   "ai",  "ao",  "au",  "ay",  "e",   "eo",  "eu",  "i",   "ia",  "ie",  "ieu",
      "iu",  "iê",  "iêu", "o",   "oa",  "oai", "oao", "oay", "oe",  "oeo", "oi",  "oo",
      "oă",  "u",   "ua",  "uay", "ue",  "ui",  "uo",  "uoi", "uou", "uu",  "uy",  "uya",
      "uye", "uyu", "uyê", "uâ",  "uây", "uê",  "uô",  "uôi", "uơ",  "uơi", "uơu", "y",
      "ye",  "yeu", "yê",  "yêu", "â",   "âu",  "ây",  "ê",   "êu",  "ô",   "ôi",  "ă",
      "ơ",   "ơi",  "ư",   "ưa",  "ưi",  "ưo",  "ưoi", "ưou", "ưu",  "ươ",  "ươi", "ươu"};
  ASSERT_EQ(expected.size(), 72u);
  const tables::Tables& t = tables::T();
  EXPECT_EQ(contents(t.nucleus_prefixes), expected);
  EXPECT_EQ(t.nucleus_prefixes.size(), 72u);
  for (const std::string& s : expected) EXPECT_TRUE(t.nucleus_prefixes.contains(s)) << s;
  EXPECT_FALSE(t.nucleus_prefixes.contains(""));
  EXPECT_FALSE(t.nucleus_prefixes.contains("aa"));
  EXPECT_FALSE(t.nucleus_prefixes.contains(std::string("a\0", 2)));
}

// Both maps give identical sets for the eight shared codas. "g", a prefix of "ng", and the empty
// text have no entry, so find returns nullptr for them.
TEST(Tables, CodaNuclei) {
  const tables::Tables& t = tables::T();
  for (const tables::TextMap* map : {&t.coda_nuclei, &t.coda_nuclei_k}) {
    for (const char* coda : {"c", "m", "n", "ng", "p", "t"}) {
      const tables::TextSet* set = map->find(coda);
      ASSERT_NE(set, nullptr) << coda;
      EXPECT_EQ(contents(*set), CLOSED_31) << coda;
    }
    for (const char* coda : {"ch", "nh"}) {
      const tables::TextSet* set = map->find(coda);
      ASSERT_NE(set, nullptr) << coda;
      EXPECT_EQ(contents(*set), CH_NH_8) << coda;
    }
    EXPECT_EQ(map->find("g"), nullptr);
    EXPECT_EQ(map->find(""), nullptr);
  }
  EXPECT_EQ(CLOSED_31.size(), 31u);
  EXPECT_EQ(t.coda_nuclei.size(), 8u);
  EXPECT_EQ(t.coda_nuclei.find("k"), nullptr);
  EXPECT_EQ(t.coda_nuclei_k.size(), 9u);
  ASSERT_NE(t.coda_nuclei_k.find("k"), nullptr);
  EXPECT_EQ(contents(*t.coda_nuclei_k.find("k")), CLOSED_31);

  // entries() is expected to visit keys in sorted byte order, with "k" between "ch" and "m".
  std::vector<std::string> keys;
  for (const auto& [key, set] : t.coda_nuclei_k.entries()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "ch", "k", "m", "n", "ng", "nh", "p", "t"}));
}

// Eight threads race on the first check. Joining them before comparing makes every slot's write
// visible here, and all threads must see the same Tables address as the main thread.
TEST(Tables, SharedByConcurrentFirstUse) {
  // Many threads racing on the first check all see one complete table set.
  std::vector<std::thread> threads;
  std::vector<const tables::Tables*> seen(8, nullptr);
  std::vector<int> statuses(8, -1);
  for (int i = 0; i < 8; ++i) {
    // i is captured by value so each thread writes only its own slot; both vectors are sized
    // before the threads start, so no slot moves.
    threads.emplace_back([&, i] {
      statuses[i] = static_cast<int>(vi_syllable::check_with("nguyên", 0, false));
      seen[i] = &tables::T();
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(seen[i], &tables::T());
    EXPECT_EQ(statuses[i], static_cast<int>(vi_syllable::SyllableStatus::Valid));
  }
  EXPECT_EQ(tables::T().nucleus_prefixes.size(), 72u);
}
