// The session object from the inside: the shared record and its ports, the
// dictionary handle's copy-on-write, the conversion of actions, and the
// recovery of the exports from faults raised inside the engine.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "text.h"
#include "zvn_ffi.h"

using zvn_engine::session::Action;
using zvn_ffi::DictionaryHandle;
using zvn_ffi::InjectedFault;
using zvn_ffi::ReadBorrow;
using zvn_ffi::WriteBorrow;

namespace {

struct SessionDeleter {
  void operator()(ZvnSession* s) const noexcept { zvn_session_free(s); }
};
using Session = std::unique_ptr<ZvnSession, SessionDeleter>;

Session new_session(const char* json = nullptr, int mode = 0) { return Session(zvn_session_new(json, mode)); }

// ---- Shared record and ports ------------------------------------------------------------

TEST(SharedRecord, HeldByTheSessionAndItsFourPorts) {
  Session s = new_session();
  EXPECT_EQ(s->shared.holders(), 5u);
  zvn_ffi::SharedHandle extra(s->shared);
  EXPECT_EQ(s->shared.holders(), 6u);
}

TEST(SharedRecord, PortsServeTheRecord) {
  Session s = new_session();
  const auto& ports = s->engine.ports;
  zvn_set_surrounding_text(s.get(), "xin ch\u00E0o \U0001F600");
  EXPECT_EQ(ports.surrounding->before_cursor(2), " \U0001F600");
  EXPECT_EQ(ports.surrounding->before_cursor(0), "");
  EXPECT_EQ(ports.surrounding->before_cursor(100), "xin ch\u00E0o \U0001F600");
  zvn_set_surrounding_text(s.get(), "a\xFF");
  EXPECT_EQ(ports.surrounding->before_cursor(1), "\uFFFD");
  zvn_set_surrounding_text(s.get(), nullptr);
  EXPECT_EQ(ports.surrounding->before_cursor(25), std::nullopt);

  EXPECT_EQ(ports.app->current_app(), std::nullopt);
  zvn_focus_changed(s.get(), "Firefox.exe");
  EXPECT_EQ(ports.app->current_app(), "Firefox.exe");  // as the host gave it

  // Exact membership: no case folding, no normalisation.
  EXPECT_TRUE(ports.dictionary->is_english("the"));
  EXPECT_FALSE(ports.dictionary->is_english("The"));
  EXPECT_TRUE(ports.dictionary->is_vietnamese("vi\u1EC7t"));
  EXPECT_FALSE(ports.dictionary->is_vietnamese("vie\u0323\u0302t"));
  zvn_add_dictionary_words(s.get(), "\u1EA0NH", true);
  EXPECT_TRUE(ports.dictionary->is_vietnamese("\u1EA1nh"));
  EXPECT_FALSE(ports.dictionary->is_english("\u1EA1nh"));

  auto config = ports.config_store->load();
  config.spell_check = false;
  ports.config_store->save(config);
  ports.config_store->save(config);
  EXPECT_EQ(zvn_config_version(s.get()), 2u);
  EXPECT_FALSE(ports.config_store->load().spell_check);
}

TEST(SharedRecord, ConflictingBorrowsAreInternalFaults) {
  Session s = new_session();
  {
    const ReadBorrow reading(s->record());
    const ReadBorrow reading_too(s->record());
    EXPECT_THROW(WriteBorrow{s->record()}, zvn_text::InternalFault);
    EXPECT_THROW(s->engine.ports.config_store->save(s->engine.config), zvn_text::InternalFault);
  }
  {
    const WriteBorrow writing(s->record());
    EXPECT_THROW(ReadBorrow{s->record()}, zvn_text::InternalFault);
    EXPECT_THROW(s->engine.ports.surrounding->before_cursor(1), zvn_text::InternalFault);
    // Through an export: the neutral result, and the word state cleared.
    EXPECT_EQ(zvn_config_version(s.get()), 0u);
  }
  const WriteBorrow again(s->record());  // every borrow was given back
}

// ---- Dictionary handle ------------------------------------------------------------------------

TEST(DictionaryHandle, DefaultIsSharedAndCopiedBeforeAChange) {
  DictionaryHandle a = DictionaryHandle::shared_dictionary();
  DictionaryHandle b = DictionaryHandle::shared_dictionary();
  EXPECT_TRUE(a.same_as(b));
  EXPECT_TRUE(a.is_shared());

  auto& own = a.make_own();
  EXPECT_FALSE(a.same_as(b));
  EXPECT_FALSE(a.is_shared());
  EXPECT_EQ(own.english.size(), 227u);
  EXPECT_EQ(own.vietnamese.size(), 603u);
  own.english.clear();
  EXPECT_EQ(b.get().english.size(), 227u);
  EXPECT_EQ(&a.make_own(), &own);  // the only handle now: changed in place

  // Even when every other handle is gone, the default keeps one on itself.
  DictionaryHandle c = DictionaryHandle::shared_dictionary();
  b = a;
  EXPECT_TRUE(c.is_shared());
  EXPECT_TRUE(b.same_as(a));
  EXPECT_TRUE(a.is_shared());
  EXPECT_EQ(b.get().english.size(), 0u);
}

// ---- Actions ---------------------------------------------------------------------------------

TEST(ToC, CountsUtf16UnitsOfCharacters) {
  Session s = new_session();

  ZvnAction a = zvn_ffi::to_c(*s, Action::preedit("\U0001F600a", 2));
  EXPECT_EQ(a.kind, 1u);
  EXPECT_EQ(a.cursor_utf16, 3u);
  EXPECT_EQ(zvn_ffi::to_c(*s, Action::preedit("\U0001F600a", 5)).cursor_utf16, 3u);
  EXPECT_EQ(zvn_ffi::to_c(*s, Action::preedit("ab", 0)).cursor_utf16, 0u);

  // A deletion counts the units of the text the session removes.
  a = zvn_ffi::to_c(*s, Action::replace("x", "b\U0001F600", true));
  EXPECT_EQ(a.kind, 2u);
  EXPECT_EQ(a.delete_utf16, 3u);
  EXPECT_EQ(a.pass_key, 1u);
  EXPECT_STREQ(a.text, "x");
  EXPECT_EQ(zvn_ffi::to_c(*s, Action::replace("", "", false)).delete_utf16, 0u);

  a = zvn_ffi::to_c(*s, Action::commit(std::string("a\0b", 3), true));
  EXPECT_EQ(a.kind, 3u);
  EXPECT_EQ(a.pass_key, 1u);
  EXPECT_STREQ(a.text, "ab");
  const ZvnAction pass = zvn_ffi::to_c(*s, Action::pass());
  EXPECT_EQ(pass.text, nullptr);
  EXPECT_STREQ(a.text, "ab");  // a pass leaves the slot alone
}

// The record keeps the host's text, and counts how often it was given (NULL
// included), so that the session can tell a text given before a caret event.
TEST(SharedRecord, CountsTheTextsGiven) {
  Session s = new_session(nullptr, 1);
  const auto& port = *s->engine.ports.surrounding;
  EXPECT_EQ(port.texts_given(), 0u);
  zvn_set_surrounding_text(s.get(), "xin");
  zvn_set_surrounding_text(s.get(), "xin");
  zvn_set_surrounding_text(s.get(), nullptr);
  EXPECT_EQ(port.texts_given(), 3u);
  zvn_set_surrounding_text(s.get(), "xin chao");
  zvn_reset(s.get());
  zvn_cursor_moved(s.get());
  zvn_focus_changed(s.get(), "kate");
  zvn_process_key(s.get(), "a", false, false, false);
  EXPECT_EQ(port.texts_given(), 4u);
  EXPECT_EQ(ReadBorrow(s->record())->surrounding, "xin chao");
}

// After each caret event the text given before it describes the old place:
// no word is taken back from it until the host gives the text anew.
TEST(SharedRecord, CaretEventsLeaveTheHostsEarlierTextUnused) {
  using CaretEvent = void (*)(ZvnSession*);
  const CaretEvent events[] = {
      [](ZvnSession* s) { zvn_reset(s); },
      [](ZvnSession* s) { zvn_focus_changed(s, "kate"); },
  };
  // After the event: no text, the old place's text again, the new place's.
  const char* const after[] = {nullptr, "xin chao", "cho chao"};
  for (const CaretEvent event : events) {
    for (const char* given : after) {
      Session s = new_session(nullptr, 1);
      zvn_set_surrounding_text(s.get(), "xin chao");
      event(s.get());
      if (given != nullptr) zvn_set_surrounding_text(s.get(), given);
      const ZvnAction a = zvn_process_key(s.get(), "s", false, false, false);
      if (given == after[2]) {
        EXPECT_EQ(a.kind, ZVN_ACTION_REPLACE);
        EXPECT_STREQ(a.text, "\u00E1o");
      } else {
        EXPECT_EQ(a.kind, ZVN_ACTION_PASS) << (given ? given : "(none)");
      }
    }
  }
}

// ---- Recovery from faults ------------------------------------------------------------------------

class Faults : public ::testing::TestWithParam<InjectedFault> {};

TEST_P(Faults, ExportsGiveTheNeutralResultAndTheSessionGoesOn) {
  Session s = new_session(nullptr, 0);
  zvn_process_key(s.get(), "v", false, false, false);

  // The reload after a patch fails in its load: nothing changes but the word.
  zvn_ffi::inject_fault_at_next_port_call(GetParam());
  EXPECT_FALSE(zvn_set_config_json(s.get(), R"({"spell_check":false})"));
  EXPECT_STREQ(zvn_display_text(s.get()), "");
  EXPECT_TRUE(s->engine.config.spell_check);
  EXPECT_TRUE(s->engine.ports.config_store->load().spell_check);

  zvn_ffi::inject_fault_at_next_port_call(GetParam());
  ZvnAction untouched{};
  untouched.kind = 77;
  EXPECT_FALSE(zvn_apply_config_json(s.get(), R"({"spell_check":false})", &untouched));
  EXPECT_EQ(untouched.kind, 77u);
  EXPECT_TRUE(s->engine.ports.config_store->load().spell_check);

  // The toggle fails looking up the focused application.
  zvn_focus_changed(s.get(), "firefox");
  zvn_process_key(s.get(), "v", false, false, false);
  zvn_ffi::inject_fault_at_next_port_call(GetParam());
  const ZvnAction toggled = zvn_toggle_vietnamese(s.get());
  EXPECT_EQ(toggled.kind, 0u);
  EXPECT_EQ(toggled.text, nullptr);
  EXPECT_EQ(zvn_config_version(s.get()), 0u);

  // The session goes on working.
  zvn_focus_changed(s.get(), "firefox");
  for (const char* k : {"v", "i", "e", "e", "t", "j"}) zvn_process_key(s.get(), k, false, false, false);
  EXPECT_STREQ(zvn_display_text(s.get()), "vi\u1EC7t");
  EXPECT_STREQ(zvn_flush(s.get()).text, "vi\u1EC7t");
  EXPECT_TRUE(zvn_set_config_json(s.get(), R"({"spell_check":false})"));
  EXPECT_FALSE(s->engine.config.spell_check);
}

INSTANTIATE_TEST_SUITE_P(InternalAndOutOfMemory, Faults,
                         ::testing::Values(InjectedFault::Internal, InjectedFault::OutOfMemory));

TEST(Faults, ResetAfterAFaultInAKey) {
  Session s = new_session(nullptr, 1);
  zvn_set_surrounding_text(s.get(), "abc ");
  // The first letter of a word looks at the text before the caret.
  zvn_ffi::inject_fault_at_next_port_call(InjectedFault::Internal);
  const ZvnAction a = zvn_process_key(s.get(), "v", false, false, false);
  EXPECT_EQ(a.kind, 0u);
  EXPECT_STREQ(zvn_display_text(s.get()), "");
  zvn_process_key(s.get(), "a", false, false, false);
  EXPECT_EQ(zvn_process_key(s.get(), "a", false, false, false).kind, 2u);
  EXPECT_STREQ(zvn_display_text(s.get()), "\u00E2");
}

}  // namespace
