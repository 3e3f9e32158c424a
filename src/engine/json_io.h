// Internal JSON plumbing of the ports module: the guarded text parser that
// knows where a repeated member is refused, the typed readers of value trees,
// and the compact writer. Not part of the engine's public headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ports.h"

namespace zvn_engine::ports::json_io {

using json = nlohmann::json;

// Deepest nesting a JSON text may have; deeper texts are refused rather
// than built, so no later recursion over the tree can run out of stack.
inline constexpr std::size_t MAX_DEPTH = 128;

// What the top-level object of a text is; it decides where repeated
// members fail and which members are checked as they are read.
enum class Shape : std::uint8_t {
  Any,           // a patch: any object, the later of two equal keys wins
  Config,        // a configuration: a repeated known key fails
  Profile,       // one profile: a repeated field fails
  ProfileMap,    // the value of app_profiles
  ProfileTable,  // app_profiles.json
};

// Parses `text` (one JSON object, white space around it allowed, nothing
// else) into a value tree under the rules of `shape`.
JsonResult<json> parse_object(std::string_view text, Shape shape);

// A reading failure inside the typed readers below.
struct ReadError {
  std::string message;
};

// Typed readers over value trees; they throw ReadError.
AppProfile read_profile(const json& value);
AppProfileMap read_profile_map(const json& value);
Config read_config(const json& value);

// Compact writer.
void write_string(std::string& out, std::string_view s);

}  // namespace zvn_engine::ports::json_io
