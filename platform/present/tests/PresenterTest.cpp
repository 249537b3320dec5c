// What the presenter sends to the screen: only the parts of a picture that changed, converted
// to the screen's pixel format.

#include <SDL2/SDL_pixels.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/present/Presenter.h"

namespace plat::present::test {
namespace {

// A screen of 32-bit pixels in the picture's own order, holding a picture as presented.
struct Screen {
  // Rows follow each other without padding: pixel (x, y) is at y * size.cx + x, and a row takes
  // size.cx * 4 bytes.
  Size size;
  std::vector<uint32_t> pixels;
  explicit Screen(const gfx::Bitmap& shown)
      : size(shown.size()), pixels(shown.data(), shown.data() + shown.width() * shown.height()) {}
  Screen(Size s, uint32_t value) : size(s), pixels(static_cast<size_t>(s.cx * s.cy), value) {}
  // Returns the areas written, in the screen's coordinates; origin is the picture's point shown at
  // the screen's top left.
  std::vector<Rect> update(const gfx::Bitmap& picture, uint32_t format = SDL_PIXELFORMAT_XBGR8888,
                           Point origin = {}, bool everything = false) {
    return update_screen(picture, origin, pixels.data(), size.cx * 4, format, size, everything);
  }
};

TEST(PresenterPictures, OnlyTheBandsThatDifferAreWrittenToTheScreen) {
  // The expected areas come in bands of 32 rows, so a height of 100 gives three full bands and a
  // last one of 4 rows, 96 to 100.
  auto before = gfx::Bitmap::create_filled({200, 100}, 0x00FFFFFF);
  struct Case {
    const char* what;
    std::vector<Point> changed;
    std::vector<Rect> areas;
  };
  // A band is written from its first changed column to its last: x = 10 and x = 50 in rows 0 to 32
  // give columns 10 to 51. Neighbouring bands join when their columns agree, as with y = 5 and y =
  // 40; with y = 5 and y = 70 the unchanged band between keeps them apart.
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one pixel: its band, its columns", {{10, 5}}, {Rect{10, 0, 11, 32}}},
      {"the last pixel", {{199, 99}}, {Rect{199, 96, 200, 100}}},
      {"two pixels of one band: the span between", {{10, 5}, {50, 20}}, {Rect{10, 0, 51, 32}}},
      {"two bands apart", {{10, 5}, {10, 70}}, {Rect{10, 0, 11, 32}, Rect{10, 64, 11, 96}}},
      {"bands over the same columns join", {{10, 5}, {10, 40}}, {Rect{10, 0, 11, 64}}},
  };
  for (const Case& c : cases) {
    Screen screen(*before);
    auto now = before->clone();
    for (Point p : c.changed) now->set_pixel(p.x, p.y, 0x000000FF);
    EXPECT_EQ(screen.update(*now), c.areas) << c.what;
    EXPECT_EQ(screen.pixels, Screen(*now).pixels) << c.what;
    // The screen's own pixels are what the picture is compared with, so a second update finds
    // nothing to write.
    EXPECT_TRUE(screen.update(*now).empty()) << c.what << ": the screen holds it now";
  }
}

TEST(PresenterPictures, LostOrNewPixelsAreWrittenWholeAndNothingOutsideTheScreen) {
  auto picture = gfx::Bitmap::create_filled({30, 20}, 0x00FFFFFF);
  // The screen already equals the picture, so only the everything argument can cause a write here.
  Screen same(*picture);
  EXPECT_EQ(same.update(*picture, SDL_PIXELFORMAT_XBGR8888, {}, true),
            (std::vector<Rect>{Rect{0, 0, 30, 20}}));
  // A screen smaller than the picture, showing its part from (5, 4) on: what lies outside
  // either is left out.
  Screen part(Size{20, 10}, 0xDEADBEEF);
  // The last picture pixel the screen can show: 5 + 19 = 24 across and 4 + 9 = 13 down, landing on
  // the screen's (19, 9).
  picture->set_pixel(24, 13, 0x00010203);
  EXPECT_EQ(part.update(*picture, SDL_PIXELFORMAT_XBGR8888, {5, 4}),
            (std::vector<Rect>{Rect{0, 0, 20, 10}}));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(part.pixels[y * 20 + x], picture->scanline(y + 4)[x + 5]) << x << "," << y;
    }
  }
  // A picture smaller than the screen leaves the rest of the screen as it was.
  Screen larger(Size{40, 30}, 0xDEADBEEF);
  EXPECT_EQ(larger.update(*picture), (std::vector<Rect>{Rect{0, 0, 30, 20}}));
  // Pixel (35, 25) lies beyond the picture's 30 x 20 both ways.
  EXPECT_EQ(larger.pixels[25 * 40 + 35], 0xDEADBEEFu);
}

TEST(PresenterPictures, TheScreenGetsItsOwnFormatAndIsComparedInIt) {
  auto picture = gfx::Bitmap::create_filled({8, 8}, 0x00336699);  // 0x00BBGGRR
  struct Case {
    const char* name;
    uint32_t format;
    uint32_t pixel;  // the screen's pixel for the picture's
    // Leaves out the top byte for the formats where the test does not pin it down; the last two
    // must also carry an opaque alpha of 0xFF.
    uint32_t mask;
  };
  for (const Case& c : {Case{"XBGR8888", SDL_PIXELFORMAT_XBGR8888, 0x00336699u, 0x00FFFFFFu},
                        Case{"ABGR8888", SDL_PIXELFORMAT_ABGR8888, 0x00336699u, 0x00FFFFFFu},
                        Case{"XRGB8888", SDL_PIXELFORMAT_RGB888, 0x00996633u, 0x00FFFFFFu},
                        Case{"ARGB8888", SDL_PIXELFORMAT_ARGB8888, 0xFF996633u, 0xFFFFFFFFu},
                        Case{"BGRA8888", SDL_PIXELFORMAT_BGRA8888, 0x336699FFu, 0xFFFFFFFFu}}) {
    Screen screen(Size{6, 6}, 0xDEADBEEF);
    EXPECT_EQ(screen.update(*picture, c.format), (std::vector<Rect>{Rect{0, 0, 6, 6}})) << c.name;
    // Index 14 is column 2 of row 2 (2 * 6 + 2), next to the pixel changed below.
    EXPECT_EQ(screen.pixels[14] & c.mask, c.pixel) << c.name;
    EXPECT_TRUE(screen.update(*picture, c.format).empty()) << c.name;
    picture->set_pixel(3, 2, 0x00000000);
    EXPECT_EQ(screen.update(*picture, c.format), (std::vector<Rect>{Rect{3, 0, 4, 6}})) << c.name;
    // Put back for the next format: its screen would otherwise start out with the black pixel, and
    // setting it black again would change nothing.
    picture->set_pixel(3, 2, 0x00336699);
  }
  // A screen of 16-bit pixels: the rows are compared as it holds them.
  std::vector<uint16_t> narrow(6 * 6, 0);
  // 5 or 6 bits a channel drop the low bits of 0x99, 0x66 and 0x33. Compared before conversion,
  // the rows would differ every time, and the second call would not come back empty.
  EXPECT_EQ(
      update_screen(*picture, {}, narrow.data(), 6 * 2, SDL_PIXELFORMAT_RGB565, {6, 6}, false),
      (std::vector<Rect>{Rect{0, 0, 6, 6}}));
  EXPECT_TRUE(
      update_screen(*picture, {}, narrow.data(), 6 * 2, SDL_PIXELFORMAT_RGB565, {6, 6}, false)
          .empty());
}

TEST(PresenterPictures, LostPixelsAreWrittenWholeInTheScreensOwnFormat) {
  // A picture wider than the screen's part it shows, each pixel telling where it is.
  auto picture = gfx::Bitmap::create({40, 3});
  for (int32_t x = 0; x < 40; ++x) {
    for (int32_t y = 0; y < 3; ++y) picture->set_pixel(x, y, rgb(x, y, 0x80));
  }
  for (const auto& [format, alpha] :
       {std::pair{SDL_PIXELFORMAT_RGB888, 0u}, std::pair{SDL_PIXELFORMAT_ARGB8888, 0xFF000000u}}) {
    // The screen holds the picture already: only with everything is it written again.
    Screen screen(Size{30, 3}, 0);
    screen.update(*picture, format, {5, 0});
    // Index 31 is column 1 of row 1. The 3 rows make a single short band, so this one pixel brings
    // back the area {1, 0, 2, 3}.
    screen.pixels[31] = 0x00123456;
    EXPECT_EQ(screen.update(*picture, format, {5, 0}), (std::vector<Rect>{Rect{1, 0, 2, 3}}));
    // Spoilt again, because the update just before mended it.
    screen.pixels[31] = 0x00123456;
    EXPECT_EQ(screen.update(*picture, format, {5, 0}, true),
              (std::vector<Rect>{Rect{0, 0, 30, 3}}));
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 30; ++x) {
        // The origin shifts columns by 5, so the screen's (0, 1) must hold red 5, green 1 and blue
        // 0x80: 0x00050180 plus the alpha.
        ASSERT_EQ(screen.pixels[y * 30 + x], alpha | (static_cast<uint32_t>(x + 5) << 16) |
                                                 (static_cast<uint32_t>(y) << 8) | 0x80u)
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace plat::present::test

namespace plat::present::test {
namespace {

TEST(PresenterCursors, TheMaskMakesTheScreenShowThroughAndAlphaIsKept) {
  gfx::Icon cursor;
  auto image = gfx::Bitmap::create_filled({2, 1}, rgb(0x10, 0x20, 0x30));
  // Black in the mask keeps the image's pixel, opaque; white gives a wholly clear pixel, 0. The
  // result has red above green above blue, the reverse of the picture's own order.
  auto mask = gfx::Bitmap::create_filled({2, 1}, 0x00000000);
  mask->set_pixel(1, 0, 0x00FFFFFF);
  cursor.image = image;
  cursor.mask = mask;
  EXPECT_EQ(cursor_pixels(cursor), (std::vector<uint32_t>{0xFF102030u, 0u}));

  auto blended = gfx::Bitmap::create_filled({1, 1}, rgb(0x10, 0x20, 0x30));
  // The alpha sits in the top byte, and set_has_alpha below makes it count. The colour comes out
  // unscaled: 0x80102030, not 0x80081018 as premultiplying would give.
  blended->scanline(0)[0] |= 0x80000000u;
  blended->set_has_alpha(true);
  cursor.image = blended;
  cursor.mask = nullptr;
  EXPECT_EQ(cursor_pixels(cursor), (std::vector<uint32_t>{0x80102030u}));
}

TEST(PresenterCursors, TheProgramsOwnCursorFilesBecomeDesktopCursors) {
  const char* data = std::getenv("KORVATH_TESTDATA_DIR");
  // Must come before the path is built, since making one from a null pointer is undefined.
  ASSERT_NE(data, nullptr);
  std::filesystem::path folder = std::filesystem::path(data).parent_path() / "resources/cursors";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::vector<uint8_t> bytes = gfx::read_file_bytes(entry.path().string());
    std::vector<gfx::Icon> images = gfx::decode_icons(bytes);
    ASSERT_FALSE(images.empty()) << entry.path();
    // A file may hold several images; only the first is checked, and front() needs the list not to
    // be empty.
    const gfx::Icon& cursor = images.front();
    std::vector<uint32_t> pixels = cursor_pixels(cursor);
    Size size = cursor.size();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.cx * size.cy)) << entry.path();
    // The top byte is alpha: each cursor needs at least one clear pixel and, below, at least one
    // that is not.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 == 0; }))
        << entry.path() << ": nothing shows the screen through";
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; }))
        << entry.path() << ": nothing is drawn";
    EXPECT_TRUE(Rect({0, 0, size.cx, size.cy}).contains(cursor.hotspot)) << entry.path();
    ++files;
  }
  // Without this an empty folder would pass, the loop having checked nothing.
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace plat::present::test
