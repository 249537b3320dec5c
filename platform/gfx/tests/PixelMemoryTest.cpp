// Large pictures' memory: a block given back is reused for the next one of about its size, comes
// zeroed when asked although it was written, keeps its contents when it grows, and no more than
// the limit is kept; small blocks and blocks of the ordinary allocator are its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/PixelMemory.h"

namespace plat::gfx {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

bool all_zero(const void* block, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(block);
  return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

TEST(LargeBlocks, AGivenBackBlockIsReusedZeroedOnHugePageBoundaries) {
  LargeBlocks blocks(64 * kMiB);
  const size_t screen = 1920 * 1080 * 4;
  void* first = blocks.allocate(screen, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % LargeBlocks::kHugePage, 0u);
  EXPECT_TRUE(blocks.owns(first));
  EXPECT_TRUE(all_zero(first, screen));
  std::memset(first, 0xAB, screen);
  blocks.release(first);
  EXPECT_FALSE(blocks.owns(first));
  EXPECT_EQ(blocks.kept_bytes(), 8 * kMiB);

  // A picture a few rows smaller takes the same memory, zeroed.
  void* again = blocks.allocate(screen - 1920 * 4 * 5, true);
  EXPECT_EQ(again, first);
  EXPECT_EQ(blocks.kept_bytes(), 0u);
  EXPECT_TRUE(all_zero(again, screen - 1920 * 4 * 5));
  blocks.release(again);

  // Unless asked, its pixels are left as they are: the caller writes them all.
  std::memset(first = blocks.allocate(screen, false), 0x5A, 16);
  blocks.release(first);
  auto* kept = static_cast<unsigned char*>(blocks.allocate(screen, false));
  EXPECT_EQ(kept[3], 0x5A);
  blocks.release(kept);
}

TEST(LargeBlocks, AKeptBlockMuchLargerThanAskedIsNotHandedOut) {
  LargeBlocks blocks(64 * kMiB);
  void* large = blocks.allocate(16 * kMiB, false);
  blocks.release(large);
  void* small = blocks.allocate(2 * kMiB, true);
  EXPECT_NE(small, large);
  EXPECT_EQ(blocks.kept_bytes(), 16 * kMiB);
  blocks.release(small);
}

TEST(LargeBlocks, KeepsNoMoreThanItsLimitDroppingTheOldestFirst) {
  LargeBlocks blocks(8 * kMiB);
  void* a = blocks.allocate(4 * kMiB, false);
  void* b = blocks.allocate(4 * kMiB, false);
  void* c = blocks.allocate(4 * kMiB, false);
  blocks.release(a);
  blocks.release(b);
  blocks.release(c);
  EXPECT_EQ(blocks.kept_bytes(), 8 * kMiB);
  // The two most recent are kept; the first went back to the system.
  void* x = blocks.allocate(4 * kMiB, false);
  void* y = blocks.allocate(4 * kMiB, false);
  EXPECT_TRUE((x == b && y == c) || (x == c && y == b));
  // A block larger than the whole limit is not kept at all.
  blocks.release(blocks.allocate(12 * kMiB, false));
  EXPECT_EQ(blocks.kept_bytes(), 0u);
  blocks.release(x);
  blocks.release(y);
}

TEST(LargeBlocks, ReallocatingKeepsTheContentsAndEachAllocatorsBlocksStayItsOwn) {
  LargeBlocks blocks(64 * kMiB);
  // Small blocks come from the ordinary allocator, and grow into large ones there.
  auto* small = static_cast<unsigned char*>(blocks.allocate(1000, true));
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(blocks.owns(small));
  EXPECT_TRUE(all_zero(small, 1000));
  small[999] = 7;
  small = static_cast<unsigned char*>(blocks.reallocate(small, 3 * kMiB));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small[999], 7);
  EXPECT_FALSE(blocks.owns(small));
  blocks.release(small);

  // A large block keeps its bytes when it grows, and stays where it is when it shrinks.
  auto* large = static_cast<unsigned char*>(blocks.allocate(3 * kMiB, false));
  std::memset(large, 9, 3 * kMiB);
  EXPECT_EQ(blocks.reallocate(large, kMiB), large);
  auto* grown = static_cast<unsigned char*>(blocks.reallocate(large, 9 * kMiB));
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(blocks.owns(grown));
  EXPECT_FALSE(blocks.owns(large));
  EXPECT_EQ(grown[0], 9);
  EXPECT_EQ(grown[3 * kMiB - 1], 9);
  blocks.release(grown);

  // A block of the ordinary allocator given back here is freed there; null is ignored.
  blocks.release(std::malloc(64));
  blocks.release(nullptr);
  void* made = blocks.reallocate(nullptr, 2 * kMiB);
  EXPECT_TRUE(blocks.owns(made));
  blocks.release(made);
}

TEST(LargeBlocks, APictureMadeWhereAnotherWasDroppedStartsBlack) {
  const Size screen{1920, 1080};
  auto white = Bitmap::create_filled(screen, rgb(255, 255, 255));
  white.reset();
  auto fresh = Bitmap::create(screen);
  EXPECT_EQ(fresh->pixel(0, 0), rgb(0, 0, 0));
  EXPECT_EQ(fresh->pixel(1919, 1079), rgb(0, 0, 0));
  EXPECT_EQ(fresh->pixel(960, 540), rgb(0, 0, 0));
  // Grown in place within its room, the new pixels too.
  auto grown = Bitmap::create({10, 10});
  white = Bitmap::create_filled({1900, 1000}, rgb(255, 255, 255));
  white.reset();
  grown->resize_unfilled({1900, 1000});
  EXPECT_EQ(grown->pixel(1899, 999), rgb(0, 0, 0));
  // A picture whose every pixel is written takes its memory as it is; the next one made after
  // it still starts black.
  auto written = Bitmap::create({});
  written->reshape(screen);
  std::fill_n(written->data(), written->size_in_bytes() / 4, 0x00FFFFFFu);
  written.reset();
  auto after_reshape = Bitmap::create(screen);
  EXPECT_EQ(after_reshape->pixel(0, 0), rgb(0, 0, 0));
  EXPECT_EQ(after_reshape->pixel(1919, 1079), rgb(0, 0, 0));
  after_reshape.reset();
  Bitmap::create_filled(screen, rgb(255, 255, 255)).reset();
  EXPECT_EQ(Bitmap::create(screen)->pixel(0, 0), rgb(0, 0, 0));
}

}  // namespace
}  // namespace plat::gfx
