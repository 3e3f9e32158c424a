#include "shared.h"

#include <memory>
#include <new>
#include <utility>

#include "text.h"

namespace zvn_ffi {

// ---- Dictionary handle -----------------------------------------------------------

DictionaryHandle DictionaryHandle::shared_dictionary() {
  // Built once under the thread-safe static initialisation and never freed,
  // not even at exit, when hosts may still hold sessions. `DICTIONARY` is
  // itself a handle, which keeps the default from being changed in place.
  static const DictionaryHandle* const DICTIONARY =
      new DictionaryHandle(new Node{WordListDictionary::defaults()});
  return *DICTIONARY;
}

DictionaryHandle::DictionaryHandle(const DictionaryHandle& other) noexcept : node_(other.node_) {
  // A new handle is made from an existing one, which keeps the node alive.
  node_->handles.fetch_add(1, std::memory_order_relaxed);
}

DictionaryHandle& DictionaryHandle::operator=(const DictionaryHandle& other) noexcept {
  if (node_ != other.node_) {
    other.node_->handles.fetch_add(1, std::memory_order_relaxed);
    release();
    node_ = other.node_;
  }
  return *this;
}

DictionaryHandle::~DictionaryHandle() { release(); }

void DictionaryHandle::release() noexcept {
  // The last holder's reads must be done before the node goes away.
  if (node_->handles.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
}

bool DictionaryHandle::is_shared() const noexcept {
  // Acquire pairs with the release of the other holders, so that their reads
  // are finished before this holder changes the words in place.
  return node_->handles.load(std::memory_order_acquire) != 1;
}

WordListDictionary& DictionaryHandle::make_own() {
  if (is_shared()) {
    auto copy = std::make_unique<Node>();
    copy->words = node_->words;
    release();
    node_ = copy.release();
  }
  return node_->words;
}

// ---- The shared record ------------------------------------------------------------

Shared::Shared(Config config)
    : config(std::move(config)), dictionary(DictionaryHandle::shared_dictionary()) {}

SharedHandle::SharedHandle(Shared* adopted) noexcept : shared_(adopted) { ++shared_->holders_; }

SharedHandle::SharedHandle(const SharedHandle& other) noexcept : shared_(other.shared_) { ++shared_->holders_; }

SharedHandle::~SharedHandle() {
  if (--shared_->holders_ == 0) delete shared_;
}

ReadBorrow::ReadBorrow(Shared& shared) : shared_(shared) {
  if (shared_.borrow_ < 0) throw zvn_text::InternalFault("shared record already borrowed for writing");
  ++shared_.borrow_;
}

WriteBorrow::WriteBorrow(Shared& shared) : shared_(shared) {
  if (shared_.borrow_ != 0) throw zvn_text::InternalFault("shared record already borrowed");
  shared_.borrow_ = -1;
}

// ---- Fault injection --------------------------------------------------------------------

namespace {

thread_local InjectedFault next_fault = InjectedFault::None;

void raise_injected_fault() {
  const InjectedFault fault = std::exchange(next_fault, InjectedFault::None);
  if (fault == InjectedFault::Internal) throw zvn_text::InternalFault("injected fault");
  if (fault == InjectedFault::OutOfMemory) throw std::bad_alloc();
}

}  // namespace

void inject_fault_at_next_port_call(InjectedFault fault) noexcept { next_fault = fault; }

// ---- Ports ---------------------------------------------------------------------------

Config SharedPorts::load() const {
  raise_injected_fault();
  return ReadBorrow(*shared_.get())->config;
}

void SharedPorts::save(const Config& config) const {
  raise_injected_fault();
  Config copy = config;
  WriteBorrow shared(*shared_.get());
  shared->config = std::move(copy);
  ++shared->config_version;
}

std::optional<std::string> SharedPorts::current_app() const {
  raise_injected_fault();
  return ReadBorrow(*shared_.get())->current_app;
}

std::optional<std::string> SharedPorts::before_cursor(std::size_t max_chars) const {
  std::string text;
  if (!before_cursor_into(max_chars, text)) return std::nullopt;
  return text;
}

bool SharedPorts::before_cursor_into(std::size_t max_chars, std::string& out) const {
  raise_injected_fault();
  ReadBorrow shared(*shared_.get());
  if (!shared->surrounding) return false;
  const std::string& text = *shared->surrounding;
  // Stored texts are already well-formed; a shorter one is given whole.
  out.assign(text, zvn_text::start_of_last_chars(text, max_chars).value_or(0));
  return true;
}

std::uint64_t SharedPorts::texts_given() const {
  raise_injected_fault();
  return ReadBorrow(*shared_.get())->texts_given;
}

bool SharedPorts::is_english(std::string_view word) const {
  raise_injected_fault();
  return ReadBorrow(*shared_.get())->dictionary.get().is_english(word);
}

bool SharedPorts::is_vietnamese(std::string_view word) const {
  raise_injected_fault();
  return ReadBorrow(*shared_.get())->dictionary.get().is_vietnamese(word);
}

zvn_engine::ports::Ports make_ports(const SharedHandle& shared) {
  zvn_engine::ports::Ports ports;
  ports.config_store = std::make_unique<SharedPorts>(shared);
  ports.app = std::make_unique<SharedPorts>(shared);
  ports.surrounding = std::make_unique<SharedPorts>(shared);
  ports.dictionary = std::make_unique<SharedPorts>(shared);
  return ports;
}

}  // namespace zvn_ffi
