// A long realistic text to type, generated from the built-in word lists:
// frequent words and syllables with capitals, punctuation, numbers, line
// breaks and a few loanwords, together with the keys that type it under one
// input method. Shared by the session's replay tests and the benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"
#include "test_support.h"
#include "text.h"
#include "transform.h"

namespace zvn_test_support {

using zvn_engine::session::Key;
using zvn_engine::session::KeyEvent;

inline std::vector<std::string> words_in(const std::string& path) {
  const std::string text = read_file(path);
  std::vector<std::string> out;
  for (const std::string_view w : zvn_text::split_white_space(text)) out.emplace_back(w);
  return out;
}

// The intended text and the key events that type it.
struct Typing {
  std::u32string text;
  std::vector<KeyEvent> keys;
};

inline KeyEvent key_event(char32_t c) { return KeyEvent{Key::character(c), {}}; }

// Keys of a word under the method, when typing them composes the word back
// exactly (a few words, and most loanwords, cannot be typed so).
inline std::optional<std::u32string> keys_for(const std::string& word,
                                               const zvn_core::rules::InputMethodSpec& method) {
  const std::optional<std::string> raw = zvn_core::transform::to_raw(word, method);
  if (!raw) return std::nullopt;
  std::u32string keys = zvn_text::decode_utf8(*raw);
  if (zvn_core::transform::transform(keys, method, {}, true).text != word) return std::nullopt;
  return keys;
}

// `data_dir` holds frequent_vi.txt and vietnamese_syllables.txt.
inline Typing typing_text(const std::string& data_dir, const zvn_core::rules::InputMethodSpec& method,
                          std::size_t word_count, std::uint32_t seed) {
  static constexpr std::string_view LOANWORDS[] = {"email", "file", "data",  "online", "video", "web",
                                                   "blog",  "code", "test",  "class",  "back",  "internet"};
  const std::vector<std::string> frequent = words_in(data_dir + "/frequent_vi.txt");
  const std::vector<std::string> syllables = words_in(data_dir + "/vietnamese_syllables.txt");
  std::mt19937 rng(seed);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Punctuation that is no key of the method, so that it ends the word.
  const bool viqr = &method == &zvn_core::rules::VIQR;
  const std::string_view sentence_ends = viqr ? "!" : ".?!";
  const std::string_view inner = viqr ? ",;" : ",;:";

  Typing t;
  const auto put_char = [&](char32_t c) {
    t.text.push_back(c);
    t.keys.push_back(key_event(c));
  };
  std::size_t in_sentence = 0;
  std::size_t typed = 0;
  while (typed < word_count) {
    std::string word;
    const std::size_t kind = pick(100);
    if (kind < 55) {
      word = frequent[pick(frequent.size())];
    } else if (kind < 90) {
      word = syllables[pick(syllables.size())];
    } else if (kind < 96) {
      word = std::string(LOANWORDS[pick(std::size(LOANWORDS))]);
    } else {
      // A number stands alone: a digit never starts a word.
      for (const char c : std::to_string(pick(3000))) put_char(static_cast<char32_t>(c));
      put_char(U' ');
      continue;
    }
    if (in_sentence == 0 || pick(40) == 0) {
      const bool all = in_sentence != 0;
      std::size_t pos = 0;
      const char32_t first = zvn_text::next_char(word, pos);
      word = all ? zvn_text::to_upper(word) : zvn_text::encode_utf8(zvn_text::upper_one(first)) + word.substr(pos);
    }
    const std::optional<std::u32string> keys = keys_for(word, method);
    if (!keys) continue;
    t.text += zvn_text::decode_utf8(word);
    for (const char32_t k : *keys) t.keys.push_back(key_event(k));
    ++typed;
    ++in_sentence;
    if (in_sentence > 4 && pick(8) == 0) {
      put_char(static_cast<char32_t>(sentence_ends[pick(sentence_ends.size())]));
      in_sentence = 0;
      if (pick(5) == 0) {
        t.text.push_back(U'\n');
        t.keys.push_back(KeyEvent{Key::named(Key::Enter), {}});
        continue;
      }
    } else if (pick(10) == 0) {
      put_char(static_cast<char32_t>(inner[pick(inner.size())]));
    }
    put_char(U' ');
  }
  return t;
}

}  // namespace zvn_test_support
