#pragma once
// Large blocks given back and kept for the next request of about their size, oldest first, up
// to a limit of bytes. The list holds the blocks only: who made them frees them (the pictures'
// pool unmaps its own, the display library's are the C library's). Not thread-safe: its owner
// locks around it.

#include <cstddef>
#include <utility>
#include <vector>

namespace plat::gfx {

class KeptBlocks {
 public:
  struct Block {
    void* start = nullptr;
    size_t size = 0;
  };

  explicit KeptBlocks(size_t limit) : limit_(limit) {}

  // The smallest kept block that holds `size` bytes without wasting more than half of them
  // again, taken off the list; none when no block fits. Of blocks of that size, the one kept
  // last: its memory is the likeliest to be still in the processor's caches.
  Block take(size_t size) {
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->size < size || it->size - size > size / 2) continue;
      if (best == kept_.end() || it->size <= best->size) best = it;
    }
    if (best == kept_.end()) return {};
    const Block block = *best;
    kept_.erase(best);
    bytes_ -= block.size;
    return block;
  }

  // Keeps the block; the oldest kept blocks that no longer fit under the limit (the block
  // itself when it alone is larger) are handed back, for the caller to free.
  std::vector<Block> keep(Block block) {
    kept_.push_back(block);
    bytes_ += block.size;
    std::vector<Block> dropped;
    while (bytes_ > limit_ && !kept_.empty()) {
      dropped.push_back(kept_.front());
      bytes_ -= kept_.front().size;
      kept_.erase(kept_.begin());
    }
    return dropped;
  }

  // Every kept block, taken off the list.
  std::vector<Block> take_all() {
    bytes_ = 0;
    return std::exchange(kept_, {});
  }

  size_t bytes() const { return bytes_; }
  size_t limit() const { return limit_; }

 private:
  const size_t limit_;
  std::vector<Block> kept_;  // oldest first
  size_t bytes_ = 0;
};

}  // namespace plat::gfx
