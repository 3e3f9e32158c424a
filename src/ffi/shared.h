// The per-session record behind the engine's four ports, the port objects
// over it, and the counted handle on a word-list dictionary that sessions
// share until one of them changes its words.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports.h"
#include "testing.h"

namespace zvn_ffi {

using zvn_engine::ports::Config;
using zvn_engine::testing::WordListDictionary;

// ---- Dictionary handle -----------------------------------------------------------

// A handle on a word-list dictionary whose handle count is atomic, so that
// sessions on different threads share the default dictionary safely. Changes
// go through make_own, which copies the dictionary first unless this handle
// is the only one.
class DictionaryHandle {
 public:
  // A handle on the process-wide default dictionary, built on first use. The
  // default keeps one handle on itself, so it is never changed in place.
  static DictionaryHandle shared_dictionary();

  DictionaryHandle(const DictionaryHandle& other) noexcept;
  DictionaryHandle& operator=(const DictionaryHandle& other) noexcept;
  ~DictionaryHandle();

  const WordListDictionary& get() const noexcept { return node_->words; }
  // The dictionary for changing, copied first when another handle shares it.
  WordListDictionary& make_own();
  // Whether another handle designates the same dictionary.
  bool is_shared() const noexcept;
  bool same_as(const DictionaryHandle& other) const noexcept { return node_ == other.node_; }

 private:
  struct Node {
    WordListDictionary words;
    std::atomic<std::size_t> handles{1};
  };
  explicit DictionaryHandle(Node* adopted) noexcept : node_(adopted) {}
  void release() noexcept;

  Node* node_;
};

// ---- The shared record ------------------------------------------------------------

// What the host has pushed into one session, read by the engine through the
// ports. Single-threaded: the holder count and the borrow flag are plain
// counters.
struct Shared {
  Config config;
  std::optional<std::string> current_app;
  std::optional<std::string> surrounding;
  std::uint64_t texts_given = 0;  // how many times the host gave `surrounding`
  DictionaryHandle dictionary;
  std::uint64_t config_version = 0;

  explicit Shared(Config config);

 private:
  friend class SharedHandle;
  friend class ReadBorrow;
  friend class WriteBorrow;
  std::uint32_t holders_ = 0;
  // > 0: that many readers; -1: one writer.
  std::int32_t borrow_ = 0;
};

// One holder of a Shared record; the record goes with its last holder.
class SharedHandle {
 public:
  explicit SharedHandle(Shared* adopted) noexcept;
  SharedHandle(const SharedHandle& other) noexcept;
  SharedHandle& operator=(const SharedHandle&) = delete;
  ~SharedHandle();

  Shared* get() const noexcept { return shared_; }
  std::uint32_t holders() const noexcept { return shared_->holders_; }

 private:
  Shared* shared_;
};

// Borrows of a Shared record, held only while a field is copied or replaced.
// A borrow that conflicts with one already held is an internal fault.
class ReadBorrow {
 public:
  explicit ReadBorrow(Shared& shared);
  ~ReadBorrow() { --shared_.borrow_; }
  ReadBorrow(const ReadBorrow&) = delete;
  ReadBorrow& operator=(const ReadBorrow&) = delete;
  const Shared* operator->() const noexcept { return &shared_; }

 private:
  Shared& shared_;
};

class WriteBorrow {
 public:
  explicit WriteBorrow(Shared& shared);
  ~WriteBorrow() { shared_.borrow_ = 0; }
  WriteBorrow(const WriteBorrow&) = delete;
  WriteBorrow& operator=(const WriteBorrow&) = delete;
  Shared* operator->() const noexcept { return &shared_; }

 private:
  Shared& shared_;
};

// ---- Ports ---------------------------------------------------------------------------

// The engine's four ports over one Shared record. Each object is created for
// one interface and used only through it.
class SharedPorts final : public zvn_engine::ports::ConfigStore,
                          public zvn_engine::ports::AppContext,
                          public zvn_engine::ports::SurroundingText,
                          public zvn_engine::ports::Dictionary {
 public:
  explicit SharedPorts(const SharedHandle& shared) noexcept : shared_(shared) {}

  Config load() const override;
  void save(const Config& config) const override;
  std::optional<std::string> current_app() const override;
  std::optional<std::string> before_cursor(std::size_t max_chars) const override;
  bool before_cursor_into(std::size_t max_chars, std::string& out) const override;
  std::uint64_t texts_given() const override;
  bool is_english(std::string_view word) const override;
  bool is_vietnamese(std::string_view word) const override;

 private:
  SharedHandle shared_;
};

// Four ports over the record, in the engine's order.
zvn_engine::ports::Ports make_ports(const SharedHandle& shared);

// ---- Fault injection --------------------------------------------------------------------

// For tests on this side of the C boundary: the next port call on this
// thread throws, so that the recovery of the exports can be shown. Not
// exported from the shared library.
enum class InjectedFault : std::uint8_t { None, Internal, OutOfMemory };
void inject_fault_at_next_port_call(InjectedFault fault) noexcept;

}  // namespace zvn_ffi
