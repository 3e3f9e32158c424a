// zvn-suggest run as a user runs it: the real binary, its standard output,
// standard error and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "default_engine.h"
#include "text.h"
#include "test_support.h"

#ifndef ZVN_SUGGEST_BIN
#error "ZVN_SUGGEST_BIN must name the zvn-suggest binary"
#endif

namespace {

using zvn_suggest::default_engine::ENGINE;

// One run of the binary, with standard output and standard error collected from separate pipes.
struct Result {
  std::string out, err;
  // For a normal exit, signal stays 0.
  int status = -1;         // exit status, or -1 when killed by a signal
  int signal = 0;
};

// Pipe captures standard output. Closed closes the child's descriptor 1 before exec, so every
// write to it fails. BrokenPipe leaves the pipe with no reader at all, so a write raises SIGPIPE,
// or fails with EPIPE when that signal is ignored.
enum class Stdout { Pipe, Closed, BrokenPipe };

// Forks, execs the binary with args, and drains both pipes through poll. Reading stops when both
// report end of file or when 20 s pass with no event. The child is then reaped.
Result run(const std::vector<std::string>& args, Stdout mode = Stdout::Pipe) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) std::abort();
  // The read end is closed before fork, so neither parent nor child holds it.
  if (mode == Stdout::BrokenPipe) ::close(out_pipe[0]);  // nobody will ever read
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (mode == Stdout::Pipe) ::dup2(out_pipe[1], 1);
    if (mode == Stdout::BrokenPipe) ::dup2(out_pipe[1], 1);
    // In BrokenPipe mode out_pipe[0] was already closed before fork.
    if (mode != Stdout::BrokenPipe) ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    // Closed mode never dup2s the pipe, so this closes the inherited standard output itself.
    if (mode == Stdout::Closed) ::close(1);
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    // execv takes mutable char* and a null-terminated array, so the path and arguments are copied
    // into strings the child owns. If exec fails, the child exits with 127.
    std::vector<char*> argv;
    std::string bin = ZVN_SUGGEST_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Result r;
  // The parent closed its write ends above, so each read reaches end of file once the child is
  // done. Both pipes are polled together so the child can never block on a full pipe while the
  // parent waits on the other.
  std::vector<pollfd> fds = {{err_pipe[0], POLLIN, 0}};
  if (mode != Stdout::BrokenPipe) fds.push_back({out_pipe[0], POLLIN, 0});
  std::size_t open = fds.size();
  char buffer[65536];
  while (open > 0) {
    // A timeout or poll error ends reading early; waitpid below still waits for the child.
    if (::poll(fds.data(), fds.size(), 20000) <= 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      // A read of 0 marks end of file; POLLHUP lands here too.
      if (n <= 0) {
        ::close(p.fd);
        // A negative fd makes poll ignore the entry on later rounds.
        p.fd = -1;
        --open;
        continue;
      }
      (p.fd == err_pipe[0] ? r.err : r.out).append(buffer, static_cast<std::size_t>(n));
    }
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  return r;
}

// One word per line, each ending in '\n', as the program prints; an empty list gives "".
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += w + "\n";
  return out;
}

std::size_t line_count(const std::string& out) {
  return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
}

const std::string USAGE = "zvn-suggest PREFIX [--limit N] [--user FILE]\n";

TEST(Program, HelpAndBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
    int status;
  };
  // Arguments are read left to right and the first --help or error ends the run. So "--help x y"
  // prints usage, while "x y --help" reports y first. Bad command lines exit with 2.
  const Case cases[] = {
      {{}, "", "Cần PREFIX\n", 2},
      {{"-h"}, USAGE, "", 0},
      {{"--help"}, USAGE, "", 0},
      {{"--help", "x", "y"}, USAGE, "", 0},
      {{"x", "y", "--help"}, "", "Tham số không rõ: y\n", 2},
      {{"a", "b"}, "", "Tham số không rõ: b\n", 2},
      {{"p", "--limit=5"}, "", "Tham số không rõ: --limit=5\n", 2},
      {{"--limit", "5"}, "", "Cần PREFIX\n", 2},
      {{"--user", "f"}, "", "Cần PREFIX\n", 2},
      // A prefix that is not UTF-8 is refused; the message shows it repaired.
      {{"vi\xe1\xba"}, "", "Tham số không phải UTF-8: vi\uFFFD\n", 2},
      {{"a", "\xff"}, "", "Tham số không rõ: \uFFFD\n", 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets make empty or blank arguments visible in the trace.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Result r = run(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(Program, PrintsTheDefaultEngineAnswer) {
  Result r = run({"viet"});
  EXPECT_EQ(r.out, "viết\nviệt\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  // Surrounding blanks are trimmed and case is folded, so this answers like "viet".
  r = run({"  VIỆT "});
  EXPECT_EQ(r.out, "viết\nviệt\n");

  // Nothing completes "khonh": the nearest frequent word stands in.
  r = run({"khonh"});
  EXPECT_EQ(r.out, "không\n");
  EXPECT_EQ(r.status, 0);

  r = run({"th"});
  // Without --limit the output follows limit 8.
  EXPECT_EQ(r.out, joined(ENGINE().suggest("th", 8)));
  EXPECT_EQ(line_count(r.out), 8u);

  // Options and the prefix in any order; "-x" is a prefix like any other.
  EXPECT_EQ(run({"--limit", "3", "th"}).out, joined(ENGINE().suggest("th", 3)));
  // "-x" is no option, so it is read as a prefix; with no completion it prints nothing and still
  // exits 0.
  r = run({"-x"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Program, EmptyOrBlankPrefixPrintsNothing) {
  for (const std::string prefix : {"", "   ", "\t\n", "\u3000"}) {
    const Result r = run({prefix});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// A plain decimal, with an optional leading '+', within the size_t range sets the limit. A
// trailing sign, a negative, empty or missing value, or 2^64 falls back to the default 8.
// 18446744073709551615 is 2^64 − 1, SIZE_MAX where size_t has 64 bits.
TEST(Program, LimitForms) {
  const std::string eight = joined(ENGINE().suggest("th", 8));
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"th", "--limit", "+5"}, joined(ENGINE().suggest("th", 5))},
      {{"th", "--limit", "5x"}, eight},
      {{"th", "--limit", "-1"}, eight},
      {{"th", "--limit", ""}, eight},
      {{"th", "--limit"}, eight},
      {{"th", "--limit", "18446744073709551616"}, eight},
      {{"th", "--limit", "3", "--limit"}, eight},
      // The value after --limit is taken whatever it looks like.
      {{"--limit", "--user", "th"}, eight},
      // 0 means the default engine's own default limit, 8.
      {{"th", "--limit", "0"}, eight},
      {{"th", "--limit", "18446744073709551615"}, joined(ENGINE().suggest("th", SIZE_MAX))},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Result r = run(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  }
  // Shows the SIZE_MAX case really lists far more than the default 8.
  EXPECT_GT(line_count(joined(ENGINE().suggest("th", SIZE_MAX))), 500u);
}

using ProgramWithUserFiles = zvn_test_support::TempDir;

TEST_F(ProgramWithUserFiles, UserWordsJoinTheCompletionsRankedByLength) {
  const std::string words = file("words.txt", "vietnamese viettel\nViệtNam viettel\r\n");
  const Result r = run({"viet", "--user", words});
  // Once a user file is given, ranking is by character count, then byte order. Example: "ViệtNam"
  // and "viettel" both have 7 characters, and 'V' sorts before 'v'. The duplicate "viettel" and
  // the "\r\n" ending add nothing.
  EXPECT_EQ(r.out, "viết\nviệt\nViệtNam\nviettel\nvietnamese\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(run({"viet", "--user", words, "--limit", "2"}).out, "viết\nviệt\n");
  // Limit 0 is the user engine's default limit: nothing at all.
  const Result zero = run({"viet", "--user", words, "--limit", "0"});
  // The user engine's default limit turns out to be zero, so limit 0 prints nothing.
  EXPECT_EQ(zero.out, "");
  EXPECT_EQ(zero.status, 0);
}

// Without the priority words' precedence, the default completions are ranked
// by character count and byte order alone.
std::string ranked_by_length(std::vector<std::string> words, std::size_t limit) {
  // Character count first, then plain byte comparison of the UTF-8 strings.
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    const std::size_t ca = zvn_text::char_count(a), cb = zvn_text::char_count(b);
    return ca != cb ? ca < cb : a < b;
  });
  if (words.size() > limit) words.resize(limit);
  return joined(words);
}

TEST_F(ProgramWithUserFiles, UnreadableFilesAreSkippedSilently) {
  const std::string expected = ranked_by_length(ENGINE().suggest("th", 10000), 8);
  // Guards that the expected ranking differs, so a run that kept priority words first would fail.
  ASSERT_NE(expected, joined(ENGINE().suggest("th", 8)));  // the ranking does change
  // The length 9 keeps the embedded NUL, which the C-string constructor alone would cut short.
  const std::string binary = file("binary.bin", std::string("thx\xff\xfe\0thy", 9));
  const std::string latin1 = file("latin1.txt", "th\xe9\n");
  const std::string empty = file("empty.txt", "");
  // The name holds bytes that are not UTF-8 while the contents are plain text: the path is used as
  // given.
  const std::string odd_name = file("\xff\xfe.txt", "thzz\n");  // a path, not text
  // A missing file, a directory, an empty path, or unreadable or empty contents add no words and
  // print no error. They still switch the ranking to length order, as expected shows.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"th", "--user", dir_ + "/missing"},
           {"th", "--user", binary},
           {"th", "--user", latin1},
           {"th", "--user", empty},
           {"th", "--user", dir_},
           {"th", "--user", ""},
           {"th", "--user", binary, "--user", empty, "--user", dir_ + "/missing"},
       }) {
    const Result r = run(args);
    EXPECT_EQ(r.out, expected) << args.back();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  const Result named = run({"thz", "--user", odd_name});
  EXPECT_EQ(named.out, "thzz\n");
}

TEST_F(ProgramWithUserFiles, FuzzyAnswerDisappearsWithUserFiles) {
  const std::string empty = file("empty.txt", "");
  EXPECT_EQ(run({"khonh"}).out, "không\n");
  const Result r = run({"khonh", "--user", empty});
  // Any --user, even an empty file, turns off the fuzzy fallback.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

// A limit far above the default completions is filled with user words.
TEST_F(ProgramWithUserFiles, LargeLimitTakesEveryCompletionAndUserWord) {
  const std::vector<std::string> completions = ENGINE().suggest("t", 10000);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "tzz" + std::to_string(i) + "\n";
  const std::string many = file("many.txt", text);
  const Result r = run({"t", "--user", many, "--limit", "100000"});
  // The count assumes none of "tzz0" to "tzz1999" is already a default completion of "t".
  EXPECT_EQ(line_count(r.out), completions.size() + 2000);
  EXPECT_EQ(r.status, 0);
}

TEST(Program, ClosedStandardOutputIsAnErrorNotACrash) {
  // A closed standard output must give status 1 and a message on standard error, not a crash.
  Result r = run({"viet"}, Stdout::Closed);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("đầu ra chuẩn"), std::string::npos) << r.err;

  // With no reader, SIGPIPE must not end the process: signal stays 0.
  r = run({"th", "--limit", "100000"}, Stdout::BrokenPipe);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("đầu ra chuẩn"), std::string::npos) << r.err;

  r = run({"-h"}, Stdout::BrokenPipe);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);

  // Nothing to print: nothing fails.
  r = run({"qqqqqqqqq"}, Stdout::Closed);
  // With no words to print nothing is written, so the closed output goes unnoticed.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Program, HugePrefixIsAnsweredWithNothing) {
  // A 100000-character prefix completes nothing and must still exit 0.
  const Result r = run({std::string(100000, 'a')});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
