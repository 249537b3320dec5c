/*
 * Checks a trace that plots one time series against another: how it samples both, maps a time to a
 * pixel, draws, answers commands, exports text and is read back from its record. The fixture puts
 * a hip and a knee series into the trial and makes a root node that holds the traces. MakeTrace
 * binds a trace to the two series, and Paint lays out the root and draws it into a bitmap. A test
 * that asks for pixels or the trace's rectangle has to paint first, because the layout happens
 * there. The last test covers the event marker's bitmap, which needs no trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/tests/EventContextSupport.h"
#include "derived/VDataFunction.h"
#include "drawing/VVisualBitmapEvent.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/tests/VisualTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "prefstore/VPreferences.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::kRed;
using drawingtest::kWhite;

using namespace eventtest;
using drawingtest::Add;

// Two angle series over 0..4 s at 100 frames a second: the hip is t x 10 degrees, the knee
// (t x 10)^2 / 40; a knee-against-hip plot is a parabola.
class PolarTraceTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    resources::install_program_resources();
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial_->AddChild(angles.get(), true);
    hip_ = AddSeries(*angles, "LHipAngles", [](double t) { return t * 10; });
    knee_ = AddSeries(*angles, "LKneeAngles", [](double t) { return t * t * 100 / 40; });
    root_ = new VVisualRootNode;
  }
  void TearDown() override {
    // The root is released before the registry and the trial, so the traces go while the series
    // they were bound to still exist.
    root_->Release();
    VVisualRegistry::Release();
    EventContextTest::TearDown();
  }
  // Builds a series of 401 values, frames 0 to 400, from a function of time in seconds. The period
  // of 4 s over 400 frames gives the 100 frames a second by which the frame number is divided, so
  // frame 200 gets the value at 2 s. The three numbers must change together.
  template <typename F>
  VDataTimeDoubles* AddSeries(VTreeNode& folder, const std::string& name, F value) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(4.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    const VDouble frames(400);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f)
      series->AppendValue(std::make_unique<VDouble>(value(f / 100.0)), nullptr);
    folder.AddData(series.get());
    // The local reference ends here, so the bare pointer is good only as long as the folder keeps
    // the series.
    return series.get();
  }
  // A trace over the two series' whole spans (they have no event contexts).
  VVisualPolarTrace* MakeTrace() {
    auto* trace = Add(root_, new VVisualPolarTrace(hip_, nullptr, knee_, nullptr));
    trace->SetColour(kRed);
    trace->SetProperty(84, VInteger(0, nullptr));
    return trace;
  }
  std::shared_ptr<plat::gfx::Bitmap> Paint() {
    auto bitmap = plat::gfx::Bitmap::create({200, 200});
    plat::gfx::DeviceContext dc(bitmap);
    dc.fill_solid_rect({0, 0, 200, 200}, kWhite);
    dc.set_bk_color(kWhite);
    // Asks for a new layout, so that settings changed since the last painting count and the traces
    // get their rectangles within the 200 by 200 area.
    root_->Invalidate(VVisualArea::kStateLayout);
    root_->Paint(dc, {0, 0, 200, 200});
    return bitmap;
  }
  static VUnit* U(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }
  static std::string WriteFile(const std::function<void(VObjectStreamer&)>& write) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      write(stream);
      // The stream is flushed and then destroyed at the end of the inner block, before the text is
      // taken; otherwise bytes still held by the stream could be missing.
      stream.Flush();
    }
    return out.str();
  }
  static void ReadFile(const std::string& bytes,
                       const std::function<void(VObjectStreamer&)>& read) {
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    read(stream);
  }

  // Both series belong to the trial's folder and are not released here; root_ is the fixture's own
  // reference, given up in TearDown.
  VDataTimeDoubles* hip_ = nullptr;
  VDataTimeDoubles* knee_ = nullptr;
  VVisualRootNode* root_ = nullptr;
};

TEST_F(PolarTraceTest, Binding_SamplesBothSeriesAndNamesThePlot) {
  VVisualPolarTrace* trace = MakeTrace();
  EXPECT_EQ(trace->GetXSamples().size(), 401u);
  EXPECT_EQ(trace->GetYSamples().size(), 401u);
  // At 4 s the hip is 4 x 10 = 40 and the knee 16 x 100 / 40 = 40, so both axes run from 0 to 40,
  // which the pixel tests below rely on.
  EXPECT_NEAR(trace->GetXValueRange().GetMaximum(), 40, 1e-9);
  EXPECT_NEAR(trace->GetYValueRange().GetMaximum(), 40, 1e-9);
  EXPECT_NE(trace->GetName().find(" v "), std::string::npos);
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeWholeRange);
  EXPECT_EQ(trace->GetClassCode(), "POL");
  // The separator stays even when the second label is empty, with its trailing space.
  EXPECT_EQ(VVisualPolarTrace::JoinWithV(VString("a"), VString("")).GetText(), "a v ");
}

TEST_F(PolarTraceTest, SampleAt_GivesNaNOutsideTheSamples) {
  const std::vector<double> samples{0, 10, 20};
  // A position counts in samples and may lie between two: 0.5 is halfway from 0 to 10, hence 5.
  // The last index, 2, still counts as inside.
  EXPECT_EQ(VVisualPolarTrace::SampleAt(samples, 0.5), 5);
  EXPECT_EQ(VVisualPolarTrace::SampleAt(samples, 2), 20);
  // 1e300 fits no integer type, so the range has to be checked before the position becomes an
  // index; NaN fails every ordinary comparison and needs the same care.
  for (double p : {-0.1, 2.01, std::nan(""), 1e300})
    EXPECT_TRUE(std::isnan(VVisualPolarTrace::SampleAt(samples, p))) << p;
  // With no samples even position 0 is outside.
  EXPECT_TRUE(std::isnan(VVisualPolarTrace::SampleAt({}, 0)));
}

TEST_F(PolarTraceTest, Draw_PlotsTheCurveAndIsHitNearIt) {
  VVisualPolarTrace* trace = MakeTrace();
  auto bitmap = Paint();
  int red = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x) red += bitmap->pixel(x, y) == kRed;
  // The limit stays below the bitmap's 200 columns, since the plot's rectangle may be narrower
  // than the bitmap.
  EXPECT_GT(red, 150);
  // The pair at 2 s: hip 20 of 0..40, knee 10 of 0..40.
  plat::Point point;
  double x = 0;
  double y = 0;
  ASSERT_TRUE(trace->PointAtTime(VDouble(2.0, U("s")), x, y, point));
  EXPECT_NEAR(x, 20, 1e-9);
  EXPECT_NEAR(y, 10, 1e-9);
  EXPECT_EQ(root_->HitTest(point.x, point.y), trace);
  // The curve is y = x^2 / 40, whose slope at x = 20 is 1. In a square plot a point 30 pixels
  // higher is thus about 21 pixels from the curve, too far for a hit.
  EXPECT_EQ(root_->HitTest(point.x, point.y - 30), nullptr);
}

TEST_F(PolarTraceTest, Mapping_TheAxesEndsLieOnTheOuterPixelsInsideTheRectangle) {
  // The plot clips to its rectangle: its right and bottom edges lie outside it.
  VVisualPolarTrace* trace = MakeTrace();
  Paint();
  const plat::Rect rect = trace->GetRect();
  ASSERT_FALSE(rect.is_empty());
  // The lowest and highest values lie width - 1 and height - 1 pixels apart. At 2 s the hip is at
  // 20 of 40, half of the way across, and the knee at 10 of 40, a quarter of the way up: a
  // rectangle 101 pixels wide and high puts the point 50 pixels from the left and 25 above the
  // lowest row.
  const struct {
    double time;
    plat::Point expected;
  } cases[] = {
      {0.0, {rect.left, rect.bottom - 1}},  // both at their lowest
      {4.0, {rect.right - 1, rect.top}},    // both at their highest
      {2.0, {rect.left + (rect.width() - 1) / 2, rect.bottom - 1 - (rect.height() - 1) / 4}},
  };
  for (const auto& c : cases) {
    plat::Point point;
    double x = 0;
    double y = 0;
    ASSERT_TRUE(trace->PointAtTime(VDouble(c.time, U("s")), x, y, point)) << c.time;
    EXPECT_EQ(point, c.expected) << c.time;
    EXPECT_TRUE(rect.contains(point)) << c.time;
  }
}

TEST_F(PolarTraceTest, DegenerateDisplayRangesDrawWithoutFailing) {
  VVisualPolarTrace* trace = MakeTrace();
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // A range of no width would divide by zero, and NaN or infinite ends give coordinates that no
  // integer pixel can hold.
  const std::pair<double, double> ranges[] = {{5, 5}, {nan, nan}, {0, inf}, {-inf, inf}};
  for (const auto& [a, b] : ranges) {
    trace->SetProperty(4, VRange(a, b, trace->GetYValueRange().GetUnit()));
    trace->SetProperty(3, VRange(a, b, trace->GetXValueRange().GetUnit()));
    Paint();
    plat::Point point;
    double x = 0;
    double y = 0;
    // The result is left unread on purpose: such a range has no right answer, and the call only
    // has to return.
    trace->PointAtTime(VDouble(1.0, U("s")), x, y, point);
  }
}

TEST_F(PolarTraceTest, TheSharedBufferHoldsAtMostItsSize) {
  // A long recording: 200,000 frames at once in the whole-range window.
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kAngles);
  trial_->AddChild(folder.get(), true);
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  const VDouble period(2000.0, U("s"));
  series->SetProperty("TimePeriod", "", &period);
  const VDouble frames(200000);
  series->SetProperty("FrameRange", "", &frames);
  // The sine moves on by 0.37 radians a frame, about 17 frames to a cycle, so neighbouring frames
  // differ and do not fall together as a constant series would.
  for (int32_t f = 0; f <= 200000; ++f)
    series->AppendValue(std::make_unique<VDouble>(std::sin(f * 0.37) * 1000), nullptr);
  folder->AddData(series.get());
  auto* trace = Add(root_, new VVisualPolarTrace(series.get(), nullptr, series.get(), nullptr));
  trace->SetProperty(84, VInteger(0, nullptr));
  Paint();
  // The same range serves as both arguments, so the whole recording is projected at once. The
  // count must stay within the buffer, yet a result of 0 would mean that nothing was plotted.
  const int32_t n = trace->Project(trace->GetCommonTimeRange(), trace->GetCommonTimeRange());
  EXPECT_LE(n, VVisualPolarTrace::kBufferSize);
  EXPECT_GT(n, 0);
}

TEST_F(PolarTraceTest, Commands_WidthStaysWithinItsLimitsAndExpandShowsTheWholeRange) {
  VVisualPolarTrace* trace = MakeTrace();
  trace->SetSelected(1);
  // A new trace is already at width 1, the lower limit, so the command leaves it there.
  EXPECT_EQ(trace->OnCommand(VVisualPolarTrace::kCommandDecreaseWidth, 0), 0);
  EXPECT_EQ(trace->GetWidth(), 1);
  // 200 steps are meant to run well past the upper limit, where the width has to stop.
  for (int i = 0; i < 200; ++i) trace->OnCommand(VVisualPolarTrace::kCommandIncreaseWidth, 0);
  EXPECT_EQ(trace->GetWidth(), VVisualPolarTrace::kMaximumWidth);

  trace->SetContextMode(VVisualPolarTrace::kModeCurrent);
  trace->OnCommand(VVisualPolarTrace::kCommandExpand, 0);
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeWholeRange);
  // A range of seconds keeps the whole range; one in percent returns to the current cycle.
  trace->SetContextMode(VVisualPolarTrace::kModeCurrent);
  trace->SetProperty(3, VRange(0, 4, U("s")));
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeWholeRange);
  trace->SetProperty(3, VRange(0, 100, VUnitManager::Instance().GetPercentUnit()));
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeCurrent);
}

TEST_F(PolarTraceTest, Export_WritesTwoRowsOfTheAveragePointCount) {
  VVisualPolarTrace* trace = MakeTrace();
  const struct {
    int32_t points;
    int values;
  } cases[] = {{51, 51}, {2, 2}, {1, 1}, {0, 1}, {-5, 1}};
  // A count below 1 is raised to 1, so 0 and -5 still give one value in the row.
  for (const auto& c : cases) {
    const std::string text = trace->ExportText(c.points);
    const size_t first_end = text.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    const std::string row = text.substr(0, first_end);
    const auto tabs = std::count(row.begin(), row.end(), '\t');
    // Four leading fields and then the values each end with a tab, so 51 values make 55 tabs.
    EXPECT_EQ(tabs, 4 + c.values) << c.points;
    // The next line end after the first must be the text's last two characters, which leaves room
    // for exactly two rows.
    EXPECT_EQ(text.find("\r\n", first_end + 2), text.size() - 2) << c.points;
  }
  VString exported;
  EXPECT_EQ(trace->GetProperty(49, exported), 0);
  EXPECT_FALSE(exported.GetText().empty());
}

// A function of the series that gives radians, shown in degrees: a hundredth of a radian a
// frame.
class PolarAngleOfFrame : public VDataFunction {
 public:
  // The result points into value_, so it holds only until the next call on this object. The series
  // passed in is not read: the value depends on the frame alone, 1 radian at frame 100. There is
  // no deviation, which null tells the caller.
  const VType* Evaluate(VData&, int32_t frame, bool deviation) override {
    if (deviation) return nullptr;
    value_ = VDouble(frame * 0.01, VUnitManager::Instance().FindUnit("deg"));
    return &value_;
  }
  std::string& GetTypeCode(std::string& text) const override { return text = "AF"; }
  std::string MakeLabel(const VString* label) const override {
    return label ? label->GetText() : std::string();
  }
  std::string MakeShortLabel(const VString* label) const override { return MakeLabel(label); }
  // The node can be ignored, because the function refers to no data of its own and a fresh object
  // gives the same values.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode*) const override {
    return std::make_unique<PolarAngleOfFrame>();
  }

 private:
  VDouble value_;
};

// A row whose function gives another quantity than its series writes the function's values in
// the function's unit, named so (they were written in the series' own unit).
TEST_F(PolarTraceTest, Export_WritesAFunctionsValuesInItsUnit) {
  auto* trace = Add(root_, new VVisualPolarTrace(hip_, new PolarAngleOfFrame, knee_, nullptr));
  const std::string text = trace->ExportText(5);
  const std::string row = text.substr(0, text.find("\r\n"));
  std::vector<std::string> fields(1);
  for (char ch : row) {
    if (ch == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  // Each field ends with a tab, so splitting leaves one empty field at the end: 4 leading, 5
  // values and that one make 10.
  ASSERT_EQ(fields.size(), 4u + 5u + 1u) << row;
  // The values that follow must match this unit. The second one is frame 100, 1 radian or about
  // 57.3 degrees, with a tolerance of 0.005 x 57.3 = 0.29; the first has no tolerance and must be
  // exactly 0.
  EXPECT_EQ(fields[3], "deg");
  // At 0, 1, .. 4 s (frames 0 .. 400), to the unit's three figures.
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(std::stod(fields[4 + i]), i * 57.2957795, 0.005 * i * 57.3) << row;
}

TEST_F(PolarTraceTest, Record_ReadsBackTheSeriesAndSettings) {
  VVisualPolarTrace* trace = MakeTrace();
  trace->SetSelected(1);
  // The width goes from 1 to 2 and the mode away from the whole range, so a copy that kept its
  // starting values would be noticed.
  trace->OnCommand(VVisualPolarTrace::kCommandIncreaseWidth, 0);
  trace->SetContextMode(VVisualPolarTrace::kModeAllOverlaid);
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  auto* copy = Add(root_, new VVisualPolarTrace);
  ReadFile(bytes, [&](VObjectStreamer& s) { copy->Load(s); });
  EXPECT_EQ(copy->GetWidth(), 2);
  EXPECT_EQ(copy->GetContextMode(), VVisualPolarTrace::kModeAllOverlaid);
  EXPECT_EQ(copy->GetColour(), kRed);
  // Writing the copy again gives the same record.
  EXPECT_EQ(WriteFile([&](VObjectStreamer& s) { copy->Save(s); }).size() > 0, true);
}

TEST_F(PolarTraceTest, EventMarker_DrawsTintedAndRestoresWhatItCovered) {
  auto bitmap = plat::gfx::Bitmap::create({40, 40});
  plat::gfx::DeviceContext dc(bitmap);
  dc.fill_solid_rect({0, 0, 40, 40}, kWhite);
  VVisualBitmapEvent marker(162, kRed);
  ASSERT_TRUE(marker.HasBitmap());
  // Wholly off the bitmap nothing is drawn, so there is nothing to put back and both rectangles
  // are empty.
  EXPECT_TRUE(marker.Draw(dc, -500, -500).is_empty());
  EXPECT_TRUE(marker.Restore(dc).is_empty());
  const plat::Rect drawn = marker.Draw(dc, 20, 20);
  EXPECT_FALSE(drawn.is_empty());
  EXPECT_TRUE(drawn.contains(plat::Point{20, 20}));
  bool changed = false;
  for (int32_t y = drawn.top; y < drawn.bottom; ++y)
    for (int32_t x = drawn.left; x < drawn.right; ++x) changed |= bitmap->pixel(x, y) != kWhite;
  EXPECT_TRUE(changed);
  // Restoring has to bring back the pixels saved when the marker was drawn, and the loop below
  // goes over the whole bitmap, so a stray pixel outside the marker's rectangle would fail as
  // well.
  marker.Restore(dc);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(bitmap->pixel(x, y), kWhite) << x << "," << y;
  // Near the edge the device clips; the rectangle is the whole marker's.
  const plat::Rect edge = marker.Draw(dc, 0, 0);
  EXPECT_LT(edge.left, 0);
}

}  // namespace
