// Runs the real zvn-charset binary and checks its standard output bytes,
// standard error, exit status, output files and clipboard. The clipboard
// commands are stand-in shell scripts in a temporary directory that is put
// alone on the child's PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Expected --help text, compared byte for byte; every use appends one "\n", so the tool must end
// its usage output with exactly one newline.
const std::string USAGE =
    "zvn-charset — chuyển bảng mã tiếng Việt\n"
    "\n"
    "--list                         liệt kê bảng mã\n"
    "--to NAME --text \"...\"        Unicode -> bảng mã\n"
    "--from NAME --file FILE        bảng mã -> Unicode (mặc định --to unicode)\n"
    "--detect --file FILE           đoán bảng mã\n"
    "--output FILE                  ghi ra file\n"
    "\n"
    "Bảng một byte: TCVN3, VNI Windows, VISCII, VPS, BKHCM 1/2, Vietware X/Full.\n"
    "Bảng văn bản: Unicode/NFD, VIQR, CP1258, NCR, C string.";

// How run() sets up the child's fd 1: a pipe the test reads, closed (writes fail with EBADF),
// /dev/full (writes fail with ENOSPC), or a pipe whose read end is already closed (writes fail
// with EPIPE).
enum class Stdout { Pipe, Closed, DevFull, BrokenPipe };

// run(Invocation) takes this by const reference and leaves it unchanged, so a test can adjust one
// field and run it again.
struct Invocation {
  std::vector<std::string> args;
  std::string cwd;                  // empty: the test's own
  std::optional<std::string> path;  // PATH for the child; empty optional: unchanged
  std::string stdin_bytes;          // fed on standard input
  Stdout out = Stdout::Pipe;
  // Seconds until run() kills the child with SIGKILL and sets Result::timed_out; the limit covers
  // reading output, not the final waitpid.
  int timeout_s = 30;
};

struct Result {
  // A child killed by the timeout reports 128 + 9 = 137, so a death by signal never reads as exit
  // status 0 or 1.
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Two lowercase hex digits and a space per byte, for failure messages; e.g. "a\xFF" gives "61 ff
// ".
std::string hex(const std::string& s) {
  std::ostringstream os;
  for (unsigned char c : s) os << std::hex << (c < 16 ? "0" : "") << int(c) << ' ';
  return os.str();
}

// Forks and execs the tool over three pipes, writes stdin once, then drains stdout and stderr
// together with poll() until both reach end of file or the deadline passes, and finally reaps the
// child. Reading both in one loop matters: a child that fills one pipe while the test blocks on
// the other would never finish.
Result run(const Invocation& r) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  // A failed pipe or fork aborts the whole test binary, not just one test.
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  // In the child, setup errors end with _exit(126) and a failed exec with 127, both apart from the
  // tool's own statuses 0, 1 and 2.
  if (pid == 0) {
    // in_pipe's read end becomes stdin in every mode, so the child always has an input that ends
    // once the parent closes the write end.
    dup2(in_pipe[0], 0);
    switch (r.out) {
      case Stdout::Pipe:
        dup2(out_pipe[1], 1);
        break;
      case Stdout::Closed:
        close(1);
        break;
      case Stdout::DevFull: {
        const int fd = open("/dev/full", O_WRONLY);
        dup2(fd, 1);
        close(fd);
        break;
      }
      case Stdout::BrokenPipe: {
        int p[2];
        // Only p[1] survives, as fd 1; with no reader left, the first write on it raises SIGPIPE
        // or returns EPIPE.
        if (pipe(p) != 0) _exit(126);
        close(p[0]);
        dup2(p[1], 1);
        close(p[1]);
        break;
      }
    }
    dup2(err_pipe[1], 2);
    // The original pipe descriptors are all closed after duplication; a child copy of out_pipe[1]
    // or err_pipe[1] left open would keep the parent's reads from ever seeing end of file.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) close(fd);
    // Runs after the descriptors are in place, so relative names such as "in.txt" resolve in the
    // test's directory, and a bad cwd ends with 126 before the tool starts.
    if (!r.cwd.empty() && chdir(r.cwd.c_str()) != 0) _exit(126);
    // PATH is replaced, not extended, so the tool finds commands by name only in the listed
    // directories.
    if (r.path) setenv("PATH", r.path->c_str(), 1);
    // The parent ignores SIGPIPE from its first run on, and an ignored disposition survives execv;
    // resetting it makes the tool start with the default, so the SigIgn check in the clipboard
    // tests sees only what the tool itself passes on.
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    // argv[0] is the binary path; the const_cast only satisfies execv's char* parameter type.
    argv.push_back(const_cast<char*>(ZVN_CHARSET_BIN));
    for (const auto& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZVN_CHARSET_BIN, argv.data());
    _exit(127);
  }
  // The parent closes the child's ends: the write ends so end of file arrives once the child and
  // anything it spawned exit, and in_pipe[0] so the child is the only reader.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  // The child reads nothing from here unless it wrongly passes its standard
  // input on; write what fits without blocking.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  // Ignored here so that writing stdin to a child that already exited returns an error instead of
  // killing the test binary.
  signal(SIGPIPE, SIG_IGN);
  // One write, result ignored: with O_NONBLOCK at most a pipe buffer's worth is delivered and the
  // rest is dropped.
  if (!r.stdin_bytes.empty()) {
    [[maybe_unused]] auto n = write(in_pipe[1], r.stdin_bytes.data(), r.stdin_bytes.size());
  }
  // Closing the write end gives the child end of file on standard input.
  close(in_pipe[1]);

  Result res;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(r.timeout_s);
  // Slot 0 is stdout and slot 1 stderr; a slot whose fd is set to -1 is ignored by poll and by the
  // loop.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    // The time left is recomputed each pass, so repeated polls never stretch the total past
    // timeout_s.
    if (left <= 0) {
      res.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // A poll that timed out or was interrupted goes back to the deadline check.
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // revents may be POLLIN or POLLHUP; the read decides: data is appended, while 0 (end of
      // file) or an error closes that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? res.out : res.err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  // After a timeout the streams may still be open; closing them here keeps descriptors from
  // leaking across tests.
  for (auto& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  // Blocks until the child exits; after the timeout kill it returns once SIGKILL takes effect.
  waitpid(pid, &status, 0);
  res.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return res;
}

// Shorthand with defaults: the test's cwd, unchanged PATH, empty stdin, stdout as a pipe and a 30
// second limit.
Result run(std::vector<std::string> args) {
  Invocation r;
  r.args = std::move(args);
  return run(r);
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is truncated, written and closed before the statement
// ends and the next run sees all of it.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class TempDir : public ::testing::Test {
 protected:
  // mkdtemp creates the directory with mode 0700 and rewrites the XXXXXX in tmpl in place; a null
  // result is a fatal failure, so the test body is skipped.
  void SetUp() override {
    char tmpl[] = "/tmp/zvn-charset-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Removes the directory with every file, script and socket a test made in it.
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in command: a shell script in the temporary directory.
  void script(const std::string& name, const std::string& body) {
    // name may hold a slash, as in "bin/pbpaste", whose directory must already exist.
    const fs::path p = dir_ / name;
    write_bytes(p, "#!/bin/sh\n" + body + "\n");
    // owner_all sets the mode to exactly 0700, making the script executable; the non-executable
    // pbpaste test writes its script without this call.
    fs::permissions(p, fs::perms::owner_all);
  }

  fs::path dir_;
};

// Test names stay ASCII: other bytes are written as \xNN.
std::string printable(const std::string& text) {
  // Bytes 0x20-0x7E pass through unchanged, so a backslash in the input is not escaped; e.g.
  // "a\xFF" becomes a, backslash, "xFF".
  std::string s;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      s.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s;
}

// Each argument in square brackets followed by a space, e.g. {"--to", "tcvn3"} gives "[--to]
// [tcvn3] ", so empty arguments and inner blanks stay visible.
std::string args_text(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) {
    s += '[';
    s += printable(a);
    s += "] ";
  }
  return s;
}

// ---- Conversions through --text and standard output ------------------------

struct Conversion {
  // Arguments passed to the tool; out is the exact standard output expected alongside status 0 and
  // empty standard error.
  std::vector<std::string> args;
  std::string out;
};
// gtest calls PrintTo to name a parameter in test names and failure messages instead of dumping
// the struct's raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << args_text(c.args); }

class ConvertTable : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertTable, WritesExactBytes) {
  const Conversion& c = GetParam();
  const Result r = run(c.args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.out) << hex(r.out) << "vs " << hex(c.out);
}

// No arguments print nothing; repeated --text values are joined with "\n", and a --text with no
// value adds an empty piece.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ConvertTable,
    ::testing::Values(
        Conversion{{}, ""}, Conversion{{"--text", "a", "--text", "b"}, "a\nb"},
        Conversion{{"--text"}, ""}, Conversion{{"--text", "x", "--text"}, "x\n"},
        // A value is the next argument whatever it looks like.
        Conversion{{"--text", "--help"}, "--help"}, Conversion{{"--text", "-V", "--to", "--list"}, "-V"},
        // A later option replaces an earlier one; a trailing one without value clears it.
        Conversion{{"--to", "tcvn3", "--to", "viqr", "--text", "â"}, "a^"},
        Conversion{{"--text", "Việt", "--to", "tcvn3", "--to"}, "Việt"},
        Conversion{{"--text", "Việt", "--case"}, "Việt"},
        // No source: the text is used as it is, not normalised.
        Conversion{{"--text", "e\xcc\x81"}, "e\xcc\x81"},
        Conversion{{"--from", "unicode", "--text", "e\xcc\x81"}, "\xc3\xa9"},
        Conversion{{"--from", "bogus", "--text", "x"}, "x"},
        Conversion{{"--to", "unicode_nfd", "--text", "é"}, "e\xcc\x81"},
        Conversion{{"--to", "bogus", "--text", "e\xcc\x81"}, "\xc3\xa9"}));

// -t and -f are short for --to and --from; a display name with outer blanks such as " VNI Windows
// " and an id in capitals such as "VIQR" are both accepted.
INSTANTIATE_TEST_SUITE_P(
    Charsets, ConvertTable,
    ::testing::Values(
        Conversion{{"--to", "tcvn3", "--text", "Tiếng Việt"},
                   "\x54\x69\xD5\x6E\x67\x20\x56\x69\xD6\x74"},
        Conversion{{"-t", " VNI Windows ", "--text", "ự"}, "\xF6\xEF"},
        Conversion{{"-t", "vps", "--text", "ư"}, "\xDC"},
        // Bytes 0x80-0x9F of a byte charset are real bytes on output and input.
        Conversion{{"--to", "viscii", "--text", "Ấ"}, "\x84"},
        Conversion{{"--to", "vietware_full", "--text", "Đ"}, "\x98"},
        Conversion{{"--from", "viscii", "--text", "\x02"}, "Ẳ"},
        Conversion{{"--from", "viqr", "--text", "Vie^.t Nam"}, "Việt Nam"},
        Conversion{{"--to", "viqr", "--text", "ha."}, "ha\\."},
        Conversion{{"--to", "viqr", "--text", "dđ"}, "ddd"},
        Conversion{{"-f", "VIQR", "-t", "ncr", "--text", "Vie^.t"}, "Vi&#7879;t"},
        Conversion{{"--to", "ncr_hex", "--text", "àả"}, "à&#x1EA3;"},
        Conversion{{"--to", "cstring_decimal", "--text", "ả"}, "\\u7843"},
        Conversion{{"--to", "cp1258", "--text", "À"}, "A\xc3\x8c"},
        Conversion{{"--from", "cp1258", "--text", "A\xc3\x8c"}, "À"}));

// --case takes upper, lower or title in any capitalisation, and --remove-diacritics also turns đ
// into d, as the DUONG row shows.
INSTANTIATE_TEST_SUITE_P(
    CaseAndDiacritics, ConvertTable,
    ::testing::Values(
        Conversion{{"--case", "Title", "--text", "xin chào"}, "Xin Chào"},
        Conversion{{"--case", "UPPER", "--text", "đường"}, "ĐƯỜNG"},
        Conversion{{"--case", "lower", "--text", "ĐƯỜNG"}, "đường"},
        Conversion{{"--remove-diacritics", "--case", "upper", "--text", "đường"}, "DUONG"},
        Conversion{{"--remove-diacritics", "--text", "Tiếng Việt"}, "Tieng Viet"},
        // Diacritics go after decoding and before encoding.
        Conversion{{"--from", "viqr", "--to", "tcvn3", "--remove-diacritics", "--text", "Vie^.t"}, "Viet"},
        // Case changes before encoding: the capital shares its small letter's byte.
        Conversion{{"--from", "viqr", "--case", "upper", "--to", "tcvn3", "--text", "vie^.t"}, "VI\xD6T"},
        // A byte-charset source reads --text bytes one per character.
        Conversion{{"--from", "tcvn3", "--text", "\xC3\x96"}, "\u00C3\u2013"}));

// Not a TempDir fixture, so it makes its own file with mkstemp and removes it at the end.
TEST(CharsetTool, IllFormedUtf8InputBecomesReplacementCharacters) {
  char tmpl[] = "/tmp/zvn-charset-bad-XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  // 'a', a byte never valid in UTF-8, 'b', then a three-byte sequence cut short after two bytes;
  // each bad run becomes one U+FFFD.
  write_bytes(tmpl, std::string("a\xFF" "b\xE1\xBB"));
  const Result r = run({"--file", tmpl});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a\uFFFDb\uFFFD");
  const Result viqr = run({"--from", "viqr", "--file", tmpl});
  EXPECT_EQ(viqr.out, "a\uFFFDb\uFFFD");
  // Bytes read by a byte charset are characters, never errors.
  write_bytes(tmpl, std::string("a\xFF" "b"));
  const Result bytes = run({"--from", "tcvn3", "--file", tmpl});
  EXPECT_EQ(bytes.status, 0);
  EXPECT_EQ(bytes.out, "a\u00FFb");
  fs::remove(tmpl);
}

// ---- Help, version, list, bad arguments ---------------------------------------

TEST(CharsetTool, UsageTextLayout) {
  const Result r = run({"--help"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, USAGE + "\n");
  // Columns counted in characters: descriptions begin in column 32, line 4 in 31.
  std::vector<std::u32string> lines;
  // Each UTF-8 character is reduced to one element, so line lengths count characters, not bytes.
  std::u32string line;
  for (std::size_t i = 0; i < r.out.size();) {
    const unsigned char c = r.out[i];
    // Sequence length from the lead byte: 'ấ' starts with 0xE1, which is at least 0xE0 and below
    // 0xF0, so its 3 bytes are skipped as one column.
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);  // the column count is all that matters here
    }
    i += len;
  }
  // USAGE has ten lines and the appended "\n" ends the tenth; each '\n' pushes one line.
  ASSERT_EQ(lines.size(), 10u);
  // Indexed by 0-based line; the first two entries are unused since the loop starts at the first
  // option line. Values are 1-based columns: 32 means the description starts at index 31.
  const std::size_t description_column[] = {0, 0, 32, 31, 32, 32, 32};
  for (int l = 2; l <= 6; ++l) {
    // The first double space ends the option text; single spaces inside it, as in "--to NAME", are
    // passed over.
    const auto gap = lines[l].find(U"  ");
    ASSERT_NE(gap, std::u32string::npos) << l;
    const auto desc = lines[l].find_first_not_of(U' ', gap);
    EXPECT_EQ(desc + 1, description_column[l]) << "line " << l + 1;
  }
  // -h decides before the unknown --bogus is reached, so usage goes to standard output with no
  // error.
  EXPECT_EQ(run({"-h", "--bogus"}).out, USAGE + "\n");
}

struct Early {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};
void PrintTo(const Early& e, std::ostream* os) { *os << args_text(e.args); }

class EarlyExitTable : public ::testing::TestWithParam<Early> {};

TEST_P(EarlyExitTable, StopsAtTheFirstDecidingArgument) {
  const Early& e = GetParam();
  const Result r = run(e.args);
  EXPECT_EQ(r.status, e.status);
  EXPECT_EQ(r.out, e.out);
  EXPECT_EQ(r.err, e.err);
}

// The first deciding argument wins: help or version before anything else, an unknown argument
// before a later --help. Argument errors, a bad --case among them, exit 2; encoding failures and
// ill-formed UTF-8 exit 1. "upper " shows --case values are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, EarlyExitTable,
    ::testing::Values(
        Early{{"-V"}, 0, "zvn-charset 0.1.2\n", ""},
        Early{{"--version", "--bogus"}, 0, "zvn-charset 0.1.2\n", ""},
        Early{{"--help", "x"}, 0, USAGE + "\n", ""},
        Early{{"x", "--help"}, 2, "", "Tham số không rõ: x\n\n" + USAGE + "\n"},
        Early{{"--bogus"}, 2, "", "Tham số không rõ: --bogus\n\n" + USAGE + "\n"},
        Early{{"--list", "--bogus"}, 2, "", "Tham số không rõ: --bogus\n\n" + USAGE + "\n"},
        Early{{"--TO", "tcvn3"}, 2, "", "Tham số không rõ: --TO\n\n" + USAGE + "\n"},
        Early{{"--to=tcvn3"}, 2, "", "Tham số không rõ: --to=tcvn3\n\n" + USAGE + "\n"},
        Early{{"-"}, 2, "", "Tham số không rõ: -\n\n" + USAGE + "\n"},
        Early{{"--case", "foo", "--text", "a"}, 2, "", "--case phải là upper/lower/title\n"},
        Early{{"--case", "foo"}, 2, "", "--case phải là upper/lower/title\n"},
        Early{{"--case", "upper "}, 2, "", "--case phải là upper/lower/title\n"},
        Early{{"--case", ""}, 2, "", "--case phải là upper/lower/title\n"},
        Early{{"--to", "abc", "--text", "中"}, 1, "", "Không mã hoá được bằng tcvn3\n"},
        Early{{"--to", "VISCII", "--text", "a\xcc\x81"}, 1, "", "Không mã hoá được bằng viscii\n"},
        // Ill-formed UTF-8 in an argument: refused with a message, not a crash;
        // but only once the reading of arguments reaches it.
        Early{{"--text", "a\xff"}, 1, "", "Tham số không phải UTF-8 hợp lệ: a\uFFFD\n"},
        Early{{"--to", "\xc3"}, 1, "", "Tham số không phải UTF-8 hợp lệ: \uFFFD\n"},
        Early{{"-V", "\xff"}, 0, "zvn-charset 0.1.2\n", ""}));

// --list overrides the conversion options and is decided before --file is opened, since
// /nonexistent causes no error.
TEST(CharsetTool, ListsTheSixteenCharsets) {
  const std::string expected =
      "unicode            Unicode (NFC)\n"
      "unicode_nfd        Unicode tổ hợp (NFD)\n"
      "tcvn3              TCVN3 (ABC)\n"
      "vni_windows        VNI Windows\n"
      "cp1258             Windows 1258 codepage\n"
      "viqr               VIQR\n"
      "viscii             VISCII\n"
      "vps                VPS\n"
      "bkhcm1             BKHCM 1\n"
      "bkhcm2             BKHCM 2\n"
      "vietware_x         Vietware X\n"
      "vietware_full      Vietware Full\n"
      "ncr_decimal        NCR Decimal\n"
      "ncr_hex            NCR Hex\n"
      "cstring_hex        Unicode C string Hex\n"
      "cstring_decimal    Unicode C string Decimal\n";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--list"}, {"--list", "--to", "tcvn3", "--text", "ấ"}, {"--file", "/nonexistent", "--list"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << args_text(args);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected) << args_text(args);
  }
}

// ---- Standard output that cannot be written -----------------------------------

struct StdoutFailure {
  // Which broken standard output run() gives the child; err is the exact message expected with
  // status 1.
  Stdout mode;
  std::vector<std::string> args;
  std::string err;
};
// mode prints as its enum number: 0 Pipe, 1 Closed, 2 DevFull, 3 BrokenPipe.
void PrintTo(const StdoutFailure& f, std::ostream* os) { *os << int(f.mode) << ' ' << args_text(f.args); }

class StdoutFailureTable : public ::testing::TestWithParam<StdoutFailure> {};

// Converted text, the list, help, version and a --detect result must all report a failed write and
// exit 1; a death by SIGPIPE would show as 128 + 13 = 141.
TEST_P(StdoutFailureTable, IsReportedNotSwallowed) {
  const StdoutFailure& f = GetParam();
  Invocation r;
  r.args = f.args;
  r.out = f.mode;
  const Result res = run(r);
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.err, f.err);
}

// Each message carries the OS text and errno: EBADF 9, ENOSPC 28, EPIPE 32.
const std::string BAD_FD = "Lỗi ghi stdout: Bad file descriptor (os error 9)\n";
const std::string FULL = "Lỗi ghi stdout: No space left on device (os error 28)\n";
const std::string BROKEN = "Lỗi ghi stdout: Broken pipe (os error 32)\n";

INSTANTIATE_TEST_SUITE_P(
    Stdout, StdoutFailureTable,
    ::testing::Values(StdoutFailure{Stdout::Closed, {"--text", "xin chào"}, BAD_FD},
                      StdoutFailure{Stdout::DevFull, {"--to", "tcvn3", "--text", "xin chào"}, FULL},
                      StdoutFailure{Stdout::BrokenPipe, {"--text", "xin chào"}, BROKEN},
                      StdoutFailure{Stdout::DevFull, {"--list"}, FULL},
                      StdoutFailure{Stdout::BrokenPipe, {"--help"}, BROKEN},
                      StdoutFailure{Stdout::Closed, {"--version"}, BAD_FD},
                      StdoutFailure{Stdout::DevFull, {"--detect", "--text", "&#7879;"}, FULL}));

// No arguments give empty output, so with stdout closed the exit status 0 shows no failing write
// was reported.
TEST(CharsetTool, EmptyOutputNeedsNoWritableStdout) {
  Invocation r;
  r.out = Stdout::Closed;
  EXPECT_EQ(run(r).status, 0);
}

// ---- Files -----------------------------------------------------------------

using CharsetToolFiles = TempDir;

TEST_F(CharsetToolFiles, ReadsAndWritesFiles) {
  // VISCII bytes, among them bytes 0x80-0x9F, to Unicode and back.
  const std::string viscii = "Vi\xAE" "t Nam \x84" "U \xD0\xF0\n";
  write_bytes(dir_ / "in.txt", viscii);
  Invocation r;
  r.cwd = dir_;
  // --file takes precedence over --text: "ignored" never reaches out.txt, and with -o nothing goes
  // to standard output.
  r.args = {"--from", "viscii", "--file", "in.txt", "-o", "out.txt", "--text", "ignored"};
  Result res = run(r);
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(res.out, "");
  EXPECT_EQ(read_bytes(dir_ / "out.txt"), "Việt Nam ẤU Đđ\n");

  // Back to VISCII over an existing, longer file: truncated, nothing appended.
  write_bytes(dir_ / "back.txt", std::string(1000, 'z'));
  r.args = {"--file", "out.txt", "--to", "viscii", "--output", "back.txt"};
  res = run(r);
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(read_bytes(dir_ / "back.txt"), viscii);

  // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
  // the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(dir_ / "out.txt").permissions(),
            static_cast<fs::perms>(0666 & ~mask));
}

// File names are bytes: a name in a legacy encoding still opens, and a
// failure names it exactly as given.
TEST_F(CharsetToolFiles, FileNamesNeedNotBeUtf8) {
  // 0xEA followed by 'n' is not valid UTF-8, so the tool must pass the name to the OS as bytes.
  const std::string name = "t\xEAn";  // "tên" in Latin-1
  write_bytes(dir_ / name, "Vi\xAE" "t");
  Invocation r;
  r.cwd = dir_;
  r.args = {"--from", "viscii", "--file", name, "-o", name + ".out"};
  Result res = run(r);
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(read_bytes(dir_ / (name + ".out")), "Việt");

  // The message must repeat the name byte for byte, keeping 0xFF rather than replacing it with
  // U+FFFD.
  r.args = {"--file", "missing\xFF"};
  res = run(r);
  EXPECT_EQ(res.status, 1);
  // rfind(prefix, 0) == 0 tests for a prefix; the OS error text after the colon is left unchecked.
  EXPECT_EQ(res.err.rfind("Không đọc được missing\xFF: ", 0), 0u) << res.err;
}

TEST_F(CharsetToolFiles, EmptyInputFileGivesEmptyOutputFile) {
  write_bytes(dir_ / "empty", "");
  Invocation r;
  r.cwd = dir_;
  r.args = {"--file", "empty", "--to", "tcvn3", "--output", "out"};
  EXPECT_EQ(run(r).status, 0);
  // An empty input still creates the output file, with zero bytes.
  EXPECT_TRUE(fs::exists(dir_ / "out"));
  EXPECT_EQ(fs::file_size(dir_ / "out"), 0u);
}

TEST_F(CharsetToolFiles, DetectPrintsIdsAndWritesNoFile) {
  Invocation r;
  r.cwd = dir_;
  // --detect ignores --to and --output: ids go to standard output and out.txt is never created.
  r.args = {"--detect", "--output", "out.txt", "--to", "tcvn3", "--text", "&#7879;"};
  Result res = run(r);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out, "ncr_decimal\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.txt"));

  // Plain ASCII yields no id at all, yet the status stays 0.
  r.args = {"--detect", "--text", "hello world"};
  res = run(r);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out, "");

  // TCVN3 bytes of "Tiếng Việt": several ids of equal score, tcvn3 first.
  write_bytes(dir_ / "t.txt", "Ti\xD5ng Vi\xD6t");
  r.args = {"--detect", "--file", "t.txt"};
  res = run(r);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out.rfind("tcvn3\n", 0), 0u) << res.out;
  EXPECT_GT(std::count(res.out.begin(), res.out.end(), '\n'), 1);
}

// args run in the fixture's directory; status and the exact standard error are expected, with
// empty standard output.
struct FileFailure {
  std::vector<std::string> args;
  int status;
  std::string err;
};
void PrintTo(const FileFailure& f, std::ostream* os) { *os << args_text(f.args); }

// TempDir gives each row its own directory, and WithParamInterface adds GetParam for TEST_P.
class FileFailureTable : public TempDir, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(FileFailureTable, EndsWithMessageAndStatus) {
  const FileFailure& f = GetParam();
  // Made before every row, like the socket and in.txt, so each row finds the same files.
  fs::create_directory(dir_ / "adir");
  // An unreadable file that stays unreadable for root, who reads a file
  // whatever its mode: a socket, which open() refuses to everyone as it
  // refuses a file whose mode forbids reading. (A directory opens and fails
  // only when read: the adir case.)
  const std::string socket_path = (dir_ / "socket").string();
  // Binding an AF_UNIX socket creates a socket file at the path that remains after close; opening
  // it fails with ENXIO, the "./adir/../socket" row.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL, which memcpy copies with size() + 1.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(sock);
  write_bytes(dir_ / "in.txt", "a");
  Invocation r;
  r.cwd = dir_;
  r.args = f.args;
  const Result res = run(r);
  EXPECT_EQ(res.status, f.status);
  EXPECT_EQ(res.out, "");
  EXPECT_EQ(res.err, f.err);
}

// Every row exits 1, and each message repeats the name as given: "./adir/../socket" is not
// normalised.
INSTANTIATE_TEST_SUITE_P(
    Files, FileFailureTable,
    ::testing::Values(
        FileFailure{{"--file", "missing.txt"}, 1,
                    "Không đọc được missing.txt: No such file or directory (os error 2)\n"},
        // The unreadable file is reported before the bad case mode.
        FileFailure{{"--case", "foo", "--file", "missing"}, 1,
                    "Không đọc được missing: No such file or directory (os error 2)\n"},
        FileFailure{{"--file", "adir"}, 1, "Không đọc được adir: Is a directory (os error 21)\n"},
        FileFailure{{"--file", "./adir/../socket"}, 1,
                    "Không đọc được ./adir/../socket: No such device or address (os error 6)\n"},
        FileFailure{{"--file", "in.txt", "-o", "nodir/out.txt"}, 1,
                    "Không ghi được nodir/out.txt: No such file or directory (os error 2)\n"},
        FileFailure{{"--text", "a", "--output", "adir"}, 1,
                    "Không ghi được adir: Is a directory (os error 21)\n"},
        FileFailure{{"--text", "a", "--output", "/dev/full"}, 1,
                    "Không ghi được /dev/full: No space left on device (os error 28)\n"},
        // An encoding failure comes before the output file is touched.
        FileFailure{{"--text", "中", "--to", "vps", "--output", "in.txt"}, 1,
                    "Không mã hoá được bằng vps\n"}));

// Besides status 1, "old" must survive, so the output file is opened only after encoding succeeds.
TEST_F(CharsetToolFiles, EncodingFailureLeavesTheOutputFileAlone) {
  write_bytes(dir_ / "keep", "old");
  Invocation r;
  r.cwd = dir_;
  r.args = {"--text", "中", "--to", "vps", "--output", "keep"};
  EXPECT_EQ(run(r).status, 1);
  EXPECT_EQ(read_bytes(dir_ / "keep"), "old");
}

// ---- Clipboard ---------------------------------------------------------------

class CharsetToolClipboard : public TempDir {
 protected:
  // bin_ lies inside dir_, so TearDown removes it; clip_ is only a path until a test writes it or
  // pbcopy runs.
  void SetUp() override {
    TempDir::SetUp();
    bin_ = dir_ / "bin";
    fs::create_directory(bin_);
    clip_ = dir_ / "clip";
  }
  // pbpaste prints the clip file, pbcopy replaces it.
  void stand_ins() {
    // Single quotes protect the path in the script; mkdtemp names contain no quote.
    script("bin/pbpaste", "exec cat '" + clip_.string() + "'");
    script("bin/pbcopy", "exec cat > '" + clip_.string() + "'");
  }
  // Every clipboard run uses dir_ as working directory, so the relative "clip" in some pbcopy
  // scripts is the same file as clip_.
  Result run_clip(std::vector<std::string> args, std::string stdin_bytes = "") {
    Invocation r;
    r.cwd = dir_;
    // The shell and cat are found by absolute path in the scripts' #! line
    // and through the rest of PATH; the stand-ins come first.
    r.path = bin_.string() + ":/usr/bin:/bin";
    r.args = std::move(args);
    r.stdin_bytes = std::move(stdin_bytes);
    return run(r);
  }
  fs::path bin_;
  fs::path clip_;
};

TEST_F(CharsetToolClipboard, ConvertsTheClipboardInPlace) {
  stand_ins();
  write_bytes(clip_, "Tiếng Việt");
  write_bytes(dir_ / "in.txt", "from file");
  // --clipboard takes precedence over --file, --text and -o: the clipboard text is converted and
  // written back through pbcopy, standard output stays empty and "out" is never created.
  const Result r = run_clip({"--clipboard", "--to", "tcvn3", "--file", "in.txt", "--text", "t", "-o", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_bytes(clip_), "\x54\x69\xD5\x6E\x67\x20\x56\x69\xD6\x74");
  EXPECT_FALSE(fs::exists(dir_ / "out"));

  // Decodes the TCVN3 bytes now in the clipboard and upper-cases them, closing the round trip.
  const Result back = run_clip({"--clipboard", "--from", "tcvn3", "--case", "upper"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(read_bytes(clip_), "TIẾNG VIỆT");
}

TEST_F(CharsetToolClipboard, DetectReadsTheClipboardAndPrints) {
  script("bin/pbpaste", "printf '&#7879;'");
  // pbcopy would fail loudly, so status 0 and an empty standard error show --detect never runs it.
  script("bin/pbcopy", "echo pbcopy-ran >&2; exit 1");
  const Result r = run_clip({"--clipboard", "--detect"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ncr_decimal\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CharsetToolClipboard, PbpasteGetsNullInputAndErrorIsIgnored) {
  // Whatever pbpaste reads on its input ends up in the clipboard text.
  script("bin/pbpaste", "cat; echo noise >&2; printf x");
  script("bin/pbcopy", "exec cat > '" + clip_.string() + "'");
  // "LEAKED" is the tool's standard input; if pbpaste inherited it, its cat would copy those bytes
  // into the clipboard text.
  const Result r = run_clip({"--clipboard"}, "LEAKED");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Only "x" arrives: pbpaste's input was empty and its "noise" on standard error was dropped.
  EXPECT_EQ(read_bytes(clip_), "x");
}

TEST_F(CharsetToolClipboard, PbcopyInheritsOutputAndError) {
  script("bin/pbpaste", "printf 'a'");
  script("bin/pbcopy", "cat > '" + clip_.string() + "'; echo to-out; echo to-err >&2");
  // pbcopy's own stdout and stderr reach the tool's, which run() captures.
  const Result r = run_clip({"--clipboard", "--case", "upper"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "to-out\n");
  EXPECT_EQ(r.err, "to-err\n");
  EXPECT_EQ(read_bytes(clip_), "A");
}

TEST_F(CharsetToolClipboard, ClipboardCommandsDoNotInheritIgnoredSigpipe) {
  // SigIgn of the shell running the stand-in; SIGPIPE is signal 13 (bit 0x1000).
  script("bin/pbpaste", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status");
  // With no conversion options the text passes through, so clip_ ends up holding the hex mask.
  script("bin/pbcopy", "exec cat > '" + clip_.string() + "'");
  const Result r = run_clip({"--clipboard"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string mask = read_bytes(clip_);
  ASSERT_FALSE(mask.empty());
  // Parsed as hex; e.g. a mask of "1000" has bit 0x1000 set and fails.
  EXPECT_EQ(std::stoull(mask, nullptr, 16) & 0x1000u, 0u) << mask;
}

TEST_F(CharsetToolClipboard, ChattyPbpasteDoesNotHang) {
  // 8 MB on standard error and 4 MB on standard output, interleaved: neither
  // pipe may be left to fill up.
  script("bin/pbpaste",
         "i=0; while [ $i -lt 4 ]; do head -c 2000000 /dev/zero | tr '\\0' e >&2; "
         "head -c 1000000 /dev/zero | tr '\\0' a; i=$((i+1)); done");
  // Same PATH as run_clip; run() is called directly to raise the limit to 60 seconds.
  script("bin/pbcopy", "exec cat > '" + clip_.string() + "'");
  Invocation r;
  r.cwd = dir_;
  r.path = bin_.string() + ":/usr/bin:/bin";
  r.args = {"--clipboard", "--case", "upper"};
  r.timeout_s = 60;
  const Result res = run(r);
  ASSERT_FALSE(res.timed_out);
  // Only 200 bytes of standard error go into the message, as it could hold megabytes.
  EXPECT_EQ(res.status, 0) << res.err.substr(0, 200);
  EXPECT_EQ(res.err, "");
  // Four rounds of 1,000,000 'a', upper-cased, form the clipboard text, while the 8,000,000 'e'
  // bytes on stderr must be dropped.
  EXPECT_EQ(read_bytes(clip_), std::string(4000000, 'A'));
}

struct ClipFailure {
  std::string pbpaste;  // script body, empty: no such command
  std::string pbcopy;
  std::string err;
};
void PrintTo(const ClipFailure& f, std::ostream* os) {
  *os << "pbpaste: " << printable(f.pbpaste) << " pbcopy: " << printable(f.pbcopy);
}

// Each row gets bin_ and clip_ from CharsetToolClipboard and GetParam from WithParamInterface.
class ClipFailureTable : public CharsetToolClipboard, public ::testing::WithParamInterface<ClipFailure> {};

TEST_P(ClipFailureTable, EndsWithMessageAndStatus1) {
  const ClipFailure& f = GetParam();
  // clip_ is filled before each row; the rows check only status, output and message.
  write_bytes(clip_, "before");
  // Only a non-empty body makes a script; with none, starting the command fails with ENOENT, the
  // first two rows.
  if (!f.pbpaste.empty()) script("bin/pbpaste", f.pbpaste);
  if (!f.pbcopy.empty()) script("bin/pbcopy", f.pbcopy);
  const Result r = run_clip({"--clipboard", "--to", "viqr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, f.err);
}

// A pbpaste killed by a signal is reported with its number, here 9 from "kill -9 $$", which kills
// the script's own shell.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, ClipFailureTable,
    ::testing::Values(
        ClipFailure{"", "exec cat > clip", "Không đọc được clipboard: No such file or directory (os error 2)\n"},
        ClipFailure{"printf 'ấ'", "", "Không ghi được clipboard: No such file or directory (os error 2)\n"},
        // A pbpaste that failed has no trustworthy text: writing its empty or
        // cut-off output back would wipe the clipboard.
        ClipFailure{"printf 'partial'; exit 3", "exec cat > clip",
                    "Không đọc được clipboard: pbpaste thoát với mã 3\n"},
        ClipFailure{"kill -9 $$", "exec cat > clip",
                    "Không đọc được clipboard: pbpaste bị dừng bởi tín hiệu 9\n"},
        // A pbcopy that fails has not stored the output.
        ClipFailure{"printf 'ấ'", "cat >/dev/null; exit 1",
                    "Không ghi được clipboard: pbcopy thoát với mã 1\n"}));

TEST_F(CharsetToolClipboard, PbcopyThatTakesNothingIsAFailure) {
  // 3,000,000 bytes cannot all fit in the pipe to a pbcopy that exits without reading, so the
  // tool's write fails with EPIPE; status 1 shows it was reported, not a SIGPIPE death.
  script("bin/pbpaste", "head -c 3000000 /dev/zero | tr '\\0' a");
  script("bin/pbcopy", "exit 0");
  const Result r = run_clip({"--clipboard"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Không ghi được clipboard: Broken pipe (os error 32)\n");
}

TEST_F(CharsetToolClipboard, NonExecutablePbpasteIsAStartFailure) {
  write_bytes(bin_ / "pbpaste", "#!/bin/sh\nprintf x\n");
  // Mode 0600 with no execute bit: starting pbpaste fails with EACCES, reported as a clipboard
  // read failure.
  fs::permissions(bin_ / "pbpaste", fs::perms::owner_read | fs::perms::owner_write);
  const Result r = run_clip({"--clipboard"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Không đọc được clipboard: Permission denied (os error 13)\n");
}

// Files far larger than any read buffer convert exactly as the same bytes
// handed over at once (the clipboard input is converted whole).
class CharsetToolLargeFile : public CharsetToolClipboard {
 protected:
  void SetUp() override {
    CharsetToolClipboard::SetUp();
    // pbpaste prints dir_/in, the file the --file road reads, so both roads start from identical
    // bytes.
    script("bin/pbpaste", "exec cat '" + (dir_ / "in").string() + "'");
    script("bin/pbcopy", "exec cat > '" + clip_.string() + "'");
  }
  // Converts `input` by both roads and returns the file road's result.
  std::string both_ways(const std::string& input, const std::vector<std::string>& args) {
    write_bytes(dir_ / "in", input);
    std::vector<std::string> file_args = {"--file", "in", "-o", "out"};
    file_args.insert(file_args.end(), args.begin(), args.end());
    const Result by_file = run_clip(file_args);
    EXPECT_EQ(by_file.status, 0) << by_file.err;
    std::vector<std::string> clip_args = {"--clipboard"};
    clip_args.insert(clip_args.end(), args.begin(), args.end());
    const Result by_clip = run_clip(clip_args);
    EXPECT_EQ(by_clip.status, 0) << by_clip.err;
    const std::string out = read_bytes(dir_ / "out");
    // Sizes are compared first for a short message on mismatch; EXPECT_TRUE then avoids printing
    // megabytes on failure.
    EXPECT_EQ(out.size(), read_bytes(clip_).size()) << args_text(args);
    EXPECT_TRUE(out == read_bytes(clip_)) << args_text(args);
    // Returns the file road's output so it can feed the next conversion, as in the VIQR and VNI
    // round trips.
    return out;
  }
};

// Vietnamese text with blanks, tabs and line breaks in irregular places,
// decomposed marks, a long stretch without blanks, and other scripts.
std::string large_text(bool vietnamese_only) {
  // Decomposed marks have no byte in any byte charset.
  const std::string e_acute = vietnamese_only ? "é" : "e\xcc\x81";
  // Fourteen words, picked by r % 14; foreign is picked only when r < 4.
  const std::string words[] = {"Tiếng", "Việt", "ĐƯỜNG", "phố\t", "hà\nnội", e_acute, "ỹ.",
                               "a^'", "dđ", "ƯỚC", "\\", "ngữ,", "(cà)", "phê"};
  const std::string foreign[] = {"ΣΟΦΟΣ", "Straße", "中文", "Ωμέγα"};
  std::string text;
  // A fixed seed gives the same text on every run, so a failure repeats.
  unsigned seed = 7;
  while (text.size() < 1500000) {
    // A linear congruential step wrapping at the width of unsigned; the high bits (seed >> 16) are
    // used because the low bits of such a generator cycle quickly.
    seed = seed * 1103515245 + 12345;
    const unsigned r = (seed >> 16) % 100;
    // e.g. r = 2 adds foreign[2]; r = 30 adds words[30 % 14] = words[2], "ĐƯỜNG".
    if (!vietnamese_only && r < 4) text += foreign[r];
    else text += words[r % 14];
    // 15 of the 100 values of r are multiples of 7, so about one piece in seven gets two blanks.
    text += (r % 7 == 0) ? "  " : " ";
    // Each piece adds under 100 bytes, so the size lands in this window at least once; the 300,000
    // bytes of "ừ" then lift it past 1,000,000, so the run is added exactly once.
    if (text.size() > 700000 && text.size() < 700100) {
      for (int i = 0; i < 100000; ++i) text += "ừ";  // 300 KB without a blank
    }
  }
  return text;
}

// Text with foreign scripts goes only to Unicode-based targets; the byte charsets get the
// Vietnamese-only text.
TEST_F(CharsetToolLargeFile, ConvertsLikeTheWholeText) {
  const std::string mixed = large_text(false);
  both_ways(mixed, {"--case", "title"});
  both_ways(mixed, {"--case", "lower", "--to", "ncr_hex"});
  both_ways(mixed, {"--from", "unicode", "--remove-diacritics", "--to", "viqr"});
  both_ways(mixed, {"--to", "unicode_nfd"});
  const std::string viqr = both_ways(mixed, {"--to", "viqr"});
  both_ways(viqr, {"--from", "viqr", "--case", "upper"});

  const std::string vietnamese = large_text(true);
  const std::string vni = both_ways(vietnamese, {"--to", "vni_windows"});
  // Decoding the VNI Windows output must give back the original bytes exactly.
  EXPECT_TRUE(both_ways(vni, {"--from", "vni_windows"}) == vietnamese);
  const std::string cp1258 = both_ways(vietnamese, {"--to", "cp1258"});
  both_ways(cp1258, {"--from", "cp1258", "--to", "vps"});
  both_ways(vietnamese, {"--to", "tcvn3", "--case", "upper"});
}

// Every charset as target and as source, over text whose pieces meet at
// blanks next to what a charset reads or writes across characters: VIQR
// marks and escapes, "dd", notation prefixes, decomposed marks.
TEST_F(CharsetToolLargeFile, EveryCharsetConvertsLikeTheWholeText) {
  // 26 letters, 18 marks and 6 blanks match the next(26), next(18) and next(6) calls; " " appears
  // three times, so a single space is the commonest separator.
  const std::string letters[] = {"a", "ă", "â", "e", "ê", "ô", "ơ", "ư", "y", "Ạ", "Ằ", "Ẫ", "Ế",
                                 "Ổ", "Ữ", "Ỳ", "ỷ", "đ", "Đ", "d", "D", "g", "n", "h", "t", "q"};
  const std::string marks[] = {"'", ".", "?", "~", "`", "^", "(", "+", "\\", "\\.", "&#", "&#x",
                               "\\x", "\\u", "dd", "DD", "7", "F"};
  const std::string blanks[] = {" ", " ", " ", "  ", "\n", "\t"};
  std::string vietnamese;
  unsigned seed = 99;
  // The generator of large_text, drawing a value below n; seed 99 fixes the text.
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  // Each piece: a leading mark one time in three, one to six letters, a trailing mark one time in
  // two, then one blank.
  while (vietnamese.size() < 600000) {
    if (next(3) == 0) vietnamese += marks[next(18)];
    for (unsigned i = 1 + next(6); i > 0; --i) vietnamese += letters[next(26)];
    if (next(2) == 0) vietnamese += marks[next(18)];
    vietnamese += blanks[next(6)];
  }
  std::string mixed = vietnamese;
  // Every 4099 bytes a chunk with a decomposed acute, a lone combining circumflex and a 0xFF byte
  // is inserted; i moves on from the insertion point, so later offsets count the inserted bytes.
  for (std::size_t i = 0; i < mixed.size(); i += 4099) mixed.insert(i, "e\xcc\x81 \xcc\x82\xff ");
  const char* ids[] = {"unicode", "unicode_nfd", "tcvn3", "vni_windows", "cp1258", "viqr",
                       "viscii", "vps", "bkhcm1", "bkhcm2", "vietware_x", "vietware_full",
                       "ncr_decimal", "ncr_hex", "cstring_hex", "cstring_decimal"};
  // For each of the sixteen --list ids: encode, decode back with title case, and read the mixed
  // text as that charset, each by both roads.
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const std::string encoded = both_ways(vietnamese, {"--to", id});
    EXPECT_FALSE(encoded.empty());
    both_ways(encoded, {"--from", id, "--case", "title"});
    both_ways(mixed, {"--from", id, "--remove-diacritics", "--to", "viqr"});
  }
}

TEST_F(CharsetToolLargeFile, LateUnencodableCharacterWritesNothing) {
  // A character with no VISCII byte placed after about 1.5 MB of encodable text.
  write_bytes(dir_ / "in", large_text(true) + " 中 cuối");
  Invocation r;
  r.cwd = dir_;
  r.args = {"--file", "in", "--to", "viscii", "-o", "out"};
  Result res = run(r);
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.err, "Không mã hoá được bằng viscii\n");
  // Neither "out" nor standard output receives any part, so the whole text is encoded before
  // anything is written.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  r.args = {"--file", "in", "--to", "viscii"};
  res = run(r);
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.out, "");
}

TEST_F(CharsetToolLargeFile, IllFormedBytesAcrossTheFile) {
  std::string text = large_text(false);
  // 0xFF at byte 1000 and every 65537 bytes after; one more than 65536, so the bad bytes fall at
  // shifting offsets within any 64 KiB block.
  for (std::size_t i = 1000; i < text.size(); i += 65537) text[i] = '\xFF';
  write_bytes(dir_ / "in", text);
  Invocation r;
  r.cwd = dir_;
  r.args = {"--file", "in", "--to", "tcvn3"};
  EXPECT_EQ(run(r).err, "Không mã hoá được bằng tcvn3\n");
  // With no options both roads must still agree, replacing each ill-formed byte the same way.
  both_ways(text, {});
  both_ways(text, {"--to", "viqr"});
}

}  // namespace
