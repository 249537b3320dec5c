// A trace's shaded deviation band keeps the pixels of its outline filled as a polygon: over a gap,
// where its lines cross, one column wide, and with samples denser or sparser than the columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drawing/VGraphTraceSamples.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"

namespace {

constexpr uint32_t kBandColour = 0x40C040;

// A trace of `count` samples, one a second from time 0, each a wave with a deviation that now and
// then turns negative (the lower line above the upper), and NaN over [gap_from, gap_to).
VGraphTraceSamples BandTrace(int32_t count, const plat::Rect& rect, size_t gap_from = 0,
                             size_t gap_to = 0) {
  std::vector<double> values;
  std::vector<double> deviations;
  for (int32_t i = 0; i < count; ++i) {
    const double t = i * 40.0 / count;
    values.push_back(5.0 + 3.0 * std::sin(t) + std::sin(t * 7.3));
    deviations.push_back(1.2 * std::cos(t * 0.9) + 0.4);
  }
  for (size_t i = gap_from; i < gap_to && i < values.size(); ++i) {
    values[i] = std::numeric_limits<double>::quiet_NaN();
  }
  VGraphTraceSamples samples;
  samples.SetSamples(std::move(values), std::move(deviations),
                     VGraphSpan::Of(0.0, static_cast<double>(count - 1)), 1.0);
  samples.SetRect(rect);
  samples.SetValueAxis(VGraphSpan::Of(0.0, 10.0));
  return samples;
}

// A light surface with a curve-like pattern already drawn, which the band masks into.
std::shared_ptr<plat::gfx::Bitmap> DrawnSurface() {
  auto bm = plat::gfx::Bitmap::create_filled({64, 48}, 0xFFFFFF);
  for (int32_t x = 0; x < 64; ++x) bm->set_pixel(x, 24 + (x * 5) % 11 - 5, 0x202020);
  return bm;
}

// The band as its outline filled by the polygon fill: the upper line reversed after the lower.
std::shared_ptr<plat::gfx::Bitmap> PolygonBand(const VGraphTraceSamples& samples,
                                               const VGraphSpan& window) {
  auto bm = DrawnSurface();
  plat::gfx::DeviceContext dc(bm);
  dc.set_bk_color(0xFFFFFF);
  dc.set_rop2(plat::gfx::Rop2::MaskPen);
  dc.select_pen(plat::gfx::Pen::null());
  dc.select_brush(plat::gfx::Brush::solid(kBandColour));
  auto buffer = VGraphTraceSamples::PointBuffer();
  const int32_t n = samples.BuildPoints(+1, window, nullptr);
  if (n <= 0 || 2 * n > VGraphTraceSamples::kBufferSize) return bm;
  std::vector<plat::Point> outline(2 * static_cast<size_t>(n));
  std::reverse_copy(buffer.begin(), buffer.begin() + n, outline.begin() + n);
  if (samples.BuildPoints(-1, window, nullptr) != n) return bm;
  std::copy(buffer.begin(), buffer.begin() + n, outline.begin());
  dc.polygon(outline);
  return bm;
}

std::shared_ptr<plat::gfx::Bitmap> DrawnBand(const VGraphTraceSamples& samples,
                                             const VGraphSpan& window) {
  auto bm = DrawnSurface();
  plat::gfx::DeviceContext dc(bm);
  dc.set_bk_color(0xFFFFFF);
  samples.DrawDeviation(dc, window, false, 0, 0, true, kBandColour);
  return bm;
}

int32_t CountBandPixels(const plat::gfx::Bitmap& bm) {
  int32_t n = 0;
  for (int32_t y = 0; y < bm.height(); ++y) {
    for (int32_t x = 0; x < bm.width(); ++x) n += bm.pixel(x, y) == kBandColour;
  }
  return n;
}

TEST(GraphTraceBandTest, BandKeepsThePolygonFillsPixels) {
  const struct {
    std::string name;
    int32_t count;
    plat::Rect rect;
    double from, to;
    size_t gap_from, gap_to;
  } cases[] = {
      {"dense", 4000, {2, 3, 62, 45}, 0.0, 3999.0, 0, 0},
      {"dense, zoomed", 4000, {2, 3, 62, 45}, 1200.5, 2900.0, 0, 0},
      {"dense over a gap", 4000, {2, 3, 62, 45}, 0.0, 3999.0, 1500, 2100},
      {"sparse", 25, {2, 3, 62, 45}, 0.0, 24.0, 0, 0},
      {"sparse, zoomed", 25, {2, 3, 62, 45}, 3.3, 11.0, 0, 0},
      {"sparse over a gap", 25, {2, 3, 62, 45}, 0.0, 24.0, 9, 13},
      {"one column wide, dense", 4000, {30, 3, 31, 45}, 0.0, 3999.0, 0, 0},
      {"two columns wide, dense", 4000, {30, 3, 32, 45}, 1000.0, 1400.0, 0, 0},
      {"one column wide, sparse", 25, {30, 3, 31, 45}, 0.0, 1.0, 0, 0},
  };
  int32_t shaded = 0;
  for (const auto& c : cases) {
    VGraphTraceSamples samples = BandTrace(c.count, c.rect, c.gap_from, c.gap_to);
    const VGraphSpan window = VGraphSpan::Of(c.from, c.to);
    const auto reference = PolygonBand(samples, window);
    const auto drawn = DrawnBand(samples, window);
    shaded += CountBandPixels(*drawn);
    EXPECT_TRUE(drawn->same_pixels(*reference)) << c.name;
    // A second repaint over the kept columns draws the same band.
    EXPECT_TRUE(DrawnBand(samples, window)->same_pixels(*reference)) << c.name << ", again";
  }
  EXPECT_GT(shaded, 1000) << "the bands are drawn";
}

}  // namespace
