/*
 * Produces the completions for a Run command line. With no user files they come straight from the
 * default engine; otherwise they come from a fresh engine that holds the words of the readable
 * UTF-8 files plus the default completions for the prefix, indexed by a single rebuild.
 */
#include "program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text.h"

namespace zvn_suggest {

std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  struct stat info {};
  // Reserves the file size when fstat reports a regular file, so a large file is read without the
  // string regrowing.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than treated as failure.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a directory, for one
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

std::vector<std::string> answer(const CommandLine& cl,
                                const std::function<const SuggestionEngine&()>& default_engine) {
  if (cl.user_files.empty()) return default_engine().suggest(cl.prefix, cl.limit);

  SuggestionEngine user(cl.limit);
  bool added = false;
  for (const std::string& path : cl.user_files) {
    const std::optional<std::string> content = read_file(path);
    // Unreadable and non-UTF-8 files are skipped without a word.
    if (!content || !zvn_text::is_valid_utf8(*content)) continue;
    if (user.add_words(*content)) added = true;
  }
  // Default completions join as ordinary words. The user engine has no priority words, so it ranks
  // by length and then bytes, and its fuzzy fallback finds nothing.
  for (const std::string& word : default_engine().suggest(cl.prefix, DEFAULT_ENGINE_SHARE)) {
    const std::string_view trimmed = zvn_text::trim(word);
    if (!trimmed.empty() && user.add_word(trimmed)) added = true;
  }
  // One rebuild for the files and the default completions together: nothing
  // reads the index in between.
  if (added) user.rebuild();
  return user.suggest(cl.prefix, cl.limit);
}

}  // namespace zvn_suggest
