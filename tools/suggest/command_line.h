// The command line of zvn-suggest: PREFIX [--limit N] [--user FILE], -h/--help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvn_suggest {

inline constexpr std::string_view USAGE = "zvn-suggest PREFIX [--limit N] [--user FILE]";
inline constexpr std::uint64_t DEFAULT_PROGRAM_LIMIT = 8;

struct CommandLine {
  enum class Outcome {
    Run,              // answer for `prefix`
    Help,             // print the usage line, status 0
    UnknownArgument,  // a second positional argument (`offending`), status 2
    NotUtf8,          // the prefix (`offending`) is not valid UTF-8, status 2
    MissingPrefix,    // no prefix at all, status 2
  };
  Outcome outcome = Outcome::Run;
  std::string prefix;
  std::uint64_t limit = DEFAULT_PROGRAM_LIMIT;
  std::vector<std::string> user_files;  // paths, in the order given
  std::string offending;
};

// Reads the arguments after the program name from left to right and stops
// at help or at the first argument it cannot accept.
CommandLine parse_command_line(const std::vector<std::string_view>& args);

// An optional "+" and one or more ASCII digits whose number fits 64 bits.
std::optional<std::uint64_t> parse_limit(std::string_view value) noexcept;

}  // namespace zvn_suggest
