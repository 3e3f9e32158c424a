// Random typing sessions driven as hosts drive them, over documents that
// already hold Vietnamese words: keys (Vietnamese letters typed directly,
// characters above U+FFFF through zvn_process_char, names outside the key
// table, Shift pressed as a key of its own before capitals, Ctrl+Backspace
// that deletes a word, often right after a word's end or a macro's
// expansion, Left, Left and Right, or Backspaces back over what was typed
// after a word and a key that adds a tone, Enter and a Backspace right after it, Ctrl+Backspace or Ctrl+Z,
// which undoes the latest edit, on a word in progress, then a word ended by
// a flush and a click; the arrows, Home, End and the page keys move the
// caret, which the session sees itself), clicks reported with
// zvn_reset or zvn_cursor_moved (the new place's text given at the next key,
// none given at it, or the old place's given once more), clicks nobody
// reports (to a place whose text fits none of the readings the session
// judges it by), words selected by a double click and typed over, focus
// changes between two fields that keep their texts and carets, Escape
// followed by a change the application makes, toggles, flushes and field
// kind changes; the caret taken away from where the session was created
// and back by moves at the start. Each field's application does with Enter
// what one of them does: a line break, nothing, a line break and an indent,
// or sending the message and emptying the field; and its Backspace and
// arrows take one character, or a letter with its marks or an emoji sequence
// at once, and its Backspace perhaps a run of spaces. The host gives the text before the caret
// fresh; late (as it stood before the previous key, also across the host's
// own events and Backspaces the session answered), either catching up after
// keys the application handles, late after every key, or late before one key
// in three; one change late (as it stood before its latest change, however
// many keys that changed nothing came since, a move included), where what
// the session put at a key and what the application did with the key are
// one change (none where they cancel out), or two; once, when the round
// begins and at each focus change; only the current line; or never.
// Every action goes through the host's loop, which plans it over a selection
// and on a reject gives the key to the application and resets the session;
// and after every event:
// - the document shows the word the session shows (before the caret in
//   replace mode or while a word of the document is edited, else in the
//   preedit area), from the next key on after a move nobody reported or a
//   key typed over a selection whose word the host gave;
// - no deletion cuts a character in half (the document refuses it);
// - no deletion reaches past the word before the caret: each deleted
//   character belongs to the word the session showed, or to the word right
//   before the caret of a text the host had just given as it stands, or, where
//   Left or Right took the caret there, to the word right before it (which the
//   session may know it typed or read there); a
//   macro's expansion and its undo delete only what was typed through the
//   session; a Backspace may delete what the application's own would; the
//   actions of a focus change and of an Escape the application follows
//   with a change are checked on the document they were applied to;
// - characters of the document that the session deletes come back as they
//   were: with their letters, with their marks unless the key can set one,
//   with their word's tone unless the key can set one (only the vowel that
//   carries it may change), and unchanged on Backspace but for the one it
//   removes; so the document never shows keys rebuilt for a word the user
//   did not type that way, nor a tone the user did not type;
// - Escape leaves the word as typed: its keys, and the document's own
//   characters, never letters the session composed;
// - the undo of a macro puts back the text as it stood before the expansion
//   (or the keys typed, when the macro matched them); after Enter, whatever
//   the application did with it, a Backspace brings no word back and deletes
//   only what the application's own would;
// - a session given only the current line leaves the same document as one
//   given the whole text.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document.h"
#include "host.h"

using namespace zvn_host;

namespace {

const char* const CONFIGS[] = {
    nullptr,
    R"({"macros":{"btw":"by the way","cam on":"cảm ơn","vn":"Việt Nam","đt":"điện thoại","ko biết":"không biết",)"
    R"("app":"Ứng dụng","😀 ok":"great"},"macro_in_off_mode":true,"auto_capitalize":true})",
    R"({"input_method":"vni","smart_caps":true,"macros":{"cam on":"cảm ơn","a1":"one","vn":"Việt Nam"},)"
    R"("macro_digits":true,"macro_in_off_mode":true,"unicode_form":"NFD"})",
    R"({"input_method":"viqr","restore_after_space":false,"macros":{"xin cam on":"Xin cảm ơn","ko":"không","cam on":"cảm ơn"}})",
    R"({"input_method":"simple_telex","bracket_keys":true,"w_as_u":true,"quick_telex":true,"spell_check":false,)"
    R"("macros":{"w":"ư ư","ko biết":"không biết","đt":"điện thoại"},"unicode_form":"NFD","macro_in_off_mode":true})",
    R"({"smart_caps":true,"macros":{"hn":"Hà Nội","cam on":"cảm ơn","😀 ok":"great"},"macro_undo":false})",
};

const char* const DOCUMENTS[] = {"Hôm nay trời đẹp. ", "Nhà có con cho", "xin HÀN", "Hà Nội", "cd src/",
                                 "Chào Việt",          "Tiếng Việt 😀",  "đẹp",     "NỘI",    "",
                                 "Chào",               "ko biết",        "xin chao",
                                 // NFD letters, an emoji with its modifier and one joined of three.
                                 "Vie\u0302\u0323t Nam \U0001F44D\U0001F3FD ", "Tie\u0302\u0301ng \U0001F468\u200D\U0001F469\u200D\U0001F467"};
const char* const APPLICATION_TEXTS[] = {"Tổng ", "", "A1", "=SUM(B2:B9)", "https://vn.example/", "xin chao", "Việt"};
const char* const OTHER_NAMES[] = {"Insert", "F5", "Print", "", "enter", "Space", "ab"};
const char* const NAVIGATION[] = {"Left", "Right", "Home", "End", "Up", "Down", "Delete", "Tab", "PageUp", "PageDown"};
const char* const MODIFIERS[] = {"Shift", "Control", "CapsLock"};
// The applications of the two fields the focus goes between.
const char* const APPS[] = {"org.gnome.TextEditor", "org.kde.kate"};

// Keys of one character: Telex, VNI and VIQR keys, capitals, Vietnamese
// letters typed directly, digits, punctuation, white space and a few others.
const std::u32string KEYS =
    U"aaaeeeiioouuyddwwsfrxjzq bcghklmnpt vn cam on btw ko biet AEOUDHWVN ưđơăâêôƯĐáàảãạ 0123456789 ,.!?:;-/_@\\\"'()[]^`~+"
    U"  \n\t\u2026\U0001F600\u0301\U0001F44D\U0001F3FD\u200D\u0302";

// Words typed whole, under one method or another, and what may follow them.
const char* const WORDS[] = {"vieetj", "chaof",    "cam",      "on",   "btw",    "ko",        "bieets",     "ddt",
                             "users",  "tests",    "toansp",   "hn",   "vn",     "app",       "xin",        "sang",
                             "nooij",  "tieengs",  "dduwowcj", "a1",   "vie65t", "vie^.t",    "HAF",        "NOOIJ",
                             "Whats",  "ww",       "[",        "case", "cam on", "ko bieets", "xin cam on", "Ko bieets",
                             "😀 ok",  "ooo",      "rrr",      "t",    "aaa",    "Cam on",    "Xin cam on", "chaof"};
const char* const AFTER_WORDS[] = {" ", " ", " ", ". ", ",", "/", ".", "@", "\n", ""};

// A letter of the scripts the documents hold, or a combining mark: the
// characters of a word that the session may take back.
bool letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x1E00 && c <= 0x1EFF);
}

// A capital letter, which a user may type with Shift pressed as a key of its own.
bool capital(std::u32string_view key) {
  constexpr std::u32string_view VIETNAMESE = U"ĐƯƠĂÂÊÔÁÀẢÃẠ";
  if (key.size() != 1) return false;
  return (key[0] >= U'A' && key[0] <= U'Z') || VIETNAMESE.find(key[0]) != std::u32string_view::npos;
}

bool ends_with(std::u32string_view text, std::u32string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool starts_with(std::u32string_view text, std::u32string_view head) {
  return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

bool line_break(char32_t c) {
  return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// What the session can compare of a text before the caret: the last 25
// characters of its current line. Two places that agree on this look the
// same to it.
std::u32string place(std::u32string_view before) {
  std::size_t from = before.size();
  while (from > 0 && before.size() - from < 25 && !line_break(before[from - 1])) --from;
  return std::u32string(before.substr(from));
}

// The letter under its marks and tone, in lower case; marks alone vanish.
std::u32string fold(std::u32string_view text) {
  static const std::pair<char32_t, std::u32string_view> BASES[] = {
      {U'a', U"àáảãạăằắẳẵặâầấẩẫậÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ"},
      {U'e', U"èéẻẽẹêềếểễệÈÉẺẼẸÊỀẾỂỄỆ"},
      {U'i', U"ìíỉĩịÌÍỈĨỊ"},
      {U'o', U"òóỏõọôồốổỗộơờớởỡợÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ"},
      {U'u', U"ùúủũụưừứửữựÙÚỦŨỤƯỪỨỬỮỰ"},
      {U'y', U"ỳýỷỹỵỲÝỶỸỴ"},
      {U'd', U"đĐ"},
  };
  std::u32string out;
  for (char32_t c : text) {
    if (c >= 0x300 && c <= 0x36F) continue;
    if (c >= U'A' && c <= U'Z') c += 32;
    for (const auto& [base, marked] : BASES) {
      if (marked.find(c) != std::u32string_view::npos) c = base;
    }
    out.push_back(c);
  }
  return out;
}

// Vietnamese vowels by shape: the mark that shapes them, then the letter
// under no tone, grave, acute, hook above, tilde and dot below.
struct Vowel {
  char32_t shape;
  std::u32string_view toned;
};
constexpr char32_t TONES[] = {0, 0x300, 0x301, 0x309, 0x303, 0x323};
constexpr Vowel VOWELS[] = {
    {0, U"aàáảãạ"},     {0x306, U"ăằắẳẵặ"}, {0x302, U"âầấẩẫậ"}, {0, U"eèéẻẽẹ"},     {0x302, U"êềếểễệ"},
    {0, U"iìíỉĩị"},     {0, U"oòóỏõọ"},     {0x302, U"ôồốổỗộ"}, {0x31B, U"ơờớởỡợ"}, {0, U"uùúủũụ"},
    {0x31B, U"ưừứửữự"}, {0, U"yỳýỷỹỵ"},     {0, U"AÀÁẢÃẠ"},     {0x306, U"ĂẰẮẲẴẶ"}, {0x302, U"ÂẦẤẨẪẬ"},
    {0, U"EÈÉẺẼẸ"},     {0x302, U"ÊỀẾỂỄỆ"}, {0, U"IÌÍỈĨỊ"},     {0, U"OÒÓỎÕỌ"},     {0x302, U"ÔỒỐỔỖỘ"},
    {0x31B, U"ƠỜỚỞỠỢ"}, {0, U"UÙÚỦŨỤ"},     {0x31B, U"ƯỪỨỬỮỰ"}, {0, U"YỲÝỶỸỴ"},
};

// A text's characters in both Unicode forms: each vowel with its marks
// apart, and each vowel followed by its marks as one character, so a text
// in one form answers for the same text in the other.
std::set<char32_t> both_forms(std::u32string_view text) {
  std::set<char32_t> out(text.begin(), text.end());
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (const Vowel& v : VOWELS) {
      const std::size_t tone = v.toned.find(text[i]);
      if (tone != std::u32string_view::npos) {
        out.insert(v.toned[0]);
        if (v.shape) out.insert(v.shape);
        if (TONES[tone]) out.insert(TONES[tone]);
      }
      if (text[i] != v.toned[0] || v.shape) continue;
      // A plain vowel and the marks after it.
      char32_t shape = 0, tone_mark = 0;
      for (std::size_t j = i + 1; j < text.size() && text[j] >= 0x300 && text[j] <= 0x36F; ++j) {
        (text[j] == 0x302 || text[j] == 0x306 || text[j] == 0x31B ? shape : tone_mark) = text[j];
      }
      for (const Vowel& w : VOWELS) {
        if (w.shape != shape || fold(w.toned.substr(0, 1)) != fold(v.toned.substr(0, 1)) ||
            (w.toned[0] < U'a') != (v.toned[0] < U'a')) {
          continue;
        }
        const auto* t = std::find(std::begin(TONES), std::end(TONES), tone_mark);
        if (t != std::end(TONES)) out.insert(w.toned[static_cast<std::size_t>(t - std::begin(TONES))]);
      }
    }
  }
  return out;
}

// A character as the reader sees it, in either Unicode form: its letter
// folded, the mark that shapes it (breve, circumflex, horn, or đ's bar) and
// its tone (an index into TONES). A combining mark with nothing before it in
// a text makes one with no letter: it belongs to the character before.
struct Glyph {
  char32_t base = 0;
  char32_t shape = 0;
  std::size_t tone = 0;
};
constexpr char32_t BAR = U'đ';

std::vector<Glyph> glyphs(std::u32string_view text) {
  std::vector<Glyph> out;
  for (const char32_t c : text) {
    if (c >= 0x300 && c <= 0x36F) {
      if (out.empty()) out.emplace_back();
      if (c == 0x302 || c == 0x306 || c == 0x31B) out.back().shape = c;
      const auto* tone = std::find(std::begin(TONES) + 1, std::end(TONES), c);
      if (tone != std::end(TONES)) out.back().tone = static_cast<std::size_t>(tone - std::begin(TONES));
      continue;
    }
    Glyph g{fold(std::u32string(1, c))[0], c == U'đ' || c == U'Đ' ? BAR : 0, 0};
    for (const Vowel& v : VOWELS) {
      const std::size_t tone = v.toned.find(c);
      if (tone == std::u32string_view::npos) continue;
      g.shape = v.shape;
      g.tone = tone;
    }
    out.push_back(g);
  }
  return out;
}

// The tones of the word around glyph `at` (one, or none, in a Vietnamese
// word): where the word takes its tone may move as the word grows.
std::vector<std::size_t> word_tones(const std::vector<Glyph>& text, std::size_t at) {
  const auto in_word = [](const Glyph& g) { return letter(g.base); };
  std::size_t from = at, to = at + 1;
  while (from > 0 && in_word(text[from - 1])) --from;
  while (to < text.size() && in_word(text[to])) ++to;
  std::vector<std::size_t> tones;
  for (std::size_t i = from; i < to; ++i)
    if (text[i].tone) tones.push_back(text[i].tone);
  return tones;
}

// Whether glyph `at` is the u or the o of a u-o pair that carries a horn:
// where the pair shows it may change as the word grows ("thuơ", "thương").
bool in_horned_pair(const std::vector<Glyph>& text, std::size_t at) {
  constexpr char32_t HORN = 0x31B;
  std::size_t u = at;
  if (text[at].base == U'o' && at > 0) u = at - 1;
  if (u + 1 >= text.size() || text[u].base != U'u' || text[u + 1].base != U'o') return false;
  const char32_t first = text[u].shape, second = text[u + 1].shape;
  return (first == 0 || first == HORN) && (second == 0 || second == HORN) && (first == HORN || second == HORN);
}

// The keys that can set a tone, and those that can set a letter's mark,
// under a configuration's input method. The key that removes the tone
// removes the marks of a word that has none.
struct MethodKeys {
  std::u32string tones, marks;
};

MethodKeys method_keys(const char* config) {
  std::string method = "telex";
  if (config != nullptr) {
    const nlohmann::json j = nlohmann::json::parse(config);
    if (j.contains("input_method")) method = j["input_method"].get<std::string>();
  }
  if (method == "vni") return {U"012345", U"06789"};
  if (method == "viqr") return {U"'`?~.0", U"0^(+dD"};
  return {U"sfrxjzSFRXJZ", U"zaeowd[]ZAEOWD"};
}

// Every character a user may type as a key here, and the capitals that
// automatic capitalisation makes of them.
std::set<char32_t> typeable_characters() {
  std::set<char32_t> set(KEYS.begin(), KEYS.end());
  for (const char* w : WORDS)
    for (const char32_t c : utf32(w)) set.insert(c);
  for (char32_t c = U'A'; c <= U'Z'; ++c) set.insert(c);
  for (const char32_t c : std::u32string_view(U"ƯĐƠĂÂÊÔÁÀẢÃẠ")) set.insert(c);
  return set;
}

// A configuration's macros, folded: key and expansion.
std::vector<std::pair<std::u32string, std::u32string>> macros_of(const char* config) {
  std::vector<std::pair<std::u32string, std::u32string>> out;
  if (config == nullptr) return out;
  const nlohmann::json j = nlohmann::json::parse(config);
  if (j.contains("macros")) {
    for (const auto& [key, expansion] : j["macros"].items())
      out.emplace_back(fold(utf32(key)), fold(utf32(expansion.get<std::string>())));
  }
  return out;
}

// What the session knows of a state before the caret, as it judges a
// host's text by it: the text, or, where it lost track of the text (a key
// the application handled itself, a caret event), only what it put there
// since: a text fits that where it ends with it, and where nothing is known
// any text fits. Only the place (see place()) is kept: the session compares
// no more.
struct Known {
  std::u32string tail;
  bool whole = true;
  static Known of(std::u32string_view text) { return Known{place(text), true}; }
  static Known in_part(std::u32string_view part) { return Known{place(part), false}; }
  bool fits(std::u32string_view at) const { return whole ? at == tail : ends_with(at, tail); }
};

// What the session knows after the text before the caret went from `from`
// to `to` by what it did (or by a character it let through); `from` is
// needed only where it knows the state in part.
Known changed(const Known& known, std::u32string_view from, std::u32string_view to) {
  if (known.whole) return Known::of(to);
  std::size_t same = 0;
  while (same < from.size() && same < to.size() && from[same] == to[same]) ++same;
  std::u32string part = known.tail;
  part.erase(part.size() - std::min(from.size() - same, part.size()));
  return Known::in_part(part + std::u32string(to.substr(same)));
}

// The place of a UTF-8 text, read from its last bytes only (25 characters
// take at most 100).
std::u32string place_of(std::string_view text) {
  std::size_t from = text.size() > 100 ? text.size() - 100 : 0;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return place(utf32(text.substr(from)));
}

// What one event did, as the property sees it.
struct Event {
  std::string name;  // the key's name, or "<...>" for an event of the host
  bool modifier = false;
  bool key = false;  // a key rather than an event of the host
  ZvnAction action{};
  std::u32string text;  // the action's text
  bool rejected = false;  // planned over a selection and refused: the application had the key
};

class HostProperty : public ::testing::Test {
 protected:
  // A fixed seed; ZVN_PROPERTY_SEED=N runs another, to try many by hand.
  static std::uint32_t seed() {
    const char* given = std::getenv("ZVN_PROPERTY_SEED");
    return given ? static_cast<std::uint32_t>(std::stoul(given)) : 20261212u;
  }
  std::mt19937 rng{seed()};
  std::size_t pick(std::size_t n) { return rng() % n; }
  const std::set<char32_t> typeable = typeable_characters();

  // What the session showed before an event, and where.
  struct Before {
    std::u32string shown;
    bool in_document = false;  // shown is the text right before the caret
    bool enabled = false;
    std::u32string text;     // the document's text before the caret
    bool selected = false;   // text is selected
    std::u32string visible;  // the text before the caret as the host gives it
    // A selection stands before the caret in the text the host gives: the
    // session may take its word back and let a key through, which the
    // application puts in the selection's place; only the next key's text
    // shows that.
    bool selection_given = false;
  };

  // The hosts a round may have.
  enum class Host {
    Fresh,       // the text as it stands before every key
    Late,        // a key late, but as it stands after keys the application handles and caret events
    AlwaysLate,  // a key late after every key, whoever applied it; as it stands after caret events
    Sometimes,   // as it stands, or before one key in three as it stood before the previous key
    None,        // never
    Once,        // when the round begins and at each focus change, and never again
    Line,        // the current line as it stands; checked against a twin given the whole text
    ChangeLate,  // as it stood before its latest change, however many keys that changed nothing came since
    EditLate,    // the same, where what the session put and what the application did with the key are two changes
  };
  static constexpr Feed FEEDS[] = {Feed::Fresh, Feed::Late, Feed::Late, Feed::Fresh,     Feed::None,
                                   Feed::Once,  Feed::Line, Feed::ChangeLate, Feed::EditLate};

  // The host gives a text before every key, which the session judges.
  static bool gives_text_at_keys(Host kind) { return kind != Host::None && kind != Host::Once; }
  // The text may stand as it was before the previous key (or change), whoever changed it since.
  static bool late_after_any_key(Host kind) {
    return kind == Host::AlwaysLate || kind == Host::Sometimes || kind == Host::ChangeLate || kind == Host::EditLate;
  }
  // The text as it stands before every key: only such a host shows the
  // session a click or a selection it does not report.
  static bool fresh_at_every_key(Host kind) { return kind == Host::Fresh || kind == Host::Line; }

  // The state of one round.
  struct Round {
    Round(HostLoop h, Host k, std::int32_t m, const char* c)
        : host(std::move(h)), kind(k), mode(m), config(c), macros(macros_of(c)), keys(method_keys(c)) {}
    HostLoop host;
    Host kind;
    // Line rounds: the same events on a session given the whole text, whose
    // document must stay the same.
    std::optional<HostLoop> twin;
    std::int32_t mode;
    const char* config;
    std::vector<std::pair<std::u32string, std::u32string>> macros;
    MethodKeys keys;
    // The field without the focus, the host's and the twin's; which of APPS has it.
    Document other, twin_other;
    std::size_t field = 0;
    std::set<char32_t> document_chars;  // characters the application put in the document
    bool skip_give = false;             // the host gives no text before the next key

    // The readings the session judges the next key's text by: the state
    // now; the state when the latest key or event that changed the text
    // came (a text one change late), which keys that change nothing leave
    // where it is, and, after a key the application handled, also the one
    // before it (the key may have changed nothing in all), and after a key
    // the application had once the session had put text, the text between
    // the two (a host that hears of each edit); none after a caret event;
    // and after caret events (an arrow, Home, End and a page key among
    // them), until the first change at the new place that the session sees,
    // the old place's. A click, a selection or a change of the application's
    // nobody reports goes only where the text fits none of them: elsewhere
    // the session could not tell the move (see tells_a_move).
    Known now_known = Known::in_part(U"");
    std::vector<Known> before_change;
    std::vector<Known> old_place;
    // For a host that gives no text at a key, which the session cannot show
    // a change: the places that stood before the caret since the round
    // began; a change of the application's nobody reports goes elsewhere.
    std::set<std::u32string> seen;
    // The last word end with a key: the text before the caret before and
    // after it; none after Enter, whose effect the session cannot know.
    std::u32string end_before, end_after;
    char32_t end_key = 0;
    bool end_known = false;
    // The last event was Enter, let through to the application.
    bool after_enter = false;
    // Left or Right moved the caret since the text last changed.
    bool arrowed = false;
    // A Backspace recomposed the word in progress: the session keeps the
    // keys that compose what is left, not the keys typed before.
    bool recomposed = false;
    // The document's word right before the caret where the word started:
    // the word may have been taken back from it.
    std::u32string taken_back;
    // The caret moved and nobody told the session, and no key came since.
    bool moved_unseen = false;
    // The word was typed over a selection whose word the host gave: until a
    // text shows that, the session knows text that is gone, and may take up
    // the word before the caret at any key.
    bool over_selection = false;
    // The same, or a key was typed over a selection whose word the host
    // gave: the document may not show the session's word before a key.
    bool unshown = false;
  };

  static std::u32string text_before(const Document& doc) { return doc.text.substr(0, doc.caret); }
  // The text before the caret as the host gives it (see HostLoop::visible).
  static std::u32string_view visible(const HostLoop& host) {
    const Document& doc = host.doc;
    return std::u32string_view(doc.text).substr(0, host.before_selection ? doc.selection_start() : doc.caret);
  }

  Before note(Round& r) {
    Before b;
    b.shown = utf32(zvn_display_text(r.host.session));
    b.text = text_before(r.host.doc);
    b.selected = r.host.doc.has_selection();
    b.visible = visible(r.host);
    b.in_document = !b.shown.empty() && r.host.doc.preedit.empty() && ends_with(b.text, b.shown);
    b.enabled = zvn_is_enabled(r.host.session);
    b.selection_given = r.host.doc.has_selection() && !r.host.before_selection;
    return b;
  }

  void document_text(Round& r) {
    r.document_chars.merge(both_forms(r.host.doc.text + r.other.text));
  }

  // Does the same to the round's host and to its twin, if it has one.
  template <class Step>
  static void both(Round& r, Step&& step) {
    step(r.host);
    if (r.twin) step(*r.twin);
  }

  // A key, through zvn_process_key, or through zvn_process_char for a
  // character above U+FFFF and now and then for another.
  Event press(Round& r, const std::string& name, bool modifier) {
    Event e{name, modifier, true, {}, {}, false};
    const std::u32string one = utf32(name);
    const bool by_code_point = !modifier && one.size() == 1 && (one[0] > 0xFFFF || pick(4) == 0);
    const bool skip = std::exchange(r.skip_give, false);
    const bool late = r.kind == Host::Sometimes && pick(3) == 0;
    // The text before the key: what the session's change is, where it knows the state only in part.
    const std::u32string came(visible(r.host));
    both(r, [&](HostLoop& host) {
      if (skip) {
        // Nothing given: the text held is fresh only if it still stands.
        host.given_fresh = host.held && *host.held == (host.feed == Feed::Line ? current_line(host.visible()) : host.visible());
        host.late_next = false;
        // A text a key late from now on shows the state when this key came,
        // not one older (a field the focus left before this key).
        host.late = host.visible();
      } else {
        host.late_next = host.late_next || late;
        host.give_text();
      }
      const ZvnAction action =
          by_code_point ? zvn_process_char(host.session, static_cast<std::uint32_t>(one[0]), false, false, false)
                        : zvn_process_key(host.session, name.c_str(), modifier, false, false);
      host.deliver(action, name, modifier);
      if (&host == &r.host) {
        e.action = action;
        e.rejected = host.rejected;
      }
    });
    e.text = e.action.text ? utf32(e.action.text) : std::u32string();
    const bool gives = !skip && gives_text_at_keys(r.kind);
    judge_at_key(r, e, gives ? std::optional(place_of(*r.host.held)) : std::nullopt, came);
    return e;
  }

  // What the session knows after a key, judging the place of the text
  // given at it (if any) by its readings: a text that fits the state now
  // and no other reading is that state; one that fits no reading
  // contradicts them all, and the session knows only what it puts from then
  // on; one that fits another reading tells nothing new. Then what the key
  // did: a key that changes nothing leaves the readings before the latest
  // change, and the old place's, where they are.
  static void judge_at_key(Round& r, const Event& e, const std::optional<std::u32string>& given,
                           std::u32string_view came) {
    Known at = r.now_known;
    if (given) {
      const bool now = r.now_known.fits(*given);
      bool other = false;
      for (const Known& k : r.before_change) other = other || k.fits(*given);
      for (const Known& k : r.old_place) other = other || k.fits(*given);
      if (now && !other) at = Known{*given, true};
      if (!now && !other) {
        // Nor what stood before the latest change: a text proves current
        // again only once it shows two changes the session made.
        at = Known::in_part(U"");
        r.before_change = {at};
        r.old_place.clear();
      }
    }
    // A key the application handles itself may change the text unseen; an
    // arrow, Home, End or a page key moves the caret, which the session sees.
    static const std::set<std::string> APPLICATION_KEYS = {"Backspace", "Escape", "Tab", "Enter"};
    static const std::set<std::string> MOVES = {"Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown"};
    const bool delivered = e.action.kind == ZVN_ACTION_PASS || e.action.pass_key;
    const bool moves = delivered && !e.modifier && MOVES.count(e.name);
    const bool handled = delivered && !moves && (e.modifier || APPLICATION_KEYS.count(e.name));
    const bool puts = puts_text(e.action);
    if (!handled && !puts && !moves && !(delivered && utf32(e.name).size() == 1)) {
      r.now_known = at;
      return;
    }
    // What the session put, before the application had the key: a host that
    // hears of each edit may give the text between the two.
    const Document& doc = r.host.doc;
    const std::u32string put = std::u32string(came.substr(0, came.size() - std::min(came.size(), doc.deleted.size()))) +
                               e.text;
    const Known between = puts ? changed(at, came, put) : at;
    if (moves) {
      if (puts) {
        r.before_change = {at};
        r.now_known = between;
      }
      caret_event(r, put);
      return;
    }
    // A key the application handled may have changed nothing in all: the
    // readings before it stay (the session keeps four besides the state
    // before the change, and knows nothing of the last past that), and so
    // does the old place's until a change the session sees.
    std::vector<Known> before{at};
    if (puts && delivered) before.push_back(between);
    if (handled) before.insert(before.end(), r.before_change.begin(), r.before_change.end());
    if (before.size() > 5) {
      before.resize(5);
      before.back() = Known::in_part(U"");
    }
    r.before_change = std::move(before);
    if (puts || !handled) r.old_place.clear();
    r.now_known = handled ? Known::in_part(U"") : changed(at, came, visible(r.host));
  }

  // The action deletes or puts text before the caret.
  static bool puts_text(const ZvnAction& a) {
    const bool text = a.text != nullptr && *a.text != '\0';
    return (a.kind == ZVN_ACTION_REPLACE && (a.delete_utf16 > 0 || text)) || (a.kind == ZVN_ACTION_COMMIT && text);
  }

  // An event of the host's changed the text: the state when it came is the
  // reading before the latest change.
  // After a move nobody reported, the session still takes what it knew
  // for the text there, and adds what the event put (an event's action
  // only commits text).
  static void changed_by_event(Round& r, const Event& e, std::u32string_view from, std::u32string_view to) {
    if (!puts_text(e.action)) return;
    r.before_change = {r.now_known};
    r.old_place.clear();
    r.now_known = r.moved_unseen ? Known{place(r.now_known.tail + e.text), r.now_known.whole}
                                 : changed(r.now_known, from, to);
  }

  // The session was told of a caret event: what it knew describes the old place.
  static void caret_event(Round& r, std::u32string_view stood) {
    r.old_place.push_back(r.now_known);
    r.old_place.insert(r.old_place.end(), r.before_change.begin(), r.before_change.end());
    r.old_place.push_back(Known::of(stood));
    if (r.host.held) r.old_place.push_back(Known{place_of(*r.host.held), true});
    r.now_known = Known::in_part(U"");
    r.before_change.clear();
  }

  // Whether the session, judging a text with this place at the next key,
  // tells a move: the text fits none of its readings. (A text that fits the
  // state now known only in part it takes for that state, and the word in
  // progress, and what it put there, for its own.)
  static bool tells_a_move(const Round& r, std::u32string_view p) {
    if (r.now_known.fits(p)) return false;
    for (const Known& k : r.before_change)
      if (k.fits(p)) return false;
    for (const Known& k : r.old_place)
      if (k.fits(p)) return false;
    return true;
  }

  // An event of the host's, the same for the twin.
  template <class Call>
  Event event(Round& r, const std::string& name, Call&& call) {
    Event e{name, false, false, {}, {}, false};
    both(r, [&](HostLoop& host) {
      const ZvnAction action = call(host.session);
      if (&host == &r.host) e.action = action;
      host.deliver(action, {}, false);
    });
    e.text = e.action.text ? utf32(e.action.text) : std::u32string();
    return e;
  }

  // A twin given the whole text ends each event with the same document.
  static void expect_twin_agrees(const Round& r) {
    if (!r.twin) return;
    EXPECT_EQ(r.host.doc.render(), r.twin->doc.render()) << "the current line and the whole text part ways";
    EXPECT_EQ(utf8(r.host.doc.preedit), utf8(r.twin->doc.preedit));
  }

  void expect_shown(Round& r) {
    const HostLoop& host = r.host;
    const std::u32string shown = utf32(zvn_display_text(host.session));
    const std::u32string before = text_before(host.doc);
    if (r.mode == 1) {
      EXPECT_TRUE(ends_with(before, shown)) << "shows \"" << utf8(shown) << "\" in \"" << host.doc.render() << "\"";
    } else {
      EXPECT_TRUE(host.doc.preedit == shown || (host.doc.preedit.empty() && ends_with(before, shown)))
          << "shows \"" << utf8(shown) << "\", preedit \"" << utf8(host.doc.preedit) << "\", document \""
          << host.doc.render() << "\"";
    }
  }

  // The text before the caret ends with a macro's expansion (and the key
  // that ended it): as it stands, or as the action left it before the
  // application handled the key it let through (Enter may have sent the
  // text, or put a line break and an indent after it).
  static bool shows_an_expansion(const Round& r, const Document& doc, const Event& e, const Before& b) {
    if (e.key && doc.deleted.size() <= b.text.size() &&
        shows_an_expansion(r, b.text.substr(0, b.text.size() - doc.deleted.size()) + e.text)) {
      return true;
    }
    return shows_an_expansion(r, text_before(doc));
  }
  static bool shows_an_expansion(const Round& r, std::u32string_view text) {
    std::u32string now = fold(text);
    for (int cut = 0; cut < 2; ++cut) {
      for (const auto& [key, expansion] : r.macros)
        if (!expansion.empty() && ends_with(now, expansion)) return true;
      if (now.empty()) break;
      now.pop_back();
    }
    return false;
  }

  static bool is_undo(const Event& e, const Before& b, const Document& doc) {
    return e.key && e.name == "Backspace" && !e.modifier && b.enabled && b.shown.empty() &&
           e.action.kind == ZVN_ACTION_REPLACE && e.action.pass_key == 0 && !as_application_backspace(e, b, doc);
  }

  // A Backspace that leaves the document as the application's own would:
  // the character before the caret gone, nothing else changed.
  static bool as_application_backspace(const Event& e, const Before& b, const Document& doc) {
    // (An action replaces only text before the caret where nothing was selected.)
    return e.key && e.name == "Backspace" && !e.modifier && !e.rejected && !b.selected && !b.text.empty() &&
           !doc.has_selection() && doc.caret + 1 == b.text.size() &&
           std::u32string_view(doc.text).substr(0, doc.caret) == std::u32string_view(b.text).substr(0, doc.caret);
  }

  bool all_typeable(std::u32string_view text) const {
    for (const char32_t c : text)
      if (!typeable.count(c)) return false;
    return true;
  }

  // `doc`: the document the event's action was applied to.
  void expect_sound_deletion(const Round& r, const Document& doc, const Event& e, const Before& b, bool given_fresh,
                             bool macro) {
    const std::u32string& d = doc.deleted;
    if (d.empty() || as_application_backspace(e, b, doc)) return;
    // The letters right before the caret, in a text given as it stands (a
    // word the session shows may be gone from there, or stand there by
    // chance), or where the arrows took the caret over text the session knew.
    std::size_t run = 0;
    if (given_fresh || r.arrowed) {
      while (run < b.text.size() && letter(b.text[b.text.size() - 1 - run])) ++run;
    }
    // An expansion deletes its key as it stands (a word of it may have been
    // taken back from the document), an undo the expansion and its end key.
    bool key = false;
    const std::u32string folded = fold(d);
    for (const auto& [k, expansion] : r.macros) {
      key = key || (macro && (folded == k || std::u32string_view(folded).substr(0, folded.size() - 1) == expansion));
    }
    const std::size_t n = d.size();
    std::size_t documents = 0;  // the deleted characters up to the last one the session did not put there
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t distance = n - i;
      const bool word = (b.in_document && distance <= b.shown.size()) || distance <= run;
      const bool own = word || key || (macro && doc.deleted_ours[i]);
      EXPECT_TRUE(own) << "deleted \"" << utf8(d) << "\" past the word before the caret at \""
                       << utf8(d.substr(0, i + 1)) << "\"; now \"" << doc.render() << "\", showed \""
                       << utf8(b.shown) << "\"";
      if (!own) return;
      if (!doc.deleted_ours[i]) documents = i + 1;
    }
    if (documents == 0 || macro) return;
    const std::u32string kept = d.substr(0, documents);
    if (e.key && e.name == "Backspace" && !e.modifier) {
      // Backspace removes one letter (with its marks, in NFD): the
      // document's others stay as they were.
      std::size_t last = n - 1;
      while (last > 0 && d[last] >= 0x300 && d[last] <= 0x36F) --last;
      const std::u32string_view unchanged = std::u32string_view(kept).substr(0, std::min(documents, last));
      EXPECT_TRUE(starts_with(e.text, unchanged))
          << "Backspace changed \"" << utf8(kept) << "\" of the document into \"" << utf8(e.text) << "\"; now \""
          << doc.render() << "\"";
    } else {
      if (takes_the_tone_left_out(r, doc, e, b)) return;
      EXPECT_TRUE(starts_with(fold(e.text), fold(kept)))
          << "the document's \"" << utf8(kept) << "\" came back as \"" << utf8(e.text) << "\"; now \""
          << doc.render() << "\"";
      if (starts_with(fold(e.text), fold(kept))) expect_tones_and_marks_kept(r, doc, e, b, documents);
    }
  }

  // A word of the document that is the keys the check at a word's end gives
  // back as typed (a stop consonant without its tone) may take the tone the
  // key adds as those keys compose with it, as if typed here: the document
  // now ends with what typing them and the key composes.
  static bool takes_the_tone_left_out(const Round& r, const Document& doc, const Event& e, const Before& b) {
    const std::u32string one = utf32(e.name);
    if (!e.key || e.modifier || !b.enabled || one.size() != 1 || r.keys.tones.find(one[0]) == std::u32string::npos) {
      return false;
    }
    std::size_t run = 0;
    while (run < b.text.size() && letter(b.text[b.text.size() - 1 - run])) ++run;
    const std::u32string word = b.text.substr(b.text.size() - run);
    const auto typed = [&](std::u32string_view keys) {
      Session s = new_session(r.config, 1);
      Document typed_doc;
      for (const char32_t c : keys) {
        const std::string name = utf8(std::u32string(1, c));
        typed_doc.apply(zvn_process_key(s.get(), name.c_str(), false, false, false), name);
      }
      return typed_doc.text;
    };
    return !word.empty() && typed(word + U" ") == word + U" " && ends_with(text_before(doc), typed(word + one));
  }

  // The document's characters among the first `documents` deleted come
  // back with their marks, unless the key can set a mark, and with their
  // tones, unless the key can set a tone: only the place of the word's tone
  // may move (a vowel or a final consonant typed after "hóa" makes "hoán"),
  // and the horn of a u-o pair that keeps one ("thuơ", "thương"). The
  // session's own marks on a document's letter (in NFD) count as the letter's.
  static void expect_tones_and_marks_kept(const Round& r, const Document& doc, const Event& e, const Before& b,
                                          std::size_t documents) {
    const std::u32string one = utf32(e.name);
    const bool typed = e.key && !e.modifier && b.enabled && one.size() == 1;
    const bool sets_tone = typed && r.keys.tones.find(one[0]) != std::u32string::npos;
    const bool sets_mark = typed && r.keys.marks.find(one[0]) != std::u32string::npos;
    if (sets_tone && sets_mark) return;
    // The letter before the deletion, which stays, comes first: a combining
    // mark first in the deletion or in the text is that letter's.
    const std::u32string_view stays = std::u32string_view(b.text).substr(0, b.text.size() - doc.deleted.size());
    const std::vector<Glyph> last = glyphs(stays.substr(stays.size() - std::min<std::size_t>(stays.size(), 8)));
    const Glyph letter = last.empty() ? Glyph{} : last.back();
    const auto from_letter = [&](std::u32string_view text) {
      std::vector<Glyph> out = glyphs(text);
      if (!out.empty() && out[0].base == 0) {
        out[0] = Glyph{letter.base, out[0].shape ? out[0].shape : letter.shape, out[0].tone ? out[0].tone : letter.tone};
      } else {
        out.insert(out.begin(), letter);
      }
      return out;
    };
    const std::vector<Glyph> was = from_letter(doc.deleted), now = from_letter(e.text);
    const std::size_t count = from_letter(std::u32string_view(doc.deleted).substr(0, documents)).size();
    for (std::size_t i = 0; i < count && i < now.size(); ++i) {
      const Glyph &went = was[i], &came = now[i];
      EXPECT_TRUE(sets_mark || came.shape == went.shape || (in_horned_pair(was, i) && in_horned_pair(now, i)))
          << "the document's \"" << utf8(doc.deleted.substr(0, documents)) << "\" came back as \""
          << utf8(e.text) << "\", a letter's mark changed by " << e.name << "; now \"" << doc.render() << "\"";
      EXPECT_TRUE(sets_tone || came.tone == went.tone || word_tones(was, i) == word_tones(now, i))
          << "the document's \"" << utf8(doc.deleted.substr(0, documents)) << "\" came back as \""
          << utf8(e.text) << "\", a tone changed by " << e.name << "; now \"" << doc.render() << "\"";
    }
  }

  // Follows the word up to the next one: the document's word before the
  // caret where it started (it may have been taken back), and whether a
  // Backspace recomposed it.
  static void follow_word(Round& r, const Event& e, const Before& b) {
    const std::u32string now = utf32(zvn_display_text(r.host.session));
    const bool shown = !now.empty();
    // A word starts where none was shown, or where the one shown was not
    // in the document (a text showed it gone). At the first key after the
    // caret moved unreported, at any key of a word typed over a selection,
    // or at a key that does not go on with the word shown, a text may have
    // shown another word before the caret, which the session takes up: its
    // letters join the document's.
    const bool started = b.shown.empty() || (e.key && r.mode == 1 && !b.in_document);
    const bool taken_up = e.key && (r.moved_unseen || r.over_selection || !starts_with(fold(now), fold(b.shown)));
    if (e.key && e.name == "Backspace" && !b.shown.empty()) {
      r.recomposed = true;
    } else if ((started || taken_up) && shown && !(e.key && e.name == "Backspace")) {
      std::size_t run = 0;
      while (run < b.text.size() && letter(b.text[b.text.size() - 1 - run])) ++run;
      const std::u32string word = b.text.substr(b.text.size() - run);
      if (started) {
        r.recomposed = false;
        r.over_selection = false;
        r.taken_back = word;
      } else {
        r.taken_back += word;
      }
    }
    if (e.key && b.selection_given && !e.rejected) r.over_selection = true;
  }

  // (An Escape the session lets through puts nothing: where a text showed
  // it the word may not stand before the caret, the session has dropped it.)
  void expect_escape_gives_keys(const Round& r, const Document& doc, const Event& e, const Before& b) {
    if (!e.key || e.name != "Escape" || b.shown.empty() || r.recomposed) return;
    if (e.action.kind == ZVN_ACTION_PASS) return;
    std::u32string word;
    if (e.action.kind == ZVN_ACTION_COMMIT) {
      word = e.text;
    } else if (b.in_document) {
      const std::size_t chars = b.shown.size() - doc.deleted.size() + e.text.size();
      const std::u32string now = text_before(doc);
      word = now.substr(now.size() - std::min(chars, now.size()));
    } else {
      return;
    }
    const std::set<char32_t> taken_back = both_forms(r.taken_back);
    for (const char32_t c : word) {
      EXPECT_TRUE(typeable.count(c) || r.document_chars.count(c) || taken_back.count(c))
          << "Escape left \"" << utf8(word) << "\", with \"" << utf8(std::u32string(1, c))
          << "\" that was neither typed nor in the document; now \"" << doc.render() << "\"";
    }
  }

  void expect_undo_restores(Round& r, const Document& doc, const Event& e, const Before& b) {
    if (is_undo(e, b, doc) && r.end_known && b.text == r.end_after) {
      std::u32string want = r.end_before;
      want.push_back(r.end_key);
      const std::u32string got = text_before(doc);
      // Only a macro that matched the keys typed puts back other letters: the keys.
      EXPECT_TRUE(got == want || (fold(got) != fold(want) && all_typeable(e.text)))
          << "the undo put back \"" << utf8(e.text) << "\" where \"" << utf8(want) << "\" stood; now \""
          << doc.render() << "\"";
    }
    // Remember a word end with its key (a separator or a line break typed
    // as a character) for the next undo; none comes after Enter.
    const std::u32string one = utf32(e.name);
    if (e.key && !e.modifier && b.enabled && one.size() == 1) {
      r.end_before = b.text;
      r.end_after = text_before(doc);
      r.end_key = one[0];
      r.end_known = true;
    }
    if (e.key && e.name == "Enter") r.end_known = false;
  }

  // The application did what it does with Enter, which the session cannot
  // know: a Backspace right after it brings no word back, whatever Enter did
  // (a line break, nothing, an indent, a message sent), and deletes nothing
  // the application's own Backspace would not.
  static void expect_nothing_back_after_enter(const Round& r, const Document& doc, const Event& e, const Before& b) {
    if (!r.after_enter || !e.key || e.name != "Backspace" || e.modifier || e.rejected) return;
    EXPECT_TRUE((doc.deleted.empty() && e.text.empty()) || as_application_backspace(e, b, doc))
        << "Backspace after Enter deleted \"" << utf8(doc.deleted) << "\" and put \"" << utf8(e.text)
        << "\"; now \"" << doc.render() << "\", was \"" << utf8(b.text) << "\"";
  }

  // Where a click nobody reports may go: a caret position (right after a
  // word, if asked) whose text the session tells for a move (see
  // tells_a_move); none when a few tries find none.
  std::optional<std::size_t> new_place(const Round& r, bool after_word) {
    const std::u32string& text = r.host.doc.text;
    for (int tries = 0; tries < 16; ++tries) {
      std::size_t at = pick(text.size() + 1);
      while (after_word && at < text.size() && letter(text[at])) ++at;
      at = r.host.doc.snap(at);
      if (tells_a_move(r, place(std::u32string_view(text).substr(0, at)))) return at;
    }
    return std::nullopt;
  }

  // A word of the document, from its first letter to past its last; none
  // when a few tries find none.
  std::optional<std::pair<std::size_t, std::size_t>> some_word(const Document& doc) {
    for (int tries = 0; tries < 8; ++tries) {
      std::size_t to = pick(doc.text.size() + 1);
      while (to < doc.text.size() && letter(doc.text[to])) ++to;
      std::size_t from = to;
      while (from > 0 && letter(doc.text[from - 1])) --from;
      if (from < to && doc.snap(from) == from && doc.snap(to) == to) return std::pair{from, to};
    }
    return std::nullopt;
  }

  static void remember_places(Round& r) {
    const Document& doc = r.host.doc;
    r.seen.insert(place(std::u32string_view(doc.text).substr(0, doc.caret)));
    r.seen.insert(place(std::u32string_view(doc.text).substr(0, doc.selection_start())));
  }

  // A late host lags behind what the application inserts for a key and a
  // Backspace the session answered. After a key the application handles
  // itself (a Backspace passed on, navigation, a shortcut, a key refused
  // over a selection) it gives the text as it stands, unless it is late
  // after every key.
  static bool lags_behind(const Event& e) {
    return !e.modifier && !e.rejected &&
           (utf32(e.name).size() == 1 || (e.name == "Backspace" && e.action.kind != ZVN_ACTION_PASS));
  }

  // Clicks are reported with zvn_reset, or with zvn_cursor_moved (which ends
  // taking words back for the session's life).
  void run_round(std::int32_t mode, const char* config, Host kind, bool cursor_moves, std::size_t events) {
    Session s = new_session(config, mode);
    ASSERT_NE(s, nullptr);
    Session twin_session;
    // Each field's application does with Enter what one of them does.
    const EnterDoes ENTERS[] = {EnterDoes::LineBreak, EnterDoes::Nothing, EnterDoes::Indent, EnterDoes::Send};
    // Each field's application takes one character at a time, or a letter
    // with its marks or an emoji sequence at once, and perhaps a run of spaces.
    const auto field = [&] {
      Document d = Document::parse(DOCUMENTS[pick(std::size(DOCUMENTS))], ENTERS[pick(std::size(ENTERS))]);
      const std::size_t takes = pick(4);
      d.takes = takes < 2 ? Takes::Character : takes == 2 ? Takes::Grapheme : Takes::SpaceRun;
      return d;
    };
    const Document start = field();
    Round r(HostLoop(s.get(), start, FEEDS[static_cast<int>(kind)]), kind, mode, config);
    r.other = r.twin_other = field();
    if (kind == Host::Line) {
      twin_session = new_session(config, mode);
      ASSERT_NE(twin_session, nullptr);
      r.twin.emplace(twin_session.get(), start, Feed::Fresh);
    }
    HostLoop& host = r.host;
    document_text(r);
    remember_places(r);
    std::string trail;      // the last events, for the failure message
    std::u32string typing;  // the rest of a word being typed
    // Keys to press next, with their modifier: Backspace or Ctrl+Backspace
    // after a word end, Escape after a word brought back.
    std::deque<std::pair<std::string, bool>> next;
    // The caret taken away from where the session was created, and back.
    if (pick(4) == 0) {
      const char* const AWAY[] = {"Up", "PageUp", "Home", "Left"};
      const char* const BACK[] = {"End", "Down", "PageDown", "Right"};
      next = {{AWAY[pick(std::size(AWAY))], false}, {BACK[pick(std::size(BACK))], false}};
    }
    for (std::size_t n = 0; n < events; ++n) {
      host.doc.deleted.clear();  // what this event deletes
      host.doc.deleted_ours.clear();
      const Before before = note(r);
      Event e;
      // A late host lags behind a key (see lags_behind) and its own events
      // (toggle, flush, field kind). After a caret event the session is told
      // of, every host but the one that gives its text once gives the new
      // place's text, unless `old_text`: a late host gives the old place's
      // (or the old field's) text at the next key, and only then the new one.
      bool lags = false;
      bool caret = false, old_text = false;
      bool unseen = false;  // the caret moved and nobody told the session
      bool untold = false;  // the application changed the text and nobody told the session
      // The document the event's action was applied to, where the event
      // then swapped or replaced it: the checks look at what it deleted there.
      std::optional<Document> acted;
      std::string label;  // what else happened, for the failure message
      // A flush or a click the round asked for, where a key would come next.
      std::optional<std::size_t> asked;
      if (!next.empty() && next.front().first.size() > 1 && next.front().first[0] == '<') {
        asked = next.front().first == "<flush>" ? 965 : 880;
        next.pop_front();
      }
      const std::size_t what = asked.value_or(pick(1000));
      if (!asked && !next.empty()) {
        const auto [name, modifier] = next.front();
        next.pop_front();
        e = press(r, name, modifier);
      } else if (!asked && !before.enabled && pick(12) == 0) {
        // Vietnamese stays off for a few keys at a time.
        e = event(r, "<toggle>", zvn_toggle_vietnamese);
        lags = true;
      } else if (what < 845) {
        std::string name;
        bool modifier = false;
        if (what < 665) {
          if (typing.empty() && pick(3) != 0) {
            typing = utf32(std::string(WORDS[pick(std::size(WORDS))]) + AFTER_WORDS[pick(std::size(AFTER_WORDS))]);
          }
          if (typing.empty()) {
            // (Where the session types, the text after the caret starts a
            // new character: an application that takes graphemes whole
            // gets no mark or joiner typed at the start of the text, where
            // it would start one that what is typed before it joins.)
            const char32_t c = KEYS[pick(KEYS.size())];
            const bool starts_joined = host.doc.takes != Takes::Character && host.doc.caret == 0 && joined(U'a', c);
            name = utf8(std::u32string(1, starts_joined ? U'a' : c));
          } else if (!before.shown.empty() && pick(20) == 0) {
            // A shortcut on the word in progress, which the session commits
            // and the application then acts on: Ctrl+Backspace deletes the
            // word, Ctrl+Z undoes the commit. Then a word ended by a flush,
            // and a click.
            name = pick(2) == 0 ? "Backspace" : "z";
            modifier = true;
            typing.clear();
            for (const char32_t c : utf32(WORDS[pick(std::size(WORDS))]))
              if (letter(c)) next.emplace_back(utf8(std::u32string(1, c)), false);
            next.emplace_back("<flush>", false);
            next.emplace_back("<click>", false);
          } else {
            // A word often ends with Enter rather than a line break typed as a character.
            name = typing.front() == U'\n' && pick(2) == 0 ? "Enter" : utf8(std::u32string(1, typing.front()));
            typing.erase(0, 1);
            // Right after a word's end (or a macro's expansion): Backspace,
            // or Ctrl+Backspace and then Backspace; or back over what was
            // typed after the word by Left, Left and Right, or Backspaces,
            // and a key that may add a tone.
            if (typing.empty()) {
              constexpr std::string_view TONES = "sfrxj12'`.";
              const std::string tone(1, TONES[pick(TONES.size())]);
              const std::size_t then = pick(9);
              if (then < 2) next.emplace_back("Backspace", false);
              if (then == 2) next = {{"Backspace", true}, {"Backspace", false}};
              if (then == 3 || then == 4) {
                next.insert(next.end(), then - 2, {"Left", false});
                next.emplace_back(tone, false);
              }
              if (then == 5) next = {{"Left", false}, {"Right", false}, {tone, false}};
              if (then == 6) next = {{"Backspace", false}, {"Backspace", false}, {tone, false}};
            }
          }
          // Shift, pressed as a key of its own, before a capital now and then.
          if (capital(utf32(name)) && pick(2) == 0) {
            next.emplace_front(name, false);
            name = "Shift";
          }
        } else if (what < 755) {
          name = "Backspace";
        } else if (what < 775) {
          name = "Enter";
          // Backspace right after it, now and then.
          if (pick(4) == 0) next.emplace_back("Backspace", false);
        } else if (what < 790) {
          name = OTHER_NAMES[pick(std::size(OTHER_NAMES))];
        } else if (what < 815) {
          name = NAVIGATION[pick(std::size(NAVIGATION))];
        } else if (what < 835) {
          name = MODIFIERS[pick(std::size(MODIFIERS))];
        } else {
          // A shortcut, often Ctrl+Backspace.
          name = pick(3) == 0 ? std::string("Backspace") : utf8(std::u32string(1, KEYS[pick(KEYS.size())]));
          modifier = true;
        }
        e = press(r, name, modifier);
      } else if (what < 875) {
        e = press(r, "Escape", false);
        if (pick(2) == 0) {
          const char* text = APPLICATION_TEXTS[pick(std::size(APPLICATION_TEXTS))];
          // Where the session kept Escape, the application changes its text
          // by itself. A host that may be late at the next key reports that
          // as a reset, and so does a host that gives the current line:
          // unreported, the change leaves the session knowing text that is
          // gone, which only the whole text shows. Any host reports a change
          // the session would not tell from its text at the next key (see
          // tells_a_move); one that gives none there, a change where the
          // session kept Escape (it goes on from what it typed before the
          // caret, which Left may go back over) or to a text that stood
          // before the caret in the round.
          const std::u32string changed_to = place(utf32(text));
          const bool kept = e.action.kind != ZVN_ACTION_PASS && !e.action.pass_key;
          const bool tells =
              gives_text_at_keys(kind) ? tells_a_move(r, changed_to) : !kept && !r.seen.count(changed_to);
          const bool reported = ((late_after_any_key(kind) || kind == Host::Line) && kept) || !tells;
          acted = host.doc;
          both(r, [&](HostLoop& h) {
            h.doc.replace_all(text);
            h.doc.forget();
            if (reported) h.reset();
          });
          caret = reported;
          untold = !reported;
          document_text(r);
          label = std::string(reported ? "<app+reset=" : "<app=") + text + ">";
        }
      } else if (what < 915) {
        // Often right after a word, to add a tone to it.
        const bool after_word = pick(2) == 0;
        if (after_word) {
          const char* const EDITS[] = {"s", "f", "r", "x", "j", "1", "2", "'", "`", "ok", "ooo", "rr", "i", "k", "aa"};
          typing = utf32(EDITS[pick(std::size(EDITS))]);
        }
        // A host that gives its text fresh before every key may not report
        // the click at all, where the session tells it (see tells_a_move).
        std::optional<std::size_t> at;
        if (fresh_at_every_key(kind) && pick(3) == 0) at = new_place(r, after_word);
        if (at) {
          both(r, [&](HostLoop& h) { h.doc.move_to(*at); });
          unseen = true;
          e.name = "<click unreported>";
        } else {
          at = pick(host.doc.text.size() + 1);
          while (after_word && *at < host.doc.text.size() && letter(host.doc.text[*at])) ++*at;
          // Some hosts report the click and give the new place's text only
          // at the key after next: at the next key they give none, or the
          // text they gave last, for the old place.
          const std::size_t text_next = pick(3);
          if (!cursor_moves) {
            both(r, [&](HostLoop& h) {
              h.doc.move_to(*at);
              h.reset();
            });
            r.skip_give = text_next == 2;
            e.name = "<click+reset>";
          } else {
            e = event(r, "<click+cursor>", zvn_cursor_moved);
            both(r, [&](HostLoop& h) { h.doc.move_to(*at); });
          }
          caret = true;
          old_text = text_next == 1 && host.held.has_value();
          if (old_text) {
            both(r, [](HostLoop& h) {
              h.late = h.held.value_or(h.late);
              h.late_next = true;
            });
            e.name += "<old text next>";
          }
        }
      } else if (what < 935) {
        // A double click selects a word, and what is typed replaces it. The
        // host gives the text before the selection, or up to the caret with
        // the word in it; a host that may be late gives only the former: a
        // word taken back from the selection and typed over by a key the
        // session let through still stands in a text a key late. The host
        // reports the selection with zvn_reset, or, giving its text fresh
        // before every key, perhaps not at all, where the session can tell
        // that text (see tells_a_move); and, where it gave the word, where
        // the session can tell the text the first key typed over the
        // selection leaves from the texts it then knows: the one it gave with
        // the key after it, and the one it gave. A word of one letter typed
        // over with the same letter leaves the text as it was, like a text a
        // key late: that host gives the text before it.
        if (const auto word = some_word(host.doc)) {
          const std::size_t from = word->first, to = word->second;
          typing = utf32(std::string(WORDS[pick(std::size(WORDS))]) + AFTER_WORDS[pick(std::size(AFTER_WORDS))]);
          const bool same = to - from == 1 && !typing.empty() && typing[0] == host.doc.text[from];
          const bool before_selection = !fresh_at_every_key(kind) || same || pick(2) == 0;
          const std::u32string_view given = std::u32string_view(host.doc.text).substr(0, before_selection ? from : to);
          std::u32string typed_over(std::u32string_view(host.doc.text).substr(0, from));
          std::u32string given_then(given);
          if (!typing.empty()) typed_over += typing[0];
          if (!typing.empty()) given_then += typing[0];
          const std::set<std::u32string> known_then = {place(given), place(given_then)};
          unseen = fresh_at_every_key(kind) && pick(2) == 0 && tells_a_move(r, place(given)) &&
                   (before_selection || !known_then.count(place(typed_over)));
          e.name = std::string(unseen ? "<select unreported " : "<select+reset ") +
                   utf8(host.doc.text.substr(from, to - from)) + (before_selection ? ", text before it>" : ">");
          both(r, [&](HostLoop& h) {
            h.before_selection = before_selection;
            h.doc.select(from, to);
            if (!unseen) h.reset();
          });
          caret = !unseen;
        } else {
          e.name = "<no word to select>";
        }
      } else if (what < 950) {
        // The focus goes to the other field, as it was left. A late host
        // still gives the text of the field it left at the next key; one
        // that gives its text once gives it now.
        r.field = 1 - r.field;
        const char* app = APPS[r.field];
        e = event(r, std::string("<focus=") + app + ">",
                  [app](ZvnSession* session) { return zvn_focus_changed(session, app); });
        acted = host.doc;
        both(r, [&](HostLoop& h) {
          std::swap(h.doc, &h == &r.host ? r.other : r.twin_other);
          // Where the field has a selection, the host gives the text before it.
          h.before_selection = true;
          // A late host gives the text it gave last, for the field it left;
          // having given none, the new field's.
          h.late = h.held.value_or(h.visible());
          h.doc.forget();
          h.doc.deleted.clear();
          h.doc.deleted_ours.clear();
          if (h.feed == Feed::Once) h.give(h.visible());
        });
        caret = old_text = true;
      } else if (what < 960) {
        e = event(r, "<toggle>", zvn_toggle_vietnamese);
        lags = true;
      } else if (what < 975) {
        e = event(r, "<flush>", zvn_flush);
        lags = true;
      } else if (what < 990) {
        const std::uint32_t field = static_cast<std::uint32_t>(pick(8) < 5 ? 0 : pick(6));
        e = event(r, "<kind=" + std::to_string(field) + ">",
                  [field](ZvnSession* session) { return zvn_set_field_kind(session, field); });
        lags = true;
      } else {
        both(r, [](HostLoop& h) { h.reset(); });
        e.name = "<reset>";
        caret = true;
      }
      if (e.key) lags = lags_behind(e);
      // A key typed over a selection whose word the host gave: the session
      // may have taken the word back, and the key's text may contradict what
      // it then knows; take nothing as known until two changes show it.
      if (e.key && before.selection_given && !e.rejected) {
        r.now_known = Known::in_part(U"");
        r.before_change = {r.now_known};
      }
      caret = caret || e.rejected;  // the host reset the session
      // A key typed over a selection whose word the host gave may leave the
      // text as the host gave it (the key put back the word selected): the
      // next text then reads as a key late, and cannot show the session the
      // word gone. The host reports that change.
      if (e.key && before.selection_given && !e.rejected && !host.doc.has_selection() &&
          place(visible(host)) == place(before.visible)) {
        both(r, [](HostLoop& h) { h.reset(); });
        caret = true;
        label += "<typed over as it was, reset>";
      }
      if (caret && !old_text) {
        both(r, [](HostLoop& h) {
          h.late = h.visible();
          h.late_next = false;
          // A host one change late learns the new place at once; with
          // `old_text` it takes the move for the latest change and gives
          // the old place's text until the next one.
          h.before_change = h.looked = h.late;
        });
      } else if (!caret && !lags && !late_after_any_key(kind)) {
        both(r, [](HostLoop& h) { h.late = h.visible(); });
      }
      // A host one change late notes each change as it comes (a move is one):
      // after two moves it gives the text from between them, not an older one.
      both(r, [](HostLoop& h) {
        if (h.feed == Feed::ChangeLate || h.feed == Feed::EditLate) h.look();
      });
      // What the session knows after an event it was told of (a key's, see judge_at_key).
      if (!unseen && !untold) {
        if (caret) {
          caret_event(r, before.visible);
        } else if (!e.key) {
          changed_by_event(r, e, before.visible, visible(host));
        }
      }
      const std::string shown_name = (e.key ? (e.modifier ? "<^" : "<") + e.name + ">" : e.name) +
                                     (e.rejected ? "<rejected>" : "") + label;
      trail = (trail.size() > 40000 ? trail.substr(trail.size() - 400) : trail) + shown_name;
      ASSERT_FALSE(HasFatalFailure()) << "after " << trail;
      const Document& applied = acted ? *acted : host.doc;
      // (After Enter no word comes back: a Backspace there undoes nothing.)
      const bool macro = (is_undo(e, before, applied) && !r.after_enter) || shows_an_expansion(r, applied, e, before);
      expect_sound_deletion(r, applied, e, before, e.key && host.given_fresh, macro);
      expect_escape_gives_keys(r, applied, e, before);
      expect_undo_restores(r, applied, e, before);
      expect_nothing_back_after_enter(r, applied, e, before);
      r.after_enter = e.key && e.name == "Enter" && !e.modifier && !e.rejected &&
                      (e.action.kind == ZVN_ACTION_PASS || e.action.pass_key);
      {
        // Keys that change nothing before the caret: a modifier alone, Delete
        // and names outside the key table.
        static const std::set<std::string> UNCHANGING = {"Shift", "Control", "CapsLock", "Delete", "Insert", "F5",
                                                         "Print", "", "enter", "Space", "ab"};
        const bool delivered = e.action.kind == ZVN_ACTION_PASS || e.action.pass_key;
        const bool arrow = e.key && !e.modifier && !e.rejected && (e.name == "Left" || e.name == "Right");
        if (arrow && delivered) {
          r.arrowed = true;
        } else if (puts_text(e.action) || caret || unseen || untold ||
                   (e.key && delivered && (e.modifier || !UNCHANGING.count(e.name)))) {
          r.arrowed = false;
        }
      }
      // A move nobody reported, and a key typed over a selection whose word
      // the host gave, are shown to the session by the next key's text.
      const bool shown_at_next_key = unseen || (e.key && before.selection_given && !e.rejected);
      r.unshown = shown_at_next_key || (r.unshown && !e.key);
      if (!r.unshown) expect_shown(r);
      expect_twin_agrees(r);
      follow_word(r, e, before);
      r.moved_unseen = unseen || (r.moved_unseen && !e.key);
      if (e.key && e.name == "Backspace" && before.shown.empty() && *zvn_display_text(s.get()) != '\0' &&
          pick(3) == 0) {
        next.emplace_back("Escape", false);
      }
      remember_places(r);
      ASSERT_FALSE(HasFailure()) << "event " << n << ", after " << trail;
    }
    both(r, [](HostLoop& h) { h.deliver(zvn_flush(h.session), {}, false); });
    EXPECT_TRUE(host.doc.preedit.empty());
    expect_twin_agrees(r);
  }
};

TEST_F(HostProperty, TheDocumentShowsTheWordAndKeepsTextTheSessionDidNotType) {
  const Host hosts[] = {Host::Fresh, Host::Late, Host::AlwaysLate, Host::Sometimes, Host::None,
                        Host::Once,  Host::Line, Host::ChangeLate, Host::EditLate};
  const std::size_t rounds = 2 * 2 * std::size(CONFIGS) * std::size(hosts);
  for (std::size_t round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::int32_t mode = round % 2 == 0 ? 1 : 0;
    const char* config = CONFIGS[(round / 2) % std::size(CONFIGS)];
    const Host kind = hosts[(round / (2 * std::size(CONFIGS))) % std::size(hosts)];
    run_round(mode, config, kind, round % 4 == 3, 2500);
    if (HasFailure()) return;
  }
}

// The document the hosts apply actions to: a replacement that deletes
// nothing over a selection replaces the selection, as typing does, and the
// key it passes on follows.
TEST(HostDocument, AReplacementThatDeletesNothingReplacesTheSelection) {
  Document doc = Document::parse("Nhà có con");
  doc.select(4, 6);
  doc.apply(ZvnAction{ZVN_ACTION_REPLACE, 0, 0, 0, "tôi"});
  EXPECT_EQ(doc.render(), "Nhà tôi| con");
  EXPECT_TRUE(doc.deleted.empty());

  doc.select(4, 7);
  doc.apply(ZvnAction{ZVN_ACTION_REPLACE, 0, 0, 1, "t"}, "a");
  EXPECT_EQ(doc.render(), "Nhà ta| con");
}

}  // namespace
