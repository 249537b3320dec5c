/*
 * Serves pixel memory from two sources: requests under 1 MiB go to malloc or calloc, larger ones
 * to mapped blocks that are recycled. A large block moves between the list in use and the kept
 * store, both guarded by one mutex. The list in use also tells the two sources apart, since a
 * pointer not found there is handed to realloc or free. A per-thread counter decides whether new
 * pixels are zeroed.
 */
#include "platform/gfx/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat::gfx {

namespace {

// Rounds up to whole huge pages: 3 MiB becomes 4 MiB, and 4 MiB stays as it is.
size_t huge_pages_for(size_t bytes) {
  return (bytes + LargeBlocks::kHugePage - 1) / LargeBlocks::kHugePage * LargeBlocks::kHugePage;
}

// `size` bytes (a multiple of the huge page) starting on a huge page's boundary, asked to be
// backed by huge pages; null when the system has none.
void* map_aligned(size_t size) {
  // One extra huge page guarantees an aligned start inside the mapping. With 4 MiB wanted and a
  // mapping from 5 to 11 MiB, the block is 6 to 10, and the 1 MiB at either end is unmapped.
  const size_t span = size + LargeBlocks::kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned =
      (at + LargeBlocks::kHugePage - 1) & ~uintptr_t{LargeBlocks::kHugePage - 1};
  if (aligned > at) ::munmap(raw, aligned - at);
  if (const uintptr_t end = at + span; end > aligned + size)
    ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

}  // namespace

LargeBlocks::LargeBlocks(size_t keep_limit) : kept_(keep_limit) {}

LargeBlocks::~LargeBlocks() {
  for (const Block& b : kept_.take_all()) ::munmap(b.start, b.size);
}

void* LargeBlocks::reuse(size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Block block = kept_.take(size);
  if (!block.start) return nullptr;
  // The block's own size is recorded, since it can exceed the size asked for.
  used_.push_back(block);
  return block.start;
}

void* LargeBlocks::allocate(size_t bytes, bool zeroed) {
  if (bytes < kLargeBytes) return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  // Keeps the rounding and the extra page in map_aligned from overflowing.
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t size = huge_pages_for(bytes);
  if (void* kept = reuse(size)) {
    if (zeroed) std::memset(kept, 0, bytes);
    return kept;
  }
  // Fresh mappings are zero.
  void* block = map_aligned(size);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  used_.push_back({block, size});
  return block;
}

void* LargeBlocks::reallocate(void* block, size_t bytes) {
  if (!block) return allocate(bytes, false);
  size_t size = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Block& b : used_) {
      if (b.start == block) size = b.size;
    }
  }
  // Not in the list, so it came from malloc and stays with realloc even when it grows past 1 MiB.
  if (size == 0) return std::realloc(block, bytes);
  if (bytes <= size) return block;
  void* moved = allocate(bytes, false);
  if (!moved) return nullptr;
  // Copying the whole old block fits, as `bytes` is greater than `size` here. The mutex is not
  // held, because allocate and release lock it themselves.
  std::memcpy(moved, block, size);
  release(block);
  return moved;
}

void LargeBlocks::release(void* block) {
  if (!block) return;
  std::vector<Block> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it =
        std::find_if(used_.begin(), used_.end(), [&](const Block& b) { return b.start == block; });
    if (it == used_.end()) {
      std::free(block);
      return;
    }
    const Block b = *it;
    *it = used_.back();
    used_.pop_back();
    dropped = kept_.keep(b);
  }
  // Unmapped after the lock is dropped, so other threads need not wait for the system call.
  for (const Block& b : dropped) ::munmap(b.start, b.size);
}

bool LargeBlocks::owns(const void* block) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(used_.begin(), used_.end(), [&](const Block& b) { return b.start == block; });
}

size_t LargeBlocks::kept_bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_.bytes();
}

LargeBlocks& picture_blocks() {
  // Never destroyed: pictures kept in static storage are given back after it would have been.
  static LargeBlocks* const blocks = new LargeBlocks(size_t{64} << 20);
  return *blocks;
}

namespace {
// A count rather than a flag, so nested scopes keep zeroing off until the outermost one ends.
thread_local int t_unzeroed = 0;
}  // namespace

UnzeroedPixels::UnzeroedPixels() { ++t_unzeroed; }
UnzeroedPixels::~UnzeroedPixels() { --t_unzeroed; }

void* allocate_pixels(size_t bytes) {
  const bool zeroed = t_unzeroed == 0;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's malloc fills the first bytes with a pattern of its own: a pixel shown
  // without being written shows it.
  return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
#else
  return picture_blocks().allocate(bytes, zeroed);
#endif
}

void release_pixels(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  static_cast<void>(bytes);
  std::free(block);
#else
  // `bytes` must be the allocated count: a large block passed with a smaller one would reach free.
  if (bytes < LargeBlocks::kLargeBytes) {
    std::free(block);
  } else {
    picture_blocks().release(block);
  }
#endif
}

}  // namespace plat::gfx
