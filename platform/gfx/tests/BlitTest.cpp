/*
 * Checks copying between bitmaps through device contexts: plain, stretched, keyed and
 * alpha-blended copies, pattern fills and icons. A test fills small bitmaps with known colours,
 * wraps the target in a DeviceContext, draws, then reads the pixels back from the bitmap itself,
 * since the context draws straight into it. Context state such as text and background colours,
 * stretch mode, brush and clip has to be set before the call it is meant to affect. Expected
 * values are worked out by hand from the raster operation or the geometry.
 */
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::picture;

using test::kBlack;
using test::kRed;
using test::kWhite;
// The three channels differ (blue 255, green 192, red 128), so swapped channels would not compare
// equal.
constexpr Color kSky = 0xFFC080;

class BlitTest : public testkit::Fixture {};

// A 4x1 picture: red, green, blue, yellow.
std::shared_ptr<Bitmap> four_colour_strip() {
  auto bm = Bitmap::create({4, 1});
  // Colours hold red in the lowest byte and blue in the highest of the three, so 0x0000FF is red
  // and 0x00FFFF is yellow.
  bm->set_pixel(0, 0, 0x0000FF);
  bm->set_pixel(1, 0, 0x00FF00);
  bm->set_pixel(2, 0, 0xFF0000);
  bm->set_pixel(3, 0, 0x00FFFF);
  return bm;
}

TEST_F(BlitTest, MaskedMarkerKeepsBackgroundWhereTheMaskIsWhite) {
  // The marker: a red plus on black; the mask: black where the plus is, white elsewhere.
  auto image = Bitmap::create_filled({3, 3}, kBlack);
  auto mask = Bitmap::create_filled({3, 3}, kWhite, BitmapFormat::Monochrome);
  for (Point p : {Point{1, 0}, Point{0, 1}, Point{1, 1}, Point{2, 1}, Point{1, 2}}) {
    image->set_pixel(p.x, p.y, kRed);
    mask->set_pixel(p.x, p.y, kBlack);
  }
  DeviceContext image_dc(image), mask_dc(mask);
  auto target = Bitmap::create_filled({5, 5}, kSky);
  DeviceContext dc(target);
  // The order matters. ANDing the mask first blackens the plus and leaves the sky under white;
  // ORing the image then puts red into the black hole, while its black surround changes nothing.
  // The other way round, the AND would wipe out the red just painted.
  EXPECT_TRUE(dc.bit_blt({1, 1}, {3, 3}, mask_dc, {0, 0}, rop::SrcAnd));
  EXPECT_TRUE(dc.bit_blt({1, 1}, {3, 3}, image_dc, {0, 0}, rop::SrcPaint));
  EXPECT_EQ(picture(*target, kRed, kSky), ".....\n..#..\n.###.\n..#..\n.....\n");
}

TEST_F(BlitTest, ColourAndMonochromeConvertThroughTheContextColours) {
  // Colour to monochrome: the source context's background colour becomes white.
  auto colour = Bitmap::create_filled({3, 1}, kSky);
  colour->set_pixel(1, 0, kRed);
  DeviceContext src(colour);
  src.set_bk_color(kSky);
  auto mono = Bitmap::create({3, 1}, BitmapFormat::Monochrome);
  DeviceContext mdc(mono);
  // Only an exact match with the background colour turns white; the red pixel differs, so it turns
  // black and shows as the single mark.
  mdc.bit_blt({0, 0}, {3, 1}, src, {0, 0}, rop::SrcCopy);
  EXPECT_EQ(picture(*mono), ".#.\n");
  // Monochrome to colour: black takes the text colour, white the background colour.
  auto out = Bitmap::create({3, 1});
  DeviceContext odc(out);
  odc.set_text_color(0x00FF00);
  odc.set_bk_color(0x123456);
  // The colours come from the target's context here, whereas the conversion to monochrome took
  // them from the source's. The mono row is white, black, white.
  odc.bit_blt({0, 0}, {3, 1}, mdc, {0, 0}, rop::SrcCopy);
  EXPECT_EQ(out->pixel(0, 0), 0x123456u);
  EXPECT_EQ(out->pixel(1, 0), 0x00FF00u);
}

TEST_F(BlitTest, StretchWithNegativeExtentsMirrors) {
  auto src = four_colour_strip();
  auto out = Bitmap::create({4, 1});
  DeviceContext dc(out);
  // The rectangle runs from left 4 to right 0, a width of -4, which reverses the columns: target
  // column 0 takes source column 3, yellow.
  EXPECT_TRUE(dc.stretch_blt({4, 0, 0, 1}, *src, {0, 0, 4, 1}, rop::SrcCopy));
  EXPECT_EQ(out->pixel(0, 0), 0x00FFFFu);
  EXPECT_EQ(out->pixel(1, 0), 0xFF0000u);
  EXPECT_EQ(out->pixel(2, 0), 0x00FF00u);
  EXPECT_EQ(out->pixel(3, 0), 0x0000FFu);
  // Mirrored on both sides is not mirrored.
  auto same = Bitmap::create({4, 1});
  DeviceContext ds(same);
  ds.stretch_blt({4, 0, 0, 1}, *src, {4, 0, 0, 1}, rop::SrcCopy);
  EXPECT_TRUE(same->same_pixels(*src));
  // Doubling repeats each pixel; vertical mirroring flips rows.
  auto wide = Bitmap::create({8, 2});
  DeviceContext dw(wide);
  dw.stretch_blt({0, 2, 8, 0}, *src, {0, 0, 4, 1}, rop::SrcCopy);
  for (int32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(wide->pixel(x, 0), src->pixel(x / 2, 0));
    EXPECT_EQ(wide->pixel(x, 1), src->pixel(x / 2, 0));
  }
}

TEST_F(BlitTest, ShrinkingCombinesPixelsByTheStretchMode) {
  // A thin black line on white, every other column: halved, the mode decides what survives.
  auto src = Bitmap::create_filled({8, 2}, kWhite);
  // Only row 0 gets black pixels. Each target pixel gathers a 2x2 block with one black and three
  // white, so Halftone gives 255 * 3 / 4 = 191.
  for (int32_t x = 1; x < 8; x += 2) src->set_pixel(x, 0, kBlack);
  struct Case {
    StretchMode mode;
    Color row0;
  } cases[] = {
      {StretchMode::BlackOnWhite, kBlack},          // AND keeps the black line
      {StretchMode::WhiteOnBlack, kWhite},          // OR keeps the white
      {StretchMode::Halftone, rgb(191, 191, 191)},  // one black pixel in four
  };
  for (const auto& c : cases) {
    auto out = Bitmap::create({4, 1});
    DeviceContext dc(out);
    dc.set_stretch_blt_mode(c.mode);
    dc.stretch_blt({0, 0, 4, 1}, *src, {0, 0, 8, 2}, rop::SrcCopy);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(out->pixel(x, 0), c.row0) << int(c.mode) << " " << x;
  }
  // Mirrored while shrinking.
  auto ramp = four_colour_strip();
  auto out = Bitmap::create({2, 1});
  DeviceContext dc(out);
  dc.set_stretch_blt_mode(StretchMode::WhiteOnBlack);
  // Target column 0 covers source columns 2 and 3, blue OR yellow, which is white; column 1 covers
  // red OR green, which is yellow.
  dc.stretch_blt({2, 0, 0, 1}, *ramp, {0, 0, 4, 1}, rop::SrcCopy);
  EXPECT_EQ(out->pixel(0, 0), 0xFF0000u | 0x00FFFFu);
  EXPECT_EQ(out->pixel(1, 0), 0x0000FFu | 0x00FF00u);
}

TEST_F(BlitTest, RasterOperationsOfBlitsAndPatterns) {
  // Source 0xCC, target 0xAA and brush 0xF0 together hold every combination of three bits within
  // one byte, so a result byte spells out the operation's whole truth table. For DSPDxax: F0 ^ AA
  // = 5A, CC & 5A = 48, AA ^ 48 = E2, the very byte in its code 0x00E20746.
  auto src = Bitmap::create_filled({2, 2}, 0x00CCCCCC);
  struct Case {
    uint32_t rop;
    Color want;
  } cases[] = {
      {rop::SrcCopy, 0xCCCCCC},
      {rop::SrcAnd, 0xCCCCCC & 0xAAAAAA},
      {rop::SrcPaint, 0xEEEEEE},
      {rop::SrcInvert, 0xCCCCCC ^ 0xAAAAAA},
      {rop::SrcErase, 0xCCCCCC & ~0xAAAAAAu & 0xFFFFFF},
      {rop::NotSrcCopy, 0x333333},
      {rop::DstInvert, 0x555555},
      {rop::PatCopy, 0xF0F0F0},
      {rop::PatInvert, 0xF0F0F0 ^ 0xAAAAAA},
      {rop::Blackness, 0},
      {rop::Whiteness, 0xFFFFFF},
      {0x00E20746u /* DSPDxax */, 0xAAAAAA ^ (0xCCCCCC & (0xF0F0F0 ^ 0xAAAAAA))},
  };
  for (const auto& c : cases) {
    auto dst = Bitmap::create_filled({2, 2}, 0xAAAAAA);
    DeviceContext dc(dst);
    dc.select_brush(Brush::solid(0xF0F0F0));
    dc.bit_blt({0, 0}, {2, 2}, *src, {0, 0}, c.rop);
    EXPECT_EQ(dst->pixel(1, 1), c.want & 0xFFFFFF) << std::hex << c.rop;
  }
  // PATINVERT twice restores, as a dragged splitter bar does.
  auto bm = Bitmap::create_filled({6, 6}, 0x406080);
  auto before = bm->clone();
  DeviceContext dc(bm);
  dc.select_brush(Brush::hatched(Hatch::DiagonalCross, 0xFFFFFF));
  dc.pat_blt({1, 1, 5, 5}, rop::PatInvert);
  // Without this check, a fill that painted nothing would also pass the comparison below.
  EXPECT_FALSE(bm->same_pixels(*before));
  dc.pat_blt({1, 1, 5, 5}, rop::PatInvert);
  EXPECT_TRUE(bm->same_pixels(*before));
}

TEST_F(BlitTest, BlitsAreClippedAndStayInsideBothBitmaps) {
  auto src = four_colour_strip();
  auto out = Bitmap::create_filled({3, 3}, kWhite);
  DeviceContext dc(out);
  // Partly outside the target and partly outside the source: only the overlap is copied.
  EXPECT_TRUE(dc.bit_blt({-1, 1}, {10, 1}, *src, {0, 0}, rop::SrcCopy));
  EXPECT_EQ(out->pixel(0, 1), 0x00FF00u);
  EXPECT_EQ(out->pixel(2, 1), 0x00FFFFu);
  EXPECT_EQ(out->pixel(0, 0), kWhite);
  dc.intersect_clip_rect({0, 0, 1, 3});
  // The clip leaves column 0 alone writable. It reads source column 1, green 0x00FF00, which
  // inverts to 0xFF00FF.
  dc.bit_blt({0, 2}, {3, 1}, *src, {1, 0}, rop::NotSrcCopy);
  EXPECT_EQ(out->pixel(0, 2), 0xFF00FFu);
  EXPECT_EQ(out->pixel(1, 2), kWhite);
  auto recorder = DeviceContext::for_metafile();
  // A context that records a metafile has no pixels to read, so using it as a source must report
  // failure.
  EXPECT_FALSE(dc.bit_blt({0, 0}, {1, 1}, *recorder, {0, 0}, rop::SrcCopy));
}

TEST_F(BlitTest, CopiesWithinOneBitmapMayOverlap) {
  // Scrolling a pane: the picture moves by one pixel down and right inside its own bitmap.
  auto bm = Bitmap::create({4, 4});
  for (int32_t y = 0; y < 4; ++y) {
    // Every pixel gets its own colour, so one taken from the wrong place shows up.
    for (int32_t x = 0; x < 4; ++x) bm->set_pixel(x, y, rgb(x * 10, y * 10, 0));
  }
  auto before = bm->clone();
  DeviceContext dc(bm);
  // Source and target share storage. A plain top-down copy would write (0,0) into (1,1) and later
  // read that new value for (2,2), smearing the first pixel down the diagonal.
  EXPECT_TRUE(dc.bit_blt({1, 1}, {3, 3}, dc, {0, 0}, rop::SrcCopy));
  for (int32_t y = 1; y < 4; ++y) {
    for (int32_t x = 1; x < 4; ++x) EXPECT_EQ(bm->pixel(x, y), before->pixel(x - 1, y - 1));
  }
  // The opposite direction needs the opposite copying order. Row 3 and column 3 are not compared,
  // as they still hold the shifted picture.
  dc.bit_blt({0, 0}, {3, 3}, dc, {1, 1}, rop::SrcCopy);  // and back up
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(bm->pixel(x, y), before->pixel(x, y));
  }
}

TEST_F(BlitTest, TransparentBlitAndIcons) {
  auto src = Bitmap::create_filled({3, 1}, 0xFF00FF);
  src->set_pixel(1, 0, kRed);
  auto out = Bitmap::create_filled({3, 1}, kSky);
  DeviceContext dc(out);
  // Pixels equal to the key colour 0xFF00FF are skipped, so the sky stays at both ends.
  dc.transparent_blt({0, 0, 3, 1}, *src, src->rect(), 0xFF00FF);
  EXPECT_EQ(picture(*out, kRed, kSky), ".#.\n");

  Icon icon;
  auto image = Bitmap::create_filled({2, 2}, kBlack);
  image->set_pixel(0, 0, kRed);
  // White in the mask leaves the target as it is and black lets the image through, so just the top
  // left pixel is drawn.
  auto mask = Bitmap::create_filled({2, 2}, kWhite, BitmapFormat::Monochrome);
  mask->set_pixel(0, 0, kBlack);
  icon.image = image;
  icon.mask = mask;
  auto target = Bitmap::create_filled({2, 2}, kSky);
  DeviceContext di(target);
  di.draw_icon({0, 0}, icon);
  EXPECT_EQ(picture(*target, kRed, kSky), "#.\n..\n");

  auto alpha = Bitmap::create_filled({1, 1}, 0x80000000u | kRed);
  alpha->set_has_alpha(true);
  // The top byte is the alpha, 0x80, and the red is stored at full strength, not multiplied by it.
  // Over black, with the overall alpha at 255, red becomes 255 * 128 / 255 = 128, or 0x80.
  alpha->scanline(0)[0] = 0x800000FFu;
  auto blended = Bitmap::create_filled({1, 1}, kBlack);
  DeviceContext da(blended);
  da.alpha_blend({0, 0, 1, 1}, *alpha, alpha->rect(), 255);
  EXPECT_EQ(blended->pixel(0, 0), 0x000080u);
}

}  // namespace
}  // namespace plat::gfx
