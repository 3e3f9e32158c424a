// A word past the composed length (a stuck key, a token a program types):
// each key and each Backspace changes only the word's end, and the document
// must still show exactly the word as typed, in the output form: letters,
// a sign that normalisation turns into another letter (KELVIN SIGN, K),
// VIQR's mark keys, a word after a path, and a word taken back from the
// document.
#include <ostream>

#include "session_host.h"

namespace {

using namespace zvn_session_test;
using zvn_engine::ports::UnicodeForm;

struct LongWord {
  const char* name;
  OutputMode mode;
  const char* patch;
  const char* document;  // before the caret, as the host gives it
  const char* before;    // typed before the word (a path makes it stay as typed from its start)
  std::u32string cycle;  // the word's keys, repeated
};

const char* const NFD = R"({"unicode_form":"NFD"})";

const LongWord LONG_WORDS[] = {
    {"letters_replace", REP, "{}", "", "", U"qwertyuiopasdfghjklzxcvbnm"},
    {"letters_preedit", PRE, "{}", "", "", U"qwertyuiopasdfghjklzxcvbnm"},
    {"kelvin_sign_replace", REP, "{}", "", "", U"ab\u212Acd"},
    {"kelvin_sign_preedit", PRE, "{}", "", "", U"ab\u212Acd"},
    {"kelvin_sign_nfd_replace", REP, NFD, "", "", U"ab\u212Acd"},
    {"viqr_mark_keys_replace", REP, R"({"input_method":"viqr"})", "", "", U"a^(+'`?~.d"},
    {"path_replace", REP, "{}", "", "cd /", U"usrlocalbin"},
    {"path_preedit", PRE, "{}", "", "cd /", U"usrlocalbin"},
    {"document_word_replace", REP, "{}", "Vi\u1EC7t", "", U"k"},
    {"document_word_nfd_preedit", PRE, NFD, "Vie\u0323\u0302t", "", U"k"},
};

void PrintTo(const LongWord& w, std::ostream* os) { *os << w.name; }

class LongWordTest : public Session, public ::testing::WithParamInterface<LongWord> {
 protected:
  void start() {
    open(GetParam().mode, GetParam().patch);
    host.before = GetParam().document;
    doc.text = zvn_text::decode_utf8(GetParam().document);
    for (const char32_t c : zvn_text::decode_utf8(GetParam().before)) doc.apply(session->process_key(char_event(c)), char_event(c));
    before = zvn_text::encode_utf8(doc.text);
  }

  std::string out(std::u32string_view keys) const {
    const std::string text = zvn_text::encode_utf8(keys);
    return session->config.unicode_form == UnicodeForm::NFD ? zvn_text::nfd(text) : zvn_text::nfc(text);
  }

  // A key of the word, typed: the word grows by it.
  void press(char32_t c) {
    word.push_back(c);
    doc.apply(session->process_key(char_event(c)), char_event(c));
  }

  // The document shows the word where the mode puts it (a word taken back
  // is edited in the document in either mode), and past the
  // composed length the word is its keys as typed, after the document's
  // part for a word taken back.
  void expect_shown() {
    const std::string shown = session->display();
    if (GetParam().mode == REP || session->committed_word) {
      EXPECT_EQ(zvn_text::encode_utf8(doc.text), before.substr(0, before.size() - taken_back()) + shown);
    } else {
      EXPECT_EQ(zvn_text::encode_utf8(doc.preedit), shown);
    }
    if (word.size() > zvn_core::transform::MAX_KEYS) {
      EXPECT_EQ(shown, out(zvn_text::decode_utf8(GetParam().document) + word));
    }
  }

  // Bytes of the document before the word that belong to it (a word taken back).
  std::size_t taken_back() const { return std::string_view(GetParam().document).size(); }

  Document doc;
  std::string before;
  std::u32string word;
};

TEST_P(LongWordTest, ShowsTheWordAsTypedKeyByKey) {
  const std::u32string& cycle = GetParam().cycle;
  start();
  const KeyEvent backspace{Key::named(Key::Backspace), {}};
  for (std::size_t i = 0; i < 400; ++i) {
    press(cycle[i % cycle.size()]);
    expect_shown();
    if (HasFailure()) FAIL() << "after key " << i;
  }
  // Backspace down to just past the composed length: each takes one key.
  while (word.size() > zvn_core::transform::MAX_KEYS + 1) {
    word.pop_back();
    doc.apply(session->process_key(backspace), backspace);
    expect_shown();
    if (HasFailure()) FAIL() << "after Backspace at " << word.size() << " keys";
  }
  for (std::size_t i = 0; i < 60; ++i) press(cycle[(i * 7) % cycle.size()]);
  expect_shown();

  // The word's end sees all of it.
  const std::string whole = out(zvn_text::decode_utf8(GetParam().document) + word);
  doc.apply(session->process_key(char_event(U' ')), char_event(U' '));
  EXPECT_EQ(zvn_text::encode_utf8(doc.text), before.substr(0, before.size() - taken_back()) + whole + " ");
  EXPECT_TRUE(session->history.ends_with(whole.substr(whole.size() - 40) + " "));
}

TEST_P(LongWordTest, EscapeGivesAllTheKeys) {
  const std::u32string& cycle = GetParam().cycle;
  start();
  for (std::size_t i = 0; i < 300; ++i) press(cycle[i % cycle.size()]);
  const KeyEvent escape{Key::named(Key::Escape), {}};
  doc.apply(session->process_key(escape), escape);
  EXPECT_EQ(zvn_text::encode_utf8(doc.text),
            before.substr(0, before.size() - taken_back()) + out(zvn_text::decode_utf8(GetParam().document) + word));
  EXPECT_TRUE(doc.preedit.empty());
}

INSTANTIATE_TEST_SUITE_P(Session, LongWordTest, ::testing::ValuesIn(LONG_WORDS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
