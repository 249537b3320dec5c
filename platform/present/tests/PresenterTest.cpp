// What the presenter sends to the screen: only the parts of a picture that changed, converted
// to the screen's pixel format.

#include <SDL2/SDL_pixels.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/present/Presenter.h"

namespace plat::present::test {
namespace {

TEST(PresenterPictures, ChangedAreasAreTheBandsThatDiffer) {
  auto before = gfx::Bitmap::create_filled({200, 100}, 0x00FFFFFF);
  struct Case {
    const char* what;
    std::vector<Point> changed;
    std::vector<Rect> areas;
  };
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one pixel: its band, its columns", {{10, 5}}, {Rect{10, 0, 11, 32}}},
      {"the last pixel", {{199, 99}}, {Rect{199, 96, 200, 100}}},
      {"two pixels of one band: the span between", {{10, 5}, {50, 20}}, {Rect{10, 0, 51, 32}}},
      {"two bands apart", {{10, 5}, {10, 70}}, {Rect{10, 0, 11, 32}, Rect{10, 64, 11, 96}}},
      {"bands over the same columns join", {{10, 5}, {10, 40}}, {Rect{10, 0, 11, 64}}},
  };
  for (const Case& c : cases) {
    auto now = before->clone();
    for (Point p : c.changed) now->set_pixel(p.x, p.y, 0x000000FF);
    EXPECT_EQ(changed_areas(before.get(), *now), c.areas) << c.what;
  }
}

TEST(PresenterPictures, ANewOrResizedPictureIsSentWhole) {
  auto now = gfx::Bitmap::create_filled({30, 20}, 0x00FFFFFF);
  auto smaller = gfx::Bitmap::create_filled({30, 10}, 0x00FFFFFF);
  const std::vector<Rect> whole{Rect{0, 0, 30, 20}};
  EXPECT_EQ(changed_areas(nullptr, *now), whole);
  EXPECT_EQ(changed_areas(smaller.get(), *now), whole);
}

TEST(PresenterPictures, CopyConvertsToTheScreenFormatAndStaysInsideTheSurface) {
  auto picture = gfx::Bitmap::create_filled({8, 8}, 0x00336699);  // 0x00BBGGRR
  std::vector<uint32_t> screen(6 * 6, 0xDEADBEEF);
  // The area reaches past the surface: only its part inside is written.
  copy_to_screen(*picture, {Rect{2, 2, 8, 8}}, screen.data(), 6 * 4, SDL_PIXELFORMAT_ARGB8888,
                 {6, 6});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      uint32_t wanted = (x >= 2 && y >= 2) ? 0x00996633u : 0xDEADBEEFu;
      EXPECT_EQ(screen[y * 6 + x] & (x >= 2 && y >= 2 ? 0x00FFFFFFu : 0xFFFFFFFFu), wanted)
          << x << "," << y;
    }
  }
  std::vector<uint32_t> same(6 * 6, 0);
  copy_to_screen(*picture, {Rect{0, 0, 6, 6}}, same.data(), 6 * 4, SDL_PIXELFORMAT_XBGR8888,
                 {6, 6});
  EXPECT_EQ(same[0] & 0x00FFFFFF, 0x00336699u);
}

}  // namespace
}  // namespace plat::present::test
