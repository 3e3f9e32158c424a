/*
 * Tests for the suggestion tool's command line. `parse_limit` accepts only an optional plus and
 * decimal digits that fit 64 bits. `parse_command_line` reads arguments left to right into an
 * outcome, prefix, limit, user files and the argument that stopped it. `answer` merges words from
 * readable user files with the base engine's completions. `read_file` refuses missing paths and
 * directories. The `Answer` fixture builds `CommandLine` values by hand, so parsing is skipped,
 * and makes its user files with `TempDir`'s `file()` and `dir_`.
 */
#include "command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "program.h"
#include "suggestion_engine.h"
#include "test_support.h"

namespace {

using zvn_suggest::CommandLine;
using zvn_suggest::parse_command_line;
using zvn_suggest::parse_limit;
using Outcome = CommandLine::Outcome;
using Args = std::vector<std::string_view>;
using Words = std::vector<std::string>;

// `UINT64_MAX` is the largest value accepted; one more overflows and is refused. A minus sign,
// whitespace, exponents, hex and non-ASCII digits are refused too.
TEST(ParseLimit, AcceptsAnOptionalPlusAndDigitsThatFit) {
  EXPECT_EQ(parse_limit("5"), 5u);
  EXPECT_EQ(parse_limit("+5"), 5u);
  EXPECT_EQ(parse_limit("007"), 7u);
  EXPECT_EQ(parse_limit("0"), 0u);
  EXPECT_EQ(parse_limit("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"", "+", "-1", "5x", " 5", "5 ", "++5", "1e3", "0x10", "١",
                          "18446744073709551616", "99999999999999999999999"}) {
    EXPECT_FALSE(parse_limit(bad).has_value()) << bad;
  }
}

TEST(ParseCommandLine, ReadsLeftToRight) {
  struct Case {
    Args args;
    Outcome outcome;
    std::string prefix;
    std::uint64_t limit;
    std::vector<std::string> user_files;
    std::string offending;
  };
  // Traces: "--limit --user f" makes "--user" the limit's value, which fails, so "f" is the
  // prefix. "--user --limit p" makes "--limit" a file. A bad or missing limit value is no error,
  // and it sets the limit back to 8 even after an earlier "3". "\xff" is refused as a prefix but
  // kept as a file name.
  const Case cases[] = {
      {{}, Outcome::MissingPrefix, "", 8, {}, ""},
      {{"-h"}, Outcome::Help, "", 8, {}, "-h"},
      {{"--help", "x", "y"}, Outcome::Help, "x", 8, {}, "--help"},
      {{"x", "y", "--help"}, Outcome::UnknownArgument, "x", 8, {}, "y"},
      {{"-x"}, Outcome::Run, "-x", 8, {}, ""},
      {{"a", "b"}, Outcome::UnknownArgument, "a", 8, {}, "b"},
      {{"p", "--limit", "+5"}, Outcome::Run, "p", 5, {}, ""},
      {{"p", "--limit", "5x"}, Outcome::Run, "p", 8, {}, ""},
      {{"p", "--limit", "-1"}, Outcome::Run, "p", 8, {}, ""},
      {{"p", "--limit"}, Outcome::Run, "p", 8, {}, ""},
      {{"p", "--limit", "3", "--limit"}, Outcome::Run, "p", 8, {}, ""},
      {{"p", "--limit", "3", "--limit", "x"}, Outcome::Run, "p", 8, {}, ""},
      {{"--limit", "--user", "f"}, Outcome::Run, "f", 8, {}, ""},
      {{"--user", "--limit", "p"}, Outcome::Run, "p", 8, {"--limit"}, ""},
      {{"p", "--user"}, Outcome::Run, "p", 8, {}, ""},
      {{"--user", "a", "p", "--user", "", "--user", "a"}, Outcome::Run, "p", 8, {"a", "", "a"}, ""},
      {{"--limit=5"}, Outcome::Run, "--limit=5", 8, {}, ""},
      {{"p", "--limit=5"}, Outcome::UnknownArgument, "p", 8, {}, "--limit=5"},
      {{""}, Outcome::Run, "", 8, {}, ""},
      {{"\xff"}, Outcome::NotUtf8, "", 8, {}, "\xff"},
      {{"p", "--user", "\xff"}, Outcome::Run, "p", 8, {"\xff"}, ""},
  };
  // Each case's arguments are bracketed into the trace, so a failure names its case. Prefix, limit
  // and files are compared only when the outcome is `Run`.
  for (const Case& c : cases) {
    std::string shown;
    for (const auto a : c.args) shown.append("[").append(a).append("]");
    SCOPED_TRACE(shown);
    const CommandLine cl = parse_command_line(c.args);
    EXPECT_EQ(cl.outcome, c.outcome);
    EXPECT_EQ(cl.offending, c.offending);
    if (c.outcome != Outcome::Run) continue;
    EXPECT_EQ(cl.prefix, c.prefix);
    EXPECT_EQ(cl.limit, c.limit);
    EXPECT_EQ(cl.user_files, c.user_files);
  }
}

class Answer : public zvn_test_support::TempDir {
 protected:
  static CommandLine line(std::string prefix, std::uint64_t limit, std::vector<std::string> files) {
    CommandLine cl;
    cl.prefix = std::move(prefix);
    cl.limit = limit;
    cl.user_files = std::move(files);
    return cl;
  }
};

// A base engine with 12,000 completions of "w": only 10,000 of them join the
// user's words, whatever the limit.
TEST_F(Answer, AtMostTenThousandDefaultCompletionsJoinTheUserWords) {
  zvn_suggest::SuggestionEngine base(8);
  std::string text;
  // Builds 12,000 seven-byte words, "w100000" through "w111999".
  for (int i = 0; i < 12000; ++i) text.append("w").append(std::to_string(100000 + i)).append(" ");
  base.load_text(text);
  base.add_priority({"w199999"});  // ranks first in the base engine
  const auto engine = [&base]() -> const zvn_suggest::SuggestionEngine& { return base; };

  const std::string user = file("user.txt", "wx wy\nwz");
  const Words all = zvn_suggest::answer(line("w", 20000, {user}), engine);
  // The total is 3 user words plus 10,000 base words. The base engine ranks "w199999" first, then
  // "w100000" up to "w109998", which gives exactly 10,000 and leaves out "w109999".
  ASSERT_EQ(all.size(), 10003u);
  // Ranked by length and bytes alone: the base engine's priority word lost
  // its precedence, and only the base engine's first 10,000 made it.
  EXPECT_EQ(all[0], "wx");
  // After the three two-byte user words come the seven-byte words in byte order, so the priority
  // word "w199999" sorts last.
  EXPECT_EQ(all[3], "w100000");
  EXPECT_EQ(all.back(), "w199999");
  EXPECT_EQ(std::count(all.begin(), all.end(), "w109998"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "w109999"), 0);

  // Without user files the base engine answers alone, with its own ranking.
  const Words plain = zvn_suggest::answer(line("w", 20000, {}), engine);
  // The 12,000 loaded words plus the priority word.
  EXPECT_EQ(plain.size(), 12001u);
  EXPECT_EQ(plain.front(), "w199999");
}

TEST_F(Answer, UserFilesThatCannotBeReadAreSkipped) {
  zvn_suggest::SuggestionEngine base(8);
  base.add_priority({"khong"});
  base.load_text("kha");
  bool asked = false;
  const auto engine = [&]() -> const zvn_suggest::SuggestionEngine& {
    asked = true;
    return base;
  };
  const std::string good = file("good.txt", "khi\r\nkhoe\tkhu\n");
  // The missing path, the file with 0xFF, 0xFE and a NUL, the directory and the empty file are all
  // skipped. "good" is listed twice but yields each word once. The result is ordered by length,
  // then bytes.
  const std::string binary = file("binary.bin", std::string("khat\xff\xfe\0khan", 11));
  const std::string empty = file("empty.txt", "");
  const Words words = zvn_suggest::answer(
      line("kh", 10, {dir_ + "/missing", binary, dir_, empty, good, good}), engine);
  EXPECT_TRUE(asked);
  EXPECT_EQ(words, (Words{"kha", "khi", "khu", "khoe", "khong"}));
  // The base engine's fuzzy answer is no completion of the user engine.
  EXPECT_EQ(zvn_suggest::answer(line("khonh", 10, {}), engine), (Words{"khong"}));
  // Once a user file is given, only completions of "khonh" count, and none exist.
  EXPECT_TRUE(zvn_suggest::answer(line("khonh", 10, {empty}), engine).empty());
  // Limit 0 is the user engine's default limit: nothing.
  EXPECT_TRUE(zvn_suggest::answer(line("kh", 0, {good}), engine).empty());
  EXPECT_EQ(zvn_suggest::answer(line("kh", 0, {}), engine).size(), 2u);
}

TEST(ReadFile, ReadsWholeFilesAndRefusesDirectories) {
  EXPECT_FALSE(zvn_suggest::read_file("/nonexistent/zvn").has_value());
  // "/tmp" is a directory, and the empty path is refused as well.
  EXPECT_FALSE(zvn_suggest::read_file("/tmp").has_value());
  EXPECT_FALSE(zvn_suggest::read_file("").has_value());
}

}  // namespace
