#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/EventContextSupport.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::kRed;
using drawingtest::kWhite;

using namespace eventtest;

constexpr plat::Rect kPaintPane{0, 0, 400, 100};

// Answers the current time (property 16) for the traces of the pane.
class FixedClockDouble : public VVisual {
 public:
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code != VVisualGraphTrace::kPropertyCurrentTime) return 0;
    value.AssignDouble(VDouble(1.5, VUnitManager::Instance().FindUnit("s")));
    return 1;
  }

 protected:
  ~FixedClockDouble() override = default;
};

// Records what a picked trace tells the active report frame.
class SelectionServices : public VDrawingServices {
 public:
  void SetSelectedData(VDataBarElement* data) override {
    selected = data;
    ++calls;
  }
  VDataBarElement* selected = nullptr;
  int calls = 0;
};

// A series whose value is its frame number (0..400 over 0..4 s), drawn red into a 400 x 100
// pane over the value axis 0..400: sample i maps to x = i, y = 100 - i / 4.
class GraphTracePaintTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    services_scope_ = std::make_unique<ScopedDrawingServices>(services_);
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial_->AddChild(angles.get(), true);
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName("LKneeAngles");
    const VDouble period(4.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    const VDouble frames(400);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f) series->AppendValue(std::make_unique<VDouble>(f), nullptr);
    angles->AddData(series.get());
    knee_ = series.get();
  }
  void TearDown() override {
    if (pane_) pane_->Release();
    services_scope_.reset();
    VVisualRegistry::Release();
    EventContextTest::TearDown();
  }

  // The pane with its clock and the trace of the knee series; axes over the whole series.
  void MakeTrace() {
    pane_ = new VVisualCache("Graph");
    auto* clock = new FixedClockDouble;
    pane_->AddChild(clock);
    clock->Release();
    trace_ = new VVisualGraphTrace(knee_, nullptr, kRed);
    pane_->AddChild(trace_);
    trace_->Release();
    trace_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
    SetValueAxis(0, 400);
  }
  void SetValueAxis(double minimum, double maximum) {
    trace_->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                        VRange(minimum, maximum, trace_->GetValueRange().GetUnit()));
  }
  // The pane painted on white (whole, or clipped to a band).
  std::shared_ptr<plat::gfx::Bitmap> Paint(const plat::Rect& pane = kPaintPane) {
    auto bitmap = plat::gfx::Bitmap::create({400, 100});
    plat::gfx::DeviceContext dc(bitmap);
    dc.fill_solid_rect(kPaintPane, kWhite);
    dc.set_bk_color(kWhite);
    pane_->SetRect(pane);
    pane_->UpdateRect(pane, VVisualArea::kStateLayout);
    pane_->Paint(dc, pane);
    return bitmap;
  }
  // Whether a pixel of the colour lies within one pixel of (x, y).
  static bool Near(const plat::gfx::Bitmap& bitmap, int32_t x, int32_t y, uint32_t colour) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t px = x + dx;
        const int32_t py = y + dy;
        if (px < 0 || py < 0 || px >= bitmap.width() || py >= bitmap.height()) continue;
        if (bitmap.pixel(px, py) == colour) return true;
      }
    }
    return false;
  }
  static int Count(const plat::gfx::Bitmap& bitmap, uint32_t colour) {
    int n = 0;
    for (int32_t y = 0; y < bitmap.height(); ++y) {
      for (int32_t x = 0; x < bitmap.width(); ++x) n += bitmap.pixel(x, y) == colour;
    }
    return n;
  }

  SelectionServices services_;
  std::unique_ptr<ScopedDrawingServices> services_scope_;
  VDataTimeDoubles* knee_ = nullptr;
  VVisualCache* pane_ = nullptr;
  VVisualGraphTrace* trace_ = nullptr;
};

TEST_F(GraphTracePaintTest, Curve_IsDrawnWhereTheSamplesMap) {
  MakeTrace();
  auto bitmap = Paint();
  for (int32_t i : {40, 120, 200, 280, 360}) {
    EXPECT_TRUE(Near(*bitmap, i, 100 - i / 4, kRed)) << i;
    EXPECT_FALSE(Near(*bitmap, i, 100 - i / 4 - 20, kRed)) << i;
  }
}

TEST_F(GraphTracePaintTest, Selected_CoversTwoByTwoPixels) {
  MakeTrace();
  const int plain = Count(*Paint(), kRed);
  trace_->SetSelected(1);
  const int selected = Count(*Paint(), kRed);
  EXPECT_GT(selected, 3 * plain / 2);
  auto bitmap = Paint();
  EXPECT_EQ(bitmap->pixel(200, 50), kRed);
  EXPECT_EQ(bitmap->pixel(201, 51), kRed);
}

TEST_F(GraphTracePaintTest, Band_DrawsOnlyTheColumnsLetThrough) {
  MakeTrace();
  Paint();
  // The trace asked to draw again through a context clipped to a band (as a partial redraw).
  const plat::Rect band{180, 0, 220, 100};
  auto bitmap = plat::gfx::Bitmap::create({400, 100});
  plat::gfx::DeviceContext dc(bitmap);
  dc.fill_solid_rect(kPaintPane, kWhite);
  dc.intersect_clip_rect(band);
  trace_->Draw(dc);
  EXPECT_TRUE(Near(*bitmap, 200, 50, kRed));
  EXPECT_FALSE(Near(*bitmap, 100, 75, kRed));
  int outside = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      if (x >= band.left && x < band.right) continue;
      outside += bitmap->pixel(x, y) == kRed;
    }
  }
  EXPECT_EQ(outside, 0);
}

TEST_F(GraphTracePaintTest, Band_WidePensRedrawTheWholePaintsPixels) {
  MakeTrace();
  // A trace three pixels wide, plain and selected (six wide): a partial redraw must give the
  // pixels of the whole paint inside the band, including those a pen reaches in from outside.
  trace_->SetOption(1);
  for (int w = 1; w < 3; ++w) trace_->OnCommand(VVisualGraphTrace::kCommandIncreaseWidth, 0);
  trace_->SetOption(0);
  ASSERT_EQ(trace_->GetWidth(), 3);
  for (int selected : {0, 1}) {
    trace_->SetSelected(selected);
    auto whole = Paint();
    const plat::Rect band{180, 0, 190, 100};
    auto bitmap = plat::gfx::Bitmap::create({400, 100});
    plat::gfx::DeviceContext dc(bitmap);
    dc.fill_solid_rect(kPaintPane, kWhite);
    dc.set_bk_color(kWhite);
    dc.intersect_clip_rect(band);
    trace_->Draw(dc);
    int mismatched = 0;
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = band.left; x < band.right; ++x)
        mismatched += bitmap->pixel(x, y) != whole->pixel(x, y);
    }
    EXPECT_EQ(mismatched, 0) << "selected " << selected;
    EXPECT_GT(Count(*bitmap, kRed), 0);
  }
}

TEST_F(GraphTracePaintTest, Guards_ZeroWidthPaneAndHugeValuesDrawSafely) {
  MakeTrace();
  // A pane of no width draws and picks nothing.
  Paint({10, 0, 10, 100});
  EXPECT_EQ(trace_->HitTest(10, 50), nullptr);
  // An axis so narrow that every value maps far outside the pane: nothing wraps back in.
  SetValueAxis(0.0, 1e-300);
  auto bitmap = Paint();
  EXPECT_FALSE(Near(*bitmap, 200, 50, kRed));
  // An axis of no height (every value divides by zero) draws without a fault.
  SetValueAxis(5.0, 5.0);
  Paint();
}

TEST_F(GraphTracePaintTest, HitTest_PicksNearTheCurveAndSelectsItsData) {
  MakeTrace();
  Paint();
  const struct {
    plat::Point point;
    bool picked;
  } cases[] = {{{200, 50}, true},
               {{200, 55}, true},
               {{200, 60}, false},
               {{0, 100}, false},  // outside the pane: bottom edge excluded
               {{390, 2}, true}};
  for (const auto& c : cases) {
    services_.calls = 0;
    VVisual* hit = trace_->HitTest(c.point.x, c.point.y);
    EXPECT_EQ(hit == trace_, c.picked) << c.point.x << "," << c.point.y;
    EXPECT_EQ(services_.calls, c.picked ? 1 : 0);
  }
  EXPECT_EQ(services_.selected, knee_);
  // A click toggles the selection; deselecting clears the selected data.
  EXPECT_EQ(trace_->OnMouse(VVisual::kMouseLeftClick, 0, 200, 50), 1u);
  EXPECT_EQ(trace_->GetSelected(), 1);
  pane_->DeselectAll();
  EXPECT_EQ(trace_->GetSelected(), 0);
  EXPECT_EQ(services_.selected, nullptr);
}

TEST_F(GraphTracePaintTest, Cycles_AverageWithBandAndSideBySide) {
  AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}})->SetMasks(0, 0);
  MakeTrace();
  ASSERT_NE(trace_->GetContext(), nullptr);
  // The cycle around 1.5 s over the whole width, as the mean of the two cycles (1..2 s and
  // 2..3 s: 150 + 100 q) with the band of one deviation (70.7) around it.
  trace_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis,
                      VRange(0, 100, VUnitManager::Instance().GetPercentUnit()));
  SetValueAxis(0, 400);
  trace_->SetSelected(1);
  ASSERT_EQ(trace_->OnCommand(VVisualGraphTrace::kCommandModeAverage, 0), 1);
  EXPECT_EQ(trace_->GetDisplayMode(), VVisualGraphTrace::kModeAverage);
  trace_->SetSelected(0);
  auto bitmap = Paint();
  EXPECT_NE(bitmap->pixel(200, 40), kWhite);  // inside the band, above the mean
  EXPECT_NE(bitmap->pixel(200, 60), kWhite);  // inside the band, below the mean
  EXPECT_EQ(bitmap->pixel(200, 20), kWhite);  // above the band (270.7 maps to 33)
  EXPECT_EQ(bitmap->pixel(200, 80), kWhite);  // below the band (129.3 maps to 68)

  // Side by side: a panel of 200 pixels per cycle, each cycle over its own panel.
  trace_->SetSelected(1);
  trace_->OnCommand(VVisualGraphTrace::kCommandModeCurrent, 0);
  trace_->SetSelected(0);
  trace_->EnterSideBySide();
  SetValueAxis(0, 400);
  bitmap = Paint();
  const uint32_t pen = trace_->GetPenColour();
  EXPECT_TRUE(Near(*bitmap, 100, 63, pen));  // cycle 1 at its middle: 150
  EXPECT_TRUE(Near(*bitmap, 300, 38, pen));  // cycle 2 at its middle: 250
  EXPECT_FALSE(Near(*bitmap, 100, 38, pen));
}

TEST_F(GraphTracePaintTest, SideBySide_AHiddenCycleLeavesNoGapUnderThePercentRuler) {
  // Three cycles of different lengths (1..1.8, 1.8..2.5 and 2.5..3.5 s), the middle one hidden:
  // the ruler runs 0 to 200 % over the whole width, 200 pixels a cycle.
  AddContext("Left", {{FC, 1.0}, {FC, 1.8}, {FC, 2.5}, {FC, 3.5}})->SetMasks(0b10, 0);
  MakeTrace();
  ASSERT_NE(trace_->GetContext(), nullptr);
  trace_->EnterSideBySide();
  trace_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis,
                      VRange(0, 200, VUnitManager::Instance().GetPercentUnit()));
  SetValueAxis(0, 400);
  auto bitmap = Paint();
  const uint32_t pen = trace_->GetPenColour();
  // A sample lands at its percent of its cycle on the ruler: 1.4 s (140) is 50 % of the first
  // cycle, 3.0 s (300) 50 % of the third, shown second (150 % on the ruler).
  const struct {
    int32_t x;
    double value;
  } samples[] = {{100, 140}, {300, 300}, {399, 350}};
  for (const auto& c : samples) {
    EXPECT_TRUE(Near(*bitmap, c.x, 100 - static_cast<int32_t>(c.value / 4), pen)) << c.x;
  }
  // The hidden cycle (180 .. 250) is drawn nowhere.
  EXPECT_FALSE(Near(*bitmap, 200, 100 - 215 / 4, pen));
}

}  // namespace
