#pragma once
// The display library's memory. A desktop window's image of the screen (several megabytes for a
// frame) is made again whenever a window is made or sized, and fresh memory is costly on first
// touch; large blocks the library gives back are kept here and handed to its next large request
// instead. They stay the ordinary allocator's blocks throughout, so a block the library passes
// on to the display's own library, which frees it itself, is freed as any other; and a large
// block asks the system for huge pages where it spans them.
//
// Thread-safe.

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/gfx/KeptBlocks.h"

namespace plat::present {

class SpareBlocks {
 public:
  // Blocks of this many bytes or more are kept for reuse.
  static constexpr size_t kLargeBytes = size_t{1} << 20;

  // Keeps at most `keep_limit` bytes of given-back blocks.
  explicit SpareBlocks(size_t keep_limit);
  ~SpareBlocks();
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;

  // As malloc, calloc (zeroed), realloc and free, reusing kept blocks for large requests.
  void* allocate(size_t bytes, bool zeroed);
  void* reallocate(void* block, size_t bytes);
  void release(void* block);

  size_t kept_bytes() const;

 private:
  mutable std::mutex mutex_;
  gfx::KeptBlocks kept_;  // sizes are the blocks' usable bytes
};

// Routes the display library's allocations through the process's spare blocks; once, before the
// library's first use. Under the address sanitizer the library keeps the allocator it watches.
void route_display_memory();

}  // namespace plat::present
