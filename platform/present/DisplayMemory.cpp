#include "platform/present/DisplayMemory.h"

#include <SDL2/SDL.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat::present {

namespace {

// The whole 2 MiB pages inside a fresh large block are asked to be huge pages: a fault for each
// instead of one for every 4 KiB.
void ask_huge_pages(void* block, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (start + bytes) & ~(kHuge - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

SpareBlocks::SpareBlocks(size_t keep_limit) : kept_(keep_limit) {}

SpareBlocks::~SpareBlocks() {
  for (const gfx::KeptBlocks::Block& b : kept_.take_all()) std::free(b.start);
}

void* SpareBlocks::allocate(size_t bytes, bool zeroed) {
  if (bytes >= kLargeBytes) {
    void* reused = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reused = kept_.take(bytes).start;
    }
    if (reused) {
      if (zeroed) std::memset(reused, 0, bytes);
      return reused;
    }
  }
  void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  if (block && bytes >= kLargeBytes) ask_huge_pages(block, bytes);
  return block;
}

void* SpareBlocks::reallocate(void* block, size_t bytes) {
  if (!block) return allocate(bytes, false);
  return std::realloc(block, bytes);
}

void SpareBlocks::release(void* block) {
  if (!block) return;
  const size_t size = ::malloc_usable_size(block);
  if (size < kLargeBytes || size > kept_.limit()) {
    std::free(block);
    return;
  }
  std::vector<gfx::KeptBlocks::Block> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped = kept_.keep({block, size});
  }
  for (const gfx::KeptBlocks::Block& b : dropped) std::free(b.start);
}

size_t SpareBlocks::kept_bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_.bytes();
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

SpareBlocks& display_blocks() {
  // Never destroyed: the library may give blocks back while the process ends.
  static SpareBlocks* const blocks = new SpareBlocks(size_t{32} << 20);
  return *blocks;
}

void* display_malloc(size_t size) { return display_blocks().allocate(size, false); }
void* display_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return display_blocks().allocate(count * size, true);
}
void* display_realloc(void* block, size_t size) { return display_blocks().reallocate(block, size); }
void display_free(void* block) { display_blocks().release(block); }

}  // namespace

#endif

void route_display_memory() {
#if !defined(__SANITIZE_ADDRESS__)
  // The library allocates through the C library's allocator until then, the same one these
  // functions use, so a block it allocated before is given back where it came from.
  static const bool routed = SDL_SetMemoryFunctions(&display_malloc, &display_calloc,
                                                    &display_realloc, &display_free) == 0;
  static_cast<void>(routed);
#endif
}

}  // namespace plat::present
