// Byte input and output of zvn-charset: whole files, file descriptors and
// the clipboard through the outside commands `pbpaste` and `pbcopy`. Every
// function reports a failure as an error text (the platform's description,
// e.g. "No such file or directory (os error 2)") instead of throwing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zvn_charset_tool {

// A growing byte buffer for results of a file's size. It lives in its own
// anonymous mapping, backed by huge pages where the system allows: touching
// tens of megabytes of fresh memory in 4 KiB pages costs more than the
// conversion itself.
class ByteBuffer {
 public:
  explicit ByteBuffer(std::size_t capacity);
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  void append(std::string_view bytes);  // throws std::bad_alloc when out of memory
  std::string_view view() const { return {data_, size_}; }

 private:
  void reserve(std::size_t capacity);
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// "<strerror text> (os error <n>)".
std::string os_error_text(int err);

// Reads the whole file into `out`.
bool read_file(const char* path, std::string& out, std::string& error);

// Reads the file piece by piece through a window of bounded size and hands
// `sink` consecutive pieces that together are the whole file, each (but the
// last) ending just after a `boundary` byte; a stretch without one grows the
// window. `sink` sees every piece even after it has stopped caring, so that a
// read error anywhere in the file is still reported. `size_hint` receives the
// file's size when it is known (0 otherwise) before the first piece.
bool read_file_pieces(const char* path, char boundary, std::size_t window,
                      std::size_t& size_hint, const std::function<void(std::string_view)>& sink,
                      std::string& error);

// Writes all bytes to `fd`, retrying short writes; false with `error` set on
// the first failure.
bool write_all(int fd, std::string_view bytes, std::string& error);

// Creates or truncates `path` (mode 0666 before the umask), writes all bytes
// and closes it, checking every step.
bool write_file(const char* path, std::string_view bytes, std::string& error);

// Runs `pbpaste` (found through PATH) with standard input from /dev/null and
// collects its standard output into `out`; its standard error is drained and
// dropped. A child that cannot be started, or that does not end with status
// 0, is a failure: its output may be missing or cut short.
bool clipboard_read(std::string& out, std::string& error);

// Runs `pbcopy` (found through PATH) with the bytes on its standard input and
// its standard output and error inherited. A child that cannot be started,
// that does not take every byte or that does not end with status 0 is a
// failure: the clipboard would not hold the output.
bool clipboard_write(std::string_view bytes, std::string& error);

}  // namespace zvn_charset_tool
