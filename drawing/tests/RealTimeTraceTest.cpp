// The live trace's record: read back as its own kind, every field in its place.

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VString.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "prefstore/SVarRange.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

// A reader that keeps the warnings a record leaves.
class WarningReader : public VObjectStreamerIOStream {
 public:
  using VObjectStreamerIOStream::VObjectStreamerIOStream;
  void AddMessage(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;
};

class RealTimeTraceTest : public drawingtest::DrawingTest {};

TEST_F(RealTimeTraceTest, TheRecordKeepsTriggersCaptureEventsAndRanges) {
  VVisualRTTrace* trace = new VVisualRTTrace;
  trace->SetName("EMG");
  trace->SetTriggers(-0.5, "EMG Down", 1.0, "EMG Up");
  trace->SetCaptureEvents("EMG Up", "");
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  trace->Release();

  VVisualRTTrace* read = new VVisualRTTrace;
  std::istringstream in(bytes);
  {
    WarningReader stream(in, nullptr, nullptr, "", 0, 1);
    read->Load(stream);
    // The trace kept no node: the reader is told, and the trace stays without one.
    ASSERT_EQ(stream.warnings.size(), 1u);
    EXPECT_NE(stream.warnings[0].find("Could not find the node named"), std::string::npos);
  }
  EXPECT_EQ(read->GetName(), "EMG");
  EXPECT_EQ(read->GetData(), nullptr);
  EXPECT_DOUBLE_EQ(read->GetDownLevel(), -0.5);
  EXPECT_DOUBLE_EQ(read->GetUpLevel(), 1.0);
  EXPECT_EQ(read->GetDownTriggerName(), "EMG Down");
  EXPECT_EQ(read->GetUpTriggerName(), "EMG Up");
  EXPECT_EQ(read->GetStartEvent(), "EMG Up");
  EXPECT_EQ(read->GetStopEvent(), "");
  EXPECT_EQ(read->IsEnabled(), 1);
  EXPECT_EQ(read->IsVisible(), 1);
  EXPECT_NE(read->GetFunction(), nullptr);
  read->Release();
}

TEST_F(RealTimeTraceTest, UnsetLevelsStayUnsetAndOtherVersionsAreRefused) {
  VVisualRTTrace* trace = new VVisualRTTrace;
  std::string bytes = WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  VVisualRTTrace* read = new VVisualRTTrace;
  ReadFile(bytes, [&](VObjectStreamer& s) { read->Load(s); });
  EXPECT_TRUE(std::isnan(read->GetDownLevel()));
  EXPECT_TRUE(std::isnan(read->GetUpLevel()));

  bytes[valuetest::kFileHead] = 2;
  EXPECT_EQ(ReadError(bytes, [&](VObjectStreamer& s) { read->Load(s); }),
            "Unknown version number 2 found!");
  trace->Release();
  read->Release();
}

}  // namespace

namespace {

// The live stream's frame counter and rate, as the tests set them; it records the triggers the
// traces tell the root.
class LiveServices : public VDrawingServices {
 public:
  bool GetRealTimeFrame(int32_t& number, int32_t& rate) override {
    number = frame;
    rate = frames_per_second;
    return true;
  }
  int32_t frame = 0;
  int32_t frames_per_second = 10;
};

class TriggerRoot : public VVisualCache {
 public:
  void SetProperty(int32_t code, const VType& value) override {
    if (code == VVisualRTTrace::kPropertyTrigger) {
      fired.push_back(VString(value).GetText());
      return;
    }
    VVisualCache::SetProperty(code, value);
  }
  std::vector<std::string> fired;
};

// A live channel at 10 frames a second: its current value is the value of its frame 0; the
// trace's ring spans 5 s, 51 slots.
class LiveTraceTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    channel_ = MakeRef<VDataTimeDoubles>();
    channel_->SetName("EMG");
    channel_->AppendValue(std::make_unique<VDouble>(0.0), nullptr);
    root_ = new TriggerRoot;
    trace_ = new VVisualRTTrace(channel_.get(), nullptr);
    root_->AddChild(trace_);
    trace_->Release();
  }
  void TearDown() override {
    root_->Release();
    channel_ = nullptr;
    DrawingTest::TearDown();
  }
  // Frame n arrives with the value v.
  void Frame(int32_t n, double v) {
    channel_->SetValueAt(0, std::make_unique<VDouble>(v), nullptr);
    services_.frame = n;
    trace_->SetProperty(VVisualRTTrace::kPropertyFrame, VDouble());
  }
  std::vector<int32_t> Written() const {
    std::vector<int32_t> slots;
    const std::vector<double>& ring = trace_->GetRing();
    for (size_t i = 0; i < ring.size(); ++i)
      if (!std::isnan(ring[i])) slots.push_back(static_cast<int32_t>(i));
    return slots;
  }

  LiveServices services_;
  ScopedDrawingServices scope_{services_};
  VRef<VDataTimeDoubles> channel_;
  TriggerRoot* root_ = nullptr;
  VVisualRTTrace* trace_ = nullptr;
};

TEST_F(LiveTraceTest, Frames_WriteTheirSlotsLeaveGapsAndClearBehindAWrap) {
  ASSERT_EQ(trace_->GetRing().size(), 51u);
  Frame(10, 1.0);
  Frame(13, 2.0);
  EXPECT_EQ(Written(), (std::vector<int32_t>{10, 13}));  // 11 and 12 stay a gap
  Frame(50, 3.0);
  EXPECT_EQ(Written(), (std::vector<int32_t>{10, 13, 50}));
  // Frame 53 lands in slot 2: the slots before it are cleared, the rest of the sweep stays.
  Frame(53, 4.0);
  EXPECT_EQ(Written(), (std::vector<int32_t>{2, 10, 13, 50}));
  EXPECT_DOUBLE_EQ(trace_->GetRing()[2], 4.0);
}

TEST_F(LiveTraceTest, Triggers_FireOnceWhenTheValueCrossesASetLevel) {
  trace_->SetTriggers(-1.0, "EMG Down", 1.0, "EMG Up");
  const struct {
    double value;
    int32_t trigger;
  } frames[] = {{0.9, 0}, {1.1, 1}, {1.5, 0}, {0.0, 0}, {-1.0, 2}, {-2.0, 0}};
  int32_t n = 1;
  for (const auto& f : frames) {
    Frame(n++, f.value);
    EXPECT_EQ(trace_->GetLastTrigger(), f.trigger) << f.value;
  }
  EXPECT_EQ(root_->fired, (std::vector<std::string>{"EMG Up", "EMG Down"}));
  // An unset level never fires.
  trace_->SetLevels(std::nan(""), std::nan(""));
  Frame(n++, 5.0);
  Frame(n++, -5.0);
  EXPECT_EQ(root_->fired.size(), 2u);
}

TEST_F(LiveTraceTest, Drawing_ShowsTheSweepOverTheWindowAndSurvivesAnEmptyAxis) {
  // A window of no width maps nothing.
  {
    root_->SetProperty(VVisualRTTrace::kPropertyTimeAxis,
                       VRange(0.0, 0.0, VUnitManager::Instance().FindUnit("s")));
    Frame(1, 0.5);
    auto bitmap = plat::gfx::Bitmap::create_filled({50, 50}, 0xFFFFFF);
    plat::gfx::DeviceContext dc(bitmap);
    trace_->SetRect({0, 0, 50, 50});
    trace_->Draw(dc);
  }
  trace_->SetColour(0x0000FF);
  root_->SetProperty(VVisualRTTrace::kPropertyTimeAxis,
                     VRange(0.0, 5.0, VUnitManager::Instance().FindUnit("s")));
  for (int32_t n = 0; n <= 50; ++n) Frame(n, n % 2 ? 1.0 : 0.0);
  auto bitmap = plat::gfx::Bitmap::create_filled({200, 100}, 0xFFFFFF);
  const struct {
    VRange axis;
    bool drawn;
  } cases[] = {{VRange(-1.0, 2.0, nullptr), true},
               // An axis of no width, or not a number, gives way to the display range (0 to 1).
               {VRange(1.0, 1.0, nullptr), true},
               {VRange(0.0, std::nan(""), nullptr), true}};
  for (const auto& c : cases) {
    bitmap = plat::gfx::Bitmap::create_filled({200, 100}, 0xFFFFFF);
    plat::gfx::DeviceContext dc(bitmap);
    trace_->SetProperty(VVisualRTTrace::kPropertyValueAxis, c.axis);
    trace_->SetRect({0, 0, 200, 100});
    trace_->Draw(dc);
    int32_t red = 0;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x) red += bitmap->pixel(x, y) == 0x0000FF;
    EXPECT_EQ(red > 50, c.drawn) << c.axis.GetMinimum();
  }
}

// The appearance dialog as a person answers it: OK with blue, dashed, or Cancel.
class AppearanceAnswer : public ITraceAppearanceEditor {
 public:
  bool EditAppearance(uint32_t& colour, int32_t& pen_style) override {
    if (!ok) return false;
    colour = 0xFF0000;
    pen_style = 1;
    return true;
  }
  bool ok = true;
};

TEST_F(LiveTraceTest, Appearance_AndInformation_OfASelectedTrace) {
  AppearanceAnswer answer;
  ITraceAppearanceEditor::Install(&answer);
  trace_->SetColour(0x0000FF);
  // Not selected: neither the command nor the information text.
  EXPECT_EQ(trace_->OnCommand(VVisualRTTrace::kCommandAppearance, 0), 0);
  VString info;
  trace_->GetProperty(34, info);
  EXPECT_TRUE(info.GetText().empty());
  trace_->SetSelected(1);
  answer.ok = false;
  EXPECT_EQ(trace_->OnCommand(VVisualRTTrace::kCommandAppearance, 0), 1);
  EXPECT_EQ(trace_->GetColour(), 0x0000FFu);  // cancelled: unchanged
  answer.ok = true;
  EXPECT_EQ(trace_->OnCommand(VVisualRTTrace::kCommandAppearance, 0), 1);
  EXPECT_EQ(trace_->GetColour(), 0xFF0000u);
  EXPECT_EQ(trace_->GetLineStyle(), 1);
  trace_->GetProperty(34, info);
  EXPECT_NE(info.GetText().find(trace_->GetName()), std::string::npos);
  ITraceAppearanceEditor::Install(nullptr);
}

TEST_F(LiveTraceTest, TextExportLabelsAndPreferredRange_AsAGraphTraceAnswersThem) {
  VPreferences& prefs = VPreferences::Instance();
  const int32_t points = prefs.average_sample_points;
  prefs.average_sample_points = 11;
  root_->SetProperty(VVisualRTTrace::kPropertyTimeAxis,
                     VRange(0.0, 5.0, VUnitManager::Instance().FindUnit("s")));
  for (int32_t n = 0; n <= 50; ++n) Frame(n, n / 10.0);
  // Eleven points across the 5 s window read the ring at every fifth slot.
  VString text;
  root_->GetProperty(VVisualRTTrace::kPropertyExportText, text);
  const std::string& block = text.GetText();
  EXPECT_EQ(block.find("\r\n"), std::string::npos) << "no deviation line";
  EXPECT_EQ(std::count(block.begin(), block.end(), '\t'), 4 + 11);
  EXPECT_NE(block.find("\tEMG\t"), std::string::npos);
  std::vector<double> values;
  std::istringstream fields(block);
  std::string field;
  for (int32_t i = 0; std::getline(fields, field, '\t'); ++i)
    if (i >= 4) values.push_back(std::stod(field));
  ASSERT_EQ(values.size(), 11u);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], 0.5 * i, 1e-9);
  // A second trace adds its own block on its own line. Both show the same channel, outside
  // any trial: their label is the channel's name, collected once.
  auto* other = new VVisualRTTrace(channel_.get(), nullptr);
  root_->AddChild(other);
  other->Release();
  other->SetName("EMG 2");
  VString both;
  root_->GetProperty(VVisualRTTrace::kPropertyExportText, both);
  EXPECT_NE(both.GetText().find("\r\n"), std::string::npos);
  std::vector<std::string> labels;
  root_->CollectProperties(VVisualRTTrace::kPropertyTraceLabels, labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"EMG"}));
  prefs.average_sample_points = points;

  // The variable's preferences: its sign texts (a different text is a conflict; 37 only while
  // shown) and its range, which a new trace of the variable shows.
  auto range = std::make_unique<SVarRange>();
  range->name = "EMG";
  range->pos_neg = "Up/Down";
  range->range = SRange::Between(-2.0, 2.0, VUnitManager::GetDefaultUnit());
  prefs.GetVariableRanges().push_back(std::move(range));
  VString sign;
  EXPECT_EQ(trace_->GetProperty(VVisualRTTrace::kPropertyPosNeg, sign), 0);
  EXPECT_EQ(sign.GetText(), "Up/Down");
  VString conflict("Left/Right");
  EXPECT_EQ(trace_->GetProperty(VVisualRTTrace::kPropertyPosNeg, conflict), 1);
  trace_->SetProperty(VVisualRTTrace::kPropertyShown, VInteger(0, nullptr));
  VString hidden;
  EXPECT_EQ(trace_->GetProperty(VVisualRTTrace::kPropertyPosNegVisible, hidden), 0);
  EXPECT_TRUE(hidden.GetText().empty());
  auto* bound = new VVisualRTTrace(channel_.get(), nullptr);
  EXPECT_DOUBLE_EQ(bound->GetDisplayRange().GetMinimum(), -2.0);
  EXPECT_DOUBLE_EQ(bound->GetDisplayRange().GetMaximum(), 2.0);
  bound->Release();
  prefs.GetVariableRanges().pop_back();
}

TEST_F(LiveTraceTest, ContextMenu_OfferedWhileSelectedOnePopupForSeveral) {
  namespace mf = plat::menu;
  trace_->SetRect({0, 0, 200, 100});
  auto other = new VVisualRTTrace(channel_.get(), nullptr);
  root_->AddChild(other);
  other->Release();
  other->SetRect({0, 0, 200, 100});
  mf::Menu menu;
  trace_->AddContextMenuItems(menu, 10, 10);
  EXPECT_TRUE(menu.empty()) << "not selected";
  trace_->SetSelected(1);
  trace_->SetLevels(0.5, std::nan(""));
  trace_->OnCommand(VVisualRTTrace::kCommandFlip, 0);
  trace_->AddContextMenuItems(menu, 10, 10);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(menu.text(0, mf::kByPosition).value_or(""), "Real Time Trace");
  const mf::Menu* popup = menu.sub_menu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->state(VVisualRTTrace::kCommandSelectTrigger, mf::kByCommand) & mf::kGrayed);
  EXPECT_TRUE(popup->state(VVisualRTTrace::kCommandFlip, mf::kByCommand) & mf::kChecked);
  other->SetSelected(1);
  other->AddContextMenuItems(menu, 10, 10);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(menu.text(0, mf::kByPosition).value_or(""), "Real Time Traces");
}

}  // namespace
