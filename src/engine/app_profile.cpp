/*
 * Reads and writes per-application profiles as JSON, and maps an application id onto the profile a
 * configuration holds for it. Both deserializers parse with a json_io shape and turn parse or read
 * errors into JsonError values instead of exceptions. The two serializers emit the same keys, one
 * appending text to a string and one building a json value, with each absent optional written as
 * null. The built-in table of aliases and profiles is parsed from embedded JSON when first needed,
 * and any fault in it is an internal fault. resolve_profile looks up config.app_profiles by the id
 * that normalize_app_id produces.
 */
#include <array>
#include <string>

#include "embedded/app_profiles_json.h"
#include "json_io.h"
#include "ports.h"
#include "text.h"

namespace zvn_engine::ports {

using json_io::json;

// ---- One profile ---------------------------------------------------------------

JsonResult<AppProfile> AppProfile::deserialize(std::string_view json_text) {
  auto tree = json_io::parse_object(json_text, json_io::Shape::Profile);
  if (!tree) return JsonError{tree.error()};
  return deserialize_value(*tree);
}

// read_profile signals bad input by throwing ReadError; its message is handed back as a JsonError,
// so callers of either deserialize get failures as values.
JsonResult<AppProfile> AppProfile::deserialize_value(const json& value) {
  try {
    return json_io::read_profile(value);
  } catch (const json_io::ReadError& e) {
    return JsonError{e.message};
  }
}

namespace {

void write_optional_text(std::string& out, const std::optional<std::string>& v) {
  if (v) json_io::write_string(out, *v);
  else out += "null";
}

void write_optional_bool(std::string& out, const std::optional<bool>& v) {
  out += v ? (*v ? "true" : "false") : "null";
}

// The name goes between quotes unescaped, whereas write_optional_text passes its text through
// json_io::write_string.
void write_name(std::string& out, std::string_view name) {
  out.push_back('"');
  out += name;
  out.push_back('"');
}

template <class T>
json optional_value(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

}  // namespace

// Keys follow a fixed order with no whitespace; numbers come from std::to_string, and wait_ack is
// always written as a bool.
void AppProfile::serialize(std::string& out) const {
  out += "{\"output_mode\":";
  if (output_mode) write_name(out, output_mode_name(*output_mode));
  else out += "null";
  out += ",\"backspace_delay_ms\":";
  out += std::to_string(backspace_delay_ms);
  out += ",\"delay_per_char_ms\":";
  out += std::to_string(delay_per_char_ms);
  out += ",\"wait_ack\":";
  out += wait_ack ? "true" : "false";
  out += ",\"edit_previous_word\":";
  write_optional_bool(out, edit_previous_word);
  out += ",\"restore_after_space\":";
  write_optional_bool(out, restore_after_space);
  out += ",\"vietnamese\":";
  write_optional_bool(out, vietnamese);
  out += ",\"input_method\":";
  write_optional_text(out, input_method);
  out += ",\"tone_style\":";
  if (tone_style) write_name(out, tone_style_name(*tone_style));
  else out += "null";
  out += ",\"spell_check\":";
  write_optional_bool(out, spell_check);
  out += ",\"charset\":";
  write_optional_text(out, charset);
  out.push_back('}');
}

std::string AppProfile::serialize() const {
  std::string out;
  serialize(out);
  return out;
}

json AppProfile::serialize_value() const {
  json v = json::object();
  v["output_mode"] = output_mode ? json(output_mode_name(*output_mode)) : json(nullptr);
  v["backspace_delay_ms"] = backspace_delay_ms;
  v["delay_per_char_ms"] = delay_per_char_ms;
  v["wait_ack"] = wait_ack;
  v["edit_previous_word"] = optional_value(edit_previous_word);
  v["restore_after_space"] = optional_value(restore_after_space);
  v["vietnamese"] = optional_value(vietnamese);
  v["input_method"] = optional_value(input_method);
  v["tone_style"] = tone_style ? json(tone_style_name(*tone_style)) : json(nullptr);
  v["spell_check"] = optional_value(spell_check);
  v["charset"] = optional_value(charset);
  return v;
}

// ---- The built-in table --------------------------------------------------------------

namespace app_profile_data {

// A parse failure, a missing or non-object "aliases" or "profiles", a non-string alias, or a
// profile that read_profile rejects all raise InternalFault with the same message.
AppProfileData read(std::string_view json_text) {
  static constexpr const char* FAULT = "app_profiles.json không hợp lệ";
  auto tree = json_io::parse_object(json_text, json_io::Shape::ProfileTable);
  if (!tree) throw zvn_text::InternalFault(FAULT);
  const auto aliases = tree->find("aliases");
  const auto profiles = tree->find("profiles");
  if (aliases == tree->end() || profiles == tree->end() || !aliases->is_object() || !profiles->is_object()) {
    throw zvn_text::InternalFault(FAULT);
  }
  AppProfileData data;
  try {
    for (const auto& [k, v] : aliases->get_ref<const json::object_t&>()) {
      if (!v.is_string()) throw zvn_text::InternalFault(FAULT);
      data.aliases.insert_or_assign(k, v.get<std::string>());
    }
    for (const auto& [k, v] : profiles->get_ref<const json::object_t&>()) {
      data.profiles.insert_or_assign(k, json_io::read_profile(v));
    }
  } catch (const json_io::ReadError&) {
    throw zvn_text::InternalFault(FAULT);
  }
  return data;
}

// A function-local static, so the embedded table is read on the first call and the same data is
// returned on every later call.
const AppProfileData& DATA() {
  static const AppProfileData data = read(zvn_embedded::app_profiles_json());
  return data;
}

}  // namespace app_profile_data

AppProfileMap default_app_profiles() { return app_profile_data::DATA().profiles; }

JsonResult<AppProfileMap> deserialize_app_profiles(std::string_view json_text) {
  auto tree = json_io::parse_object(json_text, json_io::Shape::ProfileMap);
  if (!tree) return JsonError{tree.error()};
  return deserialize_app_profiles_value(*tree);
}

JsonResult<AppProfileMap> deserialize_app_profiles_value(const json& value) {
  try {
    return json_io::read_profile_map(value);
  } catch (const json_io::ReadError& e) {
    return JsonError{e.message};
  }
}

// ---- Application ids ---------------------------------------------------------------

namespace {

bool strip_suffix(std::string& s, std::string_view suffix) {
  if (!s.ends_with(suffix)) return false;
  s.resize(s.size() - suffix.size());
  return true;
}

}  // namespace

// Example: " C:\Apps\Code.EXE " is trimmed and lowered to "c:\apps\code.exe", its backslashes
// become "/", the part after the last slash is "code.exe", and stripping ".exe" leaves "code". An
// absent id gives an empty string.
std::string normalize_app_id(std::optional<std::string_view> app_id) {
  if (!app_id) return {};
  std::string id = zvn_text::to_lower(zvn_text::trim(*app_id));
  for (char& ch : id) {
    if (ch == '\\') ch = '/';
  }
  if (const auto slash = id.rfind('/'); slash != std::string::npos) id.erase(0, slash + 1);
  // Each suffix once, in this order: code.app.exe -> code, code.exe.app -> code.exe.
  strip_suffix(id, ".exe");
  strip_suffix(id, ".app");
  strip_suffix(id, ".desktop");
  // Everything from the first colon on is dropped.
  if (const auto colon = id.find(':'); colon != std::string::npos) id.resize(colon);
  // Reverse-domain ids (org.gnome.Terminal) keep their last label.
  static constexpr std::array<std::string_view, 5> DOMAINS = {"com", "org", "net", "io", "app"};
  // Example: "org.gnome.terminal" has the first label "org", so it is cut after the last dot to
  // "terminal". With no dot, the whole id is the label; an id of just "com" then has rfind return
  // npos, npos + 1 wraps to 0, and the erase removes nothing.
  const std::string_view first_label = std::string_view(id).substr(0, id.find('.'));
  for (const std::string_view d : DOMAINS) {
    if (first_label == d) {
      id.erase(0, id.rfind('.') + 1);
      break;
    }
  }
  // An empty id is returned before the alias table is consulted.
  if (id.empty()) return id;
  const auto& aliases = app_profile_data::DATA().aliases;
  if (const auto it = aliases.find(id); it != aliases.end()) return it->second;
  return id;
}

// An id that normalizes to empty, an empty profile map, or an id with no entry each yield a
// default-constructed AppProfile.
AppProfile resolve_profile(const Config& config, std::optional<std::string_view> app_id) {
  const std::string id = normalize_app_id(app_id);
  if (id.empty() || config.app_profiles.empty()) return {};
  const auto it = config.app_profiles.find(id);
  return it == config.app_profiles.end() ? AppProfile{} : it->second;
}

}  // namespace zvn_engine::ports
