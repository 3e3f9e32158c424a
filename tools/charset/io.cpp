#include "io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

extern char** environ;

namespace zvn_charset_tool {

namespace {

// Closes a descriptor once; safe to call again.
void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Reads what is available on `fd` into `out`; false at end of file or on a
// read error (then `err` is set).
bool read_some(int fd, std::string& out, int& err) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    err = errno;
    return false;
  }
}

bool wait_child(pid_t pid, int& status, int& err) {
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) return true;
    if (errno != EINTR) {
      err = errno;
      return false;
    }
  }
}

std::string child_failure(const char* name, int status) {
  if (WIFEXITED(status)) return std::string(name) + " thoát với mã " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string(name) + " bị dừng bởi tín hiệu " + std::to_string(WTERMSIG(status));
  return std::string(name) + " kết thúc bất thường";
}

// Spawn settings shared by both clipboard commands: the program ignores
// SIGPIPE, and an ignored signal would be inherited, so the child gets the
// default action back.
class SpawnAttr {
 public:
  SpawnAttr() {
    ::posix_spawnattr_init(&attr_);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attr_, &set);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttr() { ::posix_spawnattr_destroy(&attr_); }
  SpawnAttr(const SpawnAttr&) = delete;
  SpawnAttr& operator=(const SpawnAttr&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&fa_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&fa_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_;
};

// Starts `name` through PATH with no arguments; returns 0 or the error number.
int spawn(const char* name, FileActions& actions, pid_t& pid) {
  SpawnAttr attr;
  char* argv[] = {const_cast<char*>(name), nullptr};
  return ::posix_spawnp(&pid, name, actions.get(), attr.get(), argv, environ);
}

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity) { reserve(capacity); }

ByteBuffer::~ByteBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

void ByteBuffer::reserve(std::size_t capacity) {
  constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;
  capacity = (std::max(capacity, HUGE_PAGE) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (capacity <= capacity_) return;
  void* p;
  if (data_ == nullptr) {
    // Huge pages need a start on a huge-page boundary: map one page more and
    // trim both ends.
    p = ::mmap(nullptr, capacity + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto raw = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = (raw + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (start > raw) ::munmap(p, start - raw);
    ::munmap(reinterpret_cast<void*>(start + capacity), raw + HUGE_PAGE - start);
    p = reinterpret_cast<void*>(start);
  } else {
    p = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
  }
  ::madvise(p, capacity, MADV_HUGEPAGE);  // a hint: without it the pages are small
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
}

void ByteBuffer::append(std::string_view bytes) {
  if (bytes.size() > capacity_ - size_) reserve(std::max(capacity_ * 2, size_ + bytes.size()));
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

namespace {

// Waits for a clipboard command. The first failure is reported: one met
// while talking to it (`earlier`, empty when none), then a failed wait, then
// the command's own failure.
bool reap(pid_t pid, const char* name, std::string earlier, std::string& error) {
  int status = 0;
  int wait_err = 0;
  const bool waited = wait_child(pid, status, wait_err);
  if (!earlier.empty()) {
    error = std::move(earlier);
    return false;
  }
  if (!waited) {
    error = os_error_text(wait_err);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = child_failure(name, status);
    return false;
  }
  return true;
}

// Opens a file for reading, retrying when a signal interrupts; -1 and the
// error text when it cannot be opened.
int open_for_reading(const char* path, std::string& error) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) error = os_error_text(errno);
  return fd;
}

}  // namespace

bool read_file(const char* path, std::string& out, std::string& error) {
  const int fd = open_for_reading(path, error);
  if (fd < 0) return false;
  out.clear();
  struct stat st {};
  // One read into a buffer of the file's size when the size is known; the
  // loop still copes with files that grow or report no size (pipes, /proc).
  std::size_t capacity = 65536;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::size_t used = 0;
  out.resize(capacity);
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    error = os_error_text(errno);
    ::close(fd);
    out.clear();
    return false;
  }
  out.resize(used);
  ::close(fd);
  return true;
}

bool read_file_pieces(const char* path, char boundary, std::size_t window,
                      std::size_t& size_hint, const std::function<void(std::string_view)>& sink,
                      std::string& error) {
  const int fd = open_for_reading(path, error);
  if (fd < 0) return false;
  struct stat st {};
  size_hint = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  std::string buf(window, '\0');
  std::size_t filled = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data() + filled, buf.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = os_error_text(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (filled < buf.size()) continue;
    // The window is full: hand on everything up to the last boundary.
    const std::string_view full(buf.data(), filled);
    const std::size_t cut = full.rfind(boundary);
    if (cut == std::string_view::npos) {
      buf.resize(buf.size() * 2);
      continue;
    }
    sink(full.substr(0, cut + 1));
    filled -= cut + 1;
    std::memmove(buf.data(), buf.data() + cut + 1, filled);
  }
  ::close(fd);
  if (filled > 0) sink(std::string_view(buf.data(), filled));
  return true;
}

bool write_all(int fd, std::string_view bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    error = os_error_text(n < 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool write_file(const char* path, std::string_view bytes, std::string& error) {
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = os_error_text(errno);
    return false;
  }
  if (!write_all(fd, bytes, error)) {
    ::close(fd);
    return false;
  }
  // Delayed write errors (full disk on some file systems, NFS) show up here.
  if (::close(fd) != 0 && errno != EINTR) {
    error = os_error_text(errno);
    return false;
  }
  return true;
}

bool clipboard_read(std::string& out, std::string& error) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    error = os_error_text(errno);
    return false;
  }
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    error = os_error_text(errno);
    close_fd(out_pipe[0]);
    close_fd(out_pipe[1]);
    return false;
  }
  pid_t pid = -1;
  int rc;
  {
    FileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), out_pipe[1], 1);
    ::posix_spawn_file_actions_adddup2(actions.get(), err_pipe[1], 2);
    rc = spawn("pbpaste", actions, pid);
  }
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  if (rc != 0) {
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    error = os_error_text(rc);
    return false;
  }

  // Both pipes are drained together: a child that fills its error pipe while
  // the program waits on the output pipe would otherwise block forever.
  out.clear();
  std::string dropped;
  int read_err = 0;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      read_err = errno;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::string& sink = i == 0 ? out : dropped;
      if (!read_some(fds[i].fd, sink, read_err)) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
      if (i == 1) dropped.clear();
      if (read_err != 0) break;
    }
    if (read_err != 0) break;
  }
  for (auto& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }

  return reap(pid, "pbpaste", read_err != 0 ? os_error_text(read_err) : std::string(), error);
}

bool clipboard_write(std::string_view bytes, std::string& error) {
  int in_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
    error = os_error_text(errno);
    return false;
  }
  pid_t pid = -1;
  int rc;
  {
    FileActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), in_pipe[0], 0);
    rc = spawn("pbcopy", actions, pid);
  }
  close_fd(in_pipe[0]);
  if (rc != 0) {
    close_fd(in_pipe[1]);
    error = os_error_text(rc);
    return false;
  }
  std::string write_error;
  const bool written = write_all(in_pipe[1], bytes, write_error);
  close_fd(in_pipe[1]);
  return reap(pid, "pbcopy", written ? std::string() : write_error, error);
}

}  // namespace zvn_charset_tool
