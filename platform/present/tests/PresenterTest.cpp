// What the presenter sends to the screen: only the parts of a picture that changed, converted
// to the screen's pixel format.

#include <SDL2/SDL_pixels.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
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

namespace plat::present::test {
namespace {

TEST(PresenterCursors, TheMaskMakesTheScreenShowThroughAndAlphaIsKept) {
  gfx::Icon cursor;
  auto image = gfx::Bitmap::create_filled({2, 1}, rgb(0x10, 0x20, 0x30));
  auto mask = gfx::Bitmap::create_filled({2, 1}, 0x00000000);
  mask->set_pixel(1, 0, 0x00FFFFFF);
  cursor.image = image;
  cursor.mask = mask;
  EXPECT_EQ(cursor_pixels(cursor), (std::vector<uint32_t>{0xFF102030u, 0u}));

  auto blended = gfx::Bitmap::create_filled({1, 1}, rgb(0x10, 0x20, 0x30));
  blended->scanline(0)[0] |= 0x80000000u;
  blended->set_has_alpha(true);
  cursor.image = blended;
  cursor.mask = nullptr;
  EXPECT_EQ(cursor_pixels(cursor), (std::vector<uint32_t>{0x80102030u}));
}

TEST(PresenterCursors, TheProgramsOwnCursorFilesBecomeDesktopCursors) {
  const char* data = std::getenv("KORVATH_TESTDATA_DIR");
  ASSERT_NE(data, nullptr);
  std::filesystem::path folder = std::filesystem::path(data).parent_path() / "resources/cursors";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::vector<uint8_t> bytes = gfx::read_file_bytes(entry.path().string());
    std::vector<gfx::Icon> images = gfx::decode_icons(bytes);
    ASSERT_FALSE(images.empty()) << entry.path();
    const gfx::Icon& cursor = images.front();
    std::vector<uint32_t> pixels = cursor_pixels(cursor);
    Size size = cursor.size();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.cx * size.cy)) << entry.path();
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 == 0; }))
        << entry.path() << ": nothing shows the screen through";
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; }))
        << entry.path() << ": nothing is drawn";
    EXPECT_TRUE(Rect({0, 0, size.cx, size.cy}).contains(cursor.hotspot)) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace plat::present::test
