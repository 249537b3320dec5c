/*
 * Checks how text is measured, placed, wrapped, shortened and turned, by drawing on white bitmaps
 * and looking at the pixels. Glyph shapes depend on the font, so most expectations are built from
 * the context's own metrics and extents, with a pixel or two of slack where a letter's side
 * bearing matters. A font has to be selected before its metrics are read, and those values hold
 * only until another font is selected. Measuring with CalcRect writes the result into the
 * rectangle passed in.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::kWhite;

class TextTest : public testkit::Fixture {};

// The rows and columns holding pixels other than white.
Rect ink_bounds(const Bitmap& bm) {
  // Starts from an empty rectangle and grows it by one pixel at a time; this relies on a union
  // with an empty rectangle giving just the other one. An all-white bitmap returns the empty
  // start.
  Rect r;
  for (int32_t y = 0; y < bm.height(); ++y) {
    for (int32_t x = 0; x < bm.width(); ++x) {
      if (bm.pixel(x, y) != kWhite) r = r.united({x, y, x + 1, y + 1});
    }
  }
  return r;
}

TEST_F(TextTest, FacesReportsNameMapToTheLiberationFamilies) {
  EXPECT_EQ(resolved_family(Font::named("Arial", 12)), "Liberation Sans");
  EXPECT_EQ(resolved_family(Font::named("Tahoma", 12)), "Liberation Sans");
  EXPECT_EQ(resolved_family(Font::named("MS Sans Serif", 12)), "Liberation Sans");
  EXPECT_EQ(resolved_family(Font::named("Times New Roman", 12)), "Liberation Serif");
  EXPECT_EQ(resolved_family(Font::named("Courier New", 12)), "Liberation Mono");
}

TEST_F(TextTest, HeightsFollowTheCellAndCharacterRules) {
  DeviceContext dc(Bitmap::create({10, 10}));
  dc.select_font(Font::named("Arial", 20));  // cell height
  TextMetrics cell = dc.text_metrics();
  EXPECT_EQ(cell.height, 20);
  EXPECT_EQ(cell.ascent + cell.descent, 20);
  EXPECT_GT(cell.internal_leading, 0);
  dc.select_font(Font::named("Arial", -20));  // character height
  TextMetrics em = dc.text_metrics();
  // A negative height fixes the cell less its internal leading at 20, so the whole cell comes out
  // taller than 20.
  EXPECT_EQ(em.height - em.internal_leading, 20);
  EXPECT_GT(em.height, 20);
  EXPECT_GT(em.ave_char_width, 5);
  EXPECT_LE(em.ave_char_width, em.max_char_width);
  dc.select_font(Font::named("Arial", -20, font_weight::Bold));
  EXPECT_EQ(dc.text_metrics().weight, font_weight::Bold);
  // Bold and wider text measure wider.
  int32_t bold = dc.text_extent("Gait cycle").cx;
  // Back to the regular weight at the same size, so that weight is the only difference between the
  // two extents.
  dc.select_font(Font::named("Arial", -20));
  int32_t normal = dc.text_extent("Gait cycle").cx;
  EXPECT_GT(bold, normal);
  EXPECT_EQ(dc.text_extent("").cx, 0);
  // The extent is the plain sum of the advances, with no adjustment between the two letters.
  EXPECT_EQ(dc.text_extent("ab").cx, dc.text_extent("a").cx + dc.text_extent("b").cx);
  Font narrow = Font::named("Arial", -20);
  // The natural average width was found above to be more than 5, so 4 has to narrow the glyphs.
  narrow.width = 4;
  dc.select_font(narrow);
  EXPECT_LT(dc.text_extent("Gait cycle").cx, normal);
  EXPECT_EQ(dc.text_metrics().height, em.height);  // the width leaves the height alone
  dc.select_font(Font::named("Arial", -20));
  auto widths = dc.char_widths("ab");
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[0] + widths[1], dc.text_extent("ab").cx);
  Size fit;
  // The limit is exactly the advance of the first two letters, so a text that just fills it still
  // counts as fitting. The size of the fitting part comes back through the last argument.
  EXPECT_EQ(dc.fit_count("abcdef", widths[0] + widths[1], &fit), 2);
  EXPECT_EQ(fit.cx, widths[0] + widths[1]);
}

TEST_F(TextTest, TextOutPlacesTheReferencePoint) {
  auto bm = Bitmap::create_filled({120, 40}, kWhite);
  DeviceContext dc(bm);
  dc.select_font(Font::named("Arial", -16));
  dc.set_bk_mode(BkMode::Transparent);
  dc.text_out({10, 5}, "HH");
  Rect ink = ink_bounds(*bm);
  TextMetrics tm = dc.text_metrics();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 12);
  EXPECT_EQ(ink.bottom, 5 + tm.ascent);  // capitals sit on the baseline
  EXPECT_LE(ink.right, 10 + dc.text_extent("HH").cx);

  // Right and baseline alignment: the text ends at x and sits on y.
  bm->fill(kWhite);
  dc.set_text_align(text_align::Right | text_align::Baseline);
  dc.text_out({100, 30}, "HH");
  ink = ink_bounds(*bm);
  // The bottom is exclusive, so 30 means the last inked row is 29, directly above the reference
  // point's y.
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.right, 97);

  // An opaque background fills the text's cell.
  bm->fill(kWhite);
  dc.set_text_align(text_align::Left | text_align::Top);
  dc.set_bk_mode(BkMode::Opaque);
  dc.set_bk_color(0x00FF00);
  dc.text_out({0, 0}, "H");
  // The cell covers rows 0 to height - 1, and the row after it must stay white. The metrics read
  // earlier still apply because the font has not changed.
  EXPECT_EQ(bm->pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(bm->pixel(0, tm.height - 1), 0x00FF00u);
  EXPECT_EQ(bm->pixel(0, tm.height), kWhite);
}

TEST_F(TextTest, DrawTextCentresASingleLineVertically) {
  auto bm = Bitmap::create_filled({200, 60}, kWhite);
  DeviceContext dc(bm);
  dc.select_font(Font::named("Arial", -14));
  dc.set_bk_mode(BkMode::Opaque);
  dc.set_bk_color(0x00FF00);
  Rect r{0, 3, 200, 57};
  dc.draw_text("Knee flexion", r,
               draw_text_flag::SingleLine | draw_text_flag::VCenter | draw_text_flag::Center);
  // The opaque background marks the line's cell; its middle is the rectangle's middle.
  Rect cell;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      if (bm->pixel(x, y) == 0x00FF00u) cell = cell.united({x, y, x + 1, y + 1});
    }
  }
  // Comparing sums of opposite edges avoids halving odd numbers: a difference of 2 here is one
  // pixel at the centre. Vertically the target is 3 + 57 = 60, a middle of 30.
  EXPECT_LE(std::abs((cell.top + cell.bottom) - (r.top + r.bottom)), 2);
  EXPECT_LE(std::abs((cell.left + cell.right) - (r.left + r.right)), 2);
  EXPECT_EQ(cell.height(), dc.text_metrics().height);
}

TEST_F(TextTest, MeasureOnlyMatchesTheTextExtent) {
  DeviceContext dc(Bitmap::create_filled({10, 10}, kWhite));
  dc.select_font(Font::named("Times New Roman", -13));
  // Deliberately far too small: measuring must replace the right and bottom edges rather than be
  // limited by them.
  Rect r{5, 5, 6, 6};
  int32_t h =
      dc.draw_text("Hip angle (deg)", r, draw_text_flag::SingleLine | draw_text_flag::CalcRect);
  EXPECT_EQ(r.width(), dc.text_extent("Hip angle (deg)").cx);
  EXPECT_EQ(h, dc.text_metrics().height);
  EXPECT_EQ(r.height(), h);
  EXPECT_EQ(dc.bitmap()->pixel(5, 5), kWhite);  // nothing drawn
  // Ampersands: the prefix character is not measured, a doubled one is one character.
  Rect p{0, 0, 0, 0};
  dc.draw_text("&File", p, draw_text_flag::SingleLine | draw_text_flag::CalcRect);
  EXPECT_EQ(p.width(), dc.text_extent("File").cx);
  dc.draw_text("A&&B", p, draw_text_flag::SingleLine | draw_text_flag::CalcRect);
  EXPECT_EQ(p.width(), dc.text_extent("A&B").cx);
}

TEST_F(TextTest, WordBreakWrapsAtSpaces) {
  DeviceContext dc(Bitmap::create_filled({10, 10}, kWhite));
  dc.select_font(Font::named("Arial", -12));
  int32_t word = dc.text_extent("stance phase").cx;
  // Two pixels more than the first two words need, which leaves no room for a third, so "swing
  // phase" goes to a second line. The zero height does not limit the measuring.
  Rect r{0, 0, word + 2, 0};
  int32_t lh = dc.text_metrics().height;
  int32_t h = dc.draw_text("stance phase swing phase", r,
                           draw_text_flag::WordBreak | draw_text_flag::CalcRect);
  EXPECT_EQ(h, 2 * lh);
  EXPECT_LE(r.width(), word + 2);
  // Line ends break too; a word wider than the rectangle keeps its own line.
  Rect n{0, 0, 5, 0};
  // The pair \r\n is one break and the lone \n another, which makes three lines. At 5 pixels wide
  // the last word cannot fit, yet it is not split, and the measured width grows to hold it.
  EXPECT_EQ(
      dc.draw_text("a\r\nb\nlongword", n, draw_text_flag::WordBreak | draw_text_flag::CalcRect),
      3 * lh);
  EXPECT_EQ(n.width(), dc.text_extent("longword").cx);
}

TEST_F(TextTest, TabsAdvanceToTabStops) {
  DeviceContext dc(Bitmap::create_filled({10, 10}, kWhite));
  dc.select_font(Font::named("Arial", -12));
  int32_t ave = dc.text_metrics().ave_char_width;
  Rect r{0, 0, 0, 0};
  dc.draw_text("a\tb", r,
               draw_text_flag::SingleLine | draw_text_flag::ExpandTabs | draw_text_flag::CalcRect);
  // The letter a ends before the default stop at 8 average widths, so b starts exactly there and
  // its own advance completes the width.
  EXPECT_EQ(r.width(), 8 * ave + dc.text_extent("b").cx);
  // Tab stops of 4 characters, given in bits 8..15 (which then mean nothing else, so this
  // draws rather than measures).
  auto bm = Bitmap::create_filled({100, 20}, kWhite);
  DeviceContext d4(bm);
  d4.select_font(Font::named("Arial", -12));
  d4.set_bk_mode(BkMode::Transparent);
  Rect r4{0, 0, 100, 20};
  d4.draw_text("\tH", r4, draw_text_flag::SingleLine | draw_text_flag::TabStop | (4u << 8));
  // The tab puts the origin of H at 4 average widths; up to two pixels more allow for the blank
  // space at the letter's left.
  EXPECT_GE(ink_bounds(*bm).left, 4 * ave);
  EXPECT_LE(ink_bounds(*bm).left, 4 * ave + 2);
}

TEST_F(TextTest, DrawTextClipsToItsRectangle) {
  auto bm = Bitmap::create_filled({100, 30}, kWhite);
  DeviceContext dc(bm);
  dc.select_font(Font::named("Arial", -20));
  dc.set_bk_mode(BkMode::Transparent);
  Rect r{0, 0, 30, 30};
  dc.draw_text("WWWWWWWW", r, draw_text_flag::SingleLine);
  EXPECT_LE(ink_bounds(*bm).right, 30);
  bm->fill(kWhite);
  dc.draw_text("WWWWWWWW", r, draw_text_flag::SingleLine | draw_text_flag::NoClip);
  // Only the flag differs from the call above, which also proves that the text is wider than 30
  // and that clipping was what held it back.
  EXPECT_GT(ink_bounds(*bm).right, 30);
  // End ellipsis keeps the line inside.
  Rect e{0, 0, 60, 30};
  Rect measured = e;
  dc.draw_text("WWWWWWWW", measured,
               draw_text_flag::SingleLine | draw_text_flag::EndEllipsis | draw_text_flag::CalcRect);
  EXPECT_LE(measured.width(), 60);
  // Path ellipsis keeps the file name and drops folders before it.
  std::string path = "C:\\Reports\\Gait laboratory\\2026\\Trial 07.vrf";
  // The room is exactly as wide as the expected result, so the start of the path may keep "C:\Rep"
  // and not one letter more.
  int32_t keep = dc.text_extent("C:\\Rep...\\Trial 07.vrf").cx;
  Rect p{0, 0, keep, 30};
  dc.draw_text(
      path, p,
      draw_text_flag::SingleLine | draw_text_flag::PathEllipsis | draw_text_flag::CalcRect);
  EXPECT_EQ(p.width(), keep);
  auto shortened = Bitmap::create_filled({300, 30}, kWhite);
  auto expected = Bitmap::create_filled({300, 30}, kWhite);
  DeviceContext ds(shortened), de(expected);
  // Font and mode must match in both contexts, or the pixels would differ for reasons other than
  // the text.
  for (DeviceContext* d : {&ds, &de}) {
    d->select_font(Font::named("Arial", -20));
    d->set_bk_mode(BkMode::Transparent);
  }
  // A fresh rectangle, since measuring has written to p. Another text could have the same width,
  // so the drawn pixels are compared as well.
  Rect box{0, 0, keep, 30};
  ds.draw_text(path, box, draw_text_flag::SingleLine | draw_text_flag::PathEllipsis);
  de.text_out({0, 0}, "C:\\Rep...\\Trial 07.vrf");
  EXPECT_TRUE(shortened->same_pixels(*expected));
}

TEST_F(TextTest, EscapementTurnsTheText) {
  auto bm = Bitmap::create_filled({60, 120}, kWhite);
  DeviceContext dc(bm);
  Font f = Font::named("Arial", -16);
  // The angle is in tenths of a degree, counterclockwise: 900 is a quarter turn.
  f.escapement = 900;  // upwards, as the label of a value axis
  dc.select_font(f);
  dc.set_bk_mode(BkMode::Transparent);
  dc.text_out({20, 110}, "Moment");
  Rect ink = ink_bounds(*bm);
  EXPECT_GT(ink.height(), 2 * ink.width());
  EXPECT_LE(ink.bottom, 111);
  EXPECT_GE(ink.left, 19);  // the top of the letters faces left, from x = 20 rightwards
}

TEST_F(TextTest, UnderlineAndColour) {
  auto bm = Bitmap::create_filled({80, 30}, kWhite);
  DeviceContext dc(bm);
  Font f = Font::named("Arial", -16);
  f.underline = true;
  dc.select_font(f);
  dc.set_text_color(0x0000FF);
  dc.set_bk_mode(BkMode::Transparent);
  dc.text_out({2, 2}, "ii");
  TextMetrics tm = dc.text_metrics();
  int ink = 0;
  for (int32_t y = 0; y < bm->height(); ++y) {
    for (int32_t x = 0; x < bm->width(); ++x) {
      Color c = bm->pixel(x, y);
      // Blending at a glyph's edge keeps red at 255 while green and blue rise together, so half
      // coverage gives about (255, 128, 128) and still counts as ink.
      ink += c != kWhite && red_of(c) == 0xFF && green_of(c) == blue_of(c);  // red over white
    }
  }
  EXPECT_GT(ink, 20);
  // The underline spans the text's advance below the baseline.
  bool line = false;
  // The letter i has nothing below the baseline, so a row there that is pure red from side to side
  // can only be the underline. The outermost columns are left out.
  for (int32_t y = 2 + tm.ascent; y < 2 + tm.height; ++y) {
    bool full = true;
    for (int32_t x = 3; x < 2 + dc.text_extent("ii").cx - 1; ++x)
      full = full && bm->pixel(x, y) == 0x0000FFu;
    line = line || full;
  }
  EXPECT_TRUE(line);
  dc.select_font(*stock_font(stock::DefaultGuiFont));
  EXPECT_GT(dc.text_metrics().height, 10);
}

}  // namespace
}  // namespace plat::gfx
