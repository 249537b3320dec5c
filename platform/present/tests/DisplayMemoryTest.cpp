// The display library's large blocks: one given back is handed to the next large request of about
// its size (zeroed when asked), no more than the limit is kept, and every block stays the
// ordinary allocator's, so another library may free it itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/present/DisplayMemory.h"

namespace plat::present::test {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(SpareBlocks, ALargeBlockGivenBackIsReusedZeroedWhenAsked) {
  SpareBlocks blocks(32 * kMiB);
  const size_t screen = 1920 * 1080 * 4;
  auto* first = static_cast<unsigned char*>(blocks.allocate(screen, true));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(std::all_of(first, first + screen, [](unsigned char c) { return c == 0; }));
  std::memset(first, 0xC3, screen);
  blocks.release(first);
  EXPECT_GE(blocks.kept_bytes(), screen);

  auto* again = static_cast<unsigned char*>(blocks.allocate(screen - 4096, true));
  EXPECT_EQ(again, first);
  EXPECT_EQ(blocks.kept_bytes(), 0u);
  EXPECT_TRUE(std::all_of(again, again + screen - 4096, [](unsigned char c) { return c == 0; }));
  // A block handed out stays the ordinary allocator's: another library frees it itself.
  std::free(again);

  // Small blocks and blocks far larger than asked are not kept or not handed out.
  blocks.release(blocks.allocate(1000, false));
  EXPECT_EQ(blocks.kept_bytes(), 0u);
  void* large = blocks.allocate(12 * kMiB, false);
  blocks.release(large);
  void* small = blocks.allocate(2 * kMiB, false);
  EXPECT_NE(small, large);
  blocks.release(small);
}

TEST(SpareBlocks, OfBlocksOfOneSizeTheOneGivenBackLastIsHandedOutFirst) {
  // A window closed and the next one made: the memory the last one used is the likeliest still
  // in the processor's caches.
  SpareBlocks blocks(32 * kMiB);
  const size_t screen = 1920 * 1080 * 4;
  void* older = blocks.allocate(screen, false);
  void* newer = blocks.allocate(screen, false);
  blocks.release(older);
  blocks.release(newer);
  void* first = blocks.allocate(screen, false);
  void* second = blocks.allocate(screen, false);
  EXPECT_EQ(first, newer);
  EXPECT_EQ(second, older);
  // A smaller block that fits still goes before a larger one given back later.
  void* large = blocks.allocate(screen + screen / 4, false);
  blocks.release(first);
  blocks.release(large);
  EXPECT_EQ(blocks.allocate(screen, false), first);
  blocks.release(first);
  blocks.release(second);
}

TEST(SpareBlocks, KeepsNoMoreThanItsLimitAndGrowsAsReallocDoes) {
  SpareBlocks blocks(10 * kMiB);
  void* a = blocks.allocate(4 * kMiB, false);
  void* b = blocks.allocate(4 * kMiB, false);
  void* c = blocks.allocate(4 * kMiB, false);
  blocks.release(a);
  blocks.release(b);
  blocks.release(c);
  EXPECT_LE(blocks.kept_bytes(), 10 * kMiB);
  EXPECT_GE(blocks.kept_bytes(), 8 * kMiB);
  // A block larger than the limit is not kept.
  blocks.release(blocks.allocate(11 * kMiB, false));
  EXPECT_LE(blocks.kept_bytes(), 10 * kMiB);

  auto* grown = static_cast<unsigned char*>(blocks.reallocate(nullptr, 100));
  ASSERT_NE(grown, nullptr);
  grown[99] = 5;
  grown = static_cast<unsigned char*>(blocks.reallocate(grown, 3 * kMiB));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[99], 5);
  blocks.release(grown);
  blocks.release(nullptr);
}

}  // namespace
}  // namespace plat::present::test
