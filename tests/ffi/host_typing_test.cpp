// Typing real Vietnamese sentences under every host the library allows: one
// that gives the text before the caret fresh before each key, a key late
// (as it stood before the previous key), one change late (as it stood
// before its latest change, however many keys that changed nothing came
// since), late before some keys only, fresh before some keys only, fresh or
// late at random, only its current line, once at the start, or never. The
// keys are a user's: Shift pressed on its own before each capital, Ctrl+S
// now and then between words, a slip taken back with Backspace. The line
// breaks are Enter, which the application handles as its kind does: an
// editor breaks the line, an indenting editor indents the new line too, a
// one-line field does nothing (the user types a space instead, and now and
// then first deletes the sentence's last character with Backspace and types
// it again), a chat sends the message and empties the field. What the host
// gives may help the session take a word back; it must never change what
// straight typing produces. So every host must leave the document (and the
// messages sent) that the same keys leave with no text given at all, and
// that must be the sentences as the application makes them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "corpus.h"
#include "document.h"
#include "host.h"

using namespace zvn_host;
using namespace zvn_corpus;

namespace {

constexpr std::size_t BLOCK = 8;
constexpr std::size_t BLOCKS = std::size(SENTENCES) / BLOCK;
static_assert(std::size(SENTENCES) % BLOCK == 0);

// What the field holds when the focus comes to it.
const char* const FIELDS[] = {"X ", "", "Ghi chú: "};

const char* field_start(std::size_t block) { return FIELDS[block % std::size(FIELDS)]; }

// A block's text: its sentences, a line break after every third one.
std::string block_text(std::size_t block) {
  std::string text;
  for (std::size_t i = 0; i < BLOCK; ++i) {
    if (i > 0) text += i % 3 == 0 ? "\n" : " ";
    text += SENTENCES[block * BLOCK + i];
  }
  return text;
}

// ---- Applications -----------------------------------------------------

const char* app_name(EnterDoes enter) {
  // In the order of EnterDoes.
  static const char* const NAMES[] = {"editor", "one_line_field", "indenting_editor", "chat"};
  return NAMES[static_cast<std::size_t>(enter)];
}

// What the application holds at the end: the messages sent (a chat only),
// the field, and the preedit area.
struct Typed {
  std::vector<std::string> sent;
  std::string document;
  std::string preedit;
};

std::string replace_line_breaks(std::string text, std::string_view with) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + with.size())) {
    text.replace(at, 1, with);
  }
  return text;
}

// The block's sentences as the application makes them from a line break
// typed as Enter: the one-line field gets the space the user types after
// it, the indenting editor two spaces after the line break, and the chat
// sends each line (the field's starting text with the first).
Typed as_the_application_makes_it(EnterDoes enter, std::size_t block) {
  const std::string text = field_start(block) + block_text(block);
  switch (enter) {
    case EnterDoes::LineBreak:
      return {{}, text, ""};
    case EnterDoes::Nothing:
      return {{}, replace_line_breaks(text, " "), ""};
    case EnterDoes::Indent:
      return {{}, replace_line_breaks(text, "\n  "), ""};
    case EnterDoes::Send: {
      Typed typed;
      std::size_t from = 0;
      for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        typed.sent.push_back(text.substr(from, at - from));
        from = at + 1;
      }
      typed.document = text.substr(from);
      return typed;
    }
  }
  return {};
}

// ---- The keys that type a text ----------------------------------------

// Keys that make no mark or tone under either method, typed by mistake and
// taken back with Backspace.
constexpr std::string_view SLIPS = "kbmlpt";

// The key names this test uses beyond one character and the editing keys:
// Shift pressed on its own before a capital, as hosts that pass every key
// event report it, and Ctrl+S, a shortcut the application handles and that
// changes nothing in the text.
constexpr std::string_view SHIFT = "Shift";
constexpr std::string_view SAVE = "Ctrl+S";

// The keys of one word: each letter with its mark right after it ("ươ" in
// Telex as "uow", the w marking both; "u7o7" in VNI), the tone at the end,
// Shift before each capital. Every seventh word or so gets a slip
// corrected with Backspace between two letters.
void word_keys(std::u32string_view word, const Method& method, std::size_t ordinal, std::vector<std::string>& keys) {
  std::vector<std::string> out;
  std::vector<std::size_t> after;  // where the keys of each letter end
  int tone = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::optional<Letter> l = letter(word[i]);
    if (l->base >= 'A' && l->base <= 'Z') out.emplace_back(SHIFT);
    out.emplace_back(1, l->base);
    if (l->tone != 0) tone = l->tone;
    const bool horned_o_next =
        i + 1 < word.size() && letter(word[i + 1])->mark == Mark::Horn && (letter(word[i + 1])->base | 0x20) == 'o';
    if (!(method.one_horn_for_uo && l->mark == Mark::Horn && (l->base | 0x20) == 'u' && horned_o_next)) {
      const std::string mark = method.mark_key(l->mark, l->base);
      if (!mark.empty()) out.push_back(mark);
    }
    after.push_back(out.size());
  }
  if (tone != 0) out.emplace_back(1, method.tone_keys[tone - 1]);
  if (ordinal % 7 == 3 && word.size() >= 2) {
    const std::size_t at = after[(ordinal / 7) % (word.size() - 1)];
    const std::string slip(1, SLIPS[(ordinal / 7) % SLIPS.size()]);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), {slip, "Backspace"});
  }
  keys.insert(keys.end(), out.begin(), out.end());
}

// The keys that type a text in the application: its words as above, Ctrl+S
// right after every fifth word, a line break as Enter, any other character
// as its own key. Where Enter does nothing the user types a space after it,
// and at every other line end first notices too late that Enter did
// nothing: Backspace deletes the sentence's last character, which the user
// types again.
std::vector<std::string> keys_for(std::string_view text, const Method& method, EnterDoes enter) {
  const std::u32string t = utf32(text);
  std::vector<std::string> keys;
  std::size_t ordinal = 0, line_ends = 0;
  for (std::size_t i = 0; i < t.size();) {
    if (letter(t[i])) {
      std::size_t end = i;
      while (end < t.size() && letter(t[end])) ++end;
      word_keys(std::u32string_view(t).substr(i, end - i), method, ordinal, keys);
      if (ordinal % 5 == 4) keys.emplace_back(SAVE);
      ++ordinal;
      i = end;
      continue;
    }
    if (t[i] != U'\n') {
      keys.push_back(utf8(std::u32string(1, t[i])));
    } else {
      keys.emplace_back("Enter");
      if (enter == EnterDoes::Nothing) {
        if (line_ends++ % 2 == 0 && i > 0 && !letter(t[i - 1])) {
          keys.emplace_back("Backspace");
          keys.push_back(utf8(std::u32string(1, t[i - 1])));
        }
        keys.emplace_back(" ");
      }
    }
    ++i;
  }
  return keys;
}

std::string show_keys(const std::vector<std::string>& keys, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < keys.size(); ++i) {
    const std::string& k = keys[i];
    out += k == "Backspace" ? "<BS>" : utf32(k).size() > 1 ? "<" + k + ">" : k;
  }
  return out;
}

// ---- Hosts ------------------------------------------------------------

enum class Host { None, Fresh, LateFromFirst, ChangeLate, LateSome, FreshSome, FreshOrLate, Line, Once };

const char* host_name(Host host) {
  // In the order of Host.
  static const char* const NAMES[] = {"none",
                                      "fresh",
                                      "late_from_first_key",
                                      "one_change_late",
                                      "late_before_some_keys",
                                      "fresh_before_some_keys",
                                      "fresh_or_late",
                                      "current_line",
                                      "once"};
  return NAMES[static_cast<std::size_t>(host)];
}

// The text before the caret as the host sees it: the current-line host
// sees only what follows the last line break (the field holds no other
// line break than '\n').
std::string visible(const Document& doc, Host host) {
  std::u32string_view before = std::u32string_view(doc.text).substr(0, doc.caret);
  const std::size_t line_break = host == Host::Line ? before.rfind(U'\n') : std::u32string_view::npos;
  if (line_break != std::u32string_view::npos) before.remove_prefix(line_break + 1);
  return utf8(before);
}

// Whether the host needs the text as it stands before key `index`: to give
// it now, or, a key late, at the next key.
bool needs_text(Host host, std::size_t index) { return host == Host::Once ? index == 0 : host != Host::None; }

// What the host gives before key `index`: `fresh` is the text it sees
// before the caret as it stands, `late` as it stood before the previous
// key, `before_change` as it stood before its latest change.
std::optional<std::string> host_text(Host host, std::size_t index, const std::string& fresh,
                                     const std::optional<std::string>& late, const std::string& before_change,
                                     std::mt19937& rng) {
  switch (host) {
    case Host::None:
      return std::nullopt;
    case Host::Fresh:
      return fresh;
    case Host::LateFromFirst:
      return late;
    case Host::ChangeLate:
      return before_change;
    case Host::LateSome:
      return index % 3 == 2 ? std::nullopt : late;
    case Host::FreshSome:
      return rng() % 3 == 0 ? std::nullopt : std::optional<std::string>(fresh);
    case Host::FreshOrLate:
      return late && rng() % 2 == 0 ? late : fresh;
    case Host::Line:
      return fresh;
    case Host::Once:
      return index == 0 ? std::optional<std::string>(fresh) : std::nullopt;
  }
  return std::nullopt;
}

// A host's loop over one session and one field: the focus comes to the
// field, then before each key the host gives its text (or not), and applies
// the action as a framework does.
struct Typist {
  Host host;
  Session session;
  Document doc;
  std::mt19937 rng;
  std::optional<std::string> late;  // the text as it stood before the previous key
  // The text as it stood before its latest change, and as it stood when
  // the host last looked: a host that learns of changes only from the
  // application.
  std::string before_change, looked;
  std::size_t index = 0;

  Typist(Host h, const Method& method, std::int32_t mode, EnterDoes enter, std::size_t block)
      : host(h),
        session(new_session(method.config, mode)),
        doc(Document::parse(field_start(block), enter)),
        rng(static_cast<std::mt19937::result_type>(1000 + block)) {
    if (session) doc.apply(zvn_focus_changed(session.get(), "org.gnome.TextEditor"));
    before_change = looked = visible(doc, host);
  }

  void press(const std::string& key) {
    std::string fresh = needs_text(host, index) ? visible(doc, host) : std::string();
    // Nothing happens between keys, so looking now notes the change the
    // previous key made, as looking right after it would.
    if (host == Host::ChangeLate && fresh != looked) before_change = std::exchange(looked, fresh);
    if (const std::optional<std::string> text = host_text(host, index, fresh, late, before_change, rng)) {
      zvn_set_surrounding_text(session.get(), text->c_str());
    }
    // Ctrl+S reaches the session as the key "s" with its modifier flag.
    const bool save = key == SAVE;
    const std::string name = save ? "s" : key;
    doc.apply(zvn_process_key(session.get(), name.c_str(), save, false, false), name, save);
    late = std::move(fresh);
    ++index;
  }

  void flush() { doc.apply(zvn_flush(session.get())); }

  // The user clicks `chars` characters back. The host reports it as the
  // README asks: in preedit mode it commits the word first, then resets.
  void click_back(std::size_t chars) {
    flush();
    doc.move_to(doc.caret - chars);
    zvn_reset(session.get());
  }

  Typed typed() const { return {doc.sent, doc.render(), utf8(doc.preedit)}; }

  // The messages sent, each in braces, then the field, with the preedit
  // area in brackets.
  std::string state() const {
    std::string out;
    for (const std::string& message : doc.sent) out += "{" + message + "}";
    return out + doc.render() + "[" + utf8(doc.preedit) + "]";
  }
};

struct Case {
  Host host;
  const Method* method;
  std::int32_t mode;  // 1 replace, 0 preedit
  EnterDoes enter;
};

const char* mode_name(std::int32_t mode) { return mode == 1 ? "replace" : "preedit"; }

std::string case_name(const Case& c) {
  return std::string(host_name(c.host)) + "_" + c.method->name + "_" + mode_name(c.mode) + "_" + app_name(c.enter);
}

void PrintTo(const Case& c, std::ostream* os) { *os << case_name(c); }

Typed type_block(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  Typist typist(c.host, *c.method, c.mode, c.enter, block);
  if (!typist.session) {
    ADD_FAILURE() << "no session for " << c.method->name;
    return {};
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    typist.press(keys[i]);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << case_name(c) << ", block " << block << ", keys " << show_keys(keys, 0, i + 1);
      break;
    }
  }
  typist.flush();
  return typist.typed();
}

// Where typing under the host first leaves another document (or preedit,
// or messages sent) than typing with no host text, and the keys that led
// there.
std::string first_difference(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  Typist none(Host::None, *c.method, c.mode, c.enter, block), other(c.host, *c.method, c.mode, c.enter, block);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    none.press(keys[i]);
    other.press(keys[i]);
    if (::testing::Test::HasFatalFailure()) return "a key failed";
    if (none.state() != other.state()) {
      return "first different after key " + std::to_string(i) + " (\"" + keys[i] + "\"), after keys \"" +
             show_keys(keys, i < 40 ? 0 : i - 40, i + 1) + "\"\n  with no host text: " + none.state() +
             "\n  with this host:     " + other.state();
    }
  }
  return "different only after the flush";
}

// What the keys leave with no host text: typed once per process, as every
// host is compared with it.
const Typed& reference(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  static std::map<std::tuple<const Method*, std::int32_t, EnterDoes, std::size_t>, Typed> typed;
  const auto key = std::make_tuple(c.method, c.mode, c.enter, block);
  auto at = typed.find(key);
  if (at == typed.end()) {
    at = typed.emplace(key, type_block(Case{Host::None, c.method, c.mode, c.enter}, block, keys)).first;
  }
  return at->second;
}

std::string show(const Typed& typed) {
  std::string out;
  for (const std::string& message : typed.sent) out += "sent \"" + message + "\"\n";
  return out + "\"" + typed.document + "\" preedit \"" + typed.preedit + "\"";
}

// With no text from the host, the keys compose exactly the sentences as the
// application makes them: the keys are the ones meant, so the other hosts
// are compared with the real text.
class NoHostText : public ::testing::TestWithParam<Case> {};

TEST_P(NoHostText, KeysComposeTheSentences) {
  const Case& c = GetParam();
  for (std::size_t block = 0; block < BLOCKS; ++block) {
    const std::vector<std::string> keys = keys_for(block_text(block), *c.method, c.enter);
    const Typed& typed = reference(c, block, keys);
    ASSERT_FALSE(HasFatalFailure());
    const Typed meant = as_the_application_makes_it(c.enter, block);
    EXPECT_EQ(typed.sent, meant.sent) << case_name(c) << ", block " << block;
    EXPECT_EQ(typed.document, meant.document) << case_name(c) << ", keys: " << show_keys(keys, 0, keys.size());
    EXPECT_EQ(typed.preedit, "");
  }
}

constexpr EnterDoes APPLICATIONS[] = {EnterDoes::LineBreak, EnterDoes::Nothing, EnterDoes::Indent, EnterDoes::Send};

std::vector<Case> no_host_cases() {
  std::vector<Case> cases;
  for (const EnterDoes enter : APPLICATIONS) {
    for (const Method* method : {&TELEX, &VNI}) {
      for (const std::int32_t mode : {1, 0}) cases.push_back(Case{Host::None, method, mode, enter});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, NoHostText, ::testing::ValuesIn(no_host_cases()),
                         [](const auto& info) { return case_name(info.param); });

// Under every other host, the same keys leave the same document (and send
// the same messages).
class HostTyping : public ::testing::TestWithParam<Case> {};

TEST_P(HostTyping, SameDocumentAsWithNoHostText) {
  const Case& c = GetParam();
  for (std::size_t block = 0; block < BLOCKS; ++block) {
    const std::vector<std::string> keys = keys_for(block_text(block), *c.method, c.enter);
    const Typed& expected = reference(c, block, keys);
    const Typed got = type_block(c, block, keys);
    ASSERT_FALSE(HasFatalFailure());
    if (got.sent == expected.sent && got.document == expected.document && got.preedit.empty()) continue;
    ADD_FAILURE() << case_name(c) << ", block " << block << "\n"
                  << first_difference(c, block, keys) << "\nwith no host text: " << show(expected)
                  << "\nwith this host:     " << show(got) << "\nkeys: " << show_keys(keys, 0, keys.size());
  }
}

// Every host in both methods and both modes in the editor, and with every
// other application in Telex replace mode and one more method and mode
// (taken in turn); the one-change-late host, which sees Enter's effect on
// the field only as one change among others, with every application in
// both methods and both modes.
std::vector<Case> host_cases() {
  struct Typing {
    const Method* method;
    std::int32_t mode;
  };
  const Typing typings[] = {{&TELEX, 1}, {&TELEX, 0}, {&VNI, 1}, {&VNI, 0}};
  std::vector<Case> cases;
  std::size_t turn = 0;
  for (const Host host : {Host::Fresh, Host::LateFromFirst, Host::ChangeLate, Host::LateSome, Host::FreshSome,
                          Host::FreshOrLate, Host::Line, Host::Once}) {
    for (const EnterDoes enter : APPLICATIONS) {
      for (std::size_t t = 0; t < std::size(typings); ++t) {
        const bool every = host == Host::ChangeLate || enter == EnterDoes::LineBreak;
        if (every || t == 0 || t == 1 + turn % 3) {
          cases.push_back(Case{host, typings[t].method, typings[t].mode, enter});
        }
      }
      if (enter != EnterDoes::LineBreak) ++turn;
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, HostTyping, ::testing::ValuesIn(host_cases()),
                         [](const auto& info) { return case_name(info.param); });

// ---- Going back to add a tone ------------------------------------------

// A sentence typed with the tone of one of its words left out: its keys,
// the tone key the user adds once the caret is back right after that word,
// and how many characters follow the word.
struct ToneLeftOut {
  std::vector<std::string> keys;
  std::string tone_key;
  std::size_t after = 0;
};

char32_t without_tone(char32_t c) {
  for (const VowelRow& row : VOWELS) {
    if (row.forms.find(c) != std::u32string_view::npos) return row.forms[0];
  }
  return c;
}

// The word whose tone is left out is the `pick`th toned word, counted round
// (with `punctuated`, among those a mark of punctuation follows within the sentence, where there are some).
ToneLeftOut tone_left_out(std::string_view sentence, const Method& method, std::size_t pick, bool punctuated = false) {
  const std::u32string t = utf32(sentence);
  std::vector<std::pair<std::size_t, std::size_t>> toned;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t end = i;
    bool tone = false;
    while (end < t.size() && letter(t[end])) tone = letter(t[end++])->tone != 0 || tone;
    if (tone) toned.emplace_back(i, end);
    i = std::max(end, i + 1);
  }
  if (punctuated) {
    std::vector<std::pair<std::size_t, std::size_t>> before_punctuation;
    for (const auto& w : toned) {
      if (w.second + 1 < t.size() && t[w.second] != U' ') before_punctuation.push_back(w);
    }
    if (!before_punctuation.empty()) toned = std::move(before_punctuation);
  }
  const auto [from, to] = toned.at(pick % toned.size());
  ToneLeftOut out;
  for (std::size_t i = 0; i < t.size();) {
    if (!letter(t[i])) {
      out.keys.push_back(utf8(std::u32string(1, t[i++])));
      continue;
    }
    std::size_t end = i;
    while (end < t.size() && letter(t[end])) ++end;
    std::u32string word = t.substr(i, end - i);
    if (i == from) {
      for (char32_t& c : word) {
        if (const int tone = letter(c)->tone) out.tone_key.assign(1, method.tone_keys[tone - 1]);
        c = without_tone(c);
      }
    }
    word_keys(word, method, 0, out.keys);  // a word without a slip
    i = end;
  }
  out.after = t.size() - to;
  return out;
}

// How the user takes the caret back to the word.
enum class Back { Left, Click };

struct GoBackCase {
  Host host;
  const Method* method;
  std::int32_t mode;
  Back back;
};

std::string go_back_name(const GoBackCase& c) {
  return std::string(host_name(c.host)) + "_" + c.method->name + "_" + mode_name(c.mode) +
         (c.back == Back::Left ? "_left" : "_click");
}

void PrintTo(const GoBackCase& c, std::ostream* os) { *os << go_back_name(c); }

// A sentence typed with a word's tone left out; the user then takes the
// caret back right after that word, by Left or by a click, types the tone
// key and goes back to the end with End. Left goes over what the session
// typed, so under every host, and with none, the word takes the tone: the
// sentence comes out as meant. After a click, the word takes it under a host
// that gives the text fresh, or its current line; no host may lose anything:
// where the word is not taken back, the tone key stands right after it as a
// key of its own. (Where only the sentence's last character follows the
// word, the text at the place clicked is the text as it stood before that
// character was typed, which a host one change late gives for the place the
// caret left: no text can tell the two apart, and nothing is taken back.)
// The tone keys of the Telex methods are letters; a digit or a mark of
// punctuation never starts a word.
class GoingBack : public ::testing::TestWithParam<GoBackCase> {};

TEST_P(GoingBack, TheToneLeftOutIsAddedOrStandsAfterTheWord) {
  const GoBackCase& c = GetParam();
  std::size_t wrong = 0;
  std::string examples;
  for (std::size_t s = 0; s < std::size(SENTENCES); ++s) {
    const ToneLeftOut typing = tone_left_out(SENTENCES[s], *c.method, s);
    const bool takes_back =
        c.back == Back::Left || ((c.host == Host::Fresh || c.host == Host::Line) && typing.after > 1);
    // The keys alone, with no host text and no going back.
    Typist plain(Host::None, *c.method, c.mode, EnterDoes::LineBreak, s);
    for (const std::string& k : typing.keys) plain.press(k);
    plain.flush();
    std::u32string kept = utf32(plain.doc.render());
    kept.insert(kept.size() - typing.after, utf32(typing.tone_key));

    Typist typist(c.host, *c.method, c.mode, EnterDoes::LineBreak, s);
    for (const std::string& k : typing.keys) typist.press(k);
    if (c.back == Back::Left) {
      for (std::size_t i = 0; i < typing.after; ++i) typist.press("Left");
    } else {
      typist.click_back(typing.after);
    }
    typist.press(typing.tone_key);
    typist.press("End");
    typist.flush();
    ASSERT_FALSE(HasFatalFailure()) << go_back_name(c) << ": " << SENTENCES[s];
    const std::string got = typist.doc.render();
    const std::string meant = field_start(s) + std::string(SENTENCES[s]);
    if (got == meant || (!takes_back && got == utf8(kept))) continue;
    if (++wrong <= 3) examples += "\n  \"" + got + "\" for \"" + meant + "\"";
  }
  EXPECT_EQ(wrong, 0u) << go_back_name(c) << ": " << wrong << " of " << std::size(SENTENCES) << " sentences, as"
                       << examples;
}

std::vector<GoBackCase> go_back_cases() {
  std::vector<GoBackCase> cases;
  for (const Host host : {Host::Fresh, Host::Line, Host::LateFromFirst, Host::ChangeLate, Host::LateSome,
                          Host::FreshSome, Host::FreshOrLate, Host::Once, Host::None}) {
    for (const Method* method : {&TELEX, &SIMPLE_TELEX}) {
      for (const std::int32_t mode : {1, 0}) {
        for (const Back back : {Back::Left, Back::Click}) cases.push_back(GoBackCase{host, method, mode, back});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, GoingBack, ::testing::ValuesIn(go_back_cases()),
                         [](const auto& info) { return go_back_name(info.param); });

// ---- Going back over what was just typed --------------------------------

// A sentence typed with the tone of one of its words left out (one a mark of
// punctuation follows, where there is one), cut where the user notices: the
// keys up to the end of that word, the characters typed after it (its
// punctuation and the space), the tone key, and the keys of the rest of the
// sentence.
struct Noticed {
  std::vector<std::string> to_word, after, rest;
  std::string tone_key;
};

Noticed noticed(std::string_view sentence, const Method& method, std::size_t pick) {
  const ToneLeftOut typing = tone_left_out(sentence, method, pick, true);
  const std::u32string t = utf32(sentence);
  std::u32string_view rest(t);
  rest.remove_prefix(t.size() - typing.after);
  // What follows the word, each character a key of its own, up to the first
  // space or the next word.
  std::size_t after = 0;
  while (after < rest.size() && !letter(rest[after])) {
    if (rest[after++] == U' ') break;
  }
  // The rest of the sentence is typed as the sentence is.
  std::vector<std::string> rest_keys;
  for (std::size_t i = after; i < rest.size();) {
    if (!letter(rest[i])) {
      rest_keys.push_back(utf8(std::u32string(1, rest[i++])));
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && letter(rest[end])) ++end;
    word_keys(rest.substr(i, end - i), method, 0, rest_keys);
    i = end;
  }
  Noticed out;
  out.tone_key = typing.tone_key;
  const std::size_t to_word = typing.keys.size() - rest_keys.size() - after;
  out.to_word.assign(typing.keys.begin(), typing.keys.begin() + static_cast<std::ptrdiff_t>(to_word));
  out.after.assign(typing.keys.begin() + static_cast<std::ptrdiff_t>(to_word),
                   typing.keys.begin() + static_cast<std::ptrdiff_t>(to_word + after));
  out.rest = std::move(rest_keys);
  return out;
}

// How the user goes back to the word: Left over what followed it (then End),
// Left and Right right after it, or Backspace over what followed it (then
// types that again).
enum class Over { Left, LeftRight, Backspace };

struct OverCase {
  Host host;
  const Method* method;
  std::int32_t mode;
  Over over;
};

std::string over_name(const OverCase& c) {
  static const char* const NAMES[] = {"left", "left_right", "backspace"};
  return std::string(host_name(c.host)) + "_" + c.method->name + "_" + mode_name(c.mode) + "_" +
         NAMES[static_cast<std::size_t>(c.over)];
}

void PrintTo(const OverCase& c, std::ostream* os) { *os << over_name(c); }

// The session typed everything the caret goes back over, so it knows the
// word before the caret under every host, and with no text from the host:
// the tone key reaches the word and the sentence comes out as typed
// straight, which is the sentence meant. (VIQR takes a mark of punctuation
// typed right after a word for a tone: its sentences come out as typed
// straight, and the word's own punctuation must not be one.)
class GoingBackOverWhatWasTyped : public ::testing::TestWithParam<OverCase> {};

TEST_P(GoingBackOverWhatWasTyped, TheToneReachesTheWord) {
  const OverCase& c = GetParam();
  std::size_t eligible = 0, wrong = 0;
  std::string examples;
  for (std::size_t s = 0; s < std::size(SENTENCES); ++s) {
    const Noticed typing = noticed(SENTENCES[s], *c.method, s);
    if (c.method == &VIQR && !typing.after.empty() && typing.after[0].find_first_of("'`?~.^(+0") == 0) continue;
    ++eligible;
    std::vector<std::string> straight = typing.to_word;
    straight.push_back(typing.tone_key);
    straight.insert(straight.end(), typing.after.begin(), typing.after.end());
    straight.insert(straight.end(), typing.rest.begin(), typing.rest.end());
    Typist plain(Host::None, *c.method, c.mode, EnterDoes::LineBreak, s);
    for (const std::string& k : straight) plain.press(k);
    plain.flush();
    if (c.method != &VIQR) {
      ASSERT_EQ(plain.doc.render(), field_start(s) + std::string(SENTENCES[s])) << show_keys(straight, 0, straight.size());
    }
    std::vector<std::string> keys = typing.to_word;
    const auto add = [&](const std::vector<std::string>& more) { keys.insert(keys.end(), more.begin(), more.end()); };
    switch (c.over) {
      case Over::Left:
        add(typing.after);
        keys.insert(keys.end(), typing.after.size(), "Left");
        keys.push_back(typing.tone_key);
        keys.emplace_back("End");
        break;
      case Over::LeftRight:
        add({"Left", "Right", typing.tone_key});
        add(typing.after);
        break;
      case Over::Backspace:
        add(typing.after);
        keys.insert(keys.end(), typing.after.size(), "Backspace");
        keys.push_back(typing.tone_key);
        add(typing.after);
        break;
    }
    add(typing.rest);
    Typist typist(c.host, *c.method, c.mode, EnterDoes::LineBreak, s);
    for (const std::string& k : keys) typist.press(k);
    typist.flush();
    ASSERT_FALSE(HasFatalFailure()) << over_name(c) << ": " << SENTENCES[s];
    const std::string got = typist.doc.render();
    const std::string meant = plain.doc.render();
    if (got == meant && typist.doc.preedit.empty()) continue;
    if (++wrong <= 3) examples += "\n  \"" + got + "\" for \"" + meant + "\", keys " + show_keys(keys, 0, keys.size());
  }
  std::printf("go back count: %s wrong %zu of %zu\n", over_name(c).c_str(), wrong, eligible);
  EXPECT_GT(eligible, 0u);
  EXPECT_EQ(wrong, 0u) << over_name(c) << ": " << wrong << " of " << eligible << " sentences, as" << examples;
}

std::vector<OverCase> over_cases() {
  std::vector<OverCase> cases;
  for (const Host host : {Host::None, Host::Fresh, Host::LateFromFirst, Host::ChangeLate, Host::LateSome,
                          Host::FreshSome, Host::FreshOrLate, Host::Line, Host::Once}) {
    for (const Method* method : {&TELEX, &SIMPLE_TELEX, &VNI, &VIQR}) {
      // The tone keys of VNI and VIQR, digits and punctuation, never start
      // a word: only Backspace brings the word back for them.
      const bool arrows = method == &TELEX || method == &SIMPLE_TELEX;
      for (const std::int32_t mode : {1, 0}) {
        for (const Over over : {Over::Left, Over::LeftRight, Over::Backspace}) {
          if (arrows || over == Over::Backspace) cases.push_back(OverCase{host, method, mode, over});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, GoingBackOverWhatWasTyped, ::testing::ValuesIn(over_cases()),
                         [](const auto& info) { return over_name(info.param); });

}  // namespace
