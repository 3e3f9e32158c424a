/*
 * Turns a sequence of typed keys into the Vietnamese word it spells under one input method's key
 * tables, and maps a word back to keys. step feeds one key into a ComposerState (letters, tone and
 * undo flags), trying in turn quick Telex pairs, tone keys, the remove key, mark rules, bracket
 * keys and standalone keys, and otherwise appends the key as a literal letter. result then renders
 * the letters with the tone on one vowel, checks the syllable, and may replace the text with the
 * raw keys when spell checking rejects it. transform replays all keys from an empty state, while
 * Composer keeps the state after each pushed key so that pop only drops the last one. to_raw and
 * rebuild go the other way and confirm by a forward transform that the keys give the word back.
 */
#include "transform.h"

#include <algorithm>

#include "text.h"

namespace zvn_core::transform {

namespace {

using rules::LetterKey;
using rules::MarkRule;
using rules::MarkTarget;
using rules::ToneKey;
using vi_syllable::Syllable;

inline bool is_vowel_base(char32_t base) noexcept { return vi_syllable::is_vowel_letter(base); }

// A short UTF-8 word held inline: the toneless form of at most 32 letters.
struct Word {
  // Four bytes per letter covers the longest UTF-8 encoding of each of MAX_LETTERS characters.
  std::array<char, MAX_LETTERS * 4> buf{};
  std::size_t len = 0;

  void push(char32_t c) noexcept { len += zvn_text::encode_utf8(c, buf.data() + len); }
  std::string_view view() const noexcept { return {buf.data(), len}; }
  bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
};

// Composes each displayed letter with its mark but with tone 0 and in lower case, giving the form
// the syllable checks parse.
Word toneless_word(const Display& d) noexcept {
  Word w;
  for (const DisplayEntry& e : d) w.push(vi_syllable::compose_char(e.base, e.mark, 0, false));
  return w;
}

// Goes through display, so the horn spreading from u to o and the auto-horn rule also hold in the
// checked form.
Word toneless_word(const Letters& letters) { return toneless_word(display(letters)); }

// Reserves one byte per key, which is enough when every key is ASCII.
std::string to_utf8(std::u32string_view keys) {
  std::string out;
  out.reserve(keys.size());
  for (char32_t k : keys) zvn_text::append_utf8(out, k);
  return out;
}

// Onsets after which the u of a u-o pair drops its horn at the word end
// (thuơ, huơ, khuơ, quơ): the pair there is read as uơ.
bool auto_horn_onset(std::string_view onset) noexcept {
  // An empty onset also qualifies, so a word that begins with the pair is treated the same way.
  return onset.empty() || onset == "c" || onset == "h" || onset == "k" || onset == "kh" ||
         onset == "qu" || onset == "th";
}

// The two letters of a quick Telex pair, or nothing.
std::optional<std::pair<char32_t, char32_t>> quick_pair(char32_t c) noexcept {
  // Used only when the same letter is pressed twice as the whole word, e.g. n then n gives ng.
  switch (c) {
    case U'c': return std::pair{U'c', U'h'};
    case U'g': return std::pair{U'g', U'i'};
    case U'k': return std::pair{U'k', U'h'};
    case U'n': return std::pair{U'n', U'g'};
    case U'p': return std::pair{U'p', U'h'};
    case U'q': return std::pair{U'q', U'u'};
    case U't': return std::pair{U't', U'h'};
    default: return std::nullopt;
  }
}

// A mark candidate: one letter, or the two letters of a u-o pair.
struct MarkCandidate {
  // count is 1 or 2; only the first count entries of pos and mark are meaningful, and == compares
  // just those.
  std::uint8_t count = 0;
  std::array<std::uint8_t, 2> pos{};
  std::array<Mark, 2> mark{};

  friend bool operator==(const MarkCandidate& a, const MarkCandidate& b) noexcept {
    if (a.count != b.count) return false;
    for (std::uint8_t k = 0; k < a.count; ++k) {
      if (a.pos[k] != b.pos[k] || a.mark[k] != b.mark[k]) return false;
    }
    return true;
  }
};

// A one-letter candidate; the unused second slots stay zero.
MarkCandidate single(std::size_t i, Mark m) noexcept {
  MarkCandidate c;
  c.count = 1;
  c.pos[0] = static_cast<std::uint8_t>(i);
  c.mark[0] = m;
  return c;
}

// Every rule has at most three targets, each giving at most one candidate
// per letter, plus the pairs.
using Candidates = FixedVec<MarkCandidate, 4 * MAX_LETTERS>;

// The mark key `c` under `rule`. Returns true when the key is finished,
// false when it goes on as a bracket, standalone or literal key.
bool apply_mark_rule(ComposerState& st, const MarkRule& rule, char32_t key, char32_t c,
                     const TransformOptions& opt, std::size_t s, std::size_t e,
                     bool auto_onset) {
  // s and e bound the vowel cluster of the word before this key, and auto_onset says whether its
  // onset lets a final u-o pair show a plain u. Candidates are collected per target, those already
  // in place are set apart, the others are tried in order, and a key that changes nothing falls
  // back to undoing the mark already applied.
  Letters& L = st.letters;
  const std::size_t n = L.size();

  Candidates pairs;
  Candidates singles;
  for (const MarkTarget& target : rule.targets) {
    if (target.mark == Mark::Stroke) {
      // A stroke goes on a leading d when the word has a vowel cluster, otherwise on a final d:
      // for the keys d, i, d the third key sees L = [d, i] with s = 1, e = 2 and strokes position
      // 0, giving đi.
      if (n == 0) continue;
      if (s < e && L[0].base == U'd') {
        singles.push_back(single(0, Mark::Stroke));
      } else if (L[n - 1].base == U'd') {
        singles.push_back(single(n - 1, Mark::Stroke));
      }
    } else if (target.pair) {
      // Each adjacent u, o inside the cluster gives one candidate that puts the horn on both
      // letters.
      for (std::size_t i = s; i + 1 < e; ++i) {
        if (L[i].base == U'u' && L[i + 1].base == U'o') {
          MarkCandidate p;
          p.count = 2;
          p.pos = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1)};
          p.mark = {Mark::Horn, Mark::Horn};
          pairs.push_back(p);
        }
      }
    } else {
      // Each cluster letter named by the target gives its own candidate, so VNI's 6 over a cluster
      // a, o yields two.
      for (std::size_t i = s; i < e; ++i) {
        if (target.letters.find(L[i].base) != std::u32string_view::npos) {
          singles.push_back(single(i, target.mark));
        }
      }
    }
  }

  // Highest position first; equal positions keep their target order
  // (an insertion sort is stable and needs no buffer).
  for (std::size_t i = 1; i < singles.size(); ++i) {
    // Example: candidates at positions 1 and 2 are reordered to 2, 1, so the later letter of the
    // cluster is tried first.
    const MarkCandidate v = singles[i];
    std::size_t j = i;
    while (j > 0 && singles[j - 1].pos[0] < v.pos[0]) {
      singles[j] = singles[j - 1];
      --j;
    }
    singles[j] = v;
  }

  Candidates applied;
  Candidates pending;
  {
    Candidates taken;
    auto take = [&](const MarkCandidate& cand) {
      // A candidate already seen is skipped; pairs are taken before singles, so a u-o pair is
      // tried before its letters alone.
      if (taken.contains(cand)) return;
      taken.push_back(cand);
      // A candidate whose letters already carry its marks counts as applied; any other one would
      // change the word and is pending.
      bool is_applied = true;
      for (std::uint8_t k = 0; k < cand.count; ++k) {
        if (L[cand.pos[k]].mark != cand.mark[k]) is_applied = false;
      }
      (is_applied ? applied : pending).push_back(cand);
    };
    for (const MarkCandidate& cand : pairs) take(cand);
    for (const MarkCandidate& cand : singles) take(cand);
  }

  // Pending candidates are tried in order; the first that is a recorded stroke, runs with spell
  // check off, or leaves the syllable not Invalid is kept and ends the key. A rejected one is
  // rolled back from the saved marks and auto_horn flags.
  for (const MarkCandidate& cand : pending) {
    std::array<Mark, 2> saved_mark{};
    std::array<bool, 2> saved_horn{};
    for (std::uint8_t k = 0; k < cand.count; ++k) {
      saved_mark[k] = L[cand.pos[k]].mark;
      saved_horn[k] = L[cand.pos[k]].auto_horn;
    }
    bool by_stroke = false;
    for (std::uint8_t k = 0; k < cand.count; ++k) {
      const std::size_t i = cand.pos[k];
      const Mark m = cand.mark[k];
      Letter& letter = L[i];
      // When the u of a pair gains its horn here, auto_horn records whether display may later drop
      // it at the word end.
      if (cand.count == 2 && letter.base == U'u' && letter.mark != m) letter.auto_horn = auto_onset;
      letter.mark = m;
      // Only the first stroke of a word is recorded: at position 0 only when no vowel letter
      // follows it, elsewhere only when the letter just before it is not a vowel. A recorded
      // stroke skips the spell check, and result uses stroke_pos to decide whether to restore.
      if (m == Mark::Stroke && !st.stroke_applied) {
        bool record = false;
        if (i == 0) {
          record = std::none_of(L.begin() + 1, L.end(),
                                [](const Letter& x) { return is_vowel_base(x.base); });
        } else {
          record = !is_vowel_base(L[i - 1].base);
        }
        if (record) {
          st.stroke_applied = true;
          st.stroke_pos = i;
          by_stroke = true;
        }
      }
    }
    if (by_stroke || !opt.spell_check ||
        vi_syllable::check_with(toneless_word(L).view(), st.tone, opt.allow_coda_k) !=
            SyllableStatus::Invalid) {
      st.modified = true;
      return true;
    }
    for (std::uint8_t k = 0; k < cand.count; ++k) {
      L[cand.pos[k]].mark = saved_mark[k];
      L[cand.pos[k]].auto_horn = saved_horn[k];
    }
  }

  // Nothing changed and nothing was already in place: the key is not a mark here and falls through
  // to the later key kinds.
  if (applied.empty()) return false;

  // The key repeats a mark already on the word and undoes it; pairs come first, so a pair wins
  // over a single letter.
  const MarkCandidate& a = applied[0];
  // A final pair whose u was auto-horned shows as uơ, so the same key puts the horn back on the u
  // instead of undoing.
  if (a.count == 2 && L[a.pos[0]].auto_horn && a.pos[1] == n - 1) {
    L[a.pos[0]].auto_horn = false;  // the word now shows ươ
    return true;
  }
  // The key is disabled for the rest of the word so later presses stay literal; undone_key lets
  // result spot repeated presses.
  st.undo_happened = true;
  st.undone_key = c;
  if (!st.disabled_keys.contains(c)) st.disabled_keys.push_back(c);
  if (a.count == 1 && L[a.pos[0]].standalone) {
    // An inserted letter turns back into the key that inserted it.
    const std::size_t i = a.pos[0];
    // Example: Telex w inserts ư as a standalone letter, and a second w finds that horn applied
    // and turns it into w, so w, w gives w.
    Letter& letter = L[i];
    letter.base = c;
    letter.standalone = false;
    letter.auto_horn = false;
    letter.mark = Mark::None;
    st.literal_mode = true;
    // The key is appended as well only when the replaced letter is not the last one.
    if (i + 1 != n) L.push_back(Letter::literal(key));
    return true;
  }
  // Example: Telex a, a gives â, and a third a clears the circumflex and appends a, giving aa.
  for (std::uint8_t k = 0; k < a.count; ++k) L[a.pos[k]].mark = Mark::None;
  L.push_back(Letter::literal(key));
  return true;
}

}  // namespace

// Letters are stored in lower case; upper records whether lower_one changed the key, so a key it
// leaves unchanged is never upper.
Letter Letter::literal(char32_t key) noexcept {
  Letter l;
  l.base = zvn_text::lower_one(key);
  l.upper = l.base != key;
  return l;
}

// A horn on u spreads to a following plain o, so a horn typed on the u shows as ươ; a final pair
// whose u is flagged auto_horn then drops the u's horn, showing uơ.
Display display(const Letters& letters) {
  Display d;
  for (const Letter& l : letters) d.push_back(DisplayEntry{l.base, l.mark, l.upper});
  const std::size_t n = d.size();
  for (std::size_t j = 1; j < n; ++j) {
    if (d[j - 1].base == U'u' && d[j - 1].mark == Mark::Horn && d[j].base == U'o' &&
        d[j].mark == Mark::None) {
      d[j].mark = Mark::Horn;
    }
  }
  if (n >= 2 && d[n - 2].base == U'u' && d[n - 2].mark == Mark::Horn && d[n - 1].base == U'o' &&
      d[n - 1].mark == Mark::Horn && letters[n - 2].auto_horn) {
    d[n - 2].mark = Mark::None;
  }
  return d;
}

std::string toneless_lower(const Letters& letters) {
  return std::string(toneless_word(letters).view());
}

// The start and end letter indexes of the vowel cluster in the toneless word.
std::pair<std::size_t, std::size_t> cluster_span(const Letters& letters) {
  const Word w = toneless_word(letters);
  const Syllable syl = vi_syllable::parse(w.view());
  return {syl.onset_chars, Syllable::cluster_end(syl)};
}

SyllableStatus status(const Letters& letters, std::uint8_t tone, bool allow_coda_k) {
  return vi_syllable::check_with(toneless_word(letters).view(), tone, allow_coda_k);
}

void step(ComposerState& st, char32_t key, const InputMethodSpec& method,
          const TransformOptions& opt) {
  // Keys are matched in lower case; the original key is kept only to set a letter's case.
  const char32_t c = zvn_text::lower_one(key);
  const std::optional<char32_t> prev = st.prev_key;
  st.prev_key = c;
  Letters& L = st.letters;

  // After an undo into literal mode, or for a key disabled by an earlier undo, every key is typed
  // as is.
  if (st.literal_mode || st.disabled_keys.contains(c)) {
    L.push_back(Letter::literal(key));
    return;
  }

  // The word as it stands before this key.
  const Word before = toneless_word(L);
  const Syllable syl = vi_syllable::parse(before.view());
  const std::size_t s = syl.onset_chars;
  const std::size_t e = Syllable::cluster_end(syl);
  // A word that is just q, u also counts as having a vowel, so a tone or remove key there acts
  // instead of falling through.
  const bool has_vowel = s < e || (L.size() == 2 && L[0].base == U'q' && L[1].base == U'u');

  // The second letter is upper only when this key is upper too: N, n gives Ng, N, N gives NG, and
  // n, N gives ng.
  if (opt.quick_telex && L.size() == 1 && !st.modified && L[0].base == c &&
      L[0].mark == Mark::None) {
    if (const auto pair = quick_pair(c)) {
      const bool was_upper = L[0].upper;
      L.clear();
      Letter first;
      first.base = pair->first;
      first.upper = was_upper;
      Letter second;
      second.base = pair->second;
      second.upper = was_upper && key != c;
      L.push_back(first);
      L.push_back(second);
      st.modified = true;
      return;
    }
  }

  const ToneKey* tone_key = nullptr;
  for (const ToneKey& t : method.tones) {
    if (t.key == c) {
      tone_key = &t;
      break;
    }
  }
  // A new tone is kept only if spell check finds it allowed and the word with it not Invalid; a
  // rejected tone key is typed as a letter.
  if (tone_key != nullptr && has_vowel) {
    const std::uint8_t t = tone_key->tone;
    if (t != st.tone) {
      if (opt.spell_check &&
          (!vi_syllable::tone_allowed_with(before.view(), t, opt.allow_coda_k) ||
           vi_syllable::check_with(before.view(), t, opt.allow_coda_k) ==
               SyllableStatus::Invalid)) {
        L.push_back(Letter::literal(key));
        return;
      }
      st.tone = t;
      st.modified = true;
      return;
    }
    if (prev == c) {
      // The tone key typed twice in a row: drop the tone, keep the key.
      st.tone = 0;
      st.undo_happened = true;
      st.literal_mode = true;
      st.undone_key = c;
      L.push_back(Letter::literal(key));
      return;
    }
    return;  // the word already has this tone
  }

  // With a tone, the remove key clears it; without one, a press on a modified word clears
  // circumflex, breve and horn but keeps strokes. With no vowel, or on an unmodified toneless
  // word, the key falls through.
  if (tone_key == nullptr && c == method.remove_key && has_vowel) {
    if (st.tone != 0) {
      st.tone = 0;
      return;
    }
    if (st.modified) {
      for (Letter& l : L) {
        if (l.mark == Mark::Circumflex || l.mark == Mark::Breve || l.mark == Mark::Horn) {
          l.mark = Mark::None;
        }
      }
      return;
    }
  }

  // Only the first rule with this key is tried; if it does not finish the key, bracket, standalone
  // and literal handling follow.
  for (const MarkRule& rule : method.marks) {
    if (rule.key == c) {
      if (apply_mark_rule(st, rule, key, c, opt, s, e, auto_horn_onset(syl.onset))) return;
      break;
    }
  }

  if (opt.bracket_keys) {
    for (const LetterKey& entry : method.brackets) {
      // Bracket keys are compared before lowering, as in insert_for.
      if (entry.key == key) {
        Letter l;
        l.base = entry.letter;
        l.standalone = true;
        l.mark = entry.mark;
        L.push_back(l);
        st.modified = true;
        return;
      }
    }
  }

  if (opt.w_as_u) {
    for (const LetterKey& entry : method.standalone) {
      if (entry.key != c) continue;
      Letter l;
      l.base = entry.letter;
      l.upper = key != c;
      l.standalone = true;
      l.mark = entry.mark;
      bool take = true;
      // With spell check on, the standalone letter is kept only if the word with it is not
      // Invalid; once the word holds MAX_LETTERS letters the check is skipped.
      if (opt.spell_check && L.size() < MAX_LETTERS) {
        Letters with = L;
        with.push_back(l);
        take = status(with, st.tone, opt.allow_coda_k) != SyllableStatus::Invalid;
      }
      if (take) {
        L.push_back(l);
        st.modified = true;
        return;
      }
      break;
    }
  }

  // Any other key is typed as a literal letter.
  L.push_back(Letter::literal(key));
}

// Renders the letters with marks and case, places the tone, then chooses between the composed
// text, the raw keys (restored) and an undo text.
TransformResult result(const ComposerState& st, std::u32string_view raw,
                       const TransformOptions& opt, bool final) {
  const Display d = display(st.letters);
  const std::size_t n = d.size();
  std::array<char32_t, MAX_LETTERS> chars{};
  for (std::size_t i = 0; i < n; ++i) {
    chars[i] = vi_syllable::compose_char(d[i].base, d[i].mark, 0, d[i].upper);
  }
  const Word word = toneless_word(d);

  if (st.tone != 0) {
    // No tone position (no vowel right after the onset): the last vowel
    // letter takes it; a word without one shows no tone.
    std::size_t j = vi_syllable::tone_index(word.view(), opt.tone_style).value_or(n);
    if (j >= n) {
      for (std::size_t i = n; i-- > 0;) {
        if (is_vowel_base(d[i].base)) {
          j = i;
          break;
        }
      }
    }
    if (j < n) chars[j] = vi_syllable::compose_char(d[j].base, d[j].mark, st.tone, d[j].upper);
  }

  // Encoded inline first, so that the text is allocated once at its size
  // (and not at all when it fits the string's own buffer).
  Word shown;
  for (std::size_t i = 0; i < n; ++i) shown.push(chars[i]);
  TransformResult r;
  r.text.assign(shown.view());
  // A finished word is checked with check_final, a word still being typed with check_with.
  r.status = final ? vi_syllable::check_final(word.view(), st.tone, opt.allow_coda_k)
                   : vi_syllable::check_with(word.view(), st.tone, opt.allow_coda_k);

  // Without spell check, or when no key transformed anything, the composed text stands.
  if (!opt.spell_check || !st.modified) return r;

  bool repeated = false;
  // repeated is set when the undone key ends the raw keys twice or appears three times in a row
  // anywhere: for the undone key a, caa and taaan both qualify, and such words are never restored.
  if (st.undo_happened && st.undone_key) {
    const std::string keys = zvn_text::to_lower(to_utf8(raw));
    const std::string k = zvn_text::to_lower(zvn_text::encode_utf8(*st.undone_key));
    const std::string twice = k + k;
    repeated = keys.ends_with(twice) || keys.find(twice + k) != std::string::npos;
  }

  const Syllable syl = vi_syllable::parse(word.view());
  const std::size_t s = syl.onset_chars;
  const std::size_t e = Syllable::cluster_end(syl);
  // At the end of a word, an onset plus a vowel cluster that is still Incomplete is also restored,
  // except when the word ends in ươ or uơ.
  const bool incomplete_at_end = final && s > 0 && s < e &&
                                 r.status == SyllableStatus::Incomplete &&
                                 !word.ends_with("ươ") && !word.ends_with("uơ");

  // A recorded stroke blocks restoring until a vowel letter follows its position, so a d stroked
  // before any vowel keeps its đ.
  bool vowel_after_stroke = !st.stroke_applied;
  for (std::size_t i = st.stroke_pos + 1; !vowel_after_stroke && i < n; ++i) {
    if (is_vowel_base(st.letters[i].base)) vowel_after_stroke = true;
  }
  const bool restore = !repeated &&
                       (r.status == SyllableStatus::Invalid || incomplete_at_end) &&
                       vowel_after_stroke;

  // After an undo into literal mode the composed text is kept and also given as undo_text; this
  // check comes before restoring, so restore does not apply.
  if (st.undo_happened && st.literal_mode && !r.text.empty()) {
    r.undo_text = r.text;
    return r;
  }
  // Restoring replaces the text with the keys exactly as typed.
  if (restore) {
    r.text = to_utf8(raw);
    r.restored = true;
  }
  return r;
}

std::optional<std::string> vni_literal(std::u32string_view keys, bool digit_marks) {
  auto is_digit = [](char32_t k) { return k >= U'0' && k <= U'9'; };
  // Only digit-mark methods whose keys contain a digit are considered; the result counts as
  // restored.
  if (!digit_marks || std::none_of(keys.begin(), keys.end(), is_digit)) return std::nullopt;

  // A digit typed twice in a row means digits were wanted: each doubled digit collapses to one, so
  // a111 gives a11.
  bool doubled = false;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (is_digit(keys[i]) && keys[i + 1] == keys[i]) {
      doubled = true;
      break;
    }
  }
  if (doubled) {
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
      zvn_text::append_utf8(out, keys[i]);
      i += (is_digit(keys[i]) && i + 1 < keys.size() && keys[i + 1] == keys[i]) ? 2 : 1;
    }
    return out;
  }

  // Otherwise, two or more digits 0-5 in the trailing run of digits return the keys unchanged,
  // e.g. a12.
  std::size_t tone_digits = 0;
  for (std::size_t i = keys.size(); i-- > 0 && is_digit(keys[i]);) {
    if (keys[i] <= U'5') ++tone_digits;
  }
  if (tone_digits >= 2) return to_utf8(keys);
  return std::nullopt;
}

// Spells a word as keys: each letter's base in its case, then its mark key, and the tone key once
// at the end, e.g. Telex ấn gives aans and Đi gives DDi. Returns nothing for a base outside a-z,
// or a mark or tone the method has no key for.
std::optional<std::string> to_raw(std::string_view word, const InputMethodSpec& method) {
  std::string out;
  std::uint8_t tone = 0;
  std::optional<vi_syllable::DecomposedChar> prev;
  std::size_t pos = 0;
  while (pos < word.size()) {
    const vi_syllable::DecomposedChar d = vi_syllable::decompose_char(zvn_text::next_char(word, pos));
    if (d.base < U'a' || d.base > U'z') return std::nullopt;
    if (d.tone != 0) tone = d.tone;
    const char32_t shown = d.upper ? zvn_text::upper_one(d.base) : d.base;
    zvn_text::append_utf8(out, shown);
    if (d.mark == Mark::None) {
      // A plain letter right after the same plain letter: under Telex the
      // pair must be typed as three keys, or it would take the circumflex.
      if (prev && prev->base == d.base && prev->mark == Mark::None &&
          method.mark_key(d.base, Mark::Circumflex) == d.base) {
        zvn_text::append_utf8(out, shown);
      }
    } else {
      const std::optional<char32_t> k = method.mark_key(d.base, d.mark);
      if (!k) return std::nullopt;
      // A letter mark key follows the letter's case; digit and symbol keys are appended as they
      // are.
      zvn_text::append_utf8(out, d.upper && zvn_text::is_alphabetic(*k) ? zvn_text::upper_one(*k) : *k);
    }
    prev = d;
  }
  // When several letters carry tones the last one wins.
  if (tone != 0) {
    const ToneKey* found = nullptr;
    for (const ToneKey& t : method.tones) {
      if (t.tone == tone) {
        found = &t;
        break;
      }
    }
    if (found == nullptr) return std::nullopt;
    zvn_text::append_utf8(out, found->key);
  }
  return out;
}

TransformResult transform(std::u32string_view keys, const InputMethodSpec& method,
                          const TransformOptions& options, bool final) {
  // Input longer than MAX_KEYS comes back as the raw keys, not restored and Invalid.
  if (keys.size() > MAX_KEYS) {
    return TransformResult{to_utf8(keys), {}, false, SyllableStatus::Invalid};
  }
  if (auto literal = vni_literal(keys, method.digit_marks)) {
    return TransformResult{std::move(*literal), {}, true, SyllableStatus::Invalid};
  }
  ComposerState st;
  for (char32_t k : keys) step(st, k, method, options);
  return result(st, keys, options, final);
}

// Returns keys only when they retype the word exactly under these options, since spell check or
// undo rules can change the result.
std::optional<std::u32string> rebuild(std::string_view word, const InputMethodSpec& method,
                                      const TransformOptions& options) {
  const std::optional<std::string> raw = to_raw(word, method);
  if (!raw) return std::nullopt;
  std::u32string keys = zvn_text::decode_utf8(*raw);
  if (transform(keys, method, options, false).text != word) return std::nullopt;
  return keys;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> tones_of_same_letters(std::string_view a,
                                                                        std::string_view b) noexcept {
  // Both words must agree letter by letter in base, case and mark, end together, and carry at most
  // one tone each; the tones come back as 0 when absent.
  std::pair<std::uint8_t, std::uint8_t> tones{0, 0};
  std::size_t toned_a = 0, toned_b = 0;
  std::size_t pa = 0, pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const vi_syllable::DecomposedChar x = vi_syllable::decompose_char(zvn_text::next_char(a, pa));
    const vi_syllable::DecomposedChar y = vi_syllable::decompose_char(zvn_text::next_char(b, pb));
    if (x.base != y.base || x.upper != y.upper || x.mark != y.mark) return std::nullopt;
    if (x.tone != 0) {
      tones.first = x.tone;
      ++toned_a;
    }
    if (y.tone != 0) {
      tones.second = y.tone;
      ++toned_b;
    }
  }
  if (pa != a.size() || pb != b.size() || toned_a > 1 || toned_b > 1) return std::nullopt;
  return tones;
}

std::optional<std::u32string> rebuild_moving_tone(std::string_view word, const InputMethodSpec& method,
                                                  const TransformOptions& options) {
  const std::optional<std::string> raw = to_raw(word, method);
  if (!raw) return std::nullopt;
  std::u32string keys = zvn_text::decode_utf8(*raw);
  const TransformResult r = transform(keys, method, options, false);
  // Also accepts keys whose result differs only in which letter carries the same tone, e.g. under
  // another tone_style; a restored result is refused.
  if (r.text == word) return keys;
  if (r.restored) return std::nullopt;
  const auto tones = tones_of_same_letters(r.text, word);
  if (!tones || tones->first != tones->second) return std::nullopt;
  return keys;
}

Composer::Composer(const InputMethodSpec& method_, TransformOptions options_)
    : method(&method_), options(options_) {
  // Room for MAX_KEYS + 1 keys and states; the first state is the empty word that push copies
  // from.
  raw.reserve(MAX_KEYS + 1);
  states.reserve(MAX_KEYS + 1);
  states.emplace_back();
}

Composer Composer::with_raw(const InputMethodSpec& method_, TransformOptions options_,
                            std::u32string_view keys) {
  Composer c(method_, options_);
  for (char32_t k : keys) c.push(k);
  return c;
}

// Starts a new empty word, possibly under another method; the buffers keep their capacity.
void Composer::reset(const InputMethodSpec& method_, TransformOptions options_) {
  method = &method_;
  options = options_;
  raw.clear();
  states.clear();
  states.emplace_back();
}

void Composer::push(char32_t key) {
  raw.push_back(key);
  // Keys past MAX_KEYS are only recorded, as result then returns the raw keys; no state is kept
  // for them.
  if (raw.size() > MAX_KEYS) return;
  if (states.empty()) throw zvn_text::InternalFault("states luôn có ít nhất 1 phần tử");
  ComposerState next = states.back();
  step(next, key, *method, options);
  states.push_back(next);
}

void Composer::pop() noexcept {
  if (raw.empty()) return;
  // A state is dropped only for a key that got one in push; the initial empty state is never
  // dropped.
  if (raw.size() <= MAX_KEYS && states.size() > 1) states.pop_back();
  raw.pop_back();
}

TransformResult Composer::result(bool final) const {
  if (raw.size() > MAX_KEYS) {
    return TransformResult{to_utf8(raw), {}, false, SyllableStatus::Invalid};
  }
  if (auto literal = vni_literal(raw, method->digit_marks)) {
    return TransformResult{std::move(*literal), {}, true, SyllableStatus::Invalid};
  }
  if (states.empty()) throw zvn_text::InternalFault("states luôn có ít nhất 1 phần tử");
  // Same checks as transform, but reusing the state of the last pushed key instead of replaying
  // all keys.
  return transform::result(states.back(), raw, options, final);
}

}  // namespace zvn_core::transform
