// One-pixel solid lines inside a rectangular clip are painted by stepping through the pixels'
// offsets; inside any other clip each pixel is tested and combined on its own. Both must give the
// same pixels for every slope and raster operation.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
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

TEST_F(LineStepsTest, RandomLinesPaintAsPixelByPixel) {
  // Random polylines: points inside, on the edges and far outside the surface on every side,
  // steep and shallow segments, repeated points (segments of no length) and one-column steps as
  // a trace makes them, in the whole surface and in random clip rectangles (some reaching past
  // its right and bottom edges).
  std::mt19937 rng(20261214);
  const auto coordinate = [&](int32_t size) {
    switch (rng() % 6) {
      case 0:
        return static_cast<int32_t>(rng() % 3) - 1;  // at the near edge
      case 1:
        return size - 2 + static_cast<int32_t>(rng() % 3);  // at the far edge
      case 2:
        return static_cast<int32_t>(rng() % 2001) - 1000;  // far off either side
      default:
        return static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
    }
  };
  const std::vector<Rop2> ops = {Rop2::CopyPen,  Rop2::XorPen, Rop2::NotXorPen,  Rop2::MaskPen,
                                 Rop2::MergePen, Rop2::Not,    Rop2::NotCopyPen, Rop2::Black};
  for (int32_t round = 0; round < 300; ++round) {
    std::vector<std::vector<Point>> lines;
    for (int32_t l = 0; l < 4; ++l) {
      std::vector<Point> line{{coordinate(kWidth), coordinate(kHeight)}};
      const int32_t count = 1 + static_cast<int32_t>(rng() % 6);
      for (int32_t p = 0; p < count; ++p) {
        const Point last = line.back();
        switch (rng() % 4) {
          case 0:
            line.push_back(last);  // a segment of no length
            break;
          case 1:  // a trace's step: the next column, or down the same one
            line.push_back({last.x + static_cast<int32_t>(rng() % 2),
                            last.y + static_cast<int32_t>(rng() % 41) - 20});
            break;
          default:
            line.push_back({coordinate(kWidth), coordinate(kHeight)});
        }
      }
      lines.push_back(line);
    }
    Rect clip;
    if (round % 3 == 0) {
      clip = {0, 0, kWidth, kHeight};
    } else {
      const int32_t left = static_cast<int32_t>(rng() % (kWidth - 2));
      const int32_t top = static_cast<int32_t>(rng() % (kHeight - 2));
      clip = {left, top,
              left + 2 + static_cast<int32_t>(rng() % static_cast<uint32_t>(kWidth - left)),
              top + 2 + static_cast<int32_t>(rng() % static_cast<uint32_t>(kHeight - top))};
    }
    const Rop2 op = ops[rng() % ops.size()];
    const auto fast = draw(lines, op, clip, false);
    const auto slow = draw(lines, op, clip, true);
    int32_t differing = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        if (x == clip.left && y == clip.top) continue;  // outside the per-pixel clip
        differing += fast->pixel(x, y) != slow->pixel(x, y);
      }
    }
    std::string points;
    for (const auto& line : lines) {
      for (const Point& p : line) points += " " + std::to_string(p.x) + "," + std::to_string(p.y);
      points += " |";
    }
    ASSERT_EQ(differing, 0) << "round " << round << " clip " << clip.left << "," << clip.top << ","
                            << clip.right << "," << clip.bottom << " rop " << static_cast<int>(op)
                            << " lines" << points;
  }
}

}  // namespace
}  // namespace plat::gfx
