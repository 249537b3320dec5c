// Whole pictures drawn the way the report views draw them, written as PNG files. The files go
// to the folder named by KORVATH_GFX_PICTURES when it is set (to look at them), else into the
// test's temporary home; either way they must read back with the same pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/SystemColors.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

class PictureTest : public testkit::Fixture {
 protected:
  // Writes the bitmap, loads it again and compares. A failed ASSERT leaves only this helper; the
  // calling test goes on with its next step.
  void save(const Bitmap& bm, const std::string& name) {
    const char* folder = std::getenv("KORVATH_GFX_PICTURES");
    std::string path = folder ? std::string(folder) + "/" + name : home().file(name);
    ASSERT_TRUE(write_png(bm, path));
    auto back = load_png(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->same_pixels(bm));
  }
};

TEST_F(PictureTest, GraphPane) {
  auto bm = Bitmap::create_filled({480, 300}, 0xFFFFFF);
  DeviceContext dc(bm);
  Rect area{50, 20, 460, 260};
  dc.select_pen(Pen::solid(0x000000));
  dc.select_brush(Brush::null());
  dc.rectangle(area);
  // Grid and axis labels.
  dc.select_font(Font::named("Arial", -11));
  dc.set_bk_mode(BkMode::Transparent);
  dc.select_pen(Pen{pen_style::Dot, 1, rgb(160, 160, 160)});
  for (int i = 1; i < 5; ++i) {
    // The area is 240 pixels high, so the lines fall 48 apart at y = 68, 116, 164 and 212,
    // labelled 45, 30, 15 and 0.
    int32_t y = area.top + i * area.height() / 5;
    dc.move_to({area.left, y});
    dc.line_to({area.right, y});
    // The box is centred on its grid line and ends 4 pixels left of the frame, so right-aligned
    // labels do not touch it.
    Rect label{0, y - 8, area.left - 4, y + 8};
    dc.draw_text(std::to_string(60 - i * 15), label,
                 draw_text_flag::SingleLine | draw_text_flag::VCenter | draw_text_flag::Right);
  }
  // The deviation band (masked), the mean curve and a selected trace.
  std::vector<Point> upper, lower, mean;
  for (int32_t x = area.left; x < area.right; x += 2) {
    double t = (x - area.left) / double(area.width());
    // The two sines add up to at most 90 either way, so the curve stays within 50 to 230 and the
    // band within 32 to 248, inside the area's 20 to 260.
    int32_t y = static_cast<int32_t>(140 - 70 * std::sin(t * 2 * M_PI) + 20 * std::sin(t * 9));
    mean.push_back({x, y});
    upper.push_back({x, y - 18});
    lower.push_back({x, y + 18});
  }
  std::vector<Point> band(upper.begin(), upper.end());
  // The lower edge is added from right to left, so the outline runs out along the top and back
  // along the bottom. In forward order the closing lines would cut across the band.
  band.insert(band.end(), lower.rbegin(), lower.rend());
  dc.save();
  // One pixel in from the area on each side, so that the band and curves cannot paint over the
  // frame.
  dc.intersect_clip_rect(area.inflated(-1, -1));
  // ANDing the fill with what is there keeps the grid lines visible through the band.
  dc.set_rop2(Rop2::MaskPen);
  dc.fill_region(Region::from_polygon(band, FillMode::Alternate), Brush::solid(rgb(190, 210, 255)));
  dc.set_rop2(Rop2::CopyPen);
  dc.select_pen(Pen::solid(rgb(0, 0, 200), 2));
  dc.polyline(mean);
  dc.select_pen(Pen{pen_style::Dash, 1, rgb(0, 0, 200)});
  dc.polyline(upper);
  dc.polyline(lower);
  dc.restore();
  // An XOR time cursor and a focus rectangle.
  dc.set_rop2(Rop2::XorPen);
  // White under XOR inverts the pixels below the cursor; drawing the same line again would bring
  // them back.
  dc.select_pen(Pen::solid(0xFFFFFF));
  dc.move_to({300, area.top});
  dc.line_to({300, area.bottom});
  dc.set_rop2(Rop2::CopyPen);
  dc.draw_focus_rect(area.inflated(3, 3));
  // Rotated axis title and a centred caption.
  Font title = Font::named("Times New Roman", -14, font_weight::Bold);
  // Tenths of a degree: 900 turns the text by 90 degrees, so that it runs along the vertical axis.
  title.escapement = 900;
  dc.select_font(title);
  dc.set_text_align(text_align::Center | text_align::Top);
  dc.text_out({14, (area.top + area.bottom) / 2}, "Knee flexion (deg)");
  // The centred alignment set for the title would otherwise stay in force for later text.
  dc.set_text_align(text_align::Left | text_align::Top);
  dc.select_font(Font::named("Tahoma", -13));
  Rect caption{area.left, area.bottom + 8, area.right, 300};
  // The three escaped bytes are one em dash in UTF-8, so the caption also draws a character
  // outside ASCII.
  dc.draw_text("Gait cycle (%) \xE2\x80\x94 left side, 12 strides", caption,
               draw_text_flag::SingleLine | draw_text_flag::Center);
  // Event markers, an ellipse, an arc.
  dc.select_pen(Pen::solid(rgb(200, 0, 0)));
  dc.select_brush(Brush::hatched(Hatch::DiagonalCross, rgb(200, 0, 0)));
  dc.ellipse({380, 30, 440, 70});
  dc.select_pen(Pen::solid(rgb(0, 140, 0), 3));
  // The bounds make a circle around (110, 70). The two end points are its rightmost and leftmost
  // points, so the arc is half of it.
  dc.arc({70, 30, 150, 110}, {150, 70}, {70, 70});
  save(*bm, "graph-pane.png");
}

TEST_F(PictureTest, ControlsAndText) {
  auto bm = Bitmap::create_filled({360, 200}, system_color(sys_color::BtnFace));
  DeviceContext dc(bm);
  Rect button{10, 10, 110, 36};
  dc.draw_edge(button, edge::Raised, edge_side::Rect | edge_side::Middle | edge_side::Adjust);
  dc.select_font(Font::named("MS Sans Serif", -11));
  dc.set_bk_mode(BkMode::Transparent);
  // The ampersand is not drawn; it underlines the E after it.
  dc.draw_text("&Export...", button,
               draw_text_flag::SingleLine | draw_text_flag::VCenter | draw_text_flag::Center);
  Rect sunken{120, 10, 350, 36};
  // Adjust shrinks the rectangle to the space inside the edge. Without it the white fill that
  // follows would cover the edge just drawn.
  dc.draw_edge(sunken, edge::Sunken, edge_side::Rect | edge_side::Adjust);
  dc.fill_solid_rect(sunken, 0xFFFFFF);
  dc.draw_text("C:\\Reports\\Trial 07.vrf", sunken,
               draw_text_flag::SingleLine | draw_text_flag::VCenter | draw_text_flag::EndEllipsis);
  Rect para{10, 50, 200, 190};
  dc.select_font(Font::named("Times New Roman", -15));
  dc.draw_text(
      "Stride length and cadence are computed from the heel strikes of each side; "
      "the report shows their mean and spread.",
      para, draw_text_flag::WordBreak);
  dc.select_font(Font::named("Arial", -20, font_weight::Bold));
  dc.set_text_color(rgb(0, 0, 160));
  dc.text_out({215, 55}, "Bold Arial");
  Font it = Font::named("Arial", -18);
  it.italic = true;
  it.underline = true;
  dc.select_font(it);
  dc.text_out({215, 85}, "Italic, underlined");
  // Back to black after the blue of the two headings, before the shapes and images are drawn.
  dc.set_text_color(0);
  dc.select_pen(Pen::solid(0));
  dc.select_brush(Brush::solid(rgb(255, 255, 200)));
  dc.round_rect({215, 120, 350, 180}, {16, 16});
  ImageList list({16, 16}, true);
  // Two 16x16 images side by side: the disc becomes image 0 and the triangle image 1. The magenta
  // left around them is the mask colour given to add_masked().
  auto strip = Bitmap::create_filled({32, 16}, 0xFF00FF);
  {
    DeviceContext sd(strip);
    sd.select_brush(Brush::solid(rgb(0, 128, 255)));
    sd.ellipse({1, 1, 15, 15});
    sd.select_brush(Brush::solid(rgb(220, 0, 0)));
    // No outline for the triangle; the disc before it was drawn with the context's default pen.
    sd.select_pen(Pen::null());
    std::vector<Point> tri{{24, 6}, {31, 15}, {17, 15}};
    sd.polygon(tri);
  }
  list.add_masked(*strip, 0xFF00FF);
  // The triangle is made overlay 1, so the first draw below shows it on top of the disc, while the
  // second shows the disc alone, blended as selected.
  list.set_overlay_image(1, 1);
  list.draw(dc, 0, {230, 140}, image_draw::Transparent | image_draw::overlay(1));
  list.draw(dc, 0, {260, 140}, image_draw::Transparent | image_draw::Selected);
  save(*bm, "controls-and-text.png");
  // The button, four times as large, to check the glyphs and the prefix underline pixel by pixel.
  auto zoom = Bitmap::create({480, 160});
  DeviceContext zd(zoom);
  // 120x40 pixels become 480x160, four times each way, so (40, 40) in the zoom comes from (10,
  // 10), the button's top left corner.
  zd.stretch_blt(zoom->rect(), *bm, {0, 0, 120, 40}, rop::SrcCopy);
  EXPECT_EQ(zoom->pixel(40, 40), bm->pixel(10, 10));
  save(*zoom, "button-zoomed.png");
}

TEST_F(PictureTest, ShapesAndAScaledPicture) {
  auto recorder = DeviceContext::for_metafile({0, 0, pixels_to_hmm(200), pixels_to_hmm(120)});
  // Only a reference to the recorder's context, so the drawing below is recorded and no bitmap is
  // painted until the picture is played.
  DeviceContext& dc = *recorder;
  dc.fill_solid_rect({0, 0, 200, 120}, 0xFFFFFF);
  uint32_t styles[] = {pen_style::Solid, pen_style::Dash, pen_style::Dot, pen_style::DashDot,
                       pen_style::DashDotDot};
  for (int i = 0; i < 5; ++i) {
    dc.select_pen(Pen{styles[i], 1, 0});
    dc.move_to({5, 5 + 4 * i});
    dc.line_to({95, 5 + 4 * i});
  }
  for (int w = 1; w <= 4; ++w) {
    // The pens are 2, 4, 6 and 8 wide; widths 2 and 6 get round ends, 4 and 8 flat ones.
    dc.select_pen(
        Pen{pen_style::Geometric | (w % 2 ? pen_style::EndCapRound : pen_style::EndCapFlat), w * 2,
            rgb(0, 100, 0)});
    dc.move_to({110, 5 + 7 * w});
    dc.line_to({190, 25 + 7 * w});
  }
  dc.select_pen(Pen::solid(rgb(0, 0, 160)));
  dc.select_brush(Brush::solid(rgb(255, 220, 150)));
  dc.pie({5, 30, 55, 80}, {55, 55}, {30, 30});
  // The two points lie opposite each other about the centre (85, 55), so the straight edge passes
  // through the centre and half the ellipse is left.
  dc.chord({60, 30, 110, 80}, {110, 40}, {60, 70});
  dc.round_rect({115, 60, 190, 110}, {20, 20});
  dc.select_brush(Brush::hatched(Hatch::ForwardDiagonal, rgb(160, 0, 0)));
  dc.ellipse({5, 85, 100, 115});
  dc.select_font(Font::named("Arial", -11));
  dc.set_bk_mode(BkMode::Transparent);
  dc.text_out({125, 75}, "round rect");
  auto picture = recorder->close_metafile();
  auto bm = Bitmap::create_filled({400, 240}, 0xFFFFFF);
  DeviceContext out(bm);
  // The target is twice the 200x120 frame, so the recorded calls are drawn at double size;
  // rendered() below gives the same picture at its own size.
  picture->play(out, {0, 0, 400, 240});
  save(*bm, "shapes-scaled.png");
  save(*picture->rendered(), "shapes.png");
}

}  // namespace
}  // namespace plat::gfx
