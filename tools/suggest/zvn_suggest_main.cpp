// zvn-suggest: prints the words that complete PREFIX, one per line, from the
// built-in word lists and the user's word files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "default_engine.h"
#include "program.h"
#include "text.h"

namespace {

using zvn_suggest::CommandLine;

constexpr int STATUS_OK = 0;
constexpr int STATUS_FAILURE = 1;
constexpr int STATUS_BAD_COMMAND_LINE = 2;

// Writes all of `text` to `fd`; false (errno set) when that fails.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Messages are best effort: a closed standard error only loses them.
void message(std::string_view text) { (void)write_all(STDERR_FILENO, text); }

int print(std::string_view text) {
  if (write_all(STDOUT_FILENO, text)) return STATUS_OK;
  const int error = errno;
  message(std::string("zvn-suggest: không ghi được đầu ra chuẩn: ") + std::strerror(error) + "\n");
  return STATUS_FAILURE;
}

// A standard stream closed by the caller is taken by /dev/null, read-only,
// so that no file opened here lands on its number and writing to it fails
// as it should.
void occupy_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

int run(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLine cl = zvn_suggest::parse_command_line(args);
  switch (cl.outcome) {
    case CommandLine::Outcome::Help:
      return print(std::string(zvn_suggest::USAGE) + "\n");
    case CommandLine::Outcome::UnknownArgument:
      message("Tham số không rõ: " + zvn_text::sanitize_utf8(cl.offending) + "\n");
      return STATUS_BAD_COMMAND_LINE;
    case CommandLine::Outcome::NotUtf8:
      message("Tham số không phải UTF-8: " + zvn_text::sanitize_utf8(cl.offending) + "\n");
      return STATUS_BAD_COMMAND_LINE;
    case CommandLine::Outcome::MissingPrefix:
      message("Cần PREFIX\n");
      return STATUS_BAD_COMMAND_LINE;
    case CommandLine::Outcome::Run:
      break;
  }
  std::string out;
  for (const std::string& word : zvn_suggest::answer(cl, zvn_suggest::default_engine::ENGINE)) {
    out += word;
    out += '\n';
  }
  return out.empty() ? STATUS_OK : print(out);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as a write error, not a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  occupy_closed_standard_streams();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    message(std::string("zvn-suggest: ") + e.what() + "\n");
    return STATUS_FAILURE;
  }
}
