/*
 * Decodes small JPEG and GIF fixtures, and damaged cuts of them, and checks the pixels or the
 * reported error. fixture() loads the bytes, which go to the decoder for one format or to
 * decode_picture(), which works from the content alone. Failure shows in two ways that must agree:
 * no picture is returned, and the optional error argument gives the reason.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/ImageFile.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"

namespace plat::gfx {
namespace {

class PictureFileTest : public testkit::Fixture {};

std::vector<uint8_t> fixture(const char* name) {
  return read_file_bytes(testkit::test_data_path(std::string("pictures/") + name));
}

bool near(Color a, Color b) {
  // Compares as int, so a difference may be negative; 255 and 232 are close (23 apart), 255 and
  // 231 are not. JPEG is lossy, so exact colours cannot be expected.
  const auto close = [](int x, int y) { return x - y < 24 && y - x < 24; };
  return close(red_of(a), red_of(b)) && close(green_of(a), green_of(b)) &&
         close(blue_of(a), blue_of(b));
}

TEST_F(PictureFileTest, JpegDecodesItsColours) {
  const auto bytes = fixture("two-colours.jpg");
  ASSERT_FALSE(bytes.empty());
  // Starts as a failure, so the check for None below proves that the decoder set it.
  ImageError error = ImageError::CannotRead;
  auto picture = decode_jpeg(bytes, &error);
  ASSERT_TRUE(picture) << static_cast<int>(error);
  EXPECT_EQ(error, ImageError::None);
  EXPECT_EQ(picture->size(), (Size{16, 8}));
  EXPECT_FALSE(picture->has_alpha());
  EXPECT_TRUE(near(picture->pixel(2, 4), rgb(255, 0, 0)));
  EXPECT_TRUE(near(picture->pixel(13, 4), rgb(0, 0, 255)));
}

TEST_F(PictureFileTest, GifKeepsItsTransparentIndexClear) {
  auto picture = decode_gif(fixture("transparent.gif"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (Size{4, 4}));
  ASSERT_TRUE(picture->has_alpha());
  // The alpha is the top byte of a pixel. Rows are 4 pixels wide, so data()[4] is the pixel at (0,
  // 1).
  EXPECT_EQ(picture->data()[0] >> 24, 0u);  // top row: the transparent index
  EXPECT_EQ(picture->pixel(0, 1), rgb(0, 255, 0));
  EXPECT_EQ(picture->data()[4] >> 24, 0xFFu);
  EXPECT_EQ(picture->pixel(3, 3), rgb(255, 255, 255));
}

TEST_F(PictureFileTest, DamagedPicturesFailWithAReason) {
  const auto jpeg = fixture("two-colours.jpg");
  const auto gif = fixture("transparent.gif");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool is_gif;
    ImageError expected;
  };
  // A cut before the image data counts as NotAnImage, a cut within it as Truncated. The slices
  // need a JPEG of at least 20 bytes and a GIF of at least 6.
  const Case cases[] = {
      {"empty jpeg", {}, false, ImageError::NotAnImage},
      {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), false,
       ImageError::NotAnImage},
      {"jpeg cut in its data", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 10), false,
       ImageError::Truncated},
      {"png bytes as jpeg",
       {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
       false,
       ImageError::NotAnImage},
      {"gif signature only", {'G', 'I', 'F', '8', '9', 'a'}, true, ImageError::NotAnImage},
      {"gif cut in its image", std::vector<uint8_t>(gif.begin(), gif.end() - 6), true,
       ImageError::Truncated},
  };
  for (const Case& c : cases) {
    // Starts as None, so a decoder that fails without giving a reason is caught.
    ImageError error = ImageError::None;
    auto picture = c.is_gif ? decode_gif(c.bytes, &error) : decode_jpeg(c.bytes, &error);
    EXPECT_FALSE(picture) << c.what;
    EXPECT_EQ(error, c.expected) << c.what;
  }
}

TEST_F(PictureFileTest, PicturesAreKnownByContentNotName) {
  EXPECT_EQ(sniff_picture(fixture("two-colours.jpg")), PictureFormat::Jpeg);
  EXPECT_EQ(sniff_picture(fixture("transparent.gif")), PictureFormat::Gif);
  // PNG and BMP need no fixture: the encoders make the bytes here.
  EXPECT_EQ(sniff_picture(encode_png(*Bitmap::create({2, 2}))), PictureFormat::Png);
  EXPECT_EQ(sniff_picture(encode_bmp(*Bitmap::create({2, 2}))), PictureFormat::Bmp);
  const std::vector<uint8_t> page{'<', 'h', 't', 'm', 'l', '>'};
  EXPECT_EQ(sniff_picture(page), PictureFormat::Unknown);
  ImageError error = ImageError::None;
  EXPECT_FALSE(decode_picture(page, &error));
  EXPECT_EQ(error, ImageError::NotAnImage);
  auto gif = decode_picture(fixture("transparent.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width(), 4);
}

}  // namespace
}  // namespace plat::gfx
