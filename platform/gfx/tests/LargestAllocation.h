#pragma once
// The largest single allocation the process makes while a watch is open, seen through the address
// sanitizer's allocation hooks. Without the sanitizer nothing is seen (`available()` is false).

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; the compiler's headers do not all declare it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace plat::gfx::testing {

class LargestAllocation {
 public:
  LargestAllocation() {
    largest().store(0);
    watching().store(true);
    install();
  }
  ~LargestAllocation() { watching().store(false); }
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;

  static bool available() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
  }
  size_t bytes() const { return largest().load(); }

 private:
  static std::atomic<size_t>& largest() {
    static std::atomic<size_t> value{0};
    return value;
  }
  static std::atomic<bool>& watching() {
    static std::atomic<bool> value{false};
    return value;
  }
  static void on_allocate(const volatile void*, size_t size) {
    if (!watching().load(std::memory_order_relaxed)) return;
    size_t seen = largest().load(std::memory_order_relaxed);
    while (size > seen && !largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void on_free(const volatile void*) {}
  static void install() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps a few hooks and never removes one: install this one once.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_allocate, on_free);
    (void)installed;
#endif
  }
};

}  // namespace plat::gfx::testing
