// Pictures whose headers claim far more pixels than their files hold: the readers refuse them, or
// give only what the data fills, and never allocate the claimed picture first.
#include <gtest/gtest.h>

// clang-format off
// jpeglib.h needs <cstdio> before it.
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"

namespace plat::gfx {
namespace {

class DeclaredSizeTest : public testkit::Fixture {};

// Far below the 1 GB of a 16384 x 16384 picture, far above what the few rows of a small file
// and a decoder's buffers for such wide rows need.
constexpr size_t kSmallAllocation = size_t{48} << 20;

void poke16le(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void poke16be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = (v >> 8) & 0xFF;
  b[at + 1] = v & 0xFF;
}
void poke32le(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void poke32be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}

uint32_t crc32_of(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A bitmap file header and information header (54 bytes) and the given pixel bytes.
std::vector<uint8_t> bmp_mutant(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                                std::vector<uint8_t> pixels, uint32_t colours = 0) {
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  const uint32_t palette = colours * 4;
  poke32le(b, 10, 54 + palette);
  poke32le(b, 14, 40);
  poke32le(b, 18, static_cast<uint32_t>(w));
  poke32le(b, 22, static_cast<uint32_t>(h));
  poke16le(b, 26, 1);
  poke16le(b, 28, bits);
  poke32le(b, 30, compression);
  poke32le(b, 46, colours);
  b.resize(54 + palette, 0x80);
  b.insert(b.end(), pixels.begin(), pixels.end());
  poke32le(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// A whole small PNG whose header is made to claim w x h (its check sum mended).
std::vector<uint8_t> png_mutant(uint32_t w, uint32_t h) {
  auto small = Bitmap::create_filled({2, 2}, rgb(10, 20, 30));
  auto b = encode_png(*small);
  poke32be(b, 16, w);
  poke32be(b, 20, h);
  poke32be(b, 29, crc32_of(b.data() + 12, 17));
  return b;
}

std::vector<uint8_t> picture_fixture(const char* name) {
  return read_file_bytes(testkit::test_data_path(std::string("pictures/") + name));
}

// A JPEG of a small grey gradient; progressive when asked.
std::vector<uint8_t> jpeg_file(bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(16 * 3);
  while (info.next_scanline < info.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(info.next_scanline * 16);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The JPEG with its frame header (baseline or progressive) made to claim w x h.
std::vector<uint8_t> jpeg_mutant(std::vector<uint8_t> b, uint16_t w, uint16_t h) {
  for (size_t at = 2; at + 9 < b.size(); ++at) {
    if (b[at] == 0xFF && (b[at + 1] == 0xC0 || b[at + 1] == 0xC2)) {
      poke16be(b, at + 5, h);
      poke16be(b, at + 7, w);
      return b;
    }
  }
  ADD_FAILURE() << "no frame header";
  return b;
}

TEST_F(DeclaredSizeTest, HugeHeadersOverSmallFilesAreRefusedUnallocated) {
  if (!testing::LargestAllocation::available()) GTEST_SKIP() << "needs the address sanitizer";
  const auto gif = picture_fixture("transparent.gif");
  ASSERT_FALSE(gif.empty());
  std::vector<uint8_t> gif_rows = gif;  // the image itself claims 16384 x 16384
  poke16le(gif_rows, 6, 16384);
  poke16le(gif_rows, 8, 16384);
  poke16le(gif_rows, 0x26, 16384);
  poke16le(gif_rows, 0x28, 16384);
  std::vector<uint8_t> gif_wide = gif;  // the widest image a picture may have, 32768 x 8192
  poke16le(gif_wide, 0x26, 32768);
  poke16le(gif_wide, 0x28, 8192);
  // Runs of 255 pixels: 16 bytes give far fewer pixels than 16384 x 16384.
  std::vector<uint8_t> runs;
  for (int i = 0; i < 8; ++i) runs.insert(runs.end(), {255, 1});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ImageError want;
  };
  const Case cases[] = {
      {"bmp 24 bits, header only", bmp_mutant(16384, 16384, 24, 0, {}), ImageError::Truncated},
      {"bmp 32 bits, one row", bmp_mutant(16384, 16384, 32, 0, std::vector<uint8_t>(65536)),
       ImageError::Truncated},
      {"bmp top-down 8 bits", bmp_mutant(16384, -16384, 8, 0, {1, 2, 3, 4}, 2),
       ImageError::Truncated},
      {"bmp run lengths", bmp_mutant(16384, 16384, 8, 1, runs, 2), ImageError::Truncated},
      {"png", png_mutant(16384, 16384), ImageError::Truncated},
      {"jpeg baseline", jpeg_mutant(jpeg_file(false), 16384, 16384), ImageError::Truncated},
      {"jpeg progressive", jpeg_mutant(jpeg_file(true), 16384, 16384), ImageError::Truncated},
      {"gif image rows", gif_rows, ImageError::Truncated},
      {"gif widest image", gif_wide, ImageError::Truncated},
  };
  for (const Case& c : cases) {
    ImageError error = ImageError::None;
    testing::LargestAllocation watch;
    EXPECT_FALSE(decode_picture(c.bytes, &error)) << c.what;
    EXPECT_EQ(error, c.want) << c.what;
    EXPECT_LT(watch.bytes(), kSmallAllocation) << c.what;
  }
}

TEST_F(DeclaredSizeTest, PicturesThatHoldTheirPixelsStillDecode) {
  // The same makers without the mutation: each file holds what it claims.
  auto bmp = decode_picture(bmp_mutant(3, 2, 24, 0, std::vector<uint8_t>(2 * 12, 0x40)));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->size(), (Size{3, 2}));
  auto png = decode_picture(png_mutant(2, 2));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixel(1, 1), rgb(10, 20, 30));
  for (bool progressive : {false, true}) {
    ImageError error = ImageError::CannotRead;
    auto jpeg = decode_picture(jpeg_file(progressive), &error);
    ASSERT_TRUE(jpeg) << progressive << " " << static_cast<int>(error);
    EXPECT_EQ(jpeg->size(), (Size{16, 16}));
    EXPECT_GT(red_of(jpeg->pixel(0, 15)), red_of(jpeg->pixel(0, 0)) + 100);
  }
  // A run-length picture of whole runs: 510 pixels from two pairs and the end of the picture.
  auto rle = decode_picture(bmp_mutant(255, 2, 8, 1, {255, 1, 0, 0, 255, 1, 0, 1}, 2));
  ASSERT_TRUE(rle);
  EXPECT_EQ(rle->size(), (Size{255, 2}));
}

TEST_F(DeclaredSizeTest, AGifScreenFarLargerThanItsImageGivesTheImage) {
  auto gif = picture_fixture("transparent.gif");
  ASSERT_FALSE(gif.empty());
  poke16le(gif, 6, 16384);
  poke16le(gif, 8, 16384);
  testing::LargestAllocation watch;
  ImageError error = ImageError::CannotRead;
  auto picture = decode_gif(gif, &error);
  ASSERT_TRUE(picture) << static_cast<int>(error);
  EXPECT_EQ(picture->size(), (Size{4, 4}));
  EXPECT_EQ(picture->pixel(0, 1), rgb(0, 255, 0));
  if (testing::LargestAllocation::available()) {
    EXPECT_LT(watch.bytes(), kSmallAllocation);
  }
  // A screen a little larger than its image keeps the image in place on it.
  poke16le(gif, 6, 6);
  poke16le(gif, 8, 5);
  picture = decode_gif(gif);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (Size{6, 5}));
  EXPECT_EQ(picture->pixel(0, 1), rgb(0, 255, 0));
}

// Damaged copies of a good picture of each kind the programs show (cut short, bytes flipped,
// header numbers made huge or negative): each decodes to a picture of a sensible size or fails
// with a reason, and none allocates what its file cannot fill.
TEST_F(DeclaredSizeTest, DamagedCopiesOfEveryKindDecodeOrFailWithAReason) {
  auto bitmap = Bitmap::create_filled({5, 3}, rgb(200, 100, 50));
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> pictures = {
      {"bmp", encode_bmp(*bitmap)},
      {"bmp 8 bits", bmp_mutant(3, 2, 8, 0, std::vector<uint8_t>(8, 1), 2)},
      {"bmp run lengths", bmp_mutant(255, 2, 8, 1, {255, 1, 0, 0, 255, 1, 0, 1}, 2)},
      {"png", encode_png(*bitmap)},
      {"jpeg", jpeg_file(false)},
      {"jpeg progressive", jpeg_file(true)},
      {"gif", picture_fixture("transparent.gif")},
  };
  for (const auto& [kind, good] : pictures) {
    ASSERT_TRUE(decode_picture(good)) << kind;
    const std::string text(good.begin(), good.end());
    for (const testkit::DamagedCopy& copy : testkit::damaged_copies(text)) {
      const std::vector<uint8_t> bytes(copy.bytes.begin(), copy.bytes.end());
      std::optional<testing::LargestAllocation> watch;
      if (testing::LargestAllocation::available()) watch.emplace();
      ImageError error = ImageError::CannotRead;
      auto picture = decode_picture(bytes, &error);
      if (picture) {
        EXPECT_EQ(error, ImageError::None) << kind << ", " << copy.name;
        EXPECT_GT(picture->width(), 0) << kind << ", " << copy.name;
        EXPECT_GT(picture->height(), 0) << kind << ", " << copy.name;
      } else {
        EXPECT_NE(error, ImageError::None) << kind << ", " << copy.name;
      }
      if (watch) {
        EXPECT_LT(watch->bytes(), kSmallAllocation) << kind << ", " << copy.name;
      }
    }
  }
}

}  // namespace
}  // namespace plat::gfx
