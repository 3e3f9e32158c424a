// A small host for typing-session tests: in-test port objects over one
// record that the test can read and change (the stored configuration and
// its saves, the focused application, the text before the caret, the
// dictionary), a script runner, and a compact text form of actions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"
#include "testing.h"
#include "text.h"

namespace zvn_session_test {

using zvn_engine::ports::Config;
using zvn_engine::ports::OutputMode;
using zvn_engine::session::Action;
using zvn_engine::session::ImeSession;
using zvn_engine::session::Key;
using zvn_engine::session::KeyEvent;

struct Host {
  Config stored;
  int saves = 0;
  std::optional<std::string> app;
  std::optional<std::string> before;
  zvn_engine::testing::WordListDictionary dictionary = zvn_engine::testing::WordListDictionary::defaults();
};

struct HostStore : zvn_engine::ports::ConfigStore {
  explicit HostStore(Host& h) : host(h) {}
  Config load() const override { return host.stored; }
  void save(const Config& config) const override {
    host.stored = config;
    ++host.saves;
  }
  Host& host;
};

struct HostApp : zvn_engine::ports::AppContext {
  explicit HostApp(Host& h) : host(h) {}
  std::optional<std::string> current_app() const override { return host.app; }
  Host& host;
};

struct HostText : zvn_engine::ports::SurroundingText {
  explicit HostText(Host& h) : host(h) {}
  std::optional<std::string> before_cursor(std::size_t max_chars) const override {
    if (!host.before) return std::nullopt;
    const std::size_t chars = zvn_text::char_count(*host.before);
    if (chars <= max_chars) return host.before;
    return host.before->substr(zvn_text::byte_offset_of_char(*host.before, chars - max_chars));
  }
  // The host gives its text whenever the test sets a different one.
  std::uint64_t texts_given() const override {
    if (host.before != last) {
      last = host.before;
      ++given;
    }
    return given;
  }
  Host& host;
  mutable std::optional<std::string> last;
  mutable std::uint64_t given = 0;
};

struct HostDictionary : zvn_engine::ports::Dictionary {
  explicit HostDictionary(Host& h) : host(h) {}
  bool is_english(std::string_view word) const override { return host.dictionary.is_english(word); }
  bool is_vietnamese(std::string_view word) const override { return host.dictionary.is_vietnamese(word); }
  Host& host;
};

inline zvn_engine::ports::Ports ports_of(Host& host) {
  zvn_engine::ports::Ports p;
  p.config_store = std::make_unique<HostStore>(host);
  p.app = std::make_unique<HostApp>(host);
  p.surrounding = std::make_unique<HostText>(host);
  p.dictionary = std::make_unique<HostDictionary>(host);
  return p;
}

// Compact form of an action: "P" pass, "E|text|caret" preedit,
// "R|text|delete" replace, "C|text" commit; a "+" after the letter marks the
// pass-key flag.
inline std::string describe(const Action& a) {
  switch (a.kind) {
    case Action::Pass:
      return "P";
    case Action::Preedit:
      return "E|" + a.text + "|" + std::to_string(a.cursor);
    case Action::Replace:
      return std::string(a.pass_key ? "R+|" : "R|") + a.text + "|" + std::to_string(a.delete_count);
    case Action::Commit:
      return std::string(a.pass_key ? "C+|" : "C|") + a.text;
  }
  return "?";
}

inline KeyEvent char_event(char32_t c, bool modifier = false) {
  KeyEvent e{Key::character(c), {}};
  e.modifiers[0] = modifier ? 1 : 0;
  return e;
}

// One step of a script. Input forms:
//   "vieetj"             each character typed as a key (only the last action is checked)
//   "<Left>"             a named key, as Key::parse reads it ("<Shift>", "<Backspace>", ...)
//   "<^c>"               the character c with a modifier flag set
//   "<^Backspace>"       a named key with a modifier flag set
//   "<@cursor>", "<@flush>", "<@toggle>", "<@reload>", "<@focus>" (no application),
//   "<@focus=ID>", "<@kind=N>", "<@mode=replace|preedit>"
//   "<@before=TEXT>"     sets the text before the caret (no action; expect "-")
//   "<@nobefore>"        no text before the caret (no action; expect "-")
// An expected action of "*" is not checked.
struct Step {
  std::string input;
  std::string expect;
};

class Session : public ::testing::Test {
 protected:
  // A session over `host` after applying the JSON patch to the defaults.
  ImeSession& open(OutputMode mode, std::string_view patch = "{}") {
    auto patched = Config::defaults().apply_json_patch(patch);
    EXPECT_TRUE(patched.ok()) << patched.error();
    if (patched.ok()) host.stored = std::move(*patched);
    session = std::make_unique<ImeSession>(ports_of(host), mode);
    return *session;
  }

  // Runs one input of a script and returns the action it got ("-" for none).
  std::string run(const std::string& input) {
    ImeSession& s = *session;
    if (input.size() > 2 && input.front() == '<' && input.back() == '>') {
      const std::string inner = input.substr(1, input.size() - 2);
      if (inner[0] == '@') return event(inner.substr(1));
      if (inner[0] == '^' && inner.size() > 1) {
        KeyEvent e{Key::parse(inner.substr(1)), {}};
        e.modifiers[1] = 1;
        return describe(s.process_key(e));
      }
      return describe(s.process_key(KeyEvent{Key::parse(inner), {}}));
    }
    std::string last = "-";
    for (const char32_t c : zvn_text::decode_utf8(input)) last = describe(s.process_key(char_event(c)));
    return last;
  }

  void script(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::string got = run(steps[i].input);
      if (steps[i].expect != "*") {
        EXPECT_EQ(got, steps[i].expect) << "step " << i << " (" << steps[i].input << ")";
      }
    }
  }

  std::string type(std::string_view keys) { return run(std::string(keys)); }

  Host host;
  std::unique_ptr<ImeSession> session;

 private:
  std::string event(const std::string& e) {
    ImeSession& s = *session;
    const auto arg = [&](std::string_view name) { return e.substr(name.size() + 1); };
    if (e == "cursor") return describe(s.cursor_moved());
    if (e == "flush") return describe(s.flush_composition());
    if (e == "toggle") return describe(s.toggle_vietnamese());
    if (e == "reload") return describe(s.reload_config());
    if (e == "focus") {
      host.app.reset();
      return describe(s.focus_changed(std::nullopt));
    }
    if (e.rfind("focus=", 0) == 0) {
      host.app = arg("focus");
      return describe(s.focus_changed(*host.app));
    }
    if (e.rfind("kind=", 0) == 0) {
      return describe(s.set_field_kind(static_cast<zvn_engine::session::FieldKind>(std::stoi(arg("kind")))));
    }
    if (e.rfind("mode=", 0) == 0) {
      return describe(s.set_output_mode(arg("mode") == "replace" ? OutputMode::Replace : OutputMode::Preedit));
    }
    if (e.rfind("before=", 0) == 0) {
      host.before = arg("before");
      return "-";
    }
    if (e == "nobefore") {
      host.before.reset();
      return "-";
    }
    ADD_FAILURE() << "unknown event " << e;
    return "?";
  }
};

// The application's side: its document, the caret at the end, and the
// preedit area, with each action applied as a host applies it.
struct Document {
  std::u32string text;
  std::u32string preedit;

  void apply_key(const KeyEvent& e) {
    switch (e.key.kind) {
      case Key::Char: text.push_back(e.key.ch); break;
      case Key::Enter: text.push_back(U'\n'); break;
      case Key::Backspace:
        if (!text.empty()) text.pop_back();
        break;
      default: break;
    }
  }

  void apply(const Action& a, const KeyEvent& e) {
    switch (a.kind) {
      case Action::Pass:
        apply_key(e);
        return;
      case Action::Preedit:
        preedit = zvn_text::decode_utf8(a.text);
        ASSERT_LE(a.cursor, preedit.size());
        return;
      case Action::Replace:
        ASSERT_LE(a.delete_count, text.size()) << "deleting more than the document holds";
        text.erase(text.size() - a.delete_count);
        text += zvn_text::decode_utf8(a.text);
        break;
      case Action::Commit:
        preedit.clear();
        text += zvn_text::decode_utf8(a.text);
        break;
    }
    if (a.pass_key) apply_key(e);
  }
};

constexpr OutputMode PRE = OutputMode::Preedit;
constexpr OutputMode REP = OutputMode::Replace;

// A scripted row: the output mode, a configuration patch and the steps.
struct Script {
  const char* name;
  OutputMode mode;
  const char* patch;
  std::vector<Step> steps;
};

// The fixture of a table of scripts; each table derives its own suite.
class Scripted : public Session, public ::testing::WithParamInterface<Script> {
 protected:
  void run_script() {
    open(GetParam().mode, GetParam().patch);
    script(GetParam().steps);
  }
};

inline std::string script_name(const ::testing::TestParamInfo<Script>& info) { return info.param.name; }

}  // namespace zvn_session_test
