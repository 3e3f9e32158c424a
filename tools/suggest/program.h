// What zvn-suggest answers for a parsed command line: the default engine's
// completions, or, with user files, those of an engine made of the files'
// words and up to DEFAULT_ENGINE_SHARE of the default engine's completions.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "suggestion_engine.h"

namespace zvn_suggest {

inline constexpr std::size_t DEFAULT_ENGINE_SHARE = 10000;

// The whole content of a file; absent when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

// The words to print for `cl` (whose outcome is Run). `default_engine` is
// asked for the engine only after the user files are read.
std::vector<std::string> answer(const CommandLine& cl,
                                const std::function<const SuggestionEngine&()>& default_engine);

}  // namespace zvn_suggest
