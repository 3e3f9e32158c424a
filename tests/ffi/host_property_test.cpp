// Random typing sessions driven as hosts drive them: keys (Vietnamese
// letters typed directly among them, and names outside the key table),
// clicks reported with zvn_reset or zvn_cursor_moved, Escape followed by a
// change the application makes, toggles and flushes, with the text before
// the caret given fresh, one key late, or never. Every action is applied to
// a document, and after every event:
// - the document shows the word the session shows (before the caret in
//   replace mode or while a word of the document is edited, else in the
//   preedit area);
// - no deletion removed text the session did not put there: each deleted
//   character was typed through the session since the caret last moved,
//   or belongs to the word the session showed, or to the word right before
//   the caret of a text the host had just given as it stands.
#include <random>
#include <string>
#include <string_view>

#include "document.h"
#include "host.h"

using namespace zvn_host;

namespace {

const char* const CONFIGS[] = {
    nullptr,
    R"({"macros":{"btw":"by the way","cam on":"cảm ơn","vn":"Việt Nam","đt":"điện thoại","ko biết":"không biết",)"
    R"("app":"Ứng dụng"},"macro_in_off_mode":true,"auto_capitalize":true})",
    R"({"input_method":"vni","smart_caps":true,"macros":{"cam on":"cảm ơn","a1":"one","vn":"Việt Nam"},)"
    R"("macro_digits":true,"macro_in_off_mode":true,"unicode_form":"NFD"})",
    R"({"input_method":"viqr","restore_after_space":false,"macros":{"xin cam on":"Xin cảm ơn","ko":"không"}})",
    R"({"input_method":"simple_telex","bracket_keys":true,"w_as_u":true,"quick_telex":true,"spell_check":false,)"
    R"("macros":{"w":"ư ư","ko biết":"không biết","đt":"điện thoại"},"unicode_form":"NFD","macro_in_off_mode":true})",
    R"({"smart_caps":true,"macros":{"hn":"Hà Nội","cam on":"cảm ơn"},"macro_undo":false})",
};

const char* const DOCUMENTS[] = {"", "Hôm nay trời đẹp. ", "Nhà có con cho", "xin HÀN", "Hà Nội", "cd src/", "Chào Việt"};
const char* const APPLICATION_TEXTS[] = {"Tổng ", "", "A1", "=SUM(B2:B9)", "https://vn.example/", "xin chao", "Việt"};
const char* const OTHER_NAMES[] = {"Insert", "F5", "Print", "", "enter", "Space", "ab"};
const char* const NAVIGATION[] = {"Left", "Right", "Home", "End", "Up", "Down", "Delete", "Tab", "PageUp", "PageDown"};
const char* const MODIFIERS[] = {"Shift", "Control", "CapsLock"};

// Keys of one character: Telex, VNI and VIQR keys, capitals, Vietnamese
// letters typed directly, digits, punctuation, white space and a few others.
const std::u32string KEYS =
    U"aaaeeeiioouuyddwwsfrxjzq bcghklmnpt vn cam on btw ko biet AEOUDHWVN ưđơăâêôƯĐáàảãạ 0123456789 ,.!?:;-/_@\\\"'()[]^`~+"
    U"  \n\t\u2026\U0001F600\u0301";

// Words typed whole, under one method or another, and what may follow them.
const char* const WORDS[] = {"vieetj",   "chaof", "cam",    "on",     "btw",      "ko",     "bieets",     "ddt",
                             "users",    "tests", "toansp", "hn",     "vn",       "app",    "xin",        "sang",
                             "nooij",    "tieengs", "dduwowcj", "a1", "vie65t",   "vie^.t", "HAF",        "NOOIJ",
                             "Whats",    "ww",    "[",      "case",   "cam on",   "ko bieets", "xin cam on", "Ko bieets"};
const char* const AFTER_WORDS[] = {" ", " ", " ", ". ", ",", "/", ".", "@", "\n", ""};

// A letter of the scripts the documents hold, or a combining mark: the
// characters of a word that the session may take back.
bool letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x1E00 && c <= 0x1EFF);
}

bool ends_with(std::u32string_view text, std::u32string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

class HostProperty : public ::testing::Test {
 protected:
  std::mt19937 rng{20261212};
  std::size_t pick(std::size_t n) { return rng() % n; }

  // What the session showed before an event, and where.
  struct Before {
    std::u32string shown;
    bool in_document = false;  // shown is the text right before the caret
  };

  Before note(HostLoop& host) {
    Before b;
    b.shown = utf32(zvn_display_text(host.session));
    b.in_document = !b.shown.empty() && host.doc.preedit.empty() &&
                    ends_with(std::u32string_view(host.doc.text).substr(0, host.doc.caret), b.shown);
    return b;
  }

  void expect_shown(HostLoop& host, std::int32_t mode) {
    const std::u32string shown = utf32(zvn_display_text(host.session));
    const std::u32string_view before = std::u32string_view(host.doc.text).substr(0, host.doc.caret);
    if (mode == 1) {
      EXPECT_TRUE(ends_with(before, shown)) << "shows \"" << utf8(shown) << "\" in \"" << host.doc.render() << "\"";
    } else {
      EXPECT_TRUE(host.doc.preedit == shown || (host.doc.preedit.empty() && ends_with(before, shown)))
          << "shows \"" << utf8(shown) << "\", preedit \"" << utf8(host.doc.preedit) << "\", document \""
          << host.doc.render() << "\"";
    }
  }

  // Each deleted character, counted from the caret, must be the session's.
  void expect_own_deletion(const HostLoop& host, const Before& before, bool given_fresh, std::u32string_view text_before) {
    const Document& doc = host.doc;
    std::size_t run = 0;  // the letters right before the caret, in the text given
    if (before.shown.empty() && given_fresh) {
      while (run < text_before.size() && letter(text_before[text_before.size() - 1 - run])) ++run;
    }
    const std::size_t n = doc.deleted.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t distance = n - i;
      const bool own = doc.deleted_ours[i] || (before.in_document && distance <= before.shown.size()) ||
                       distance <= run;
      EXPECT_TRUE(own) << "deleted \"" << utf8(doc.deleted) << "\" of which \"" << utf8(doc.deleted.substr(0, i + 1))
                       << "\" the session did not put there; now \"" << doc.render() << "\", showed \""
                       << utf8(before.shown) << "\"";
      if (!own) return;
    }
  }

  // Clicks are reported with zvn_reset, or with zvn_cursor_moved (which ends
  // taking words back for the session's life).
  void run_round(std::int32_t mode, const char* config, Feed feed, bool cursor_moves, std::size_t events) {
    Session s = new_session(config, mode);
    ASSERT_NE(s, nullptr);
    HostLoop host(s.get(), Document::parse(DOCUMENTS[pick(std::size(DOCUMENTS))]), feed);
    std::string trail;     // the last events, for the failure message
    std::u32string typing;  // the rest of a word being typed
    for (std::size_t e = 0; e < events; ++e) {
      host.doc.deleted.clear();  // what this event deletes
      host.doc.deleted_ours.clear();
      const Before before = note(host);
      const std::u32string text_before = utf32(host.doc.before());
      bool given_fresh = false;
      // A late host lags only behind the characters and line breaks the
      // application inserts itself. After a key the application interprets
      // (Backspace, navigation, a shortcut) or an event of the host, the
      // session cannot tell an old text from a new one, and the host gives
      // it as it stands.
      bool lags = false;
      std::string event;
      const std::size_t what = pick(1000);
      if (!zvn_is_enabled(s.get()) && pick(12) == 0) {
        // Vietnamese stays off for a few keys at a time.
        host.doc.apply(zvn_toggle_vietnamese(s.get()));
        event = "<toggle>";
      } else if (what < 890) {
        std::string name;
        bool modifier = false;
        if (what < 700) {
          if (typing.empty() && pick(3) != 0) {
            typing = utf32(std::string(WORDS[pick(std::size(WORDS))]) + AFTER_WORDS[pick(std::size(AFTER_WORDS))]);
          }
          if (typing.empty()) {
            name = utf8(std::u32string(1, KEYS[pick(KEYS.size())]));
          } else {
            name = utf8(std::u32string(1, typing.front()));
            typing.erase(0, 1);
          }
        } else if (what < 790) {
          name = "Backspace";
        } else if (what < 810) {
          name = "Enter";
        } else if (what < 830) {
          name = OTHER_NAMES[pick(std::size(OTHER_NAMES))];
        } else if (what < 860) {
          name = NAVIGATION[pick(std::size(NAVIGATION))];
        } else if (what < 880) {
          name = MODIFIERS[pick(std::size(MODIFIERS))];
        } else {
          name = utf8(std::u32string(1, KEYS[pick(KEYS.size())]));
          modifier = true;
        }
        host.press(name, modifier);
        given_fresh = host.given_fresh;
        event = (modifier ? "<^" : "<") + name + ">";
        lags = !modifier && (utf32(name).size() == 1 || name == "Enter");
      } else if (what < 920) {
        host.press("Escape");
        given_fresh = host.given_fresh;
        event = "<Escape>";
        if (pick(2) == 0) {
          const char* text = APPLICATION_TEXTS[pick(std::size(APPLICATION_TEXTS))];
          host.doc.replace_all(text);
          host.caught_up();
          event += "<app=" + std::string(text) + ">";
        }
      } else if (what < 960) {
        std::size_t at = pick(host.doc.text.size() + 1);
        // Often right after a word, to add a tone to it.
        if (pick(2) == 0) {
          while (at < host.doc.text.size() && letter(host.doc.text[at])) ++at;
          typing = std::u32string(1, U"sfrxj12'`"[pick(9)]);
        }
        if (!cursor_moves) {
          host.doc.move_to(at);
          host.caught_up();
          host.reset();
          event = "<click+reset>";
        } else {
          host.doc.apply(zvn_cursor_moved(s.get()));
          host.doc.move_to(at);
          host.caught_up();
          event = "<click+cursor>";
        }
      } else if (what < 970) {
        host.doc.apply(zvn_toggle_vietnamese(s.get()));
        event = "<toggle>";
      } else if (what < 990) {
        host.doc.apply(zvn_flush(s.get()));
        event = "<flush>";
      } else {
        host.reset();
        event = "<reset>";
      }
      if (!lags) host.late = host.doc.before();
      trail = (trail.size() > 400 ? trail.substr(trail.size() - 400) : trail) + event;
      ASSERT_FALSE(HasFatalFailure()) << "after " << trail;
      expect_own_deletion(host, before, given_fresh, text_before);
      expect_shown(host, mode);
      ASSERT_FALSE(HasFailure()) << "event " << e << ", after " << trail;
    }
    host.doc.apply(zvn_flush(s.get()));
    EXPECT_TRUE(host.doc.preedit.empty());
  }
};

TEST_F(HostProperty, TheDocumentShowsTheWordAndKeepsTextTheSessionDidNotType) {
  const Feed feeds[] = {Feed::Fresh, Feed::Late, Feed::None};
  for (std::size_t round = 0; round < 72; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::int32_t mode = round % 2 == 0 ? 1 : 0;
    const char* config = CONFIGS[(round / 2) % std::size(CONFIGS)];
    const Feed feed = feeds[(round / (2 * std::size(CONFIGS))) % std::size(feeds)];
    run_round(mode, config, feed, round % 4 == 3, 2500);
    if (HasFailure()) return;
  }
}

}  // namespace
