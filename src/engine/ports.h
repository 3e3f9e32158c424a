// zvn_engine::ports: the engine's configuration and its view of the host.
// It owns the enumerations OutputMode and UnicodeForm (and the JSON names of
// vi_syllable::ToneStyle), AppProfile with the built-in profile table and the
// application-id rules, Config with its JSON reading, patching and writing,
// and the four port interfaces through which a typing session reaches its
// host, bundled as Ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vi_syllable.h"

namespace zvn_engine::ports {

using vi_syllable::ToneStyle;

// ---- Text-keyed containers -------------------------------------------------

// Hash that lets the maps be searched with a std::string_view, so that a
// lookup on a keystroke path allocates nothing.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// ---- Results of the JSON readers -------------------------------------------

// Why a JSON text or value did not read. Callers only learn that the read
// failed; the message is for logs and tests.
struct JsonError {
  std::string message;
};

// A read value or the reason it was refused.
template <class T>
class JsonResult {
 public:
  JsonResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  JsonResult(JsonError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The failure's description; empty for a success.
  const std::string& error() const noexcept {
    static const std::string none;
    return ok() ? none : std::get<1>(v_).message;
  }

 private:
  std::variant<T, JsonError> v_;
};

// ---- Enumerations ------------------------------------------------------------

// How the composing word reaches the application.
enum class OutputMode : std::uint8_t {
  Preedit = 0,  // shown as preedit text, committed when the word ends
  Replace = 1,  // typed into the document and corrected in place
};

// Normalisation form of every text the session outputs.
enum class UnicodeForm : std::uint8_t { NFC = 0, NFD = 1 };

// The text in that form.
std::string in_form(UnicodeForm form, std::string_view text);

// JSON names: "preedit"/"replace", "NFC"/"NFD", "old"/"new". Reading
// compares the whole name exactly, letter case included.
std::string_view output_mode_name(OutputMode mode) noexcept;
std::string_view unicode_form_name(UnicodeForm form) noexcept;
std::string_view tone_style_name(ToneStyle style) noexcept;
std::optional<OutputMode> output_mode_from_name(std::string_view name) noexcept;
std::optional<UnicodeForm> unicode_form_from_name(std::string_view name) noexcept;
std::optional<ToneStyle> tone_style_from_name(std::string_view name) noexcept;

// ---- Application profiles -----------------------------------------------------

// What the engine and the host do differently for one application. The
// unset profile (all optional fields absent, delays 0, wait_ack false) is
// what an application without a profile gets.
struct AppProfile {
  std::optional<OutputMode> output_mode = std::nullopt;
  std::uint32_t backspace_delay_ms = 0;
  std::uint32_t delay_per_char_ms = 0;
  bool wait_ack = false;
  // false turns re-entry of the previous word off; true/absent defer to Config.
  std::optional<bool> edit_previous_word = std::nullopt;
  std::optional<bool> restore_after_space = std::nullopt;
  // Vietnamese at focus when neither excluded_apps nor app_modes decide.
  std::optional<bool> vietnamese = std::nullopt;
  std::optional<std::string> input_method = std::nullopt;
  std::optional<ToneStyle> tone_style = std::nullopt;
  std::optional<bool> spell_check = std::nullopt;
  // Carried for the host only.
  std::optional<std::string> charset = std::nullopt;

  bool operator==(const AppProfile&) const = default;

  // Reads one profile object, from text or from a parsed value (the JSON
  // library turns a string into a value implicitly, hence two names). From
  // text a field given twice is refused; a parsed value shows no repeats.
  static JsonResult<AppProfile> deserialize(std::string_view json_text);
  static JsonResult<AppProfile> deserialize_value(const nlohmann::json& value);

  // Writes the profile as a JSON object with all 11 keys in field order,
  // null for each absent one: compact text (appended to `out`, or returned)
  // or a value tree.
  void serialize(std::string& out) const;
  std::string serialize() const;
  nlohmann::json serialize_value() const;
};

using AppProfileMap = TextMap<AppProfile>;

// The built-in table as read from app_profiles.json.
struct AppProfileData {
  TextMap<std::string> aliases;  // another name of an application -> its id
  AppProfileMap profiles;        // normalised application id -> profile
};

namespace app_profile_data {
// The process-wide built-in table, read on first use (thread-safe) and
// never changed afterwards. Throws zvn_text::InternalFault when the
// embedded text does not read.
const AppProfileData& DATA();
// Reads a table text by the built-in table's rules; throws
// zvn_text::InternalFault("app_profiles.json không hợp lệ") when it does not read.
AppProfileData read(std::string_view json_text);
}  // namespace app_profile_data

// Reduces an application id in any platform form (path, .exe/.app/.desktop
// file, reverse-domain id, alias) to one short lower-case id. Absent -> "".
std::string normalize_app_id(std::optional<std::string_view> app_id);

// A copy of the built-in profiles.
AppProfileMap default_app_profiles();

// The reading rule of Config's "app_profiles": an object of profiles whose
// entries are added to (or replace whole) the built-in ones. A name given
// twice: the later member counts.
JsonResult<AppProfileMap> deserialize_app_profiles(std::string_view json_text);
JsonResult<AppProfileMap> deserialize_app_profiles_value(const nlohmann::json& value);

struct Config;
// The profile of the application, looked up by its normalised id among the
// configuration's app_profiles; the unset profile when there is none.
AppProfile resolve_profile(const Config& config, std::optional<std::string_view> app_id);

// ---- Configuration -------------------------------------------------------------

// The engine configuration. A default-constructed Config holds the
// defaults, the built-in profile table included.
struct Config {
  std::string input_method = "telex";
  ToneStyle tone_style = ToneStyle::New;
  bool spell_check = true;
  bool w_as_u = false;
  bool bracket_keys = false;
  bool quick_telex = false;
  bool allow_coda_k = false;
  bool macro_enabled = true;
  bool macro_digits = false;
  bool macro_undo = true;
  bool macro_in_off_mode = false;
  TextMap<std::string> macros;
  bool auto_capitalize = false;
  std::vector<std::string> excluded_apps;
  TextMap<bool> app_modes;
  bool default_vietnamese = true;
  bool edit_previous_word = true;
  AppProfileMap app_profiles;
  bool restore_after_space = true;
  bool smart_caps = false;
  UnicodeForm unicode_form = UnicodeForm::NFC;
  std::uint32_t schema_version = 1;

  // The defaults (app_profiles: a copy of the built-in table).
  Config();
  static Config defaults() { return Config(); }

  bool operator==(const Config&) const = default;

  // Reads a configuration: missing keys take their defaults, unknown keys
  // are skipped; null, a wrong JSON type, an unknown enumeration name, or
  // (in text only) a key given twice fails the whole read.
  static JsonResult<Config> deserialize(std::string_view json_text);
  static JsonResult<Config> deserialize_value(const nlohmann::json& value);

  // A new Config: this one with the patch's top-level members put in place
  // of its own (one level deep). This Config never changes.
  JsonResult<Config> apply_json_patch(std::string_view patch) const;

  // Compact JSON text, the 22 keys in field order (map members unordered).
  std::string serialize() const;
  // The same object as a value tree.
  nlohmann::json serialize_value() const;
};

// ---- Ports -----------------------------------------------------------------------

// Where the session's configuration is stored.
class ConfigStore {
 public:
  virtual ~ConfigStore() = default;
  virtual Config load() const = 0;
  // The store keeps a copy, returned by the next load().
  virtual void save(const Config& config) const = 0;
};

// The focused application.
class AppContext {
 public:
  virtual ~AppContext() = default;
  // The id as the host gave it; absent when there is none.
  virtual std::optional<std::string> current_app() const = 0;
};

// The document text before the caret.
class SurroundingText {
 public:
  virtual ~SurroundingText() = default;
  // At most `max_chars` last characters before the caret; absent when unknown.
  virtual std::optional<std::string> before_cursor(std::size_t max_chars) const = 0;
  // The same into `out`, whose storage a port may reuse; false when unknown.
  virtual bool before_cursor_into(std::size_t max_chars, std::string& out) const {
    std::optional<std::string> text = before_cursor(max_chars);
    if (text) out = std::move(*text);
    return text.has_value();
  }
  // How many times the host has given that text (absent included): a text
  // given before the session changed the document cannot show the change.
  virtual std::uint64_t texts_given() const = 0;
};

// Word membership.
class Dictionary {
 public:
  virtual ~Dictionary() = default;
  virtual bool is_english(std::string_view word) const = 0;
  virtual bool is_vietnamese(std::string_view word) const = 0;
};

// The host as one typing session sees it; the session owns all four.
struct Ports {
  std::unique_ptr<ConfigStore> config_store;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<SurroundingText> surrounding;
  std::unique_ptr<Dictionary> dictionary;
};

}  // namespace zvn_engine::ports
