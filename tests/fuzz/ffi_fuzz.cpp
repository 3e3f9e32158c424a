// Random sequences of exports on a few sessions at once: key names, code
// points, configuration patches, charset names and bytes, texts before the
// caret, plans of engine actions and of made-up ones, and faults injected
// into the ports. Every pointer the library hands out is read while it is
// promised to be valid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "zvn_ffi.h"

namespace {

// The fuzzer's bytes, read front to back; zeros once they run out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  // Once the data is used up, zeros come back, so every reader keeps working; `done()` is what
  // ends the loop.
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool flag() { return byte() & 1; }
  // Big-endian: bytes 01 02 03 04 give 0x01020304; past the end, zeros are shifted in.
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  // Raw bytes, any value (a zero byte ends the text on the C side).
  std::string bytes(std::size_t max) {
    // The length byte is read first, modulo max + 1: with max 8, byte 20 asks for 2. The count is
    // then clamped to the bytes left, so the copy never reads past the data.
    const std::size_t wanted = byte() % (max + 1);
    const std::size_t n = std::min(wanted, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  template <std::size_t N>
  const char* pick(const std::array<const char*, N>& choices) {
    // Past the end, the zero byte always picks the first choice.
    return choices[byte() % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

constexpr std::array<const char*, 24> KEY_NAMES = {
    "a", "e", "o", "w", "d", "s", "f", "r", "x", "j", "z", "6", " ", ",", ".", "Backspace",
    "Enter", "Escape", "Tab", "Left", "Shift", "enter", "", "\xE1\xBA\xA1"};
constexpr std::array<const char*, 20> PATCHES = {
    "{}", R"({"input_method":"vni"})", R"({"input_method":"viqr"})", R"({"input_method":"simple_telex"})",
    R"({"unicode_form":"NFD"})", R"({"tone_style":"old"})", R"({"spell_check":false})",
    R"({"macros":{"ko":"không","cam on":"cảm ơn","btw":"by the way","x":"\u0000"}})",
    R"({"macro_in_off_mode":true,"default_vietnamese":false})", R"({"auto_capitalize":true,"smart_caps":true})",
    R"({"w_as_u":true,"bracket_keys":true,"quick_telex":true,"macro_digits":true})",
    R"({"app_profiles":{"app":{"wait_ack":true,"backspace_delay_ms":4294967295,"delay_per_char_ms":7}}})",
    R"({"excluded_apps":["App.exe"]})", R"({"app_modes":{"":false}})", "[]", "{", R"({"spell_check":null})",
    R"({"macros":[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]})", R"({"restore_after_space":false})",
    R"({"edit_previous_word":false})"};
constexpr std::array<const char*, 10> CHARSETS = {"unicode", "unicode_nfd", "tcvn3", "vni_windows", "cp1258",
                                                  "viqr", "viscii", "ncr_hex", "cstring_decimal", "nope"};
constexpr std::array<const char*, 6> APPS = {"app", "org.gnome.Terminal", "firefox", "App.exe", "", "x\xFFy"};
constexpr std::array<std::uint32_t, 10> CODE_POINTS = {'a', 'w', ' ', 0, 0x1F600, 0xD800, 0xDFFF, 0x110000,
                                                       0x0301, 0x1EA1};

// Reads a whole returned text, as a host would.
std::size_t touch(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

// One session and the last action it returned; the session may be null after case 1 or before any
// case 0.
struct Slot {
  ZvnSession* session = nullptr;
  // The last action, its text copied: the action slot may be written again
  // before the action is planned.
  ZvnAction action{};
  std::string action_text;

  // The text is read while the library's pointer is valid, then copied. `action.text` then points
  // into this slot's own string, so a `Slot` must not be copied or moved after `keep`.
  void keep(const ZvnAction& a) {
    touch(a.text);
    action = a;
    action_text = a.text ? a.text : "";
    action.text = a.text ? action_text.c_str() : nullptr;
  }
};

// One time in eight, the function passes null instead of the text; the pointer lives only as long
// as `text`.
const char* maybe(Input& in, const std::string& text) { return in.byte() % 8 == 0 ? nullptr : text.c_str(); }

// Each step reads a slot, a 1-in-16 chance of a null session argument, the `m1` flag, and one of
// 24 cases; cases 22 and 23 fall to the default.
void step(Input& in, std::array<Slot, 3>& slots) {
  Slot& slot = slots[in.byte() % slots.size()];
  // Only the argument is nulled; the slot keeps its session, so frees still use `slot.session`.
  ZvnSession* s = in.byte() % 16 == 0 ? nullptr : slot.session;
  const bool m1 = in.byte() % 8 == 0;
  switch (in.byte() % 24) {
    case 0: {
      zvn_session_free(slot.session);
      // `raw` is read whatever the flags choose, so the same input always consumes the same bytes.
      const std::string raw = in.bytes(64);
      const char* json = in.flag() ? nullptr : (in.flag() ? in.pick(PATCHES) : raw.c_str());
      slot.session = zvn_session_new(json, static_cast<std::int32_t>(in.u32()));
      // The old session's action is dropped so plans never start from it; `action.text` becomes
      // null.
      slot.action = ZvnAction{};
      break;
    }
    case 1:
      zvn_session_free(slot.session);
      // Cleared after freeing, so later steps and the final free never see the freed pointer.
      slot.session = nullptr;
      break;
    case 2:
    case 3:
    case 4:
    case 5: {
      const std::string raw = in.bytes(8);
      const char* name = in.flag() ? in.pick(KEY_NAMES) : maybe(in, raw);
      // True only for byte value 7, one time in 256.
      const bool m3 = in.byte() == 7;
      slot.keep(zvn_process_key(s, name, m1, false, m3));
      break;
    }
    case 6: {
      // Half the code points come from the list, which includes zero, surrogates and a value past
      // the Unicode range; the other half are raw 32-bit values.
      const std::uint32_t c = in.flag() ? CODE_POINTS[in.byte() % CODE_POINTS.size()] : in.u32();
      slot.keep(zvn_process_char(s, c, m1, false, false));
      break;
    }
    case 7:
      switch (in.byte() % 6) {
        case 0: slot.keep(zvn_flush(s)); break;
        case 1: slot.keep(zvn_cursor_moved(s)); break;
        case 2: slot.keep(zvn_toggle_vietnamese(s)); break;
        case 3: slot.keep(zvn_set_field_kind(s, in.u32() % 12)); break;
        // byte − 1 spans −1 to 254, so a negative mode is reached.
        case 4: slot.keep(zvn_set_output_mode(s, static_cast<std::int32_t>(in.byte()) - 1)); break;
        default: zvn_reset(s); break;
      }
      break;
    case 8: {
      const std::string raw = in.bytes(16);
      slot.keep(zvn_focus_changed(s, in.flag() ? in.pick(APPS) : maybe(in, raw)));
      break;
    }
    case 9:
    case 10: {
      const std::string raw = in.bytes(48);
      zvn_set_surrounding_text(s, maybe(in, raw));
      break;
    }
    case 11:
      touch(zvn_display_text(s));
      zvn_is_enabled(s);
      zvn_config_version(s);
      break;
    case 12: {
      const std::string raw = in.bytes(96);
      const char* patch = in.flag() ? in.pick(PATCHES) : maybe(in, raw);
      // `keep` runs only when apply returns true; with a null out pointer `a` stays zeroed, and
      // `keep` accepts its null text.
      if (in.flag()) {
        ZvnAction a{};
        if (zvn_apply_config_json(s, patch, in.flag() ? &a : nullptr)) slot.keep(a);
      } else {
        zvn_set_config_json(s, patch);
      }
      break;
    }
    case 13: {
      const char* config = zvn_config_json(s);
      const char* profile = zvn_app_profile_json(s);
      touch(profile);
      // `config` is only compared with null and never read, since the second call may write the
      // same slot.
      if (config != nullptr && profile == nullptr) __builtin_trap();  // one slot, both written
      zvn_profile_backspace_delay_ms(s);
      zvn_profile_delay_per_char_ms(s);
      zvn_profile_wait_ack(s);
      zvn_profile_output_mode(s);
      break;
    }
    case 14: {
      const std::string english = in.bytes(32);
      const std::string vietnamese = in.bytes(32);
      const bool load = in.flag();
      const char* first = maybe(in, english);
      const char* second = maybe(in, vietnamese);
      // For `add`, the second text only chooses the flag: present means true.
      if (load)
        zvn_load_dictionary(s, first, second);
      else
        zvn_add_dictionary_words(s, first, second != nullptr);
      break;
    }
    case 15:
    case 16: {
      const std::string name = in.bytes(12);
      const std::string text = in.bytes(48);
      const char* charset = in.flag() ? in.pick(CHARSETS) : maybe(in, name);
      switch (in.byte() % 4) {
        case 0: touch(zvn_charset_decode(s, charset, maybe(in, text))); break;
        case 1: touch(zvn_charset_encode(s, charset, maybe(in, text))); break;
        case 2: {
          const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
          // The size is passed even when the pointer is null, so a null buffer with a nonzero
          // length is tried.
          touch(zvn_charset_decode_bytes(s, charset, in.flag() ? bytes : nullptr, text.size()));
          break;
        }
        default: {
          std::size_t length = 0;
          const std::uint8_t* out = zvn_charset_encode_bytes(s, charset, maybe(in, text), &length);
          volatile std::uint8_t sum = 0;
          // Each returned byte up to `length` is summed into a volatile, so the reads are not
          // optimized away.
          for (std::size_t i = 0; out != nullptr && i < length; ++i) sum = sum + out[i];
          break;
        }
      }
      break;
    }
    case 17:
      touch(zvn_charset_list());
      touch(zvn_version());
      break;
    case 18:
    case 19:
    case 20: {
      // Plans of the last engine action, or of a made-up one.
      const std::string before = in.bytes(24);
      const std::string field = in.bytes(48);
      const std::string made_up_text = in.bytes(12);
      ZvnAction action = slot.action;
      if (in.byte() % 4 == 0)
        action = ZvnAction{in.byte() % 6u, in.u32() % 64, in.u32(), in.byte(), maybe(in, made_up_text)};
      // The caret is either the field's byte length or 0–63, which may lie past the field. The
      // anchor is either equal to the caret or independent, giving a selection.
      const std::uint32_t caret = in.flag() ? static_cast<std::uint32_t>(field.size()) : in.u32() % 64;
      const std::uint32_t anchor = in.flag() ? caret : in.u32() % 64;
      const std::uint32_t field_kind = in.u32() % 10;
      const char* before_text = maybe(in, before);
      const char* field_text = maybe(in, field);
      const bool trusted = in.flag();
      const std::uint32_t policy = in.byte() % 4;
      ZvnPlan plan{};
      // One time in sixteen, no plan is passed.
      ZvnPlan* out = in.byte() % 16 == 0 ? nullptr : &plan;
      const bool ok = zvn_plan_action_with_fallback(s, &action, field_kind, before_text, field_text, caret, anchor,
                                                    trusted, policy, out);
      // `plan.text` is read only after success.
      if (ok) touch(plan.text);
      break;
    }
    case 21: {
      const std::string text = in.bytes(32);
      // `n` is either 0–39 or any 32-bit value, far past the text.
      const std::uint32_t n = in.flag() ? in.byte() % 40 : in.u32();
      const char* t = maybe(in, text);
      zvn_char_to_byte_offset(t, n);
      zvn_char_to_utf16_offset(t, n);
      zvn_utf16_to_byte_offset(t, n);
      zvn_is_word_codepoint(in.u32());
      break;
    }
    default:
      // Cases 22 and 23: byte % 2 + 1 arms fault 1 or 2 for the next port call.
      zvn_ffi::inject_fault_at_next_port_call(
          static_cast<zvn_ffi::InjectedFault>(1 + in.byte() % 2));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  std::array<Slot, 3> slots;
  // At most 200 steps per input, fewer once the bytes run out.
  for (int steps = 0; steps < 200 && !in.done(); ++steps) step(in, slots);
  // Every session still held is freed before the input ends.
  for (Slot& slot : slots) zvn_session_free(slot.session);
  // A fault armed but not yet triggered would otherwise carry into the next input.
  zvn_ffi::inject_fault_at_next_port_call(zvn_ffi::InjectedFault::None);
  return 0;
}
