// zvn_suggest: word suggestion. It owns the fold key (a word without
// diacritics, in lower case), the SuggestionEngine that completes a typed
// prefix from its words (priority words first, a fuzzy fallback among the
// priority words when nothing completes it) and the process-wide default
// engine built from the built-in word lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zvn_suggest {

// remove_diacritics(word) in full Unicode lower case. Words and prefixes are
// compared by it, so "Viet", "viet" and "VIỆT" all find "việt".
std::string fold_key(std::string_view word);

class SuggestionEngine {
 public:
  // An empty engine; `suggest` with limit 0 gives at most `default_limit` words.
  explicit SuggestionEngine(std::size_t default_limit);
  // Words are held as views into the engine's own text store: an engine
  // moves but does not copy.
  SuggestionEngine(SuggestionEngine&&) noexcept = default;
  SuggestionEngine& operator=(SuggestionEngine&&) noexcept = default;
  SuggestionEngine(const SuggestionEngine&) = delete;
  SuggestionEngine& operator=(const SuggestionEngine&) = delete;

  // Adds every White_Space-separated piece of `text` to the words, unchanged;
  // rebuilds the index once when at least one piece was new.
  void load_text(std::string_view text);
  // Trims each token; a non-empty one becomes a priority word (and a word,
  // rebuilding at once when it is new). Ends with rebuild_priority.
  void add_priority(const std::vector<std::string_view>& tokens);
  // Adds one word without rebuilding; true when it was new. The caller runs
  // `rebuild` before the next `suggest`.
  bool add_word(std::string_view word);
  // Like load_text without the rebuild; true when a piece was new.
  bool add_words(std::string_view text);

  // Recomputes the index, the sorted keys and the priority entries.
  void rebuild();
  // Recomputes the priority entries (and which indexed words are priority words).
  void rebuild_priority();

  // At most `limit` words (at most the default limit when `limit` is 0) that
  // complete `prefix`, or its nearest priority words when none does.
  std::vector<std::string> suggest(std::string_view prefix, std::size_t limit) const;

  std::size_t default_limit() const noexcept { return default_limit_; }
  // Exact (case- and diacritics-sensitive) membership.
  bool contains(std::string_view word) const;
  bool is_priority(std::string_view word) const;
  std::size_t word_count() const noexcept;

  // The index as it stands after the last rebuild, for inspection.
  std::vector<std::string_view> keys() const;
  // The words under one fold key, ascending; empty when the key is unknown.
  std::vector<std::string_view> words_under(std::string_view key) const;
  // (fold key, word) pairs, ascending.
  std::vector<std::pair<std::string_view, std::string_view>> priority_entries() const;

  // The whole engine as a self-contained byte image, and back. The image is
  // what the build embeds for the default engine, so that a run answers
  // from it in place, without folding or sorting anything at start-up.
  // `from_image` keeps a view of `image`, which must outlive the engine;
  // a malformed image throws zvn_text::InternalFault.
  std::string image() const;
  static SuggestionEngine from_image(std::string_view image);

  // Index records. Texts are (offset, length) pairs into a text pool.
  struct KeyRecord {
    std::uint32_t offset, length;  // the fold key
    std::uint32_t first_word;      // its words: word records [first_word, first_word + word_count)
    std::uint32_t word_count;
  };
  struct WordRecord {
    std::uint32_t offset, length;
    std::uint32_t chars;     // number of characters
    std::uint32_t priority;  // 1 when a priority word
  };
  struct PriorityRecord {
    std::uint32_t key_offset, key_length;  // the fold key
    std::uint32_t word_offset, word_length;
    std::uint32_t key_chars, word_chars;
  };

 private:
  struct View;
  View view() const noexcept;
  // Makes an engine that answers from an image modifiable.
  void thaw();

  // Not noexcept on purpose: that makes the standard hash tables keep each
  // element's hash, which spares rehashing texts on every lookup.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>{}(s);
    }
  };
  using TextSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

  // Append-only storage for the words and their fold keys: one allocation
  // per block rather than per text.
  class TextStore {
   public:
    std::string_view keep(std::string_view text);

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, capacity_ = 0;
  };

  std::size_t default_limit_;
  // Every known word with its fold key (views into store_), and the
  // priority words.
  TextStore store_;
  std::unordered_map<std::string_view, std::string_view, Hash, std::equal_to<>> words_;
  TextSet priority_;
  // The index: keys ascending, each with its words ascending.
  std::string pool_;
  std::vector<KeyRecord> keys_;
  std::vector<WordRecord> word_records_;
  std::string priority_pool_;
  std::vector<PriorityRecord> priority_entries_;
  // Set for an engine that answers from an image in place (words_ and
  // priority_ are then empty until thaw).
  std::string_view image_;
};

}  // namespace zvn_suggest
