// Writes every finished Vietnamese syllable under every tone it may carry,
// in lower case and composed form, sorted byte-wise, one per line, to the
// file named by the argument (data/vietnamese_syllables.txt).
//
// A syllable is an onset (none, one of the onsets, gi or qu), a run of one to
// three vowel letters and a coda (none or one of the codas) that the
// syllable model finds valid as a finished word (check_final, coda k off)
// under the tone. The tone goes where tone placement puts it; an open oa,
// oe or uy is written both ways (hòa and hoà), since both are in use.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "text.h"
#include "vi_syllable.h"

namespace {

std::string with_tone(const std::string& word, std::size_t index, std::uint8_t tone) {
  std::u32string chars = zvn_text::decode_utf8(word);
  const vi_syllable::DecomposedChar d = vi_syllable::decompose_char(chars.at(index));
  chars[index] = vi_syllable::compose_char(d.base, d.mark, tone, false);
  return zvn_text::encode_utf8(chars);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zvn-gen-syllables OUTPUT\n");
    return 2;
  }
  std::vector<std::string> onsets = {"", "gi", "qu"};
  for (const auto o : vi_syllable::ONSETS) onsets.emplace_back(o);
  std::vector<std::string> codas = {""};
  for (const auto c : vi_syllable::CODAS) codas.emplace_back(c);

  const std::u32string letters = zvn_text::decode_utf8(vi_syllable::VOWEL_LETTERS);
  std::vector<std::string> vowels;
  for (const char32_t a : letters) {
    vowels.push_back(zvn_text::encode_utf8(a));
    for (const char32_t b : letters) {
      vowels.push_back(zvn_text::encode_utf8(std::u32string{a, b}));
      for (const char32_t c : letters) vowels.push_back(zvn_text::encode_utf8(std::u32string{a, b, c}));
    }
  }

  std::set<std::string> syllables;
  for (const std::string& onset : onsets) {
    for (const std::string& vowel : vowels) {
      for (const std::string& coda : codas) {
        const std::string word = onset + vowel + coda;
        for (std::uint8_t tone = 0; tone <= 5; ++tone) {
          if (vi_syllable::check_final(word, tone, false) != vi_syllable::SyllableStatus::Valid) {
            continue;
          }
          for (const auto style : {vi_syllable::ToneStyle::Old, vi_syllable::ToneStyle::New}) {
            const auto index = vi_syllable::tone_index(word, style);
            if (!index) continue;
            syllables.insert(tone == 0 ? word : with_tone(word, *index, tone));
          }
        }
      }
    }
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (const std::string& s : syllables) {
    if (!zvn_text::is_nfc(s)) {
      std::fprintf(stderr, "not composed: %s\n", s.c_str());
      return 1;
    }
    std::fprintf(out, "%s\n", s.c_str());
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(stderr, "%zu syllables\n", syllables.size());
  return 0;
}
