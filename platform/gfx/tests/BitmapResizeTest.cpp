// A bitmap given another size in place keeps the part both sizes share and fills the rest,
// whether its storage is reused or grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gfx/Bitmap.h"

namespace plat::gfx {
namespace {

// A bitmap whose every pixel tells where it is.
std::shared_ptr<Bitmap> numbered_bitmap(Size size) {
  auto bm = Bitmap::create(size);
  for (int32_t y = 0; y < size.cy; ++y) {
    for (int32_t x = 0; x < size.cx; ++x) bm->set_pixel(x, y, rgb(x, y, 7));
  }
  return bm;
}

// What a resize must give: a new bitmap of the fill, the shared part copied in.
std::shared_ptr<Bitmap> expected_resize(const Bitmap& from, Size size, Color fill) {
  auto out = Bitmap::create_filled(size, fill);
  for (int32_t y = 0; y < std::min(from.height(), out->height()); ++y) {
    for (int32_t x = 0; x < std::min(from.width(), out->width()); ++x) {
      out->set_pixel(x, y, from.pixel(x, y));
    }
  }
  return out;
}

TEST(BitmapResize, KeepsTheSharedPartAndFillsTheRestAtEverySize) {
  const Color fill = rgb(200, 100, 50);
  const Size start{40, 30};
  // Each size is reached from the one before, as a window passes through sizes.
  const Size steps[] = {{30, 30}, {30, 20}, {45, 20}, {45, 35}, {20, 50}, {60, 10},
                        {1, 1},   {40, 30}, {0, 5},   {12, 9},  {80, 60}, {79, 61}};
  // Storage just the size of the start, growing on the way; and storage with room for all.
  for (bool room : {false, true}) {
    auto bm = room ? numbered_bitmap({80, 61}) : numbered_bitmap(start);
    bm->reshape(start);
    for (int32_t y = 0; y < start.cy; ++y) {
      for (int32_t x = 0; x < start.cx; ++x) bm->set_pixel(x, y, rgb(x, y, 7));
    }
    for (const Size& size : steps) {
      auto before = bm->clone();
      const uint32_t* storage = bm->data();
      const bool fits = static_cast<size_t>(size.cx) * size.cy <= bm->capacity();
      bm->resize(size, fill);
      const std::string what = std::to_string(before->width()) + "x" +
                               std::to_string(before->height()) + " to " + std::to_string(size.cx) +
                               "x" + std::to_string(size.cy) + (room ? " within room" : "");
      ASSERT_TRUE(bm->same_pixels(*expected_resize(*before, size, fill))) << what;
      if (fits && bm->size().cx > 0) {
        EXPECT_EQ(bm->data(), storage) << what << ": moved";
      }
      // Fresh pixels for the next step, so that stale ones cannot pass for kept ones.
      for (int32_t y = 0; y < bm->height(); ++y) {
        for (int32_t x = 0; x < bm->width(); ++x) bm->set_pixel(x, y, rgb(x, y, 9));
      }
    }
  }
}

TEST(BitmapResize, OnlyTheRectanglesAskedForAreKept) {
  // Two spans a row (the strips beside a child window), far down the rows so that each row
  // moves further than the spans are apart; in place and into new storage.
  const std::vector<Rect> keep{{0, 0, 3, 60}, {37, 5, 40, 60}, {5, 58, 30, 60}};
  struct Case {
    const char* what;
    Size from, to;
  };
  for (const Case& c :
       {Case{"narrower in place", {40, 60}, {38, 60}}, Case{"wider in place", {40, 60}, {44, 50}},
        Case{"wider into new storage", {40, 60}, {90, 70}}}) {
    auto bm = numbered_bitmap({90, 70});
    bm->reshape(c.from);
    for (int32_t y = 0; y < c.from.cy; ++y) {
      for (int32_t x = 0; x < c.from.cx; ++x) bm->set_pixel(x, y, rgb(x, y, 7));
    }
    if (std::string(c.what) == "wider into new storage") bm = numbered_bitmap(c.from);
    bm->resize_keeping(c.to, keep);
    ASSERT_EQ(bm->size(), c.to) << c.what;
    for (const Rect& r : keep) {
      for (int32_t y = r.top; y < std::min(r.bottom, c.to.cy); ++y) {
        for (int32_t x = r.left; x < std::min(r.right, c.to.cx); ++x) {
          ASSERT_EQ(bm->pixel(x, y), rgb(x, y, 7)) << c.what << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(BitmapResize, GrowingStorageKeepsTheRoomAskedFor) {
  auto bm = Bitmap::create_filled({10, 10}, 0);
  bm->resize({20, 10}, rgb(1, 2, 3), 400);
  EXPECT_GE(bm->capacity(), 400u);
  const uint32_t* storage = bm->data();
  bm->resize({20, 20}, rgb(1, 2, 3));
  EXPECT_EQ(bm->data(), storage);
  bm->reshape({5, 80});
  EXPECT_EQ(bm->data(), storage);
  EXPECT_EQ(bm->size(), (Size{5, 80}));
  // Monochrome storage keeps to black and white.
  auto mono = Bitmap::create({4, 4}, BitmapFormat::Monochrome);
  mono->resize({6, 6}, rgb(250, 250, 250));
  EXPECT_EQ(mono->pixel(5, 5), 0xFFFFFFu);
  EXPECT_EQ(mono->pixel(0, 0), 0u);
}

}  // namespace
}  // namespace plat::gfx
