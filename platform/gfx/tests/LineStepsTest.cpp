// One-pixel solid lines inside a rectangular clip are painted by stepping through the pixels'
// offsets; inside any other clip each pixel is tested and combined on its own. Both must give the
// same pixels for every slope and raster operation.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class LineStepsTest : public testkit::Fixture {
 protected:
  // A surface of varied pixels, so that every raster operation leaves its own mark.
  static std::shared_ptr<Bitmap> surface() {
    auto bm = Bitmap::create_filled({kWidth, kHeight}, 0xFFFFFF);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x)
        bm->set_pixel(x, y, static_cast<Color>((x * 0x050301 + y * 0x010709) & 0xFFFFFF));
    }
    return bm;
  }

  // The lines drawn inside `clip`; with `per_pixel` the clip loses its top left pixel, which
  // makes it a region of more than one rectangle.
  static std::shared_ptr<Bitmap> draw(const std::vector<std::vector<Point>>& lines, Rop2 op,
                                      const Rect& clip, bool per_pixel) {
    auto bm = surface();
    DeviceContext dc(bm);
    dc.select_pen(Pen::solid(0x3C8AE5));
    dc.set_rop2(op);
    dc.intersect_clip_rect(clip);
    if (per_pixel) dc.exclude_clip_rect({clip.left, clip.top, clip.left + 1, clip.top + 1});
    for (const auto& line : lines) dc.polyline(line);
    return bm;
  }
};

TEST_F(LineStepsTest, EverySlopeAndRasterOperationPaintsAsPixelByPixel) {
  // From inside the surface to points all round it, near and far: every octant, the axes and
  // the diagonals, lines wholly inside the clip and lines it cuts.
  const std::vector<int32_t> offsets = {-70, -40, -17, -9, -3, -1, 0, 1, 2, 5, 13, 33, 90};
  std::vector<std::vector<Point>> lines;
  for (int32_t dx : offsets) {
    for (int32_t dy : offsets) {
      lines.push_back({{31, 22}, {31 + dx, 22 + dy}});
      lines.push_back({{20 + dx / 3, 30 - dy / 3}, {20, 30}});
    }
  }
  // A dense trace, many points to a column, as graphs draw them.
  std::vector<Point> trace;
  for (int32_t i = 0; i < 400; ++i) trace.push_back({i / 7, 24 + (i * 37 % 41) - 20});
  lines.push_back(trace);

  const std::vector<Rop2> ops = {Rop2::CopyPen,  Rop2::XorPen, Rop2::NotXorPen,  Rop2::MaskPen,
                                 Rop2::MergePen, Rop2::Not,    Rop2::MaskNotPen, Rop2::White};
  const std::vector<Rect> clips = {{0, 0, kWidth, kHeight}, {7, 5, 50, 41}};
  for (const Rect& clip : clips) {
    for (Rop2 op : ops) {
      const auto fast = draw(lines, op, clip, false);
      const auto slow = draw(lines, op, clip, true);
      const auto plain = surface();
      int32_t differing = 0;
      int32_t changed = 0;
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
          changed += fast->pixel(x, y) != plain->pixel(x, y);
          // The pixel only the per-pixel clip leaves out.
          if (x == clip.left && y == clip.top) continue;
          differing += fast->pixel(x, y) != slow->pixel(x, y);
        }
      }
      EXPECT_EQ(differing, 0) << "clip " << clip.left << "," << clip.top << " rop "
                              << static_cast<int>(op);
      EXPECT_GT(changed, 0) << "rop " << static_cast<int>(op);
    }
  }
}

}  // namespace
}  // namespace plat::gfx
