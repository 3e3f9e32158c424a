// A replaced global operator new that counts allocations and live heap
// bytes, for benchmarks that report what the code under test allocates
// (a shared library's allocations included). Include it in exactly one
// source file of a program.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace zvn_test_support {
inline std::atomic<std::size_t> g_allocations{0};
inline std::atomic<std::ptrdiff_t> g_live_bytes{0};
}  // namespace zvn_test_support

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  zvn_test_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  zvn_test_support::g_live_bytes.fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(p)),
                                           std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// Kept out of line so the compiler does not pair the free with a new-expression.
[[gnu::noinline]] static void zvn_counted_release(void* p) noexcept {
  if (!p) return;
  zvn_test_support::g_live_bytes.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(p)),
                                           std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p) noexcept { zvn_counted_release(p); }
void operator delete[](void* p) noexcept { zvn_counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { zvn_counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { zvn_counted_release(p); }
