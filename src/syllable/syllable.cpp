// The shape of a syllable: parse, spelling check and the lookup tables.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "text.h"
#include "vi_syllable.h"

namespace vi_syllable {

using zvn_text::next_char;

// ---- parse -----------------------------------------------------------------

namespace {

// q is absent, so a word starting with q has an onset only through "qu".
bool is_single_onset(char32_t c) noexcept {
  switch (c) {
    case U'b': case U'c': case U'd': case U'đ': case U'g': case U'h': case U'k': case U'l':
    case U'm': case U'n': case U'p': case U'r': case U's': case U't': case U'v': case U'x':
      return true;
    default:
      return false;
  }
}

// Tried in order after "ngh", so "nghe" is not split as "ng" + "he".
constexpr std::array<std::string_view, 8> ONSET_PAIRS = {"ng", "nh", "gh", "kh",
                                                         "ph", "th", "tr", "ch"};

}  // namespace

// Character index just past the vowel group, e.g. "toan": 1 + 2 = 3.
std::size_t Syllable::cluster_end(const Syllable& s) noexcept {
  return s.onset_chars + zvn_text::char_count(s.vowel);
}

// The result's views point into `word`, so `word` must outlive them. onset_len counts bytes and
// onset_chars counts characters; they differ for đ, which takes two bytes.
Syllable parse(std::string_view word) noexcept {
  std::size_t onset_len = 0;
  std::size_t onset_chars = 0;
  // Example: "gia" takes onset gi. "gin" and "gi" fall through to the single onset g, leaving
  // vowel i.
  if (word.starts_with("gi") && word.size() > 2) {
    // "gi" is the onset only before a vowel letter (gia), not before a
    // consonant or at the end (gin, gi).
    std::size_t pos = 2;
    if (is_vowel_letter(next_char(word, pos))) {
      onset_len = 2;
      onset_chars = 2;
    }
  }
  if (onset_len == 0) {
    // "qu" always takes the u, so "qua" has vowel "a" and a lone "qu" has no vowel.
    if (word.starts_with("qu")) {
      onset_len = 2;
      onset_chars = 2;
    } else if (word.size() > 2 && word.starts_with("ngh")) {
      onset_len = 3;
      onset_chars = 3;
    } else {
      for (std::string_view pair : ONSET_PAIRS) {
        if (word.starts_with(pair)) {
          onset_len = 2;
          onset_chars = 2;
          break;
        }
      }
      // An onset of one consonant; with none, the word starts with its vowel run.
      if (onset_len == 0 && !word.empty()) {
        std::size_t pos = 0;
        if (is_single_onset(next_char(word, pos))) {
          onset_len = pos;
          onset_chars = 1;
        }
      }
    }
  }

  // The vowel run is the longest run of vowel letters after the onset. The coda is the rest and
  // may still hold vowels; check_with rejects those.
  std::size_t end = onset_len;
  while (end < word.size()) {
    std::size_t pos = end;
    if (!is_vowel_letter(next_char(word, pos))) break;
    end = pos;
  }
  Syllable s;
  s.onset = word.substr(0, onset_len);
  s.vowel = word.substr(onset_len, end - onset_len);
  s.coda = word.substr(end);
  s.onset_chars = onset_chars;
  return s;
}

// ---- relax and prefixes ------------------------------------------------------

std::set<std::string> relax(std::string_view text) {
  // Every spelling in which each character is kept or swapped for its relaxed form. Three
  // characters that each have a different relaxed form give up to eight strings, and an empty text
  // gives just the empty string.
  std::set<std::string> out{std::string()};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t c = next_char(text, pos);
    std::string_view piece = text.substr(start, pos - start);
    char32_t r = relaxed(c);
    std::set<std::string> next;
    for (const std::string& x : out) {
      next.insert(x + std::string(piece));
      if (r != c) {
        std::string y = x;
        zvn_text::append_utf8(y, r);
        next.insert(std::move(y));
      }
    }
    out = std::move(next);
  }
  return out;
}

// Prefixes end on character boundaries, e.g. "đa" gives "đ" and "đa". The whole text is included,
// and an empty text gives none.
std::vector<std::string> prefixes(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    next_char(text, pos);
    out.emplace_back(text.substr(0, pos));
  }
  return out;
}

// ---- table containers --------------------------------------------------------

namespace tables {

namespace {

// Texts of up to seven bytes are looked up as one integer: the bytes and
// the length, so that "a" and "a\0" stay apart.
constexpr std::size_t PACK_MAX = 7;

// Byte i fills bits 8i..8i+7. Seven bytes reach bit 55, so the length in bits 56 and up never
// overlaps them, e.g. "ab" gives 0x0200000000006261.
std::uint64_t pack(std::string_view text) noexcept {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return v | (static_cast<std::uint64_t>(text.size()) << 56);
}

}  // namespace

// texts_ stays sorted and unique. A duplicate returns early, so packed_ never holds the same value
// twice.
void TextSet::insert(std::string_view text) {
  auto it = std::lower_bound(texts_.begin(), texts_.end(), text,
                             [](const std::string& a, std::string_view b) { return a < b; });
  if (it != texts_.end() && *it == text) return;
  texts_.insert(it, std::string(text));
  if (text.size() <= PACK_MAX) {
    std::uint64_t p = pack(text);
    packed_.insert(std::lower_bound(packed_.begin(), packed_.end(), p), p);
  }
}

// Every short text ever inserted is in packed_, so searching only packed_ agrees with searching
// texts_.
bool TextSet::contains(std::string_view text) const noexcept {
  if (text.size() <= PACK_MAX) {
    return std::binary_search(packed_.begin(), packed_.end(), pack(text));
  }
  return std::binary_search(texts_.begin(), texts_.end(), text,
                            [](const auto& a, const auto& b) {
                              return std::string_view(a) < std::string_view(b);
                            });
}

// Adds an empty set for a new key, keeping entries_ sorted for lower_bound.
TextSet& TextMap::entry(std::string_view key) {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const std::pair<std::string, TextSet>& a, std::string_view b) { return a.first < b; });
  if (it != entries_.end() && it->first == key) return it->second;
  return entries_.insert(it, {std::string(key), TextSet()})->second;
}

const TextSet* TextMap::find(std::string_view key) const noexcept {
  // At most nine short keys: a straight scan beats anything cleverer.
  for (const auto& [k, set] : entries_) {
    if (k == key) return &set;
  }
  return nullptr;
}

namespace {

// Set only after build returns, so built() can tell whether T() has finished without building the
// tables itself.
std::atomic<bool> tables_built{false};

Tables build() {
  Tables t;
  for (std::string_view onset : ONSETS) {
    for (const std::string& p : prefixes(onset)) t.onset_prefixes.insert(p);
  }
  // Adding the prefixes of gi and qu lets a half-typed "q" count as Incomplete rather than
  // Invalid.
  for (std::string_view onset : {std::string_view("gi"), std::string_view("qu")}) {
    for (const std::string& p : prefixes(onset)) t.onset_prefixes.insert(p);
  }

  for (std::string_view v : OPEN_NUCLEI) t.open_nuclei.insert(v);
  for (std::string_view v : CLOSED_NUCLEI) t.closed_nuclei.insert(v);
  for (std::string_view v : CH_NH_NUCLEI) t.ch_nh_nuclei.insert(v);

  // Every relaxed form of every character prefix of each nucleus, so a half-typed vowel group
  // counts as Incomplete.
  auto add_nucleus_prefixes = [&](const TextSet& nuclei) {
    for (const std::string& v : nuclei) {
      for (const std::string& p : prefixes(v)) {
        for (const std::string& r : relax(p)) t.nucleus_prefixes.insert(r);
      }
    }
  };
  add_nucleus_prefixes(t.open_nuclei);
  add_nucleus_prefixes(t.closed_nuclei);

  // For each prefix of each coda, the relaxed closed nuclei that may come before it. "c" as a
  // prefix of "ch" adds only ch_nh nuclei, next to every nucleus for coda "c".
  for (std::string_view coda : CODAS) {
    const bool ch_nh = coda == "ch" || coda == "nh";
    for (std::string_view v : CLOSED_NUCLEI) {
      if (ch_nh && !t.ch_nh_nuclei.contains(v)) continue;
      const std::set<std::string> variants = relax(v);
      for (const std::string& p : prefixes(coda)) {
        TextSet& entry = t.coda_nuclei.entry(p);
        for (const std::string& r : variants) entry.insert(r);
      }
    }
  }

  // Copied before "k" is added, so coda_nuclei never holds a "k" entry.
  t.coda_nuclei_k = t.coda_nuclei;
  TextSet& k = t.coda_nuclei_k.entry("k");
  for (std::string_view v : CLOSED_NUCLEI) {
    for (const std::string& r : relax(v)) k.insert(r);
  }
  return t;
}

}  // namespace

// Built once under the static initialisation. The release store follows build, so a reader that
// sees built() true also sees the tables.
const Tables& T() {
  static const Tables tables = [] {
    Tables t = build();
    tables_built.store(true, std::memory_order_release);
    return t;
  }();
  return tables;
}

bool built() noexcept { return tables_built.load(std::memory_order_acquire); }

}  // namespace tables

// ---- spelling check ----------------------------------------------------------

namespace {

// The word alphabet: a-z, đ, ă, â, ê, ô, ơ, ư. Each non-ASCII member has
// exactly one two-byte UTF-8 form, so a byte scan decides membership.
bool in_word_alphabet(std::string_view word) noexcept {
  // Toned letters and capitals are outside the alphabet; the tone comes as its own argument.
  const auto* p = reinterpret_cast<const unsigned char*>(word.data());
  const auto* e = p + word.size();
  while (p < e) {
    unsigned char b = *p;
    if (b < 0x80) {
      if (b < 'a' || b > 'z') return false;
      ++p;
      continue;
    }
    // A lead byte at the end with no byte after it is rejected.
    if (e - p < 2) return false;
    unsigned char t = p[1];
    bool ok = false;
    switch (b) {
      case 0xC3: ok = t == 0xA2 || t == 0xAA || t == 0xB4; break;  // â ê ô
      case 0xC4: ok = t == 0x83 || t == 0x91; break;               // ă đ
      case 0xC6: ok = t == 0xA1 || t == 0xB0; break;               // ơ ư
      default: break;
    }
    if (!ok) return false;
    p += 2;
  }
  return true;
}

bool is_stop(std::string_view coda, bool allow_coda_k) noexcept {
  return coda == "c" || coda == "ch" || coda == "p" || coda == "t" ||
         (allow_coda_k && coda == "k");
}

bool is_coda(std::string_view coda, bool allow_coda_k) noexcept {
  switch (coda.size()) {
    case 1: {
      char c = coda[0];
      return c == 'c' || c == 'm' || c == 'n' || c == 'p' || c == 't' || (allow_coda_k && c == 'k');
    }
    case 2:
      return coda == "ch" || coda == "ng" || coda == "nh";
    default:
      return false;
  }
}

// By decompose_char's numbering: grave, hook above and tilde.
bool harsh_tone(std::uint8_t tone) noexcept { return tone == 2 || tone == 3 || tone == 4; }

bool has_vowel_letter(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (is_vowel_letter(next_char(text, pos))) return true;
  }
  return false;
}

}  // namespace

// Order: empty, alphabet, no vowel, vowel in coda, the qu+y key, onset against first vowel, then
// open, closed and half-typed codas.
SyllableStatus check_with(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept {
  if (word.empty()) return SyllableStatus::Incomplete;
  if (!in_word_alphabet(word)) return SyllableStatus::Invalid;

  const tables::Tables& t = tables::T();
  const Syllable s = parse(word);

  // Example: "ng" has no vowel and no coda, so it is Incomplete. "bc" leaves coda "c", which is no
  // onset prefix, so it is Invalid.
  if (s.vowel.empty()) {
    if (s.coda.empty()) return SyllableStatus::Incomplete;
    return t.onset_prefixes.contains(word) ? SyllableStatus::Incomplete : SyllableStatus::Invalid;
  }
  // Example: "tana" leaves coda "na", which holds a vowel.
  if (has_vowel_letter(s.coda)) return SyllableStatus::Invalid;

  // After "qu" a vowel starting with y is looked up with the u of the onset
  // in front (quy -> uy, quyên -> uyê).
  char buf[32];
  std::string_view key = s.vowel;
  // Example: "quy" is looked up as "uy".
  if (s.onset == "qu" && s.vowel.front() == 'y') {
    // No table text comes near this length: a longer vowel is simply unknown.
    if (s.vowel.size() + 1 > sizeof buf) return SyllableStatus::Invalid;
    buf[0] = 'u';
    std::memcpy(buf + 1, s.vowel.data(), s.vowel.size());
    key = std::string_view(buf, s.vowel.size() + 1);
  }

  // Only the first vowel letter decides agreement: ngh, gh and k need a front vowel, ng and c
  // forbid one, qu forbids u and ư, and g forbids e and ê.
  std::size_t pos = 0;
  const char32_t f = next_char(s.vowel, pos);
  const bool front = is_front_vowel(f);
  const std::string_view onset = s.onset;
  bool bad_onset = false;
  if (onset == "ngh" || onset == "gh" || onset == "k") {
    bad_onset = !front;
  } else if (onset == "ng" || onset == "c") {
    bad_onset = front;
  } else if (onset == "qu") {
    bad_onset = f == U'u' || f == U'ư';
  } else if (onset == "g") {
    bad_onset = f == U'e' || f == U'ê';
  }
  if (bad_onset) return SyllableStatus::Invalid;

  // Open syllable: Valid for a full nucleus, Incomplete when the vowel group can still grow into
  // one.
  if (s.coda.empty()) {
    if (t.open_nuclei.contains(key)) return SyllableStatus::Valid;
    if (t.nucleus_prefixes.contains(key)) return SyllableStatus::Incomplete;
    return SyllableStatus::Invalid;
  }

  const bool stop = is_stop(s.coda, allow_coda_k);
  // Complete coda after a closed nucleus; ch and nh accept only their own nuclei.
  if (is_coda(s.coda, allow_coda_k) && t.closed_nuclei.contains(key)) {
    const bool ch_nh = s.coda == "ch" || s.coda == "nh";
    if (!ch_nh || t.ch_nh_nuclei.contains(key)) {
      return stop && harsh_tone(tone) ? SyllableStatus::Invalid : SyllableStatus::Valid;
    }
  }
  // Otherwise the coda may be a prefix of a longer one, like "n" before "ng"; a stop with a harsh
  // tone stays Invalid even then.
  const tables::TextMap& map = allow_coda_k ? t.coda_nuclei_k : t.coda_nuclei;
  if (const tables::TextSet* nuclei = map.find(s.coda); nuclei && nuclei->contains(key)) {
    return stop && harsh_tone(tone) ? SyllableStatus::Invalid : SyllableStatus::Incomplete;
  }
  return SyllableStatus::Invalid;
}

// At the end of a word a stop coda takes only tone 1 or 5. Example: "tat" with tone 0 is Invalid,
// with tone 1 Valid.
SyllableStatus check_final(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept {
  const SyllableStatus status = check_with(word, tone, allow_coda_k);
  if (status != SyllableStatus::Valid) return status;
  if (is_stop(parse(word).coda, allow_coda_k)) {
    return tone == 1 || tone == 5 ? SyllableStatus::Valid : SyllableStatus::Invalid;
  }
  return SyllableStatus::Valid;
}

// Looks only at the coda and the tone; the rest of the word is not checked.
bool tone_allowed_with(std::string_view word, std::uint8_t tone, bool allow_coda_k) noexcept {
  return !(is_stop(parse(word).coda, allow_coda_k) && harsh_tone(tone));
}

}  // namespace vi_syllable
