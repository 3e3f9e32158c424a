#include "json_io.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "text.h"

namespace zvn_engine::ports::json_io {

namespace {

constexpr std::array<std::string_view, 22> CONFIG_KEYS = {
    "input_method",       "tone_style",   "spell_check",  "w_as_u",
    "bracket_keys",       "quick_telex",  "allow_coda_k", "macro_enabled",
    "macro_digits",       "macro_undo",   "macro_in_off_mode", "macros",
    "auto_capitalize",    "excluded_apps", "app_modes",   "default_vietnamese",
    "edit_previous_word", "app_profiles", "restore_after_space", "smart_caps",
    "unicode_form",       "schema_version"};

constexpr std::array<std::string_view, 11> PROFILE_KEYS = {
    "output_mode",         "backspace_delay_ms", "delay_per_char_ms", "wait_ack",
    "edit_previous_word",  "restore_after_space", "vietnamese",       "input_method",
    "tone_style",          "spell_check",         "charset"};

constexpr std::array<std::string_view, 2> TABLE_KEYS = {"aliases", "profiles"};

template <std::size_t N>
int index_of(const std::array<std::string_view, N>& keys, std::string_view key) noexcept {
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// ---- Guarded parser ---------------------------------------------------------

// Role of one container while the text is parsed.
enum class Role : std::uint8_t {
  Skip,        // an unknown member's value: parsed, not kept
  Plain,       // kept as it is; later of two equal keys wins
  ConfigTop,   // repeated known key fails
  TableTop,    // "aliases"/"profiles" each at most once
  Macros,      // members must be strings (the replaced ones too)
  Aliases,     // likewise
  AppModes,    // members must be true or false
  ProfileMap,  // members must be valid profiles (the replaced ones too)
  Profile,     // repeated field fails
};

struct Frame {
  json* node;  // null for a skipped container
  Role role;
  bool is_array;
  int key_index = -1;      // the current member's index among the known keys
  std::uint32_t seen = 0;  // known keys met so far
  std::string key;         // the current member's name
};

// Builds the value tree through the library's SAX interface, refusing what
// the shape forbids as soon as it is met.
class Builder final : public nlohmann::json_sax<json> {
 public:
  explicit Builder(Shape shape) : shape_(shape) {}

  json& root() { return root_; }
  std::string& error() { return error_; }

  bool null() override { return scalar(json(nullptr)); }
  bool boolean(bool v) override { return scalar(json(v)); }
  bool number_integer(number_integer_t v) override { return scalar(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(json(v)); }
  bool string(string_t& v) override { return scalar(json(std::move(v))); }
  bool binary(binary_t&) override { return refuse("unexpected binary value"); }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }

  bool key(string_t& k) override {
    Frame& f = stack_.back();
    switch (f.role) {
      case Role::ConfigTop: f.key_index = index_of(CONFIG_KEYS, k); break;
      case Role::Profile: f.key_index = index_of(PROFILE_KEYS, k); break;
      case Role::TableTop: f.key_index = index_of(TABLE_KEYS, k); break;
      default: f.key_index = -1; break;
    }
    if (f.key_index >= 0) {
      const std::uint32_t bit = 1u << f.key_index;
      if (f.seen & bit) return refuse("duplicate field `" + k + "`");
      f.seen |= bit;
    }
    f.key = std::move(k);
    return true;
  }

  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) error_ = ex.what();
    return false;
  }

 private:
  bool refuse(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // Role of a value about to be read in the current container.
  Role child_role(bool is_object) const {
    if (stack_.empty()) {
      if (!is_object) return Role::Plain;
      switch (shape_) {
        case Shape::Any: return Role::Plain;
        case Shape::Config: return Role::ConfigTop;
        case Shape::Profile: return Role::Profile;
        case Shape::ProfileMap: return Role::ProfileMap;
        case Shape::ProfileTable: return Role::TableTop;
      }
      return Role::Plain;
    }
    const Frame& f = stack_.back();
    Role role = Role::Plain;
    switch (f.role) {
      case Role::Skip: return Role::Skip;
      case Role::ConfigTop:
        if (f.key_index < 0) return Role::Skip;
        if (f.key == "macros") role = Role::Macros;
        else if (f.key == "app_modes") role = Role::AppModes;
        else if (f.key == "app_profiles") role = Role::ProfileMap;
        break;
      case Role::TableTop:
        if (f.key_index < 0) return Role::Skip;
        role = f.key_index == 0 ? Role::Aliases : Role::ProfileMap;
        break;
      case Role::Profile:
        if (f.key_index < 0) return Role::Skip;
        break;
      case Role::ProfileMap: role = Role::Profile; break;
      default: break;
    }
    // The checking roles belong to objects; any other value in such a
    // place fails in the typed reader.
    return is_object ? role : Role::Plain;
  }

  // Members of the map-like objects are checked one by one, so that a
  // member replaced by a later one of the same name still has to be valid.
  bool check_member(bool is_string, bool is_bool, bool is_object) {
    if (stack_.empty() || stack_.back().is_array) return true;
    switch (stack_.back().role) {
      case Role::Macros:
      case Role::Aliases:
        return is_string || refuse("invalid type: expected a string in `" + stack_.back().key + "`");
      case Role::AppModes:
        return is_bool || refuse("invalid type: expected a boolean in `" + stack_.back().key + "`");
      case Role::ProfileMap:
        return is_object || refuse("invalid type: expected a profile object for `" + stack_.back().key + "`");
      default: return true;
    }
  }

  // Where a new value goes; null when it is not kept.
  json* place(json&& value, Role role) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& f = stack_.back();
    if (role == Role::Skip || f.node == nullptr) return nullptr;
    if (f.is_array) {
      f.node->push_back(std::move(value));
      return &f.node->back();
    }
    json& slot = (*f.node)[f.key];
    slot = std::move(value);
    return &slot;
  }

  bool scalar(json&& value) {
    if (!check_member(value.is_string(), value.is_boolean(), false)) return false;
    place(std::move(value), child_role(false));
    return true;
  }

  bool open(bool is_array) {
    if (stack_.size() >= MAX_DEPTH) return refuse("recursion limit exceeded");
    if (!check_member(false, false, !is_array)) return false;
    const Role role = child_role(!is_array);
    json* node = place(is_array ? json::array() : json::object(), role);
    stack_.push_back(Frame{node, node ? role : Role::Skip, is_array, -1, 0, {}});
    return true;
  }

  bool close() {
    const Frame& f = stack_.back();
    if (f.role == Role::Profile && f.node != nullptr) {
      try {
        read_profile(*f.node);
      } catch (const ReadError& e) {
        return refuse(e.message);
      }
    }
    stack_.pop_back();
    return true;
  }

  Shape shape_;
  json root_;
  std::vector<Frame> stack_;
  std::string error_;
};

// ---- Typed readers ------------------------------------------------------------

[[noreturn]] void fail(std::string message) { throw ReadError{std::move(message)}; }

const std::string& as_string(const json& v, std::string_view key) {
  if (!v.is_string()) fail("invalid type for `" + std::string(key) + "`: expected a string");
  return v.get_ref<const std::string&>();
}

bool as_bool(const json& v, std::string_view key) {
  if (!v.is_boolean()) fail("invalid type for `" + std::string(key) + "`: expected a boolean");
  return v.get<bool>();
}

// A non-negative integer that fits 32 bits, written without fraction or
// exponent (the parser keeps those as floating-point numbers).
std::uint32_t as_u32(const json& v, std::string_view key) {
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint32_t>::max();
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= MAX) return static_cast<std::uint32_t>(n);
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= MAX) return static_cast<std::uint32_t>(n);
  }
  fail("invalid value for `" + std::string(key) + "`: expected an integer from 0 to 4294967295");
}

template <class E>
E as_enum(const json& v, std::string_view key, std::optional<E> (*from_name)(std::string_view) noexcept) {
  if (v.is_string()) {
    if (auto e = from_name(v.get_ref<const std::string&>())) return *e;
  }
  fail("unknown variant for `" + std::string(key) + "`");
}

const json::object_t& as_object(const json& v, std::string_view what) {
  if (!v.is_object()) fail("invalid type for `" + std::string(what) + "`: expected an object");
  return v.get_ref<const json::object_t&>();
}

// An optional profile setting: null is absent.
template <class T, class Read>
std::optional<T> optional_of(const json& v, Read read) {
  if (v.is_null()) return std::nullopt;
  return read(v);
}

TextMap<std::string> read_string_map(const json& v, std::string_view key) {
  TextMap<std::string> out;
  for (const auto& [k, val] : as_object(v, key)) out.insert_or_assign(k, as_string(val, key));
  return out;
}

}  // namespace

JsonResult<json> parse_object(std::string_view text, Shape shape) {
  // The parser would skip a byte-order mark; a JSON text may not start with one.
  if (text.starts_with("\xEF\xBB\xBF")) return JsonError{"expected value at line 1 column 1"};
  // The parser takes a NUL byte for the end of the input, which would let
  // anything after one through; valid JSON never holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return JsonError{"unexpected NUL byte"};
  Builder builder(shape);
  const bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) {
    return JsonError{builder.error().empty() ? std::string("invalid JSON") : std::move(builder.error())};
  }
  if (!builder.root().is_object()) return JsonError{"invalid type: expected an object"};
  return std::move(builder.root());
}

AppProfile read_profile(const json& value) {
  if (!value.is_object()) fail("invalid type: expected a profile object");
  AppProfile p;
  for (const auto& member : value.get_ref<const json::object_t&>()) {
    // Named references rather than structured bindings, which some compilers
    // cannot capture in the lambdas below.
    const std::string& k = member.first;
    const json& v = member.second;
    switch (index_of(PROFILE_KEYS, k)) {
      case 0: p.output_mode = optional_of<OutputMode>(v, [&](const json& x) { return as_enum(x, k, output_mode_from_name); }); break;
      case 1: p.backspace_delay_ms = as_u32(v, k); break;
      case 2: p.delay_per_char_ms = as_u32(v, k); break;
      case 3: p.wait_ack = as_bool(v, k); break;
      case 4: p.edit_previous_word = optional_of<bool>(v, [&](const json& x) { return as_bool(x, k); }); break;
      case 5: p.restore_after_space = optional_of<bool>(v, [&](const json& x) { return as_bool(x, k); }); break;
      case 6: p.vietnamese = optional_of<bool>(v, [&](const json& x) { return as_bool(x, k); }); break;
      case 7: p.input_method = optional_of<std::string>(v, [&](const json& x) { return as_string(x, k); }); break;
      case 8: p.tone_style = optional_of<ToneStyle>(v, [&](const json& x) { return as_enum(x, k, tone_style_from_name); }); break;
      case 9: p.spell_check = optional_of<bool>(v, [&](const json& x) { return as_bool(x, k); }); break;
      case 10: p.charset = optional_of<std::string>(v, [&](const json& x) { return as_string(x, k); }); break;
      default: break;  // other members are ignored
    }
  }
  return p;
}

AppProfileMap read_profile_map(const json& value) {
  const auto& members = as_object(value, "app_profiles");
  // Read every member before touching the copy of the built-in table, so a
  // failure costs no copy.
  std::vector<std::pair<const std::string*, AppProfile>> read;
  read.reserve(members.size());
  for (const auto& [k, v] : members) read.emplace_back(&k, read_profile(v));
  AppProfileMap out = default_app_profiles();
  for (auto& [k, p] : read) out.insert_or_assign(*k, std::move(p));
  return out;
}

Config read_config(const json& value) {
  const auto& members = as_object(value, "configuration");
  Config c;
  for (const auto& [k, v] : members) {
    switch (index_of(CONFIG_KEYS, k)) {
      case 0: c.input_method = as_string(v, k); break;
      case 1: c.tone_style = as_enum(v, k, tone_style_from_name); break;
      case 2: c.spell_check = as_bool(v, k); break;
      case 3: c.w_as_u = as_bool(v, k); break;
      case 4: c.bracket_keys = as_bool(v, k); break;
      case 5: c.quick_telex = as_bool(v, k); break;
      case 6: c.allow_coda_k = as_bool(v, k); break;
      case 7: c.macro_enabled = as_bool(v, k); break;
      case 8: c.macro_digits = as_bool(v, k); break;
      case 9: c.macro_undo = as_bool(v, k); break;
      case 10: c.macro_in_off_mode = as_bool(v, k); break;
      case 11: c.macros = read_string_map(v, k); break;
      case 12: c.auto_capitalize = as_bool(v, k); break;
      case 13: {
        if (!v.is_array()) fail("invalid type for `excluded_apps`: expected an array");
        std::vector<std::string> apps;
        apps.reserve(v.size());
        for (const json& item : v) apps.push_back(as_string(item, k));
        c.excluded_apps = std::move(apps);
        break;
      }
      case 14: {
        TextMap<bool> modes;
        for (const auto& [id, flag] : as_object(v, k)) modes.insert_or_assign(id, as_bool(flag, k));
        c.app_modes = std::move(modes);
        break;
      }
      case 15: c.default_vietnamese = as_bool(v, k); break;
      case 16: c.edit_previous_word = as_bool(v, k); break;
      case 17: c.app_profiles = read_profile_map(v); break;
      case 18: c.restore_after_space = as_bool(v, k); break;
      case 19: c.smart_caps = as_bool(v, k); break;
      case 20: c.unicode_form = as_enum(v, k, unicode_form_from_name); break;
      case 21: c.schema_version = as_u32(v, k); break;
      default: break;  // other keys are ignored
    }
  }
  return c;
}

void write_string(std::string& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  // Texts built in memory may hold ill-formed UTF-8; the output stays valid.
  std::string repaired;
  if (!zvn_text::is_valid_utf8(s)) {
    repaired = zvn_text::sanitize_utf8(s);
    s = repaired;
  }
  out.push_back('"');
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(HEX[b >> 4]);
          out.push_back(HEX[b & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace zvn_engine::ports::json_io
