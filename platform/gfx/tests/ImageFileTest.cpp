#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

class ImageFileTest : public testkit::Fixture {};

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

// The information header of a device-independent bitmap.
void dib_header(std::vector<uint8_t>& b, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                uint32_t colours) {
  put32(b, 40);
  put32(b, static_cast<uint32_t>(w));
  put32(b, static_cast<uint32_t>(h));
  put16(b, 1);
  put16(b, bits);
  put32(b, compression);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, colours);
  put32(b, 0);
}

std::vector<uint8_t> bmp_file(std::vector<uint8_t> dib, uint32_t pixels_at) {
  std::vector<uint8_t> b{'B', 'M'};
  put32(b, static_cast<uint32_t>(14 + dib.size()));
  put32(b, 0);
  put32(b, pixels_at);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

std::shared_ptr<Bitmap> sample() {
  auto bm = Bitmap::create({5, 3});
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) bm->set_pixel(x, y, rgb(x * 50, y * 100, 200 - x * 30));
  }
  return bm;
}

TEST_F(ImageFileTest, BitmapFilesRoundTrip) {
  auto bm = sample();
  auto back = decode_bmp(encode_bmp(*bm));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->same_pixels(*bm));
  EXPECT_FALSE(back->is_monochrome());

  auto mono = Bitmap::create_filled({11, 2}, 0xFFFFFF, BitmapFormat::Monochrome);
  mono->set_pixel(3, 1, 0);
  mono->set_pixel(10, 0, 0);
  auto mono_back = decode_bmp(encode_bmp(*mono));
  ASSERT_TRUE(mono_back);
  EXPECT_TRUE(mono_back->is_monochrome());
  EXPECT_TRUE(mono_back->same_pixels(*mono));
}

TEST_F(ImageFileTest, ReadsPalettesRunLengthsAndTopDownRows) {
  // 4 bits per pixel, two palette colours, top-down (negative height), 3x2.
  std::vector<uint8_t> dib;
  dib_header(dib, 3, -2, 4, 0, 2);
  put32(dib, 0x000000FF);  // blue (stored B, G, R, 0)
  put32(dib, 0x0000FF00);  // green
  dib.insert(dib.end(), {0x01, 0x00, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00});
  auto top_down = decode_bmp(bmp_file(dib, 14 + 40 + 8));
  ASSERT_TRUE(top_down);
  EXPECT_EQ(top_down->pixel(0, 0), rgb(0, 0, 255));
  EXPECT_EQ(top_down->pixel(1, 0), rgb(0, 255, 0));
  EXPECT_EQ(top_down->pixel(0, 1), rgb(0, 255, 0));
  EXPECT_EQ(top_down->pixel(2, 1), rgb(0, 255, 0));

  // Run-length encoded, 8 bits: bottom row "0 0 1", top row absolute "1 0 1".
  std::vector<uint8_t> rle;
  dib_header(rle, 3, 2, 8, 1, 2);
  put32(rle, 0x00000000);  // black
  put32(rle, 0x00FFFFFF);  // white
  rle.insert(rle.end(), {2, 0, 1, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1});
  auto decoded = decode_bmp(bmp_file(rle, 14 + 40 + 8));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixel(0, 1), 0u);
  EXPECT_EQ(decoded->pixel(2, 1), 0xFFFFFFu);
  EXPECT_EQ(decoded->pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(decoded->pixel(1, 0), 0u);

  // 16 bits with 5-6-5 bit fields.
  std::vector<uint8_t> bf;
  dib_header(bf, 1, 1, 16, 3, 0);
  put32(bf, 0xF800);
  put32(bf, 0x07E0);
  put32(bf, 0x001F);
  bf.insert(bf.end(), {0x1F, 0xF8, 0, 0});  // red and blue full
  auto fields = decode_bmp(bmp_file(bf, 14 + 40 + 12));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->pixel(0, 0), rgb(255, 0, 255));
}

TEST_F(ImageFileTest, BadFilesFailWithAReason) {
  auto good = encode_bmp(*sample());
  struct Case {
    std::vector<uint8_t> bytes;
    ImageError want;
  } cases[] = {
      {{}, ImageError::Truncated},
      {{'P', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ImageError::NotAnImage},
      {std::vector<uint8_t>(good.begin(), good.end() - 10), ImageError::Truncated},
  };
  for (const auto& c : cases) {
    ImageError e = ImageError::None;
    EXPECT_FALSE(decode_bmp(c.bytes, &e));
    EXPECT_EQ(e, c.want);
  }
  // A huge declared size is refused before anything is allocated.
  std::vector<uint8_t> huge;
  dib_header(huge, 100000, 100000, 24, 0, 0);
  ImageError e = ImageError::None;
  EXPECT_FALSE(decode_bmp(bmp_file(huge, 54), &e));
  EXPECT_EQ(e, ImageError::TooLarge);
  // An unknown compression.
  std::vector<uint8_t> jpeg;
  dib_header(jpeg, 1, 1, 24, 4, 0);
  EXPECT_FALSE(decode_bmp(bmp_file(jpeg, 54), &e));
  EXPECT_EQ(e, ImageError::Unsupported);
  EXPECT_FALSE(load_bmp(home().file("missing.bmp"), &e));
  EXPECT_EQ(e, ImageError::CannotRead);
}

// An icon file with one 2x2 24-bit image whose top-left pixel is transparent.
std::vector<uint8_t> icon_file(uint16_t type, uint16_t hot_x, uint16_t hot_y) {
  std::vector<uint8_t> image;
  dib_header(image, 2, 4, 24, 0, 0);  // height doubled: image and mask
  // Colour rows bottom-up, padded to 4 bytes: bottom row red, red; top row black (under the
  // transparent mask bit), blue.
  image.insert(image.end(), {0, 0, 255, 0, 0, 255, 0, 0});
  image.insert(image.end(), {0, 0, 0, 255, 0, 0, 0, 0});
  // Mask rows bottom-up: bottom row opaque, top row: left pixel transparent.
  image.insert(image.end(), {0x00, 0, 0, 0});
  image.insert(image.end(), {0x80, 0, 0, 0});
  std::vector<uint8_t> b;
  put16(b, 0);
  put16(b, type);
  put16(b, 1);
  b.insert(b.end(), {2, 2, 0, 0});
  put16(b, hot_x);
  put16(b, hot_y);
  put32(b, static_cast<uint32_t>(image.size()));
  put32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

TEST_F(ImageFileTest, IconsAndCursorsCarryMasksAndHotSpots) {
  auto icons = decode_icons(icon_file(1, 1, 24));
  ASSERT_EQ(icons.size(), 1u);
  const Icon& icon = icons[0];
  EXPECT_FALSE(icon.is_cursor);
  EXPECT_EQ(icon.size(), Size(2, 2));
  EXPECT_EQ(icon.image->pixel(1, 0), rgb(0, 0, 255));
  EXPECT_EQ(icon.image->pixel(0, 1), rgb(255, 0, 0));
  EXPECT_EQ(icon.mask->pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(icon.mask->pixel(1, 0), 0u);

  auto cursors = decode_icons(icon_file(2, 1, 0));
  ASSERT_EQ(cursors.size(), 1u);
  EXPECT_TRUE(cursors[0].is_cursor);
  EXPECT_EQ(cursors[0].hotspot, Point(1, 0));

  // Drawn: the transparent pixel keeps the background (the image's black there XORs to nothing).
  auto target = Bitmap::create_filled({2, 2}, 0x808080);
  DeviceContext dc(target);
  dc.draw_icon({0, 0}, icon);
  EXPECT_EQ(target->pixel(0, 0), 0x808080u);
  EXPECT_EQ(target->pixel(1, 1), rgb(255, 0, 0));

  // Entries that point past the end of the file are refused.
  auto cut = icon_file(1, 0, 0);
  cut.resize(cut.size() - 4);
  ImageError e = ImageError::None;
  EXPECT_TRUE(decode_icons(cut, &e).empty());
  EXPECT_EQ(e, ImageError::Truncated);

  std::string path = home().file("ValdrinIcon.ico");
  auto bytes = icon_file(1, 0, 0);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_TRUE(load_icon(path).is_valid());
}

// An icon file whose one entry holds `image`.
std::vector<uint8_t> icon_holding(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> b;
  put16(b, 0);
  put16(b, 1);
  put16(b, 1);
  b.insert(b.end(), {2, 2, 0, 0, 0, 0, 0, 0});
  put32(b, static_cast<uint32_t>(image.size()));
  put32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// A header with one pixel's bytes after it, so that only the header can be at fault.
std::vector<uint8_t> dib_with_pixel(int32_t w, int32_t h, uint16_t bits, uint32_t colours) {
  std::vector<uint8_t> dib;
  dib_header(dib, w, h, bits, 0, colours);
  dib.insert(dib.end(), 8, 0);
  return dib;
}

TEST_F(ImageFileTest, HeaderNumbersOutOfRangeAreRefused) {
  const int32_t kMin = INT32_MIN;
  const int32_t kMax = INT32_MAX;
  std::vector<uint8_t> core{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};
  put32(core, 12);
  put16(core, 0);  // no width
  put16(core, 1);
  put16(core, 1);
  put16(core, 24);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool icon;
    ImageError want;
  } cases[] = {
      {"smallest height", bmp_file(dib_with_pixel(1, kMin, 24, 0), 54), false,
       ImageError::TooLarge},
      {"smallest width", bmp_file(dib_with_pixel(kMin, 1, 24, 0), 54), false,
       ImageError::NotAnImage},
      {"smallest both", bmp_file(dib_with_pixel(kMin, kMin, 24, 0), 54), false,
       ImageError::NotAnImage},
      {"largest height", bmp_file(dib_with_pixel(1, kMax, 24, 0), 54), false, ImageError::TooLarge},
      {"top-down past the limit", bmp_file(dib_with_pixel(1, -32769, 24, 0), 54), false,
       ImageError::TooLarge},
      {"pixels past the limit", bmp_file(dib_with_pixel(32768, 32768, 24, 0), 54), false,
       ImageError::TooLarge},
      {"no height", bmp_file(dib_with_pixel(1, 0, 24, 0), 54), false, ImageError::NotAnImage},
      {"core header without width", core, false, ImageError::NotAnImage},
      {"all palette entries of a 32-bit count", bmp_file(dib_with_pixel(1, 1, 8, 0xFFFFFFFF), 0),
       false, ImageError::Truncated},
      {"icon: smallest doubled height", icon_holding(dib_with_pixel(2, kMin, 24, 0)), true,
       ImageError::TooLarge},
      {"icon: largest doubled height", icon_holding(dib_with_pixel(2, kMax, 24, 0)), true,
       ImageError::TooLarge},
      {"icon: doubled height of one row", icon_holding(dib_with_pixel(2, 1, 24, 0)), true,
       ImageError::NotAnImage},
      {"icon: smallest width", icon_holding(dib_with_pixel(kMin, 4, 24, 0)), true,
       ImageError::NotAnImage},
      {"icon: palette count past the file", icon_holding(dib_with_pixel(1, 2, 4, 0xFFFFFFF0)), true,
       ImageError::Truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImageError e = ImageError::None;
    if (c.icon) {
      EXPECT_TRUE(decode_icons(c.bytes, &e).empty());
    } else {
      EXPECT_FALSE(decode_bmp(c.bytes, &e));
    }
    EXPECT_EQ(e, c.want);
  }
}

TEST_F(ImageFileTest, BitFieldsOfEveryWidthGiveFullChannels) {
  // Masks of all 32 bits: a pixel of all ones is white, not the wrapped product of its value.
  std::vector<uint8_t> dib;
  dib_header(dib, 1, 1, 32, 3, 0);
  for (int i = 0; i < 3; ++i) put32(dib, 0xFFFFFFFFu);
  put32(dib, 0xFFFFFFFFu);
  auto wide = decode_bmp(bmp_file(dib, 14 + 40 + 12));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->pixel(0, 0), rgb(255, 255, 255));
}

TEST_F(ImageFileTest, RunLengthMovesStopAtTheRowsEnd) {
  // A run-length picture of one pixel whose moves right add up to more than any column: the
  // reader keeps them at the edge instead of carrying the column round to a negative one.
  std::vector<uint8_t> rle;
  dib_header(rle, 1, 1, 8, 1, 2);
  put32(rle, 0x00000000);
  put32(rle, 0x00FFFFFF);
  const size_t moves = (size_t{1} << 31) / 255 + 2;
  const size_t first = rle.size();
  rle.resize(first + moves * 4);
  const uint8_t move[4] = {0, 2, 255, 0};
  uint8_t* moves_at = rle.data() + first;
  std::memcpy(moves_at, move, 4);
  for (size_t done = 4; done < moves * 4; done *= 2)
    std::memcpy(moves_at + done, moves_at, std::min(done, moves * 4 - done));
  rle.insert(rle.end(), {1, 1, 0, 1});  // a white pixel past the edge, then the end
  ImageError e = ImageError::None;
  auto decoded = decode_bmp(bmp_file(rle, 14 + 40 + 8), &e);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(e, ImageError::None);
  EXPECT_EQ(decoded->pixel(0, 0), 0u);
}

TEST_F(ImageFileTest, PngRoundTripsAndReplacesFilesWhole) {
  auto bm = sample();
  std::string path = home().file("picture.png");
  ASSERT_TRUE(write_png(*bm, path));
  auto back = load_png(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->same_pixels(*bm));
  EXPECT_FALSE(back->has_alpha());
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  auto alpha = Bitmap::create({2, 1});
  alpha->set_has_alpha(true);
  alpha->scanline(0)[0] = 0x800000FFu;
  alpha->scanline(0)[1] = 0xFF00FF00u;
  auto alpha_back = decode_png(encode_png(*alpha));
  ASSERT_TRUE(alpha_back);
  EXPECT_TRUE(alpha_back->has_alpha());
  EXPECT_EQ(alpha_back->scanline(0)[0], 0x800000FFu);

  // Links at the picture's name and at the name beside it are replaced, never written through.
  const std::string outside = home().file("outside.txt");
  std::ofstream(outside) << "lab records";
  const std::string linked = home().file("linked.png");
  std::filesystem::create_symlink(outside, linked);
  std::filesystem::create_symlink(outside, linked + ".part");
  ASSERT_TRUE(write_png(*bm, linked));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(linked)));
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "lab records");

  ImageError e = ImageError::None;
  EXPECT_FALSE(write_png(*bm, home().file("no/such/folder/x.png"), &e));
  EXPECT_EQ(e, ImageError::CannotWrite);
  EXPECT_FALSE(decode_png(std::vector<uint8_t>{1, 2, 3}, &e));
  EXPECT_EQ(e, ImageError::NotAnImage);
}

}  // namespace
}  // namespace plat::gfx
