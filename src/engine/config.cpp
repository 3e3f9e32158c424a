/*
 * Reads and writes the engine configuration as JSON. Text goes through the guarded parser with the
 * Config shape, then the typed reader, whose ReadError becomes a JsonError. A patch is merged onto
 * the current settings as a value tree and read back through the same reader. serialize builds the
 * text by hand and serialize_value builds a tree, each writing the same 22 keys the reader knows.
 */
#include <string>
#include <utility>

#include "json_io.h"
#include "ports.h"

namespace zvn_engine::ports {

using json_io::json;

// Starts from the built-in profile table, so a configuration without app_profiles keeps it.
Config::Config() : app_profiles(default_app_profiles()) {}

JsonResult<Config> Config::deserialize(std::string_view json_text) {
  // The Config shape refuses a repeated known key and checks macros, app_modes and profiles member
  // by member while parsing.
  auto tree = json_io::parse_object(json_text, json_io::Shape::Config);
  if (!tree) return JsonError{tree.error()};
  return deserialize_value(*tree);
}

JsonResult<Config> Config::deserialize_value(const json& value) {
  try {
    // Unknown keys are ignored and absent keys keep their defaults.
    return json_io::read_config(value);
  } catch (const json_io::ReadError& e) {
    return JsonError{e.message};
  }
}

JsonResult<Config> Config::apply_json_patch(std::string_view patch) const {
  // Shape Any checks no keys: of two equal keys the later wins, and types are checked only when
  // the merged tree is read.
  auto parsed = json_io::parse_object(patch, json_io::Shape::Any);
  if (!parsed) return JsonError{parsed.error()};
  // Keys the patch leaves out keep their current values; this object is never changed, since the
  // result is a new Config.
  json merged = serialize_value();
  // One level deep: a patch member replaces that key's whole value.
  for (auto& [k, v] : parsed->get_ref<json::object_t&>()) merged[k] = std::move(v);
  // The merged tree is read as a whole, so one bad member fails the patch. The profile reader
  // starts again from the built-in table: {"app_profiles":{"x":{}}} yields the built-in profiles
  // plus x, dropping any other.
  return deserialize_value(merged);
}

namespace {

// Keys are written raw, without escaping, so callers pass only fixed ASCII names.
void write_key(std::string& out, std::string_view key, bool first = false) {
  if (!first) out.push_back(',');
  out.push_back('"');
  out += key;
  out += "\":";
}

void write_bool(std::string& out, std::string_view key, bool v) {
  write_key(out, key);
  out += v ? "true" : "false";
}

// The value is also unescaped: it is one of the fixed names from the name functions.
void write_name(std::string& out, std::string_view key, std::string_view name) {
  write_key(out, key);
  out.push_back('"');
  out += name;
  out.push_back('"');
}

}  // namespace

std::string Config::serialize() const {
  std::string out;
  out.reserve(4096);
  out.push_back('{');
  write_key(out, "input_method", true);
  json_io::write_string(out, input_method);
  write_name(out, "tone_style", tone_style_name(tone_style));
  write_bool(out, "spell_check", spell_check);
  write_bool(out, "w_as_u", w_as_u);
  write_bool(out, "bracket_keys", bracket_keys);
  write_bool(out, "quick_telex", quick_telex);
  write_bool(out, "allow_coda_k", allow_coda_k);
  write_bool(out, "macro_enabled", macro_enabled);
  write_bool(out, "macro_digits", macro_digits);
  write_bool(out, "macro_undo", macro_undo);
  write_bool(out, "macro_in_off_mode", macro_in_off_mode);
  write_key(out, "macros");
  out.push_back('{');
  // The one flag is reset before each collection so that no comma precedes its first element.
  bool first = true;
  for (const auto& [k, v] : macros) {
    if (!first) out.push_back(',');
    first = false;
    // write_string escapes quotes, backslashes and control bytes and repairs ill-formed UTF-8.
    json_io::write_string(out, k);
    out.push_back(':');
    json_io::write_string(out, v);
  }
  out.push_back('}');
  write_bool(out, "auto_capitalize", auto_capitalize);
  write_key(out, "excluded_apps");
  out.push_back('[');
  first = true;
  for (const auto& app : excluded_apps) {
    if (!first) out.push_back(',');
    first = false;
    json_io::write_string(out, app);
  }
  out.push_back(']');
  write_key(out, "app_modes");
  out.push_back('{');
  first = true;
  for (const auto& [k, v] : app_modes) {
    if (!first) out.push_back(',');
    first = false;
    json_io::write_string(out, k);
    out += v ? ":true" : ":false";
  }
  out.push_back('}');
  write_bool(out, "default_vietnamese", default_vietnamese);
  write_bool(out, "edit_previous_word", edit_previous_word);
  write_key(out, "app_profiles");
  out.push_back('{');
  first = true;
  for (const auto& [k, p] : app_profiles) {
    if (!first) out.push_back(',');
    first = false;
    json_io::write_string(out, k);
    out.push_back(':');
    p.serialize(out);
  }
  out.push_back('}');
  write_bool(out, "restore_after_space", restore_after_space);
  write_bool(out, "smart_caps", smart_caps);
  write_name(out, "unicode_form", unicode_form_name(unicode_form));
  write_key(out, "schema_version");
  // A bare decimal number, which as_u32 reads back.
  out += std::to_string(schema_version);
  out.push_back('}');
  return out;
}

json Config::serialize_value() const {
  json v = json::object();
  v["input_method"] = input_method;
  v["tone_style"] = tone_style_name(tone_style);
  v["spell_check"] = spell_check;
  v["w_as_u"] = w_as_u;
  v["bracket_keys"] = bracket_keys;
  v["quick_telex"] = quick_telex;
  v["allow_coda_k"] = allow_coda_k;
  v["macro_enabled"] = macro_enabled;
  v["macro_digits"] = macro_digits;
  v["macro_undo"] = macro_undo;
  v["macro_in_off_mode"] = macro_in_off_mode;
  json m = json::object();
  for (const auto& [k, x] : macros) m[k] = x;
  v["macros"] = std::move(m);
  v["auto_capitalize"] = auto_capitalize;
  json apps = json::array();
  for (const auto& app : excluded_apps) apps.push_back(app);
  v["excluded_apps"] = std::move(apps);
  json modes = json::object();
  for (const auto& [k, x] : app_modes) modes[k] = x;
  v["app_modes"] = std::move(modes);
  v["default_vietnamese"] = default_vietnamese;
  v["edit_previous_word"] = edit_previous_word;
  json profiles = json::object();
  for (const auto& [k, p] : app_profiles) profiles[k] = p.serialize_value();
  v["app_profiles"] = std::move(profiles);
  v["restore_after_space"] = restore_after_space;
  v["smart_caps"] = smart_caps;
  v["unicode_form"] = unicode_form_name(unicode_form);
  v["schema_version"] = schema_version;
  return v;
}

}  // namespace zvn_engine::ports
