/*
 * Adds a small strip to an image list, draws from the list into a 3x3 bitmap and compares the
 * pixels. The tests share three_image_strip(), so an index tells which figure must appear: 0 the
 * red dot, 1 the blue bar, 2 the red corner. Several tests draw more than once into the same
 * bitmap, so the order of draws and refills matters. One test covers the handle registry instead
 * and releases the handles it gets.
 */
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::picture;

constexpr Color kMagenta = 0xFF00FF;
using test::kRed;
// Colours keep blue in the high byte and red in the low one.
constexpr Color kBlue = 0xFF0000;
constexpr Color kPaper = 0x80C0C0;

class ImageListTest : public testkit::Fixture {};

// A strip of three 3x3 images on a magenta background: a red dot, a blue bar, a red corner.
std::shared_ptr<Bitmap> three_image_strip() {
  // Nine columns cut into 3x3 images: strip column 4 is column 1 of image 1, and column 8 is
  // column 2 of image 2.
  auto bm = Bitmap::create_filled({9, 3}, kMagenta);
  bm->set_pixel(1, 1, kRed);
  for (int32_t y = 0; y < 3; ++y) bm->set_pixel(4, y, kBlue);
  bm->set_pixel(8, 2, kRed);
  return bm;
}

TEST_F(ImageListTest, HandlesFindTheRegisteredListUntilReleased) {
  auto list = std::make_shared<ImageList>(Size{3, 3}, true);
  list->add_masked(*three_image_strip(), kMagenta);
  const Handle handle = register_image_list(list);
  ASSERT_NE(handle, kNullHandle);
  EXPECT_EQ(find_image_list(handle), list);
  EXPECT_EQ(find_image_list(handle)->count(), 3);
  const Handle other = register_image_list(std::make_shared<ImageList>(Size{2, 2}, false));
  EXPECT_NE(other, handle);
  release_image_list(handle);
  EXPECT_EQ(find_image_list(handle), nullptr) << "a released handle finds nothing";
  EXPECT_NE(find_image_list(other), nullptr);
  // Released as well, so that the test leaves neither list registered.
  release_image_list(other);
  EXPECT_EQ(register_image_list(nullptr), kNullHandle);
  EXPECT_EQ(find_image_list(kNullHandle), nullptr);
}

TEST_F(ImageListTest, DrawsMaskedImagesOverTheBackground) {
  ImageList list({3, 3}, true);
  EXPECT_EQ(list.add_masked(*three_image_strip(), kMagenta), 0);
  EXPECT_EQ(list.count(), 3);
  auto bm = Bitmap::create_filled({3, 3}, kPaper);
  DeviceContext dc(bm);
  EXPECT_TRUE(list.draw(dc, 1, {0, 0}, image_draw::Transparent));
  EXPECT_EQ(picture(*bm, kBlue, kPaper), ".#.\n.#.\n.#.\n");
  // The mask alone: black figure on white.
  EXPECT_TRUE(list.draw(dc, 1, {0, 0}, image_draw::Mask));
  EXPECT_EQ(picture(*bm, 0x000000, 0xFFFFFF), ".#.\n.#.\n.#.\n");
  // With a background colour, Normal fills behind the figure.
  list.set_bk_color(0x00FF00);
  EXPECT_TRUE(list.draw(dc, 0, {0, 0}, image_draw::Normal));
  EXPECT_EQ(picture(*bm, kRed, 0x00FF00), "...\n.#.\n...\n");
  // Three images have the indices 0 to 2, so 3 is the first one refused.
  EXPECT_FALSE(list.draw(dc, 3, {0, 0}, image_draw::Normal));
}

TEST_F(ImageListTest, OverlaysDrawOverTheImage) {
  ImageList list({3, 3}, true);
  list.add_masked(*three_image_strip(), kMagenta);
  EXPECT_TRUE(list.set_overlay_image(2, 1));
  EXPECT_FALSE(list.set_overlay_image(2, 16));
  auto bm = Bitmap::create_filled({3, 3}, kPaper);
  DeviceContext dc(bm);
  list.draw(dc, 1, {0, 0}, image_draw::Transparent | image_draw::overlay(1));
  EXPECT_EQ(bm->pixel(1, 1), kBlue);
  EXPECT_EQ(bm->pixel(2, 2), kRed);
  EXPECT_EQ(bm->pixel(0, 0), kPaper);
  // Removing the overlay's image forgets the overlay; later images move down.
  EXPECT_TRUE(list.remove(2));
  // Without this refill the red corner from the first draw would still be at (2, 2) and hide
  // whether the overlay is gone.
  bm->fill(kPaper);
  list.draw(dc, 1, {0, 0}, image_draw::Transparent | image_draw::overlay(1));
  EXPECT_EQ(bm->pixel(2, 2), kPaper);
  EXPECT_TRUE(list.remove(0));
  EXPECT_EQ(list.count(), 1);
  // The blue bar was image 1 and became image 0 when the red dot was removed.
  EXPECT_EQ(list.image(0)->pixel(1, 0), kBlue);
  EXPECT_TRUE(list.remove(-1));
  EXPECT_EQ(list.count(), 0);
}

TEST_F(ImageListTest, SelectedImagesBlendWithTheHighlight) {
  ImageList list({3, 3}, true);
  list.add_masked(*three_image_strip(), kMagenta);
  auto bm = Bitmap::create_filled({3, 3}, kPaper);
  DeviceContext dc(bm);
  list.draw_ex(dc, 1, {0, 0}, image_draw::Transparent | image_draw::Selected, 0x00FF00);
  int green = test::count_pixels(*bm, 0x00FF00), blue = test::count_pixels(*bm, kBlue);
  // Blending picks one colour or the other per pixel: a mixture of the two would be counted as
  // neither, and the sum would drop below the bar's 3 pixels.
  EXPECT_EQ(green + blue, 3);
  EXPECT_GT(green, 0);
  EXPECT_EQ(test::count_pixels(*bm, kPaper), 6);  // the background is never blended
}

TEST_F(ImageListTest, UnmaskedListsCopyWholeImages) {
  ImageList list({3, 3}, false);
  EXPECT_EQ(list.add(*three_image_strip()), 0);
  EXPECT_EQ(list.add(*Bitmap::create({2, 3})), -1);  // narrower than one image
  auto bm = Bitmap::create_filled({3, 3}, kPaper);
  DeviceContext dc(bm);
  list.draw(dc, 0, {0, 0}, image_draw::Transparent);
  // With no mask in the list, Transparent has nothing to leave out, so the magenta is copied too.
  EXPECT_EQ(bm->pixel(0, 0), kMagenta);
  auto copy = list.clone();
  EXPECT_EQ(copy->count(), 3);
  EXPECT_TRUE(copy->image(2)->same_pixels(*list.image(2)));
}

}  // namespace
}  // namespace plat::gfx
