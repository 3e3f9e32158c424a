/*
 * Files each word under a fold key (lower case, diacritics removed) and answers prefix completions
 * from a sorted index of those keys, falling back to a small-edit match among priority words.
 * Words enter a word-to-key map whose text lives in an arena. rebuild sorts (key, word) pairs into
 * key records, word records and one text pool, and rebuild_priority lays out the priority words
 * and flags their word records. image writes the index out; from_image validates one and has the
 * engine answer from its bytes. Queries read through View either way, and mutators first call thaw
 * to copy an image into owned containers.
 */
#include "suggestion_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <tuple>

#include "remove_diacritics.h"
#include "text.h"

namespace zvn_suggest {

namespace {

// Lower-cases only A to Z by adding 32; every other byte, including each byte of a multi-byte
// character, is copied unchanged.
void append_ascii_lower(std::string& out, std::string_view s) {
  for (const char ch : s) out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch);
}

// Latin letters (Latin-1 to Latin Extended-B, and Latin Extended Additional,
// where the Vietnamese letters live) fold one by one: each folds to Latin
// letters of combining class 0 that compose with nothing, and their lower
// case does not depend on context, so the fold of a word made of them is
// the fold of each letter in turn.
constexpr char32_t LATIN_END = 0x250;
constexpr char32_t EXTENDED_BEGIN = 0x1E00, EXTENDED_END = 0x1F00;

// True when c has a slot in LatinFolds: below U+0250, or from U+1E00 up to U+1EFF.
bool in_latin_table(char32_t c) noexcept {
  return c < LATIN_END || (c >= EXTENDED_BEGIN && c < EXTENDED_END);
}

// Precomputed folds for the 848 code points of the two ranges, stored back to back: the first
// range at its own index and the second after it.
class LatinFolds {
 public:
  LatinFolds() {
    // Each slot is filled with the same remove_diacritics and to_lower steps that fold_key applies
    // to a whole word.
    for (char32_t c = 0; c < LATIN_END; ++c) fill(c);
    for (char32_t c = EXTENDED_BEGIN; c < EXTENDED_END; ++c) fill(c);
  }
  const std::string& operator[](char32_t c) const noexcept {
    // Precondition: in_latin_table(c). Example: U+1EA1 sits at 0x250 + 0xA1 = 753.
    return c < LATIN_END ? folds_[c] : folds_[LATIN_END + (c - EXTENDED_BEGIN)];
  }

 private:
  void fill(char32_t c) {
    std::string& slot = c < LATIN_END ? folds_[c] : folds_[LATIN_END + (c - EXTENDED_BEGIN)];
    slot = zvn_text::to_lower(zvn_core::remove_diacritics(zvn_text::encode_utf8(c)));
  }
  std::array<std::string, LATIN_END + (EXTENDED_END - EXTENDED_BEGIN)> folds_;
};

// Built once, on the first call; initialisation of a function-local static is thread-safe.
const LatinFolds& latin_folds() {
  static const LatinFolds table;
  return table;
}

// fold_key for many words at once: the same answers, with the Latin letters
// looked up in a table instead of being normalised one word at a time.
std::string fold_key_bulk(std::string_view word) {
  std::string out;
  // Pure ASCII needs no table and is lowered byte by byte, the same way as in fold_key.
  if (zvn_text::is_ascii(word)) {
    out.reserve(word.size());
    append_ascii_lower(out, word);
    return out;
  }
  const LatinFolds& table = latin_folds();
  out.reserve(word.size());
  std::size_t pos = 0;
  // The loop relies on next_char moving pos past each decoded code point.
  while (pos < word.size()) {
    const char32_t c = zvn_text::next_char(word, pos);
    // Another script (or ill-formed bytes): fold the whole word.
    if (!in_latin_table(c)) return fold_key(word);
    out += table[c];
  }
  return out;
}

// Throws rather than let an offset, length or count wrap when it is narrowed to a 32-bit record
// field.
std::size_t checked_u32(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) {
    throw zvn_text::InternalFault("suggestion index too large");
  }
  return n;
}

std::uint32_t u32(std::size_t n) { return static_cast<std::uint32_t>(checked_u32(n)); }

template <typename Record>
Record read_record(const char* base, std::size_t i) noexcept {
  Record r;
  // memcpy reads a record from any byte address, so the bytes of an image need no particular
  // alignment.
  std::memcpy(&r, base + i * sizeof(Record), sizeof(Record));
  return r;
}

// Restricted Damerau-Levenshtein (optimal string alignment) distance,
// row by row over `a` with three rows of |b| + 1 cells.
std::size_t osa_distance(std::u32string_view a, std::u32string_view b,
                         std::vector<std::size_t>& rows) {
  // Only three rows are live: i - 2 for the transposition case, i - 1 and i. They rotate after
  // each row, and the caller's rows buffer is reassigned on each call.
  const std::size_t w = b.size() + 1;
  rows.assign(3 * w, 0);
  std::size_t* before = rows.data();    // row i - 2
  std::size_t* previous = before + w;   // row i - 1
  std::size_t* current = previous + w;  // row i
  for (std::size_t j = 0; j < w; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < w; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      std::size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // Adjacent swap: the two characters match crosswise, so the cost is the cell from two rows
      // back plus one.
      if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = d;
    }
    std::size_t* const recycled = before;
    before = previous;
    previous = current;
    current = recycled;
  }
  // After the last rotation the final row is in previous. Example: for "ab" against "ba",
  // substitutions cost 2, but the transposition gives before[0] + 1 = 1. An empty a returns |b|.
  return previous[w - 1];
}

// Image layout: the magic, then six little-endian 64-bit numbers (default
// limit, key count, word count, priority entry count, pool size, priority
// pool size), then the key, word and priority records and the two pools.
constexpr std::string_view IMAGE_MAGIC = "ZVNSUGG1";
// 56 bytes: 8 for the magic and 48 for the six counts.
constexpr std::size_t IMAGE_HEADER = IMAGE_MAGIC.size() + 6 * sizeof(std::uint64_t);

}  // namespace

// Pure ASCII is lowered byte by byte; any other word has its diacritics removed as a whole and is
// then lower-cased.
std::string fold_key(std::string_view word) {
  if (zvn_text::is_ascii(word)) {
    std::string out;
    out.reserve(word.size());
    append_ascii_lower(out, word);
    return out;
  }
  return zvn_text::to_lower(zvn_core::remove_diacritics(word));
}

// The index in one shape for both an engine built here and one read from an
// image: record arrays and text pools, read record by record.
struct SuggestionEngine::View {
  const char* keys = nullptr;
  std::size_t key_count = 0;
  const char* words = nullptr;
  std::size_t word_count = 0;
  const char* pool = nullptr;
  std::size_t pool_size = 0;
  const char* priority = nullptr;
  std::size_t priority_count = 0;
  const char* priority_pool = nullptr;
  std::size_t priority_pool_size = 0;

  // Each accessor copies the i-th fixed-size record out of its array without a bounds check;
  // from_image has already checked the counts against the image size.
  KeyRecord key(std::size_t i) const noexcept { return read_record<KeyRecord>(keys, i); }
  WordRecord word(std::size_t i) const noexcept { return read_record<WordRecord>(words, i); }
  PriorityRecord entry(std::size_t i) const noexcept {
    return read_record<PriorityRecord>(priority, i);
  }
  // Offsets in key and word records point into pool; priority_text reads the separate priority
  // pool.
  std::string_view text(std::uint32_t offset, std::uint32_t length) const noexcept {
    return {pool + offset, length};
  }
  std::string_view key_text(std::size_t i) const noexcept {
    const KeyRecord k = key(i);
    return text(k.offset, k.length);
  }
  std::string_view priority_text(std::uint32_t offset, std::uint32_t length) const noexcept {
    return {priority_pool + offset, length};
  }
  // First key not less than `q`.
  std::size_t lower_bound(std::string_view q) const noexcept {
    // Compares with string_view's operator<, the same byte order that std::sort used on the keys
    // in rebuild, which is what makes the binary search valid.
    std::size_t lo = 0, hi = key_count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (key_text(mid) < q) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
};

SuggestionEngine::View SuggestionEngine::view() const noexcept {
  View v;
  // In an image, the sections follow one another in this order: key records, word records,
  // priority records, pool, priority pool. Their sizes come from the counts after the magic.
  if (!image_.empty()) {
    std::uint64_t counts[6];
    std::memcpy(counts, image_.data() + IMAGE_MAGIC.size(), sizeof counts);
    v.key_count = counts[1];
    v.word_count = counts[2];
    v.priority_count = counts[3];
    v.pool_size = counts[4];
    v.priority_pool_size = counts[5];
    const char* p = image_.data() + IMAGE_HEADER;
    v.keys = p;
    p += v.key_count * sizeof(KeyRecord);
    v.words = p;
    p += v.word_count * sizeof(WordRecord);
    v.priority = p;
    p += v.priority_count * sizeof(PriorityRecord);
    v.pool = p;
    p += v.pool_size;
    v.priority_pool = p;
    return v;
  }
  // Otherwise the view points at the owned arrays; these pointers hold only until the next
  // mutation.
  v.keys = reinterpret_cast<const char*>(keys_.data());
  v.key_count = keys_.size();
  v.words = reinterpret_cast<const char*>(word_records_.data());
  v.word_count = word_records_.size();
  v.pool = pool_.data();
  v.pool_size = pool_.size();
  v.priority = reinterpret_cast<const char*>(priority_entries_.data());
  v.priority_count = priority_entries_.size();
  v.priority_pool = priority_pool_.data();
  v.priority_pool_size = priority_pool_.size();
  return v;
}

// Copies text into 64 KiB blocks and returns a view of the copy. A text that does not fit the rest
// of the current block starts a new block of max(64 KiB, its size), and the rest of the old block
// goes unused. Views stay valid while the store lives, because blocks are never moved. Empty text
// is not stored.
std::string_view SuggestionEngine::TextStore::keep(std::string_view text) {
  constexpr std::size_t BLOCK = 64 * 1024;
  if (text.empty()) return {};
  if (blocks_.empty() || text.size() > capacity_ - used_) {
    const std::size_t size = std::max(BLOCK, text.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    used_ = 0;
    capacity_ = size;
  }
  char* const at = blocks_.back().get() + used_;
  std::memcpy(at, text.data(), text.size());
  used_ += text.size();
  return {at, text.size()};
}

SuggestionEngine::SuggestionEngine(std::size_t default_limit) : default_limit_(default_limit) {}

bool SuggestionEngine::add_word(std::string_view word) {
  // thaw comes first, so an engine backed by an image has a map to insert into.
  thaw();
  // A word already present adds nothing and returns false.
  if (words_.find(word) != words_.end()) return false;
  const std::string key = fold_key_bulk(word);
  const std::string_view kept = store_.keep(word);
  // The key shares the word's stored text when folding changed nothing, as with "apple"; "Apple"
  // stores both. The index is not touched here, so suggest does not see the word until the next
  // rebuild.
  words_.emplace(kept, key == word ? kept : store_.keep(key));
  return true;
}

bool SuggestionEngine::add_words(std::string_view text) {
  const std::vector<std::string_view> pieces = zvn_text::split_white_space(text);
  // Reserves for the case where every piece is new.
  words_.reserve(words_.size() + pieces.size());
  bool added = false;
  for (const std::string_view piece : pieces) {
    if (add_word(piece)) added = true;
  }
  return added;
}

void SuggestionEngine::load_text(std::string_view text) {
  // One rebuild for the whole text, and none when every word was already known.
  if (add_words(text)) rebuild();
}

void SuggestionEngine::add_priority(const std::vector<std::string_view>& tokens) {
  thaw();
  for (const std::string_view token : tokens) {
    const std::string_view word = zvn_text::trim(token);
    if (word.empty()) continue;
    // Each trimmed, non-empty token becomes a priority word and, if it is new, an ordinary word
    // too; a new word rebuilds the whole index at once.
    if (priority_.find(word) == priority_.end()) priority_.emplace(word);
    if (add_word(word)) rebuild();
  }
  // The priority layout is rebuilt at the end even when no token changed anything.
  rebuild_priority();
}

void SuggestionEngine::rebuild() {
  thaw();
  std::vector<std::pair<std::string_view, std::string_view>> pairs;  // (fold key, word)
  pairs.reserve(words_.size());
  // Pairs are (key, word), so sorting groups each key's words together, in byte order within the
  // key.
  for (const auto& [word, key] : words_) pairs.emplace_back(key, word);
  std::sort(pairs.begin(), pairs.end());

  pool_.clear();
  keys_.clear();
  word_records_.clear();
  keys_.reserve(pairs.size());
  word_records_.reserve(pairs.size());
  // Example: "Apple" and "apple" both fold to "apple". Sorted, ("apple", "Apple") comes first
  // because 'A' < 'a'. This gives one key record (offset 0, length 5, first_word 0, word_count 2)
  // and the pool "appleApple". "Apple" gets a word record at offset 5 and "apple" one at offset 0.
  for (std::size_t i = 0; i < pairs.size();) {
    const std::string_view key = pairs[i].first;
    KeyRecord k{u32(pool_.size()), u32(key.size()), u32(word_records_.size()), 0};
    pool_ += key;
    for (; i < pairs.size() && pairs[i].first == key; ++i) {
      const std::string_view word = pairs[i].second;
      // chars is the count of code points, which suggest uses to rank shorter words first.
      WordRecord w{k.offset, k.length, u32(zvn_text::char_count(word)), 0};
      if (word != key) {  // a word equal to its key shares the key's text
        w.offset = u32(pool_.size());
        w.length = u32(word.size());
        pool_ += word;
      }
      word_records_.push_back(w);
      ++k.word_count;
    }
    keys_.push_back(k);
  }
  // The size of the whole pool must fit as well, since from_image rejects any count above 32 bits.
  checked_u32(pool_.size());
  // The word records were just rebuilt with priority 0, so the flags have to be set again.
  rebuild_priority();
}

void SuggestionEngine::rebuild_priority() {
  thaw();
  std::vector<std::pair<std::string, std::string_view>> pairs;  // (fold key, word)
  pairs.reserve(priority_.size());
  for (const std::string& word : priority_) {
    const auto known = words_.find(word);
    // A priority word that is also an ordinary word reuses its stored key; one that is not in
    // words_ is folded here with fold_key.
    pairs.emplace_back(known != words_.end() ? std::string(known->second) : fold_key(word), word);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  priority_pool_.clear();
  priority_entries_.clear();
  priority_entries_.reserve(pairs.size());
  // Each entry's key and word are appended back to back in the priority pool, with no sharing.
  // Each carries its count of code points for the length filter and ranking of the fuzzy fallback.
  for (const auto& [key, word] : pairs) {
    PriorityRecord r{};
    r.key_offset = u32(priority_pool_.size());
    r.key_length = u32(key.size());
    priority_pool_ += key;
    r.word_offset = u32(priority_pool_.size());
    r.word_length = u32(word.size());
    priority_pool_ += word;
    r.key_chars = u32(zvn_text::char_count(key));
    r.word_chars = u32(zvn_text::char_count(word));
    priority_entries_.push_back(r);
  }
  checked_u32(priority_pool_.size());

  // The flags follow the word records of the last rebuild; a word added since then has no record
  // to flag.
  for (WordRecord& w : word_records_) {
    const std::string_view word(pool_.data() + w.offset, w.length);
    w.priority = !priority_.empty() && priority_.find(word) != priority_.end() ? 1 : 0;
  }
}

std::vector<std::string> SuggestionEngine::suggest(std::string_view prefix,
                                                   std::size_t limit) const {
  // The prefix is trimmed and folded like the keys, so "Ap" reaches the key "apple".
  const std::string q = fold_key(zvn_text::trim(prefix));
  if (q.empty()) return {};
  // A zero limit asks for the engine's default; a zero default yields nothing.
  if (limit == 0) limit = default_limit_;
  if (limit == 0) return {};
  const View v = view();

  // Prefix matches: the run of keys, from the first not less than q, that
  // begin with q.
  struct Match {
    std::uint32_t rank;  // 0 for a priority word
    std::uint32_t chars;
    std::string_view word;
    auto order() const noexcept { return std::tie(rank, chars, word); }
  };
  std::vector<Match> matches;
  if (v.key_count != 0 && v.word_count != 0) {
    for (std::size_t i = v.lower_bound(q); i < v.key_count; ++i) {
      const KeyRecord k = v.key(i);
      // Keys are sorted, so the first key that does not start with q ends the run.
      if (!v.text(k.offset, k.length).starts_with(q)) break;
      for (std::size_t j = k.first_word; j < std::size_t{k.first_word} + k.word_count; ++j) {
        const WordRecord w = v.word(j);
        // Rank puts priority words first, and ties go to fewer code points, then byte order.
        // Example: for "ap", with priority word "apple" and ordinary words "apt" and "Apple", the
        // order is apple, apt, Apple.
        matches.push_back({w.priority ? 0u : 1u, w.chars, v.text(w.offset, w.length)});
      }
    }
  }
  if (!matches.empty()) {
    const auto before = [](const Match& a, const Match& b) { return a.order() < b.order(); };
    // Words under distinct keys differ and words under one key are distinct,
    // so the best `limit` matches need no deduplication beyond neighbours.
    const std::size_t keep = std::min(limit, matches.size());
    // partial_sort orders only the first keep matches; the rest are dropped by the resize.
    std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(keep),
                      matches.end(), before);
    matches.resize(keep);
    std::vector<std::string> out;
    out.reserve(keep);
    for (const Match& m : matches) {
      if (out.empty() || out.back() != m.word) out.emplace_back(m.word);
    }
    return out;
  }

  // Fuzzy fallback among the priority words.
  const std::u32string query = zvn_text::decode_utf8(q);
  const std::size_t n = query.size();
  // Fuzzy matching needs at least 4 code points in the folded query. A query of 4 to 6 allows one
  // edit, and a longer one allows two.
  if (n < 4) return {};
  const std::size_t bound = n <= 6 ? 1 : 2;
  struct Candidate {
    std::size_t distance;
    std::uint32_t first_differs;
    std::uint32_t chars;
    std::string_view word;
    auto order() const noexcept { return std::tie(distance, first_differs, chars, word); }
  };
  std::vector<Candidate> candidates;
  std::vector<std::size_t> rows;
  std::u32string key;
  for (std::size_t i = 0; i < v.priority_count; ++i) {
    const PriorityRecord e = v.entry(i);
    const std::size_t f_chars = e.key_chars;
    // A key whose length differs from the query's by more than the bound cannot be within it, so
    // it is skipped before any distance is computed.
    if ((f_chars > n ? f_chars - n : n - f_chars) > bound) continue;
    key = zvn_text::decode_utf8(v.priority_text(e.key_offset, e.key_length));
    const std::size_t d = osa_distance(query, key, rows);
    // Distance 0 is excluded; only 1 up to the bound counts.
    if (d < 1 || d > bound) continue;
    // Candidates that keep the query's first character rank ahead of the others at the same
    // distance.
    const bool same_first = !key.empty() && key.front() == query.front();
    candidates.push_back({d, same_first ? 0u : 1u, e.word_chars,
                          v.priority_text(e.word_offset, e.word_length)});
  }
  if (candidates.empty()) return {};
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.order() < b.order(); });
  // Only candidates at the best distance are returned. Example: the query "helo" (bound 1) with
  // priority keys "help" and "hello", both at distance 1 and with the same first letter, gives
  // "help" (4 code points) before "hello".
  const std::size_t best = candidates.front().distance;
  std::vector<std::string> out;
  const Candidate* previous = nullptr;
  for (const Candidate& c : candidates) {
    // A word equal to the one before it is skipped, even before the distance check, so each word
    // appears once.
    const bool repeated = previous != nullptr && previous->word == c.word;
    previous = &c;
    if (repeated) continue;
    if (c.distance != best) break;
    if (out.size() == limit) break;
    out.emplace_back(c.word);
  }
  return out;
}

bool SuggestionEngine::contains(std::string_view word) const {
  if (image_.empty()) return words_.find(word) != words_.end();
  // An engine backed by an image has no map, so the word is looked for among the words under its
  // fold key.
  for (const std::string_view known : words_under(fold_key(word))) {
    if (known == word) return true;
  }
  return false;
}

bool SuggestionEngine::is_priority(std::string_view word) const {
  if (image_.empty()) return priority_.find(word) != priority_.end();
  // From an image, priority words are found by a linear scan of the entries.
  const View v = view();
  for (std::size_t i = 0; i < v.priority_count; ++i) {
    const PriorityRecord e = v.entry(i);
    if (v.priority_text(e.word_offset, e.word_length) == word) return true;
  }
  return false;
}

std::size_t SuggestionEngine::word_count() const noexcept {
  return image_.empty() ? words_.size() : view().word_count;
}

// The views point into the pool or the image and hold only until the engine next changes.
std::vector<std::string_view> SuggestionEngine::keys() const {
  const View v = view();
  std::vector<std::string_view> out;
  out.reserve(v.key_count);
  for (std::size_t i = 0; i < v.key_count; ++i) out.push_back(v.key_text(i));
  return out;
}

std::vector<std::string_view> SuggestionEngine::words_under(std::string_view key) const {
  const View v = view();
  std::vector<std::string_view> out;
  const std::size_t i = v.lower_bound(key);
  // lower_bound finds where the key would be; anything other than an exact key gives an empty
  // list.
  if (i == v.key_count || v.key_text(i) != key) return out;
  const KeyRecord k = v.key(i);
  for (std::size_t j = k.first_word; j < std::size_t{k.first_word} + k.word_count; ++j) {
    const WordRecord w = v.word(j);
    out.push_back(v.text(w.offset, w.length));
  }
  return out;
}

std::vector<std::pair<std::string_view, std::string_view>> SuggestionEngine::priority_entries()
    const {
  const View v = view();
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(v.priority_count);
  for (std::size_t i = 0; i < v.priority_count; ++i) {
    const PriorityRecord e = v.entry(i);
    out.emplace_back(v.priority_text(e.key_offset, e.key_length),
                     v.priority_text(e.word_offset, e.word_length));
  }
  return out;
}

std::string SuggestionEngine::image() const {
  const View v = view();
  // Writes the magic, then the six counts as raw 64-bit numbers, then each section as raw bytes in
  // the order view reads them back.
  std::string out(IMAGE_MAGIC);
  const std::uint64_t counts[6] = {default_limit_, v.key_count,  v.word_count,
                                   v.priority_count, v.pool_size, v.priority_pool_size};
  out.append(reinterpret_cast<const char*>(counts), sizeof counts);
  out.append(v.keys, v.key_count * sizeof(KeyRecord));
  out.append(v.words, v.word_count * sizeof(WordRecord));
  out.append(v.priority, v.priority_count * sizeof(PriorityRecord));
  out.append(v.pool, v.pool_size);
  out.append(v.priority_pool, v.priority_pool_size);
  return out;
}

SuggestionEngine SuggestionEngine::from_image(std::string_view image) {
  const auto fail = [] { throw zvn_text::InternalFault("malformed suggestion index image"); };
  // Checks length and magic, then that each count fits 32 bits, which keeps the size sum below
  // 64-bit overflow, then that the sections add up to exactly the image size.
  if (image.size() < IMAGE_HEADER || !image.starts_with(IMAGE_MAGIC)) fail();
  std::uint64_t counts[6];
  std::memcpy(counts, image.data() + IMAGE_MAGIC.size(), sizeof counts);
  for (const std::uint64_t c : counts) {
    if (c > std::numeric_limits<std::uint32_t>::max()) fail();
  }
  const std::uint64_t expected = IMAGE_HEADER + counts[1] * sizeof(KeyRecord) +
                                 counts[2] * sizeof(WordRecord) +
                                 counts[3] * sizeof(PriorityRecord) + counts[4] + counts[5];
  if (expected != image.size()) fail();
  // counts[0] becomes the engine's default limit.
  SuggestionEngine engine(static_cast<std::size_t>(counts[0]));
  engine.image_ = image;

  // Every record must stay inside its pool and every key's words inside the
  // word records, so that a query never reads outside the image.
  const View v = engine.view();
  // Written as length <= size - offset so that offset + length cannot overflow. Example: offset
  // 10, length 5 and size 12 give 5 > 2, so it fails.
  const auto inside = [](std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
  };
  for (std::size_t i = 0; i < v.key_count; ++i) {
    const KeyRecord k = v.key(i);
    if (!inside(k.offset, k.length, v.pool_size) ||
        !inside(k.first_word, k.word_count, v.word_count)) {
      fail();
    }
  }
  for (std::size_t i = 0; i < v.word_count; ++i) {
    const WordRecord w = v.word(i);
    if (!inside(w.offset, w.length, v.pool_size)) fail();
  }
  for (std::size_t i = 0; i < v.priority_count; ++i) {
    const PriorityRecord e = v.entry(i);
    if (!inside(e.key_offset, e.key_length, v.priority_pool_size) ||
        !inside(e.word_offset, e.word_length, v.priority_pool_size)) {
      fail();
    }
  }
  return engine;
}

void SuggestionEngine::thaw() {
  if (image_.empty()) return;
  // Copies everything out of the image into owned containers, rebuilding the word-to-key map from
  // the key and word records.
  const View v = view();
  TextStore store;
  std::unordered_map<std::string_view, std::string_view, Hash, std::equal_to<>> words;
  words.reserve(v.word_count);
  for (std::size_t i = 0; i < v.key_count; ++i) {
    const KeyRecord k = v.key(i);
    const std::string_view key = store.keep(v.text(k.offset, k.length));
    for (std::size_t j = k.first_word; j < std::size_t{k.first_word} + k.word_count; ++j) {
      const WordRecord w = v.word(j);
      const std::string_view word = v.text(w.offset, w.length);
      // As in add_word, a word equal to its key shares the key's stored text.
      words.emplace(word == key ? key : store.keep(word), key);
    }
  }
  TextSet priority;
  for (std::size_t i = 0; i < v.priority_count; ++i) {
    const PriorityRecord e = v.entry(i);
    priority.emplace(v.priority_text(e.word_offset, e.word_length));
  }
  std::string pool(v.pool, v.pool_size);
  std::vector<KeyRecord> keys(v.key_count);
  for (std::size_t i = 0; i < v.key_count; ++i) keys[i] = v.key(i);
  std::vector<WordRecord> word_records(v.word_count);
  for (std::size_t i = 0; i < v.word_count; ++i) word_records[i] = v.word(i);
  std::string priority_pool(v.priority_pool, v.priority_pool_size);
  std::vector<PriorityRecord> entries(v.priority_count);
  for (std::size_t i = 0; i < v.priority_count; ++i) entries[i] = v.entry(i);

  // Every copy is made into locals before any member is replaced, so an exception while copying
  // leaves the engine still reading its image.
  store_ = std::move(store);
  words_ = std::move(words);
  priority_ = std::move(priority);
  pool_ = std::move(pool);
  keys_ = std::move(keys);
  word_records_ = std::move(word_records);
  priority_pool_ = std::move(priority_pool);
  priority_entries_ = std::move(entries);
  // An empty image_ switches view, contains, is_priority and word_count over to the owned
  // containers.
  image_ = {};
}

}  // namespace zvn_suggest
