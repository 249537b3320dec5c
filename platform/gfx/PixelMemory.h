#pragma once
// Memory for large pictures: window surfaces, their compositions and the desktop's images of
// windows, several megabytes each, made and dropped whenever a window is made, sized or closed.
// Fresh memory is costly on first touch (a fault for every 4 KiB page); a large block here is
// mapped on 2 MiB boundaries and asks the system for huge pages (a fault for every 2 MiB), and a
// block given back is kept for the next large picture instead of being returned to the system,
// so a frame made again, or a window passing through several sizes, writes into memory already
// in use. Small blocks come from the ordinary allocator.
//
// Thread-safe.

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/gfx/KeptBlocks.h"

namespace plat::gfx {

class LargeBlocks {
 public:
  // Blocks of this many bytes or more are large.
  static constexpr size_t kLargeBytes = size_t{1} << 20;
  // Large blocks are mapped, aligned and kept in multiples of this.
  static constexpr size_t kHugePage = size_t{2} << 20;

  // Keeps at most `keep_limit` bytes of given-back blocks for reuse.
  explicit LargeBlocks(size_t keep_limit);
  // Returns the kept blocks to the system; blocks still in use stay mapped.
  ~LargeBlocks();
  LargeBlocks(const LargeBlocks&) = delete;
  LargeBlocks& operator=(const LargeBlocks&) = delete;

  // `bytes` of memory, all zero when `zeroed`; null when the system has none.
  void* allocate(size_t bytes, bool zeroed);
  // The block with room for `bytes`, its first bytes as they were (realloc's contract); null
  // (the block left as it was) when the system has none. A block of the ordinary allocator stays
  // one.
  void* reallocate(void* block, size_t bytes);
  // Gives a block back (from either allocator); null is ignored.
  void release(void* block);

  // Whether the block is a large one of this pool, in use.
  bool owns(const void* block) const;
  // Bytes of given-back blocks kept for reuse.
  size_t kept_bytes() const;

 private:
  using Block = KeptBlocks::Block;
  // A kept block of at least `size` bytes, and not far larger, moved to the blocks in use; null
  // when none fits.
  void* reuse(size_t size);

  mutable std::mutex mutex_;
  std::vector<Block> used_;
  KeptBlocks kept_;
};

// The process's pool for pictures and the desktop's images (it keeps up to 64 MiB).
LargeBlocks& picture_blocks();

// Zeroed memory for a picture's pixels, and its return (`bytes` as allocated). Under the address
// sanitizer both go through the ordinary allocator, which it watches.
void* allocate_pixels(size_t bytes);
void release_pixels(void* block, size_t bytes);

// While one lives on a thread, the pixels allocated there are not zeroed: a block given back by
// another picture holds that picture's pixels still. Only for a caller that writes every pixel
// before it is shown, or keeps a record of those it has not written; zeroing several megabytes
// that are then filled costs as much as the filling.
class UnzeroedPixels {
 public:
  UnzeroedPixels();
  ~UnzeroedPixels();
  UnzeroedPixels(const UnzeroedPixels&) = delete;
  UnzeroedPixels& operator=(const UnzeroedPixels&) = delete;
};

}  // namespace plat::gfx
