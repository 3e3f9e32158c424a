// The application's side of a host test: a document with a caret, perhaps a
// selection, and a preedit area. The host applies each action to it as a
// framework does (the UTF-16 units deleted before the caret, the text
// inserted there in place of any selection, the key delivered when the
// action says so), and the document handles the keys that reach it as an
// editor would. Each character also remembers whether it was typed through
// the session since the caret last jumped (a click, Home, End, Up, Down or a
// page key; the arrows move it over the text, which the session sees) or the
// application last changed the text: the session may delete only those, and
// the word it shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "zorvane.h"

namespace zvn_host {

// UTF-8 of well-formed text (the library's own, or the test's) to code points.
inline std::u32string utf32(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

// Encoded into a buffer of the largest size rather than appended byte by
// byte: the host tests encode the text before the caret before every key,
// and a sanitizer build makes each append slow.
inline std::string utf8(std::u32string_view text) {
  std::string out(4 * text.size(), '\0');
  char* p = out.data();
  for (const char32_t c : text) {
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// What the application does with Enter.
enum class EnterDoes {
  LineBreak,  // an editor: a line break
  Nothing,    // a one-line field (a search box, an address bar)
  Indent,     // an editor that indents: a line break and two spaces
  Send,       // a chat: the field's text is sent as a message and the field empties
};

// Whether an application keeps `b` with the character before it as one
// grapheme: a caret never stands between them and Backspace deletes both
// (combining marks, variation selectors, emoji modifiers, a joiner and what
// it joins, a flag's two regional indicators, CR LF).
inline bool joined(char32_t a, char32_t b) {
  const auto mark = [](char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           c == 0x200D;
  };
  const auto regional = [](char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; };
  return mark(b) || a == 0x200D || (a == U'\r' && b == U'\n') || (regional(a) && regional(b));
}

// What the application's Backspace and arrows take at once.
enum class Takes {
  Character,  // one character (code point) at a time
  Grapheme,   // a letter with its marks, an emoji sequence, CR LF
  SpaceRun,   // as Grapheme, and Backspace deletes a run of spaces at once (an indenting editor)
};

struct Document {
  std::u32string text;
  std::size_t caret = 0;
  std::size_t anchor = 0;  // the other end of the selection; the caret when none
  std::u32string preedit;
  std::vector<bool> ours;  // per character: typed through the session
  EnterDoes enter = EnterDoes::LineBreak;
  Takes takes = Takes::Character;
  std::vector<std::string> sent;  // EnterDoes::Send: the messages sent, oldest first

  // What the last action deleted, nearest the caret last, with the marks.
  std::u32string deleted;
  std::vector<bool> deleted_ours;

  // Where the grapheme before `at` starts, and where the one after it ends.
  std::size_t grapheme_before(std::size_t at) const {
    if (at == 0) return 0;
    std::size_t from = at - 1;
    if (takes == Takes::Character) return from;
    while (from > 0 && joined(text[from - 1], text[from])) --from;
    return from;
  }
  std::size_t grapheme_after(std::size_t at) const {
    if (at >= text.size()) return text.size();
    std::size_t to = at + 1;
    if (takes == Takes::Character) return to;
    while (to < text.size() && joined(text[to - 1], text[to])) ++to;
    return to;
  }
  // What Backspace deletes before the caret.
  std::size_t backspace_from() const {
    if (takes == Takes::SpaceRun && caret >= 2 && text[caret - 1] == U' ' && text[caret - 2] == U' ') {
      std::size_t from = caret;
      while (from > 0 && text[from - 1] == U' ') --from;
      return from;
    }
    return grapheme_before(caret);
  }

  // Lines, for Up, Down, Home and End: where the caret's line starts and ends.
  std::size_t line_start(std::size_t at) const {
    while (at > 0 && text[at - 1] != U'\n') --at;
    return at;
  }
  std::size_t line_end(std::size_t at) const {
    while (at < text.size() && text[at] != U'\n') ++at;
    return at;
  }

  // The document as it stood before its latest edit, which Ctrl+Z brings back.
  struct Snapshot {
    std::u32string text;
    std::size_t caret = 0, anchor = 0;
    std::vector<bool> ours;
  };
  std::optional<Snapshot> before_edit;
  void will_edit() { before_edit = Snapshot{text, caret, anchor, ours}; }
  void undo() {
    if (!before_edit) return;
    text = std::move(before_edit->text);
    caret = before_edit->caret;
    anchor = before_edit->anchor;
    before_edit.reset();
    forget();
  }

  // A text with the caret at '|', or at its end when there is none; the
  // session put none of it there.
  static Document parse(std::string_view with_caret, EnterDoes enter = EnterDoes::LineBreak) {
    Document d;
    const std::size_t bar = with_caret.find('|');
    d.text = utf32(with_caret.substr(0, bar));
    d.caret = d.text.size();
    d.anchor = d.caret;
    if (bar != std::string_view::npos) d.text += utf32(with_caret.substr(bar + 1));
    d.ours.assign(d.text.size(), false);
    d.enter = enter;
    return d;
  }

  bool has_selection() const { return anchor != caret; }
  std::size_t selection_start() const { return std::min(anchor, caret); }

  // The text, with '|' at the caret unless it is at the end.
  std::string render() const {
    if (caret == text.size()) return utf8(text);
    return utf8(std::u32string_view(text).substr(0, caret)) + "|" + utf8(std::u32string_view(text).substr(caret));
  }

  std::string before() const { return utf8(std::u32string_view(text).substr(0, caret)); }
  // The text before the selection, or before the caret when nothing is selected.
  std::string before_selection() const { return utf8(std::u32string_view(text).substr(0, selection_start())); }

  // Typing replaces the selection.
  void erase_selection() {
    if (!has_selection()) return;
    const std::size_t from = selection_start(), to = std::max(anchor, caret);
    text.erase(from, to - from);
    ours.erase(ours.begin() + static_cast<std::ptrdiff_t>(from), ours.begin() + static_cast<std::ptrdiff_t>(to));
    caret = anchor = from;
  }

  void insert(std::u32string_view s) {
    erase_selection();
    text.insert(caret, s);
    ours.insert(ours.begin() + static_cast<std::ptrdiff_t>(caret), s.size(), true);
    caret += s.size();
    anchor = caret;
  }

  void erase_before(std::size_t chars) {
    text.erase(caret - chars, chars);
    ours.erase(ours.begin() + static_cast<std::ptrdiff_t>(caret - chars),
               ours.begin() + static_cast<std::ptrdiff_t>(caret));
    caret -= chars;
    anchor = caret;
  }

  // Where a click at `at` puts the caret: an application that takes
  // graphemes whole never puts it inside one.
  std::size_t snap(std::size_t at) const {
    at = std::min(at, text.size());
    if (takes == Takes::Character) return at;
    while (at > 0 && at < text.size() && joined(text[at - 1], text[at])) --at;
    return at;
  }

  void move_to(std::size_t at) {
    caret = anchor = snap(at);
    forget();
  }

  // The arrows move the caret over the text, which stays the session's where
  // it typed it.
  void arrow_to(std::size_t at) { caret = anchor = std::min(at, text.size()); }

  // Selects the characters from `from` to `to`, the caret at `to`.
  void select(std::size_t from, std::size_t to) {
    anchor = snap(from);
    caret = snap(to);
    forget();
  }

  // The caret moved or the application changed the text: nothing before
  // the caret is the session's any more.
  void forget() { ours.assign(text.size(), false); }

  // The application replaces the whole text (an undo, a cell that reverts);
  // what it does with Enter and Backspace and the messages sent stay.
  void replace_all(std::string_view with_caret) {
    Document d = parse(with_caret, enter);
    d.takes = takes;
    d.sent = std::move(sent);
    *this = std::move(d);
  }

  // Enter, as the application does it.
  void enter_key() {
    switch (enter) {
      case EnterDoes::LineBreak:
        insert(U"\n");
        break;
      case EnterDoes::Nothing:
        break;
      case EnterDoes::Indent:
        insert(U"\n  ");
        break;
      case EnterDoes::Send:
        sent.push_back(utf8(text));
        text.clear();
        ours.clear();
        caret = anchor = 0;
        break;
    }
  }

  // Ctrl+Backspace: the white space before the caret and the word before it.
  void erase_word_before() {
    std::size_t from = caret;
    while (from > 0 && (text[from - 1] == U' ' || text[from - 1] == U'\t' || text[from - 1] == U'\n')) --from;
    while (from > 0 && text[from - 1] != U' ' && text[from - 1] != U'\t' && text[from - 1] != U'\n') --from;
    erase_before(caret - from);
  }

  // The application's own handling of a key that reaches it: a name of one
  // character inserts it, the editing and navigation keys do what an editor
  // does, Ctrl+Backspace deletes the word before the caret, Ctrl+Z undoes the
  // latest edit, another shortcut or any other key changes nothing.
  void key(std::string_view name, bool modifier) {
    if (name.empty()) return;
    static constexpr std::string_view MOVES[] = {"Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown"};
    const bool moves = std::find(std::begin(MOVES), std::end(MOVES), name) != std::end(MOVES);
    if (modifier && name == "z") return undo();
    if ((!modifier || name == "Backspace") && !moves && (utf32(name).size() == 1 || name == "Enter" || name == "Tab" ||
                                                         name == "Backspace" || name == "Delete")) {
      will_edit();
    }
    if (modifier) {
      if (name != "Backspace") return;
      if (has_selection()) {
        erase_selection();
      } else {
        erase_word_before();
      }
      forget();
      return;
    }
    const std::u32string one = utf32(name);
    if (one.size() == 1) {
      insert(one);
    } else if (name == "Enter") {
      enter_key();
    } else if (name == "Tab") {
      insert(U"\t");
    } else if (name == "Backspace" && has_selection()) {
      erase_selection();
    } else if (name == "Backspace") {
      if (caret > 0) erase_before(caret - backspace_from());
    } else if (name == "Delete" && has_selection()) {
      erase_selection();
    } else if (name == "Delete") {
      const std::size_t to = grapheme_after(caret);
      text.erase(caret, to - caret);
      ours.erase(ours.begin() + static_cast<std::ptrdiff_t>(caret), ours.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (name == "Left" && has_selection()) {
      move_to(selection_start());
    } else if (name == "Right" && has_selection()) {
      move_to(std::max(anchor, caret));
    } else if (name == "Left") {
      arrow_to(grapheme_before(caret));
    } else if (name == "Right") {
      arrow_to(grapheme_after(caret));
    } else if (name == "Up" || name == "Down") {
      // The same column on the line above or below, or the start or the end
      // of the text from the first or the last line.
      const std::size_t start = line_start(caret), column = caret - start;
      if (name == "Up") {
        move_to(start == 0 ? 0 : std::min(line_start(start - 1) + column, start - 1));
      } else {
        const std::size_t end = line_end(caret);
        move_to(end == text.size() ? end : std::min(end + 1 + column, line_end(end + 1)));
      }
    } else if (name == "Home") {
      move_to(line_start(caret));
    } else if (name == "End") {
      move_to(line_end(caret));
    } else if (name == "PageUp") {
      move_to(0);
    } else if (name == "PageDown") {
      move_to(text.size());
    }
  }

  // Applies an action that the key `name` caused (the empty name for an
  // event that is no key). A deletion is in UTF-16 code units and must end
  // on a character boundary within the text before the caret. `between`
  // runs after the action's own edit, before the key it lets through.
  void apply(const ZvnAction& a, std::string_view name = {}, bool modifier = false,
             const std::function<void()>& between = {}) {
    deleted.clear();
    deleted_ours.clear();
    const bool edits = (a.kind == ZVN_ACTION_REPLACE && (a.delete_utf16 > 0 || (a.text && *a.text))) ||
                       (a.kind == ZVN_ACTION_COMMIT && a.text && *a.text);
    if (edits) will_edit();
    switch (a.kind) {
      case ZVN_ACTION_PASS:
        key(name, modifier);
        return;
      case ZVN_ACTION_PREEDIT:
        preedit = utf32(a.text);
        return;
      case ZVN_ACTION_REPLACE: {
        // A host plans a replacement over a selection, which refuses it.
        if (a.delete_utf16 > 0) {
          ASSERT_FALSE(has_selection()) << "a deletion over a selection: \"" << render() << "\"";
        }
        std::size_t chars = 0;
        std::uint32_t units = 0;
        while (units < a.delete_utf16 && chars < caret) units += text[caret - ++chars] > 0xFFFF ? 2 : 1;
        ASSERT_EQ(units, a.delete_utf16) << "the deletion passes the start of the text or cuts a character: \""
                                         << render() << "\"";
        deleted = text.substr(caret - chars, chars);
        deleted_ours.assign(ours.begin() + static_cast<std::ptrdiff_t>(caret - chars),
                            ours.begin() + static_cast<std::ptrdiff_t>(caret));
        // Deleting nothing keeps any selection, which the text then replaces.
        if (chars > 0) erase_before(chars);
        break;
      }
      case ZVN_ACTION_COMMIT:
        break;
      default:
        FAIL() << "action kind " << a.kind;
    }
    preedit.clear();
    insert(utf32(a.text));
    if (!a.pass_key) return;
    if (edits && between) between();
    key(name, modifier);
  }
};

// How the host tells the session the text before the caret before each key.
enum class Feed {
  None,   // never
  Fresh,  // as it stands
  Late,   // as it stood before the previous key: the application had not yet handled it
  Once,   // as it stood when the loop began (the focus), and never again
  Line,   // as it stands, but only the current line: what follows the last line break
  // As it stood before it last changed, however many keys that changed
  // nothing came since: a host that learns the text from the application's
  // change notices. Each action applied, with the key it delivers, is one
  // change, and none where the key undid what the action did.
  ChangeLate,
  // The same, from a host that hears of each edit: the action's and the
  // key's are two changes.
  EditLate,
};

// What follows the last line break of a text (all of it when it has none).
inline std::string current_line(std::string_view text) {
  std::size_t from = 0;
  const std::u32string t = utf32(text);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char32_t c = t[i];
    if ((c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029') from = i + 1;
  }
  return utf8(std::u32string_view(t).substr(from));
}

// A host's loop over one session and one document.
struct HostLoop {
  ZvnSession* session;
  Document doc;
  Feed feed;
  std::string late;  // the text as it stood before the previous key
  // The next key only: a host that gives its text fresh gives it a key late.
  bool late_next = false;
  // While text is selected, the host gives the text before the selection
  // (typing replaces it), not the text up to the caret.
  bool before_selection = false;

  // Feed::ChangeLate: the text as it stood before its latest change, and as
  // it stood when the host last looked.
  std::string before_change, looked;

  HostLoop(ZvnSession* s, Document d, Feed f)
      : session(s), doc(std::move(d)), feed(f), late(doc.before()), before_change(late), looked(late) {
    // A host that gives the text once, or that learns it from the
    // application's change notices, gives the field's text as the session starts.
    if (feed == Feed::Once || feed == Feed::ChangeLate || feed == Feed::EditLate) give(doc.before());
  }

  // The host notes a change of the text since it last looked.
  void look() {
    std::string now = visible();
    if (now == looked) return;
    before_change = std::move(looked);
    looked = std::move(now);
  }

  // Whether the text the session holds from the host, when the last key
  // came, was the text standing before the caret (or, from a host that
  // gives the current line, that line).
  bool given_fresh = false;
  std::optional<std::string> held;  // the last text given

  void give(const std::string& text) {
    zvn_set_surrounding_text(session, text.c_str());
    held = text;
  }

  // The text before the caret as this host sees it now.
  std::string visible() const { return before_selection ? doc.before_selection() : doc.before(); }

  void give_text() {
    const std::string now = visible();
    switch (feed) {
      case Feed::None:
      case Feed::Once:
        break;
      case Feed::Fresh:
        give(late_next ? late : now);
        break;
      case Feed::Late:
        give(late);
        break;
      case Feed::Line:
        give(current_line(late_next ? late : now));
        break;
      case Feed::ChangeLate:
      case Feed::EditLate:
        look();
        give(before_change);
        break;
    }
    late_next = false;
    late = now;
    given_fresh = held && *held == (feed == Feed::Line ? current_line(now) : now);
  }

  // The last action delivered was rejected: the key went to the
  // application and the session was reset.
  bool rejected = false;

  // Applies an action that a key caused. Over a selection the host plans
  // it first; on a reject it never drops the key: the application has the
  // original key and the session is reset.
  void deliver(const ZvnAction& action, const std::string& name, bool modifier) {
    rejected = false;
    if (doc.has_selection()) {
      const std::string field = utf8(doc.text);
      const auto units = [&](std::size_t chars) {
        return static_cast<std::uint32_t>(utf16_length(utf8(std::u32string_view(doc.text).substr(0, chars))));
      };
      ZvnPlan plan;
      ASSERT_TRUE(zvn_plan_action(session, &action, 0, nullptr, field.c_str(), units(doc.caret), units(doc.anchor),
                                  false, &plan));
      if (plan.kind == ZVN_PLAN_REJECT) {
        doc.key(name, modifier);
        reset();
        rejected = true;
        return;
      }
    }
    doc.apply(action, name, modifier, feed == Feed::EditLate ? std::function<void()>([this] { look(); }) : nullptr);
    look();
  }

  // One key by name, as the user pressed it.
  void press(const std::string& name, bool modifier = false) {
    give_text();
    deliver(zvn_process_key(session, name.c_str(), modifier, false, false), name, modifier);
  }

  // One key by code point (zvn_process_char).
  void press_char(char32_t c) {
    give_text();
    deliver(zvn_process_char(session, static_cast<std::uint32_t>(c), false, false, false),
            utf8(std::u32string(1, c)), false);
  }

  // Each character of the text as a key.
  void type(std::string_view keys) {
    for (const char32_t c : utf32(keys)) press(utf8(std::u32string(1, c)));
  }

  // The application changed the text or moved the caret on its own; a late
  // host catches up at once.
  void caught_up() {
    doc.forget();
    late = visible();
    before_change = looked = late;
  }

  // Where the first `anchor` in the text ends, in characters.
  std::optional<std::size_t> end_of(std::string_view anchor) const {
    const std::size_t at = doc.text.find(utf32(anchor));
    if (at == std::u32string::npos) return std::nullopt;
    return at + utf32(anchor).size();
  }

  // The user clicks right after the first `anchor` in the text (the host
  // reports it to the session separately); `catch_up`: a late host gives
  // the new place's text at the next key, else the old one.
  void click_after(std::string_view anchor, bool catch_up = true) {
    const std::optional<std::size_t> at = end_of(anchor);
    ASSERT_TRUE(at) << "no \"" << anchor << "\" in \"" << doc.render() << "\"";
    doc.move_to(*at);
    if (catch_up) caught_up();
  }

  // The user selects the first `word` in the text (a double click), the
  // caret at its end.
  void select(std::string_view word) {
    const std::optional<std::size_t> at = end_of(word);
    ASSERT_TRUE(at) << "no \"" << word << "\" in \"" << doc.render() << "\"";
    doc.select(*at - utf32(word).size(), *at);
    caught_up();
  }

  // The focus goes to another field holding `with_caret`; a late host
  // still gives the old field's text at the next key.
  void focus(const char* app, std::string_view with_caret) {
    doc.apply(zvn_focus_changed(session, app));
    doc.replace_all(with_caret);
  }

  // zvn_reset: the session drops its word without output, and so does the
  // preedit area.
  void reset() {
    zvn_reset(session);
    doc.preedit.clear();
  }
};

}  // namespace zvn_host
