// Replays a long generated text key by key through a session and applies
// every action to a simulated document, as a host would: the document must
// end up exactly as intended (replace mode), or the committed texts must
// give it (preedit mode). With Backspace and Escape pressed at random
// points the text differs, but the document must always agree with what
// the session says it shows. A second property drives sessions with random
// keys and events and checks the session's invariants after each one.
#include <random>

#include "session_host.h"
#include "typing_text.h"

namespace {

using namespace zvn_session_test;
using zvn_core::rules::InputMethodSpec;
using zvn_engine::ports::UnicodeForm;

using zvn_test_support::Typing;

// The seed is passed straight through, so each test below draws its own text; the returned Typing
// holds both the keys to press and the text they should produce.
Typing generate(const InputMethodSpec& method, std::size_t word_count, std::uint32_t seed) {
  return zvn_test_support::typing_text(ZVN_DATA_DIR, method, word_count, seed);
}

// Called after every event in two tests below; each check must hold between any two events,
// whatever came before. With no keys buffered the session must hold no word at all: no shown text,
// no composer, no committed word, both flags cleared and the origin back to Typed. Independently,
// a word taken from the document needs its committed text, the off-mode buffer must stay within
// its bound, and the history must stay valid UTF-8.
void expect_invariants(const ImeSession& s) {
  if (s.keys.empty()) {
    EXPECT_TRUE(s.shown_text.empty());
    EXPECT_FALSE(s.composer.present());
    EXPECT_FALSE(s.committed_word.has_value());
    EXPECT_FALSE(s.raw);
    EXPECT_FALSE(s.undo_literal);
    EXPECT_EQ(s.origin, zvn_engine::session::Origin::Typed);
  }
  // A word of the document always knows its text there.
  if (s.origin == zvn_engine::session::Origin::Document) {
    EXPECT_TRUE(s.committed_word.has_value());
  }
  EXPECT_LE(s.off_buffer.size(), ImeSession::OFF_BUFFER_CHARS);
  EXPECT_TRUE(zvn_text::is_valid_utf8(s.history));
}

// One replayed configuration; the name becomes the test's suffix.
struct Replay {
  const char* name;
  const InputMethodSpec* method;
  OutputMode mode;
  UnicodeForm form;
};

class ReplayText : public Session, public ::testing::WithParamInterface<Replay> {
 protected:
  // The method's name goes into the JSON unescaped, so it must need no escaping; for VNI in NFD
  // this gives {"input_method":"<name>","unicode_form":"NFD"}.
  void open_for(const Replay& r) {
    std::string patch = "{\"input_method\":\"" + std::string(r.method->name) + "\",\"unicode_form\":\"" +
                        std::string(r.form == UnicodeForm::NFD ? "NFD" : "NFC") + "\"}";
    open(r.mode, patch);
  }

  // The port reads the live document, as a host's would.
  void follow(const Document& doc) {
    // Only the last 64 characters are handed over, and min keeps the substr start from going
    // negative: a 10-character document gives all 10, a 100-character one gives characters 36 to
    // 99.
    const std::size_t tail = std::min<std::size_t>(doc.text.size(), 64);
    host.before = zvn_text::encode_utf8(std::u32string_view(doc.text).substr(doc.text.size() - tail));
  }

  // The word the session shows must be where the application shows it.
  void expect_consistent(const Document& doc) {
    // In Replace mode, or in Preedit while a word taken back from the document is edited, the
    // shown text must be the document's end; otherwise it must be exactly the preedit area.
    const std::u32string shown = zvn_text::decode_utf8(session->display());
    if (session->output_mode == OutputMode::Replace || session->committed_word) {
      // Checked first so that the size subtraction in the next line cannot wrap.
      ASSERT_GE(doc.text.size(), shown.size());
      EXPECT_EQ(doc.text.substr(doc.text.size() - shown.size()), shown)
          << "document: " << zvn_text::encode_utf8(doc.text);
      // A word edited in the document must leave no preedit behind.
      if (session->output_mode == OutputMode::Preedit) {
        EXPECT_TRUE(doc.preedit.empty());
      }
    } else {
      EXPECT_EQ(doc.preedit, shown);
    }
  }
};

// Each key is preceded by follow, so the surrounding-text port sees the document as it stands
// before that key.
TEST_P(ReplayText, DocumentIsTheIntendedText) {
  const Replay& r = GetParam();
  const Typing t = generate(*r.method, 3000, 7);
  open_for(r);
  Document doc;
  for (std::size_t i = 0; i < t.keys.size(); ++i) {
    follow(doc);
    const Action a = session->process_key(t.keys[i]);
    doc.apply(a, t.keys[i]);
    // The ASSERTs in Document::apply only leave apply, so the loop checks for a fatal failure
    // itself and stops at the first one.
    if (HasFatalFailure()) FAIL() << "at key " << i;
  }
  // The key given to apply is one that apply_key ignores, so a flush that passes or sets pass_key
  // adds nothing beyond the action's own text.
  const KeyEvent none{Key::named(Key::Other), {}};
  doc.apply(session->flush_composition(), none);
  // In NFC the intended text is compared as given; in NFD it is normalised first.
  const std::string expected =
      r.form == UnicodeForm::NFD ? zvn_text::nfd(zvn_text::encode_utf8(t.text)) : zvn_text::encode_utf8(t.text);
  const std::string got = zvn_text::encode_utf8(doc.text);
  // Report the first difference with some context rather than two huge texts.
  const std::size_t first = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  // The context window starts 60 bytes before the first difference, clamped at zero: a difference
  // at byte 200 prints bytes 140 to 259 of each text.
  const std::size_t from = first > 60 ? first - 60 : 0;
  EXPECT_TRUE(got == expected) << "first difference at byte " << first << "\n got: \"" << got.substr(from, 120)
                               << "\"\nwant: \"" << expected.substr(from, 120) << "\"";
  // After the flush nothing may still sit in the preedit area.
  EXPECT_TRUE(doc.preedit.empty());
}

// The text changes with the extra keys, so only agreement between document and session is checked,
// never the final text.
TEST_P(ReplayText, DocumentFollowsTheSessionWithBackspaceAndEscape) {
  const Replay& r = GetParam();
  const Typing t = generate(*r.method, 1500, 11);
  open_for(r);
  // A separate generator with its own seed, so the extra keys land at the same points on every
  // run.
  std::mt19937 rng(3);
  Document doc;
  const KeyEvent backspace{Key::named(Key::Backspace), {}};
  const KeyEvent escape{Key::named(Key::Escape), {}};
  for (std::size_t i = 0; i < t.keys.size(); ++i) {
    std::vector<KeyEvent> events{t.keys[i]};
    // Draws happen in this fixed order for every key; a key may get two Backspaces, or Backspaces
    // followed by Escape.
    if (rng() % 9 == 0) events.push_back(backspace);
    if (rng() % 40 == 0) events.push_back(backspace);
    if (rng() % 60 == 0) events.push_back(escape);
    for (const KeyEvent& e : events) {
      // The port is refreshed before every event, the extra keys included.
      follow(doc);
      doc.apply(session->process_key(e), e);
      expect_consistent(doc);
      expect_invariants(*session);
      if (HasFailure()) FAIL() << "at key " << i;
    }
  }
}

// Replace mode in Telex is run in both forms; VNI's preedit row runs in NFD.
const Replay REPLAYS[] = {
    {"telex_replace", &zvn_core::rules::TELEX, OutputMode::Replace, UnicodeForm::NFC},
    {"telex_preedit", &zvn_core::rules::TELEX, OutputMode::Preedit, UnicodeForm::NFC},
    {"telex_replace_nfd", &zvn_core::rules::TELEX, OutputMode::Replace, UnicodeForm::NFD},
    {"simple_telex_replace", &zvn_core::rules::SIMPLE_TELEX, OutputMode::Replace, UnicodeForm::NFC},
    {"simple_telex_preedit", &zvn_core::rules::SIMPLE_TELEX, OutputMode::Preedit, UnicodeForm::NFC},
    {"vni_replace", &zvn_core::rules::VNI, OutputMode::Replace, UnicodeForm::NFC},
    {"vni_preedit", &zvn_core::rules::VNI, OutputMode::Preedit, UnicodeForm::NFD},
    {"viqr_replace", &zvn_core::rules::VIQR, OutputMode::Replace, UnicodeForm::NFC},
    {"viqr_preedit", &zvn_core::rules::VIQR, OutputMode::Preedit, UnicodeForm::NFC},
};

INSTANTIATE_TEST_SUITE_P(Session, ReplayText, ::testing::ValuesIn(REPLAYS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Random keys and events --------------------------------------------------------------

const char* const CONFIGS[] = {
    "{}",
    R"({"input_method":"vni","macros":{"btw":"by the way","cam on":"cảm ơn","i̇a b":"x","\u212A":"kelvin"},)"
    R"("macro_in_off_mode":true,"auto_capitalize":true,"smart_caps":true})",
    R"({"input_method":"viqr","unicode_form":"NFD","macro_digits":true,"macros":{"a1":"one","xin cam on":"Xin cảm ơn"}})",
    R"({"input_method":"simple_telex","spell_check":false,"bracket_keys":true,"w_as_u":true,"quick_telex":true,)"
    R"("allow_coda_k":true,"tone_style":"old","macros":{"İ":"dotted","ß":"sharp"},"restore_after_space":false})",
    R"({"input_method":"telex","bracket_keys":true,"w_as_u":true,"app_modes":{"kate":false},)"
    R"("excluded_apps":["code"],"default_vietnamese":false,"macros":{"w":"ư ư","[":"bracket"}})",
};

// Names Key::parse reads as named keys, as modifiers or as Other ("", "enter"), a lone invalid
// byte, which parses as one U+FFFD character, and a two-character string.
const char* const NAMES[] = {"Backspace", "Enter",  "Escape", "Tab",  "Left",   "Right",    "Up",
                             "Down",      "Home",   "End",    "Delete", "PageUp", "PageDown", "Shift",
                             "Control",   "",       "F5",     "enter", "Space",  "\xFF",     "ab"};

// Ten buckets: cases 0 to 4 each come up one time in ten, and the common characters the other half
// of the time. Case 1 covers U+0300 to U+036F, case 2 U+10000 to U+10FFFF, and case 4 is an
// upper-cased common character.
char32_t random_char(std::mt19937& rng) {
  static const std::u32string common = U"aaeeiioouuyddwwsfrxjzq[]^(+`'?~.0123456789 ,.!\"')\n\t-/_@";
  switch (rng() % 10) {
    case 0: return static_cast<char32_t>(rng() % 0x80);               // controls and ASCII, U+0000 too
    case 1: return static_cast<char32_t>(0x300 + rng() % 0x70);        // combining marks
    case 2: return static_cast<char32_t>(0x10000 + rng() % 0x100000);  // outside the BMP
    case 3: {
      constexpr char32_t odd[] = {0x130, 0x212A, 0xDF, 0x1E9E, 0x3A3, 0x2026, 0x201D, 0x85, 0x2028, 0xFFFD};
      return odd[rng() % std::size(odd)];
    }
    case 4: return zvn_text::upper_one(common[rng() % common.size()]);
    default: return common[rng() % common.size()];
  }
}

// Forty rounds alternate the mode (even rounds Preedit) and cycle through the configurations, with
// 4000 events each.
TEST_F(Session, RandomKeysAndEventsKeepTheInvariants) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 40; ++round) {
    open(round % 2 ? OutputMode::Replace : OutputMode::Preedit, CONFIGS[round % std::size(CONFIGS)]);
    for (int step = 0; step < 4000; ++step) {
      // Out of 100: 70 character keys, 15 named keys, 3 focus changes, 2 caret moves, and one each
      // for toggle, field kind, output mode, reload and flush; the last 5 set the text before the
      // caret.
      const unsigned what = rng() % 100;
      if (what < 70) {
        KeyEvent e = char_event(random_char(rng));
        // About one character key in 25 gets a nonzero value from 1 to 255 in one of the three
        // modifier slots.
        if (rng() % 25 == 0) e.modifiers[rng() % 3] = static_cast<std::uint8_t>(1 + rng() % 255);
        session->process_key(e);
      } else if (what < 85) {
        KeyEvent e{Key::parse(NAMES[rng() % std::size(NAMES)]), {}};
        if (rng() % 10 == 0) e.modifiers[2] = 1;
        session->process_key(e);
      } else if (what < 88) {
        const char* apps[] = {"kate", "code", "org.gnome.Terminal", "", "C:\\x\\Code.exe"};
        // The extra index, one past the list, stands for no application; "" is a present but empty
        // name.
        const std::size_t i = rng() % (std::size(apps) + 1);
        host.app = i < std::size(apps) ? std::optional<std::string>(apps[i]) : std::nullopt;
        session->focus_changed(host.app);
      } else if (what < 90) {
        session->cursor_moved();
      } else if (what < 91) {
        session->toggle_vietnamese();
      } else if (what < 92) {
        session->set_field_kind(static_cast<zvn_engine::session::FieldKind>(rng() % 7));
      } else if (what < 93) {
        session->set_output_mode(rng() % 2 ? OutputMode::Replace : OutputMode::Preedit);
      } else if (what < 94) {
        // The stored configuration is replaced first, because reload_config reads it back through
        // the store port.
        auto next = Config::defaults().apply_json_patch(CONFIGS[rng() % std::size(CONFIGS)]);
        ASSERT_TRUE(next.ok());
        host.stored = std::move(*next);
        session->reload_config();
      } else if (what < 95) {
        session->flush_composition();
      } else {
        std::u32string before;
        // From 0 to 29 random characters; four times in five they are set, otherwise there is no
        // text at all.
        for (unsigned n = rng() % 30; n > 0; --n) before.push_back(random_char(rng));
        host.before = rng() % 5 ? std::optional<std::string>(zvn_text::encode_utf8(before)) : std::nullopt;
      }
      expect_invariants(*session);
      ASSERT_TRUE(zvn_text::is_valid_utf8(session->display()));
      if (HasFailure()) FAIL() << "round " << round << " step " << step;
    }
  }
}

}  // namespace
