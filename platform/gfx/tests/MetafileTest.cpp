/*
 * Records drawing calls into a picture, plays them back into a bitmap and compares the result with
 * drawing directly or with known pixels. A recording context takes the same calls as a bitmap
 * context; close_metafile() ends it and hands over the picture, which play() fits into a target
 * rectangle. Frames are given in 0.01 mm and turned into pixels by the reference screen's scale.
 * The tests also check that playing leaves the player's colours, pen, clip and saved levels as
 * they were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Screen.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

class MetafileTest : public testkit::Fixture {};

// A small graph: background, frame, trace, dashed XOR cursor, clipped band, label, marker blit.
void draw_scene(DeviceContext& dc) {
  dc.fill_solid_rect({0, 0, 120, 80}, 0xF0F0F0);
  dc.select_pen(Pen::solid(0x000000));
  dc.select_brush(Brush::null());
  dc.rectangle({5, 5, 115, 75});
  // The saved level confines the clip, the raster operation, the null pen and the brush to the
  // band; the trace after restore() needs the copying operation back.
  dc.save();
  dc.intersect_clip_rect({10, 10, 110, 70});
  // MaskPen ANDs the brush with what is there: 0xC0C0FF over the 0xF0F0F0 background gives
  // 0xC0C0F0.
  dc.set_rop2(Rop2::MaskPen);
  dc.select_pen(Pen::null());
  dc.select_brush(Brush::solid(0xC0C0FF));
  std::vector<Point> band{{0, 30}, {60, 20}, {130, 40}, {130, 60}, {60, 50}, {0, 45}};
  dc.polygon(band);
  dc.restore();
  dc.select_pen(Pen::solid(0xFF0000, 2));
  std::vector<Point> trace{{10, 60}, {30, 25}, {50, 50}, {70, 15}, {90, 45}, {110, 30}};
  dc.polyline(trace);
  // XOR with white inverts, so the cursor's dots turn the background 0xF0F0F0 into 0x0F0F0F.
  dc.set_rop2(Rop2::XorPen);
  dc.select_pen(Pen{pen_style::Dot, 1, 0xFFFFFF});
  dc.move_to({64, 6});
  dc.line_to({64, 74});
  dc.set_rop2(Rop2::CopyPen);
  dc.select_font(Font::named("Arial", -12));
  dc.set_bk_mode(BkMode::Transparent);
  dc.set_text_color(0x008000);
  dc.text_out({12, 8}, "Knee");
  auto marker = Bitmap::create_filled({4, 4}, 0x00FFFF);
  dc.bit_blt({100, 60}, {4, 4}, *marker, {0, 0}, rop::SrcInvert);
  dc.ellipse({80, 55, 96, 70});
}

TEST_F(MetafileTest, PlayedBackGivesTheSamePixelsAsDrawingDirectly) {
  auto direct = Bitmap::create_filled({120, 80}, 0xFFFFFF);
  {
    DeviceContext dc(direct);
    draw_scene(dc);
  }
  // The frame equals the bitmap's 120x80 pixels, so playback runs at scale 1 and can be compared
  // pixel for pixel.
  auto recorder = DeviceContext::for_metafile({0, 0, pixels_to_hmm(120), pixels_to_hmm(80)});
  draw_scene(*recorder);
  auto picture = recorder->close_metafile();
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->record_count(), 10u);
  EXPECT_EQ(picture->frame_pixels(), Rect(0, 0, 120, 80));

  auto played = Bitmap::create_filled({120, 80}, 0xFFFFFF);
  DeviceContext player(played);
  player.set_text_color(0x0000FF);  // the picture starts from default state, whatever the player's
  player.select_pen(Pen::solid(0x00FF00, 5));
  picture->play(player, {0, 0, 120, 80});
  EXPECT_TRUE(played->same_pixels(*direct));
  EXPECT_EQ(player.text_color(), 0x0000FFu);  // and leaves the player's state alone
  EXPECT_EQ(player.pen(), Pen::solid(0x00FF00, 5));
  EXPECT_TRUE(picture->rendered()->same_pixels(*direct));
}

TEST_F(MetafileTest, PlaysIntoAnyRectangleAndKeepsThePlayersClip) {
  auto recorder = DeviceContext::for_metafile();
  recorder->fill_solid_rect({10, 10, 20, 20}, 0x0000FF);
  auto picture = recorder->close_metafile();
  // A frame taken from what was drawn: the 10x10 square, in 0.01 mm.
  EXPECT_EQ(picture->frame(),
            Rect(pixels_to_hmm(10), pixels_to_hmm(10), pixels_to_hmm(20), pixels_to_hmm(20)));
  auto bm = Bitmap::create_filled({40, 40}, 0xFFFFFF);
  DeviceContext dc(bm);
  // The frame's 10x10 pixels grow 4 times across and 2 times down, so (39, 19) is the last pixel
  // painted and row 20 stays white.
  picture->play(dc, {0, 0, 40, 20});  // stretched to 40x20
  EXPECT_EQ(bm->pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(bm->pixel(39, 19), 0x0000FFu);
  EXPECT_EQ(bm->pixel(0, 20), 0xFFFFFFu);

  bm->fill(0xFFFFFF);
  dc.intersect_clip_rect({0, 0, 5, 5});
  picture->play(dc, {0, 0, 40, 40});
  EXPECT_EQ(bm->pixel(4, 4), 0x0000FFu);
  EXPECT_EQ(bm->pixel(5, 5), 0xFFFFFFu);
}

TEST_F(MetafileTest, SavesInsideAPictureStayInsideIt) {
  auto recorder = DeviceContext::for_metafile({0, 0, 2540, 2540});
  int32_t level = recorder->save();
  recorder->set_text_color(0x00FF00);
  // Played back, this must undo only the save recorded above, not the level the player saved for
  // itself.
  recorder->restore(level);
  recorder->fill_solid_rect({0, 0, 4, 4}, 0x0000FF);
  auto picture = recorder->close_metafile();
  auto bm = Bitmap::create_filled({8, 8}, 0xFFFFFF);
  DeviceContext dc(bm);
  dc.set_text_color(0x111111);
  EXPECT_EQ(dc.save(), 1);
  dc.set_text_color(0x222222);
  // 2540 units are one inch, 96 pixels here, so the scale is 1; the bitmap holds just the top left
  // 8x8 of it.
  picture->play(dc, {0, 0, 96, 96});
  EXPECT_EQ(dc.text_color(), 0x222222u);
  EXPECT_TRUE(dc.restore(1));
  EXPECT_EQ(dc.text_color(), 0x111111u);
  EXPECT_EQ(bm->pixel(0, 0), 0x0000FFu);
}

TEST_F(MetafileTest, FrameFollowsTheReferenceScreen) {
  // The graph view's frame: HORZSIZE * x * 100 / HORZRES.
  int32_t hmm = screen_device_caps(device_cap::HorzSize) * 960 * 100 /
                screen_device_caps(device_cap::HorzRes);
  EXPECT_EQ(hmm, 25400);
  EXPECT_EQ(hmm_to_pixels(25400), 960);
  auto recorder = DeviceContext::for_metafile({0, 0, 2540, 2540});
  recorder->fill_solid_rect({0, 0, 96, 96}, 0);
  auto picture = recorder->close_metafile();
  EXPECT_EQ(picture->frame_pixels(), Rect(0, 0, 96, 96));
  EXPECT_EQ(picture->rendered()->pixel(95, 95), 0u);
  // A context not made for recording has no picture to hand over.
  DeviceContext plain;
  EXPECT_EQ(plain.close_metafile(), nullptr);
}

}  // namespace
}  // namespace plat::gfx
