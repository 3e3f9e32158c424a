// The 37 exports. Each checks its required pointers, then runs a short body
// under `guard` (or `contain`, without a session): a NULL session or an
// exception gives the neutral result named in the call.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "charset.h"
#include "surrounding.h"
#include "text.h"
#include "zvn_ffi.h"

using zvn_engine::ports::Config;
using zvn_engine::ports::JsonResult;
using zvn_engine::ports::OutputMode;
using zvn_engine::ports::TextSet;
using zvn_engine::session::Action;
using zvn_engine::session::ImeSession;
using zvn_engine::session::Key;
using zvn_engine::session::KeyEvent;
using zvn_ffi::contain;
using zvn_ffi::guard;
using zvn_ffi::NO_OFFSET;
using zvn_ffi::ReadBorrow;
using zvn_ffi::TextArg;
using zvn_ffi::WriteBorrow;

namespace {

// Value-initialised action handed back when a required pointer is NULL, the session is NULL or the
// body throws.
constexpr ZvnAction NO_ACTION{};
constexpr const char* NO_TEXT = nullptr;

// Only 1 selects Replace; 0, 2, negative values and anything else fall back to Preedit, so
// output_mode(1) gives Replace and output_mode(7) gives Preedit.
OutputMode output_mode(std::int32_t mode) noexcept { return mode == 1 ? OutputMode::Replace : OutputMode::Preedit; }

// Accepts only Unicode scalar values: 0x110000 and the surrogates 0xD800 to 0xDFFF give false,
// 0xE000 gives true.
bool is_scalar_value(std::uint32_t c) noexcept { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

KeyEvent key_event(Key key, bool mod1, bool mod2, bool mod3) noexcept {
  // The three modifier flags become bytes of 0 or 1, kept in the order the export received them.
  return KeyEvent{key, {std::uint8_t{mod1}, std::uint8_t{mod2}, std::uint8_t{mod3}}};
}

// Runs one engine operation and converts its action.
template <class Operation>
ZvnAction act(ZvnSession* session, Operation&& operation) {
  // guard yields NO_ACTION for a NULL session or a thrown exception; otherwise the engine's Action
  // is converted to the C form with the session passed along.
  return guard(session, NO_ACTION, [&](ZvnSession& s) { return zvn_ffi::to_c(s, operation(s.engine)); });
}

// Patches the stored configuration and reloads the engine from it; the
// reload's action, or none when the patch does not read.
std::optional<Action> apply_patch(ZvnSession& s, const char* patch) {
  // The read borrow is a temporary and ends with this statement, before the write borrow below is
  // taken.
  JsonResult<Config> merged = ReadBorrow(s.record())->config.apply_json_patch(TextArg(patch).view());
  // A patch that does not read leaves the stored configuration and the engine untouched.
  if (!merged) return std::nullopt;
  // The merged configuration is stored before the reload, and the old one is kept so a failed
  // reload can put it back.
  Config previous = std::exchange(WriteBorrow(s.record())->config, std::move(*merged));
  try {
    return s.engine.reload_config();
  } catch (...) {
    // The stored configuration stays the one the engine works with.
    WriteBorrow(s.record())->config = std::move(previous);
    // Rethrowing lets the enclosing guard give its neutral result.
    throw;
  }
}

// Words split at White_Space, each in full lower case.
TextSet words_of(const char* list) {
  const TextArg text(list);
  TextSet words;
  // Unlike the built-in lists, words given here are lower-cased: "Hello  World" becomes the set
  // {"hello", "world"}.
  for (const std::string_view word : zvn_text::split_white_space(text.view())) words.insert(zvn_text::to_lower(word));
  return words;
}

std::optional<TextSet> words_if_given(const char* list) {
  // NULL means that list is not given and stays as it is; an empty string gives an empty set,
  // which then replaces the list.
  if (list == nullptr) return std::nullopt;
  return words_of(list);
}

// A text-position export: NULL text or an absent position give NO_OFFSET.
template <class Position>
std::uint32_t position(const char* text, std::uint32_t n, Position&& find) noexcept {
  if (text == nullptr) return NO_OFFSET;
  // An exception from the conversion and an absent position both give NO_OFFSET.
  return contain(NO_OFFSET, [&] { return find(TextArg(text).view(), n).value_or(NO_OFFSET); });
}

std::string charset_list_text() {
  // Each line is the id, a tab, its display name and a newline; the id stands in for a name
  // display_name does not give.
  std::string list;
  for (const std::string_view id : zvn_core::charset::CHARSET_IDS) {
    list += id;
    list += '\t';
    list += zvn_core::charset::display_name(id).value_or(id);
    list += '\n';
  }
  return list;
}

}  // namespace

extern "C" {

// ---- Session life, events and state --------------------------------------------------

const char* zvn_version(void) { return ZVN_VERSION; }

ZvnSession* zvn_session_new(const char* config_json, std::int32_t mode) {
  return contain(static_cast<ZvnSession*>(nullptr), [&]() -> ZvnSession* {
    // NULL config_json gives the default configuration; JSON that does not read, or any exception,
    // gives NULL.
    JsonResult<Config> config =
        config_json == nullptr ? JsonResult<Config>(Config::defaults()) : Config::deserialize(TextArg(config_json).view());
    if (!config) return nullptr;
    // The caller owns the session and releases it with zvn_session_free.
    return new ZvnSession(std::move(*config), output_mode(mode));
  });
}

// Deleting NULL does nothing, so a NULL session is accepted here.
void zvn_session_free(ZvnSession* session) { delete session; }

void zvn_reset(ZvnSession* session) {
  // Hosts call it when the caret moves, the text changes under the session
  // or a plan is rejected: what it knew of the text before the caret goes
  // with the word, and texts of the old place take nothing back.
  guard(session, [](ZvnSession& s) { s.engine.forget(zvn_engine::session::Lapse::Caret); });
}

ZvnAction zvn_process_key(ZvnSession* session, const char* key, bool mod1, bool mod2, bool mod3) {
  // A NULL key is answered with no action before the session is looked at.
  if (key == nullptr) return NO_ACTION;
  return act(session, [&](ImeSession& e) {
    return e.process_key(key_event(Key::parse(key), mod1, mod2, mod3));
  });
}

ZvnAction zvn_process_char(ZvnSession* session, std::uint32_t code_point, bool mod1, bool mod2, bool mod3) {
  // A value that is not a scalar value is answered with no action before the session is looked at.
  if (!is_scalar_value(code_point)) return NO_ACTION;
  return act(session, [&](ImeSession& e) {
    return e.process_key(key_event(Key::character(code_point), mod1, mod2, mod3));
  });
}

ZvnAction zvn_flush(ZvnSession* session) {
  return act(session, [](ImeSession& e) { return e.flush_composition(); });
}

ZvnAction zvn_cursor_moved(ZvnSession* session) {
  return act(session, [](ImeSession& e) { return e.cursor_moved(); });
}

ZvnAction zvn_focus_changed(ZvnSession* session, const char* app_id) {
  return guard(session, NO_ACTION, [&](ZvnSession& s) {
    std::optional<std::string> app;
    // A NULL app id is stored as absent; the shared record is updated before the engine is told of
    // the change.
    if (app_id != nullptr) app = TextArg(app_id).str();
    WriteBorrow(s.record())->current_app = app;
    return zvn_ffi::to_c(s, s.engine.focus_changed(app));
  });
}

void zvn_set_surrounding_text(ZvnSession* session, const char* text_before) {
  guard(session, [&](ZvnSession& s) {
    std::optional<std::string> text;
    if (text_before != nullptr) text = TextArg(text_before).str();
    WriteBorrow shared(s.record());
    shared->surrounding = std::move(text);
    // The count grows on every call, NULL text included.
    ++shared->texts_given;
  });
}

ZvnAction zvn_toggle_vietnamese(ZvnSession* session) {
  return act(session, [](ImeSession& e) { return e.toggle_vietnamese(); });
}

ZvnAction zvn_set_field_kind(ZvnSession* session, std::uint32_t field_kind) {
  // Values of 6 and above become kind 0, so 9 is treated as 0 and 5 stays 5.
  const auto kind = static_cast<zvn_engine::session::FieldKind>(field_kind >= 6 ? 0 : field_kind);
  return act(session, [&](ImeSession& e) { return e.set_field_kind(kind); });
}

ZvnAction zvn_set_output_mode(ZvnSession* session, std::int32_t mode) {
  return act(session, [&](ImeSession& e) { return e.set_output_mode(output_mode(mode)); });
}

const char* zvn_display_text(ZvnSession* session) {
  // The text is written into the session's display_text store, and the pointer comes from there.
  return guard(session, NO_TEXT, [](ZvnSession& s) { return s.display_text.write_clean(s.engine.display()); });
}

bool zvn_is_enabled(ZvnSession* session) {
  return guard(session, false, [](ZvnSession& s) { return s.engine.vietnamese; });
}

// ---- Configuration and profile -----------------------------------------------------------

const char* zvn_config_json(ZvnSession* session) {
  // This and the profile export both write into the same json_text member of the session.
  return guard(session, NO_TEXT, [](ZvnSession& s) { return s.json_text.write_whole(s.engine.config.serialize()); });
}

bool zvn_set_config_json(ZvnSession* session, const char* patch_json) {
  if (patch_json == nullptr) return false;
  // The reload's action is dropped here; zvn_apply_config_json hands it to the caller.
  return guard(session, false, [&](ZvnSession& s) { return apply_patch(s, patch_json).has_value(); });
}

bool zvn_apply_config_json(ZvnSession* session, const char* patch_json, ZvnAction* action) {
  if (patch_json == nullptr) return false;
  return guard(session, false, [&](ZvnSession& s) {
    const std::optional<Action> reloaded = apply_patch(s, patch_json);
    if (!reloaded) return false;
    // action may be NULL; the patch is then still applied and the action discarded.
    if (action != nullptr) *action = zvn_ffi::to_c(s, *reloaded);
    return true;
  });
}

std::uint64_t zvn_config_version(ZvnSession* session) {
  // A NULL session or an exception gives 0.
  return guard(session, std::uint64_t{0}, [](ZvnSession& s) { return ReadBorrow(s.record())->config_version; });
}

const char* zvn_app_profile_json(ZvnSession* session) {
  return guard(session, NO_TEXT, [](ZvnSession& s) { return s.json_text.write_whole(s.engine.profile.serialize()); });
}

std::uint32_t zvn_profile_backspace_delay_ms(ZvnSession* session) {
  return guard(session, std::uint32_t{0}, [](ZvnSession& s) { return s.engine.profile.backspace_delay_ms; });
}

std::uint32_t zvn_profile_delay_per_char_ms(ZvnSession* session) {
  return guard(session, std::uint32_t{0}, [](ZvnSession& s) { return s.engine.profile.delay_per_char_ms; });
}

bool zvn_profile_wait_ack(ZvnSession* session) {
  return guard(session, false, [](ZvnSession& s) { return s.engine.profile.wait_ack; });
}

std::uint32_t zvn_profile_output_mode(ZvnSession* session) {
  return guard(session, std::uint32_t{0}, [](ZvnSession& s) -> std::uint32_t {
    const auto& mode = s.engine.profile.output_mode;
    // The numbering here differs from the one output_mode reads: 0 means the profile names no
    // mode, 1 Preedit, 2 Replace.
    if (!mode) return 0;
    return *mode == OutputMode::Preedit ? 1 : 2;
  });
}

// ---- Dictionary ----------------------------------------------------------------------------

void zvn_load_dictionary(ZvnSession* session, const char* english_words, const char* vietnamese_words) {
  // With both lists NULL nothing happens, not even make_own on the dictionary.
  if (english_words == nullptr && vietnamese_words == nullptr) return;
  guard(session, [&](ZvnSession& s) {
    // Both lists are split before the write borrow is taken, so the borrow covers only the
    // replacement.
    std::optional<TextSet> english = words_if_given(english_words);
    std::optional<TextSet> vietnamese = words_if_given(vietnamese_words);
    WriteBorrow shared(s.record());
    auto& dictionary = shared->dictionary.make_own();
    // A list that is given replaces that whole set; the other set stays as it was.
    if (english) dictionary.english = std::move(*english);
    if (vietnamese) dictionary.vietnamese = std::move(*vietnamese);
  });
}

void zvn_add_dictionary_words(ZvnSession* session, const char* words, bool vietnamese) {
  if (words == nullptr) return;
  guard(session, [&](ZvnSession& s) {
    // Words already in the chosen set stay there once; merge adds only the new ones.
    TextSet added = words_of(words);
    WriteBorrow shared(s.record());
    auto& dictionary = shared->dictionary.make_own();
    (vietnamese ? dictionary.vietnamese : dictionary.english).merge(added);
  });
}

// ---- Charsets ------------------------------------------------------------------------------

const char* zvn_charset_list(void) {
  return contain(NO_TEXT, [] {
    // Built once on the first call, with C++ static initialisation guarding concurrent first
    // calls, and never freed, so the returned pointer stays valid for the life of the process and
    // needs no session.
    static const std::string* const LIST = new std::string(charset_list_text());
    return LIST->c_str();
  });
}

const char* zvn_charset_decode(ZvnSession* session, const char* charset, const char* text) {
  // NULL charset or text gives NULL before the session is looked at.
  if (charset == nullptr || text == nullptr) return NO_TEXT;
  return guard(session, NO_TEXT, [&](ZvnSession& s) {
    return s.charset_text.write_whole(zvn_core::charset::decode(TextArg(text).view(), TextArg(charset).view()));
  });
}

const char* zvn_charset_decode_bytes(ZvnSession* session, const char* charset, const std::uint8_t* bytes,
                                     std::size_t length) {
  if (charset == nullptr || bytes == nullptr) return NO_TEXT;
  return guard(session, NO_TEXT, [&](ZvnSession& s) {
    // The bytes are read as exactly length bytes, so they need no terminating NUL and may contain
    // zeros.
    const std::string_view raw(reinterpret_cast<const char*>(bytes), length);
    return s.charset_text.write_whole(zvn_core::charset::decode_bytes(raw, TextArg(charset).view()));
  });
}

const char* zvn_charset_encode(ZvnSession* session, const char* charset, const char* text) {
  if (charset == nullptr || text == nullptr) return NO_TEXT;
  return guard(session, NO_TEXT, [&](ZvnSession& s) {
    return s.charset_text.write_whole(zvn_core::charset::encode(TextArg(text).view(), TextArg(charset).view()));
  });
}

const std::uint8_t* zvn_charset_encode_bytes(ZvnSession* session, const char* charset, const char* text,
                                             std::size_t* length) {
  using Bytes = const std::uint8_t*;
  if (charset == nullptr || text == nullptr) return Bytes{nullptr};
  return guard(session, Bytes{nullptr}, [&](ZvnSession& s) -> Bytes {
    std::optional<std::string> bytes = zvn_core::charset::encode_bytes(TextArg(text).view(), TextArg(charset).view());
    // An encoding that fails gives NULL and leaves length and the stored bytes as they were.
    if (!bytes) return nullptr;
    // The bytes are kept in the session so the returned pointer outlives this call; the next
    // successful call replaces them.
    s.encoded_bytes = std::move(*bytes);
    if (length != nullptr) *length = s.encoded_bytes.size();
    return reinterpret_cast<Bytes>(s.encoded_bytes.data());
  });
}

// ---- Action planning -----------------------------------------------------------------------

bool zvn_plan_action(ZvnSession* session, const ZvnAction* action, std::uint32_t field_kind, const char* text_before,
                     const char* field_text, std::uint32_t caret, std::uint32_t anchor, bool trusted, ZvnPlan* plan) {
  // Policy 0 is used when no fallback policy is given.
  return zvn_ffi::plan_action_inner(session, action, field_kind, text_before, field_text, caret, anchor, trusted, 0,
                                    plan);
}

bool zvn_plan_action_with_fallback(ZvnSession* session, const ZvnAction* action, std::uint32_t field_kind,
                                   const char* text_before, const char* field_text, std::uint32_t caret,
                                   std::uint32_t anchor, bool trusted, std::uint32_t fallback_policy, ZvnPlan* plan) {
  // Policies above 2 are refused before the session is looked at.
  if (fallback_policy > 2) return false;
  return zvn_ffi::plan_action_inner(session, action, field_kind, text_before, field_text, caret, anchor, trusted,
                                    static_cast<std::uint8_t>(fallback_policy), plan);
}

// ---- Text positions ------------------------------------------------------------------------

std::uint32_t zvn_char_to_byte_offset(const char* text, std::uint32_t char_count) {
  // Counts characters from the start of text; NULL text or an absent result gives NO_OFFSET.
  return position(text, char_count, zvn_adapter::surrounding::char_to_byte_offset);
}

std::uint32_t zvn_char_to_utf16_offset(const char* text, std::uint32_t char_count) {
  return position(text, char_count, zvn_adapter::surrounding::char_to_utf16_offset);
}

std::uint32_t zvn_utf16_to_byte_offset(const char* text, std::uint32_t utf16_offset) {
  // Converts a UTF-16 offset into a byte offset in the same UTF-8 text, with the same NO_OFFSET
  // rules as above.
  return position(text, utf16_offset, zvn_adapter::surrounding::utf16_to_byte_offset);
}

bool zvn_is_word_codepoint(std::uint32_t code_point) {
  // The scalar check runs first, so surrogates and values above 0x10FFFF give false without the
  // word test.
  return is_scalar_value(code_point) && zvn_adapter::surrounding::is_word_codepoint(code_point);
}

}  // extern "C"
