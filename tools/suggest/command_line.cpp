/*
 * Turns the arguments after the program name into a CommandLine: the first argument that is not an
 * option becomes the prefix after a UTF-8 check, --user paths accumulate in order, and help or a
 * second positional argument ends parsing at once.
 */
#include "command_line.h"

#include <limits>

#include "text.h"

namespace zvn_suggest {

// At most one leading "+" is accepted, so a lone "+" or an empty string gives no value.
std::optional<std::uint64_t> parse_limit(std::string_view value) noexcept {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (const char ch : value) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Rejects before multiplying when n * 10 + digit would pass the 64-bit maximum:
    // 1844674407370955161 with digit 5 gives the maximum itself, but with digit 6 it fails.
    if (n > (max - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

CommandLine parse_command_line(const std::vector<std::string_view>& args) {
  CommandLine cl;
  bool have_prefix = false;
  // Records the outcome and the argument at fault, and returns the partly filled result as it
  // stands.
  const auto stop = [&cl](CommandLine::Outcome outcome, std::string_view arg) {
    cl.outcome = outcome;
    cl.offending = std::string(arg);
    return cl;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") return stop(CommandLine::Outcome::Help, arg);
    if (arg == "--limit") {
      // A bad or missing value leaves the default, not the previous value.
      cl.limit = DEFAULT_PROGRAM_LIMIT;
      // The next argument is always taken as the value, even one that looks like an option; a
      // trailing "--limit" keeps the default.
      if (i + 1 < args.size()) cl.limit = parse_limit(args[++i]).value_or(DEFAULT_PROGRAM_LIMIT);
    } else if (arg == "--user") {
      if (i + 1 < args.size()) cl.user_files.emplace_back(args[++i]);
    } else if (!have_prefix) {
      if (!zvn_text::is_valid_utf8(arg)) return stop(CommandLine::Outcome::NotUtf8, arg);
      cl.prefix = std::string(arg);
      have_prefix = true;
    } else {
      return stop(CommandLine::Outcome::UnknownArgument, arg);
    }
  }
  if (!have_prefix) cl.outcome = CommandLine::Outcome::MissingPrefix;
  return cl;
}

}  // namespace zvn_suggest
