// Trace labels and single-value cursors over a graph trace: where the callout sits, what it
// says, its commands, its record, and the single value's band.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/EventContextSupport.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VVisualTraceLabel.h"
#include "drawing/tests/VisualTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::kLeftButton;
using drawingtest::kRed;
using drawingtest::kWhite;

using namespace eventtest;

constexpr plat::Rect kLabelPane{0, 0, 400, 100};

// Answers the current time (property 16) and the time range (property 3) of the pane.
class ClockAndRangeDouble : public VVisual {
 public:
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code == 16) {
      value.AssignDouble(VDouble(now, VUnitManager::Instance().FindUnit("s")));
      return 1;
    }
    if (code == 3) {
      value.AssignRange(VRange(0, 4, VUnitManager::Instance().FindUnit("s")));
      return 1;
    }
    return 0;
  }
  double now = 1.5;

 protected:
  ~ClockAndRangeDouble() override = default;
};

// The knee series (value = frame, 0..400 over 0..4 s) drawn red into a 400 x 100 pane over the
// value axis 0..400: time t maps to x = 100 t, value v to y = 100 - v / 4.
class TraceLabelTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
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
    pane_ = new VVisualCache("Graph");
    clock_ = new VVisualTraceLabelClock;
    pane_->AddChild(clock_);
    clock_->Release();
    trace_ = new VVisualGraphTrace(knee_, nullptr, kRed);
    pane_->AddChild(trace_);
    trace_->Release();
    trace_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
    trace_->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                        VRange(0, 400, trace_->GetValueRange().GetUnit()));
    bitmap_ = plat::gfx::Bitmap::create({400, 100});
    Paint();
  }
  void TearDown() override {
    if (pane_) pane_->Release();
    VVisualRegistry::Release();
    EventContextTest::TearDown();
  }
  using VVisualTraceLabelClock = ClockAndRangeDouble;

  void Paint() {
    plat::gfx::DeviceContext dc(bitmap_);
    dc.fill_solid_rect(kLabelPane, kWhite);
    dc.set_bk_color(kWhite);
    pane_->SetRect(kLabelPane);
    pane_->UpdateRect(kLabelPane, VVisualArea::kStateLayout);
    pane_->Paint(dc, kLabelPane);
  }
  // Paints what changed since the last paint (the cursors' pass among them).
  void Repaint() {
    plat::gfx::DeviceContext dc(bitmap_);
    dc.set_bk_color(kWhite);
    pane_->Paint(dc, kLabelPane);
  }
  VVisualTraceLabel* AddLabel(uint32_t command) {
    trace_->SetSelected(1);
    EXPECT_EQ(trace_->OnCommand(command, 0), 1);
    trace_->SetSelected(0);
    VVisualTraceLabel* label = nullptr;
    for (int32_t i = 0; i < pane_->GetChildCount(); ++i) {
      if (auto* found = dynamic_cast<VVisualTraceLabel*>(pane_->ChildAt(i))) label = found;
    }
    if (label) label->SetRect(kLabelPane);
    return label;
  }
  std::string Bytes(VVisual* visual) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      visual->Save(stream);
      stream.Flush();
    }
    return out.str();
  }

  VDataTimeDoubles* knee_ = nullptr;
  VVisualCache* pane_ = nullptr;
  ClockAndRangeDouble* clock_ = nullptr;
  VVisualGraphTrace* trace_ = nullptr;
  std::shared_ptr<plat::gfx::Bitmap> bitmap_;
};

TEST_F(TraceLabelTest, NumericLabel_SitsOnTheCurveAtTheCurrentTimeAndErasesCleanly) {
  const auto before = bitmap_->clone();
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddNumericLabel);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTrace(), trace_);
  EXPECT_EQ(label->GetPositionCode(), 16);
  EXPECT_EQ(label->GetColour(), kRed);
  plat::gfx::DeviceContext dc(bitmap_);
  dc.set_bk_color(kWhite);
  const plat::Rect drawn = label->Draw(dc);
  ASSERT_FALSE(drawn.is_empty());
  // The tip lies on the curve at 1.5 s, value 150.
  EXPECT_NEAR(label->GetTip().x, 150, 1);
  EXPECT_NEAR(label->GetTip().y, 100 - 150 / 4, 1);
  EXPECT_NEAR(label->GetValue().AsDouble(), 150.0, 1e-6);
  EXPECT_EQ(label->GetText(), "1.500, 150.000");
  EXPECT_TRUE(kLabelPane.contains(drawn));
  // Its box is drawn in the numeric box colour, and the erase puts the graph back.
  int boxed = 0;
  for (int32_t y = drawn.top; y < drawn.bottom; ++y)
    for (int32_t x = drawn.left; x < drawn.right; ++x)
      boxed += bitmap_->pixel(x, y) == VVisualTraceLabel::kNumberBoxColour;
  EXPECT_GT(boxed, 20);
  label->Erase(dc);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 400; ++x) ASSERT_EQ(bitmap_->pixel(x, y), before->pixel(x, y));
  // The clock's time moves the label along the curve.
  label->SetProperty(16, VDouble(3.0, U("s")));
  label->Draw(dc);
  EXPECT_NEAR(label->GetTip().x, 300, 1);
  label->Erase(dc);
}

TEST_F(TraceLabelTest, Box_StaysInsideTheAreaAndNumbersFitTheirBox) {
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddNumericLabel);
  ASSERT_NE(label, nullptr);
  plat::gfx::DeviceContext dc(bitmap_);
  // Near each edge of the graph the box is pushed back inside.
  for (double t : {0.02, 3.98}) {
    label->SetProperty(16, VDouble(t, U("s")));
    const plat::Rect drawn = label->Draw(dc);
    ASSERT_FALSE(drawn.is_empty()) << t;
    EXPECT_TRUE(kLabelPane.contains(drawn)) << t;
    label->Erase(dc);
  }
  // With less room the numbers lose decimals, down to none.
  const VDouble x(1.23456789, U("s"));
  const VDouble y(150.0);
  const std::string full = label->FormatNumbers(dc, x, y, 1000);
  EXPECT_EQ(full, "1.234568, 150.000000");
  const std::string fitted = label->FormatNumbers(dc, x, y, dc.text_extent("1.23, 150.00").cx);
  EXPECT_EQ(fitted, "1.23, 150.00");
  EXPECT_EQ(label->FormatNumbers(dc, x, y, 1), " 1, 150");
}

TEST_F(TraceLabelTest, Commands_DetachStickUnitsAndDelete) {
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddNumericLabel);
  ASSERT_NE(label, nullptr);
  // Commands need the label selected.
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandStick, 0), 0);
  label->SetSelected(1);
  // Detached, the label stands still; attached again it jumps to the root's current time.
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandDetach, 0), 1);
  EXPECT_EQ(label->GetPositionCode(), 0);
  pane_->SetProperty(16, VDouble(2.0, U("s")));
  EXPECT_DOUBLE_EQ(label->GetPosition().AsDouble(), 1.5);
  clock_->now = 2.5;
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandDetach, 0), 1);
  EXPECT_EQ(label->GetPositionCode(), 16);
  EXPECT_DOUBLE_EQ(label->GetPosition().AsDouble(), 2.5);
  // The menu of a numeric label checks what is on.
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandStick, 0), 1);
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandShowUnits, 0), 1);
  plat::gfx::DeviceContext dc(bitmap_);
  label->Draw(dc);
  EXPECT_EQ(label->GetText(), "2.500s, 250.000");  // a value without a unit shows no symbol
  const plat::Point inside{label->GetDrawnTextRect().left + 2, label->GetDrawnTextRect().top + 2};
  plat::menu::Menu menu;
  label->AddContextMenuItems(menu, inside.x, inside.y);
  ASSERT_EQ(menu.count(), 1);
  const plat::menu::Menu* items = menu.sub_menu(0);
  ASSERT_NE(items, nullptr);
  EXPECT_TRUE(items->state(VVisualTraceLabel::kCommandStick, plat::menu::kByCommand) &
              plat::menu::kChecked);
  EXPECT_TRUE(items->state(VVisualTraceLabel::kCommandShowUnits, plat::menu::kByCommand) &
              plat::menu::kChecked);
  label->Erase(dc);
  // With Stick on, the box keeps its place while the tip follows the time.
  label->Draw(dc);
  const plat::Rect box = label->GetDrawnTextRect();
  label->Erase(dc);
  label->SetProperty(16, VDouble(2.6, U("s")));
  label->Draw(dc);
  EXPECT_EQ(label->GetDrawnTextRect(), box);
  EXPECT_NEAR(label->GetTip().x, 260, 1);
  label->Erase(dc);
  // Delete takes the label out at its next erase, which the pane's walk for the dirty area
  // makes while it holds the label in its list.
  label->Draw(dc);
  EXPECT_EQ(label->OnCommand(VVisualTraceLabel::kCommandDelete, 0), 1);
  const plat::Rect dirty = pane_->GetDirtyRect(dc, {});
  EXPECT_FALSE(dirty.is_empty());
  for (int32_t i = 0; i < pane_->GetChildCount(); ++i)
    EXPECT_EQ(dynamic_cast<VVisualTraceLabel*>(pane_->ChildAt(i)), nullptr);
}

TEST_F(TraceLabelTest, KeyLabel_ShowsTheTraceNameAndGoesWithItsTrace) {
  trace_->SetName("Knee");
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddKeyLabel);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsTextLabel());
  EXPECT_EQ(label->GetText(), "Knee");
  EXPECT_EQ(label->GetPositionCode(), 22);
  // Put in the middle of the time axis; it keeps that place when the axis changes.
  EXPECT_DOUBLE_EQ(label->GetPosition().AsDouble(), 2.0);
  label->SetProperty(3, VRange(0, 8, U("s")));
  EXPECT_DOUBLE_EQ(label->GetPosition().AsDouble(), 4.0);
  // A text label offers no Stick, Detach or Show Units.
  label->SetSelected(1);
  EXPECT_EQ(label->IsCommandEnabled(VVisualTraceLabel::kCommandStick), 0);
  EXPECT_EQ(label->IsCommandEnabled(VVisualTraceLabel::kCommandDelete), 1);
  // Removing the trace removes its labels.
  trace_->SetSelected(1);
  EXPECT_EQ(trace_->OnCommand(VVisualGraphTrace::kCommandRemove, 0), 1);
  for (int32_t i = 0; i < pane_->GetChildCount(); ++i) {
    EXPECT_EQ(dynamic_cast<VVisualTraceLabel*>(pane_->ChildAt(i)), nullptr);
    EXPECT_EQ(dynamic_cast<VVisualGraphTrace*>(pane_->ChildAt(i)), nullptr);
  }
  trace_ = nullptr;
}

TEST_F(TraceLabelTest, Record_ReadBackFindsTheTraceAgainAndOtherVersionsFail) {
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddNumericLabel);
  ASSERT_NE(label, nullptr);
  label->SetSelected(1);
  label->OnCommand(VVisualTraceLabel::kCommandShowUnits, 0);
  // The stand-in clock is no stored kind.
  pane_->RemoveChild(clock_);
  uint16_t counter = 1;
  pane_->AssignIndices(&counter);
  const std::string bytes = Bytes(pane_);
  VVisualCache* copy = new VVisualCache;
  {
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    copy->Load(stream);
  }
  counter = 1;
  copy->AssignIndices(&counter);
  copy->ResolveAttachments();
  VVisualTraceLabel* read = nullptr;
  VVisualGraphTrace* read_trace = nullptr;
  for (int32_t i = 0; i < copy->GetChildCount(); ++i) {
    if (auto* found = dynamic_cast<VVisualTraceLabel*>(copy->ChildAt(i))) read = found;
    if (auto* found = dynamic_cast<VVisualGraphTrace*>(copy->ChildAt(i))) read_trace = found;
  }
  ASSERT_TRUE(read && read_trace);
  EXPECT_EQ(read->GetTrace(), read_trace);
  EXPECT_EQ(read->GetShowUnits(), 1);
  EXPECT_EQ(read->IsTextLabel(), 0);
  EXPECT_EQ(read->GetFormat(), "%2.3f");
  EXPECT_EQ(read->GetOffsetX(), label->GetOffsetX());
  EXPECT_EQ(Bytes(read), Bytes(label));
  copy->Release();

  // Another version byte is refused.
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteByte(2);
    stream.Flush();
  }
  auto* blank = new VVisualTraceLabel;
  EXPECT_THROW(
      {
        std::istringstream in(out.str());
        VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
        blank->Load(stream);
      },
      std::exception);
  blank->Release();
}

// A label's record read back with any offsets asks for no picture larger than its pane: offsets
// a pane can hold are pushed back inside it, offsets no screen holds are a format error, and a
// tip the value axis does not show draws no label.
TEST_F(TraceLabelTest, Record_OffsetsReadBackNeverAskForMoreThanThePane) {
  VVisualTraceLabel* label = AddLabel(VVisualGraphTrace::kCommandAddNumericLabel);
  ASSERT_NE(label, nullptr);
  pane_->RemoveChild(clock_);
  uint16_t counter = 1;
  pane_->AssignIndices(&counter);
  const std::string pane_bytes = Bytes(pane_);
  // The end of the label's record: the offsets (two i32) and its three flags.
  const std::string label_bytes = Bytes(label);
  const std::string tail = label_bytes.substr(label_bytes.size() - 11);
  const size_t at = pane_bytes.find(tail);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(pane_bytes.find(tail, at + 1), std::string::npos);
  const auto with_offsets = [&](int32_t dx, int32_t dy) {
    std::string bytes = pane_bytes;
    const size_t offsets = at;
    for (int i = 0; i < 4; ++i) {
      bytes[offsets + i] = static_cast<char>((static_cast<uint32_t>(dx) >> (8 * i)) & 0xFF);
      bytes[offsets + 4 + i] = static_cast<char>((static_cast<uint32_t>(dy) >> (8 * i)) & 0xFF);
    }
    return bytes;
  };
  const auto read = [&](const std::string& bytes) {
    auto* copy = new VVisualCache;
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    try {
      copy->Load(stream);
    } catch (...) {
      copy->Release();
      throw;
    }
    return copy;
  };
  const struct { int32_t dx, dy; } inside[] = {{-16000, 16000}, {16384, -16384}, {0, 0}, {390, 90}};
  for (const auto& c : inside) {
    VVisualCache* copy = read(with_offsets(c.dx, c.dy));
    counter = 1;
    copy->AssignIndices(&counter);
    copy->ResolveAttachments();
    VVisualTraceLabel* found = nullptr;
    VVisualGraphTrace* trace = nullptr;
    for (int32_t i = 0; i < copy->GetChildCount(); ++i) {
      if (auto* l = dynamic_cast<VVisualTraceLabel*>(copy->ChildAt(i))) found = l;
      if (auto* t = dynamic_cast<VVisualGraphTrace*>(copy->ChildAt(i))) trace = t;
    }
    ASSERT_TRUE(found && trace);
    // The report's data are not reachable by path here: the trace is bound to them again.
    trace->Bind(knee_, nullptr);
    trace->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
    trace->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                       VRange(0, 400, trace->GetValueRange().GetUnit()));
    found->SetProperty(16, VDouble(1.5, U("s")));
    const auto paint = [&] {
      plat::gfx::DeviceContext dc(bitmap_);
      dc.fill_solid_rect(kLabelPane, kWhite);
      dc.set_bk_color(kWhite);
      copy->SetRect(kLabelPane);
      copy->UpdateRect(kLabelPane, VVisualArea::kStateLayout);
      copy->Paint(dc, kLabelPane);
      found->SetRect(kLabelPane);
      const plat::Rect drawn = found->Draw(dc);
      found->Erase(dc);
      return drawn;
    };
    const plat::Rect drawn = paint();
    EXPECT_FALSE(drawn.is_empty()) << c.dx << ", " << c.dy;
    EXPECT_TRUE(kLabelPane.contains(drawn)) << c.dx << ", " << c.dy;
    // Past the top of the value axis the tip is not shown, nor the label.
    trace->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                       VRange(0, 100, trace->GetValueRange().GetUnit()));
    EXPECT_TRUE(paint().is_empty()) << c.dx << ", " << c.dy;
    // Axes without width map the tip anywhere: the label stays within the pane or is not drawn.
    trace->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                       VRange(150, 150, trace->GetValueRange().GetUnit()));
    EXPECT_TRUE(kLabelPane.contains(paint()) || paint().is_empty()) << c.dx << ", " << c.dy;
    trace->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(1.4, 1.4, U("s")));
    EXPECT_TRUE(kLabelPane.contains(paint()) || paint().is_empty()) << c.dx << ", " << c.dy;
    copy->Release();
  }
  for (const auto& c : {std::pair{2000000000, 0}, std::pair{0, -2147483647 - 1}}) {
    EXPECT_THROW(read(with_offsets(c.first, c.second))->Release(), std::exception)
        << c.first << ", " << c.second;
  }
}

// A toe-off time of 1.0 +- 0.2 s over the pane.
class SingleValueCursorTest : public TraceLabelTest {
 protected:
  VVisualSingleValueCursor* AddCursor(uint32_t background) {
    VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
    value->SetName("ToeOff");
    trial_->AddData(value.get());
    value->SetValueAt(0, std::make_unique<VDouble>(1.0, U("s")), nullptr);
    value_ = value;
    auto* cursor = new VVisualSingleValueCursor(value.get());
    pane_->AddChild(cursor);
    cursor->Release();
    cursor->SetRect(kLabelPane);
    cursor->SetProperty(3, VRange(0, 4, U("s")));
    background_ = background;
    return cursor;
  }
  plat::Rect Draw(VVisualSingleValueCursor* cursor) {
    plat::gfx::DeviceContext dc(bitmap_);
    dc.fill_solid_rect(kLabelPane, background_);
    dc.set_bk_color(background_);
    return cursor->Draw(dc);
  }
  VRef<VDataSingleValue> value_;
  uint32_t background_ = kWhite;
};

TEST_F(SingleValueCursorTest, Line_AtTheValueAlignedAndSized) {
  VVisualSingleValueCursor* cursor = AddCursor(kWhite);
  cursor->SetColour(kRed);
  EXPECT_EQ(Draw(cursor), (plat::Rect{100, 0, 101, 100}));
  EXPECT_EQ(bitmap_->pixel(100, 50), kRed);
  cursor->SetSelected(1);
  const struct {
    uint32_t command;
    int32_t size;
    int32_t top;
    int32_t bottom;
  } cases[] = {
      {VVisualSingleValueCursor::kCommandAlignTop, 20, 0, 20},
      {VVisualSingleValueCursor::kCommandIncrease, 30, 0, 30},
      {VVisualSingleValueCursor::kCommandAlignBottom, 30, 70, 100},
      {VVisualSingleValueCursor::kCommandDecrease, 20, 80, 100},
      {VVisualSingleValueCursor::kCommandDecrease, 10, 90, 100},
      // The size stays above 0.
      {VVisualSingleValueCursor::kCommandDecrease, 10, 90, 100},
      {VVisualSingleValueCursor::kCommandAlignFullSpan, 10, 0, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cursor->OnCommand(c.command, 0), 1);
    EXPECT_EQ(cursor->GetSize(), c.size);
    const plat::Rect drawn = Draw(cursor);
    EXPECT_EQ(drawn.top, c.top) << c.command;
    EXPECT_EQ(drawn.bottom, c.bottom) << c.command;
  }
  // Remove takes it out of its parent.
  cursor->AddRef();
  EXPECT_EQ(cursor->OnCommand(VVisualSingleValueCursor::kCommandRemove, 0), 1);
  EXPECT_EQ(pane_->IndexOfChild(cursor), -1);
  cursor->Release();
}

TEST_F(SingleValueCursorTest, Band_MasksOnWhiteMergesOnBlackAndAvoidsTheBackgroundColour) {
  for (const uint32_t background : {kWhite, 0x000000u}) {
    VVisualSingleValueCursor* cursor = AddCursor(background);
    // A cursor coloured like the background takes its complement for good.
    cursor->SetColour(background);
    const plat::Rect drawn = Draw(cursor);
    ASSERT_FALSE(drawn.is_empty());
    EXPECT_EQ(cursor->GetColour(), ~background & 0xFFFFFF);
    EXPECT_EQ(bitmap_->pixel(drawn.left, 50), ~background & 0xFFFFFF);
    // A band of mean +- deviation: masked into white, merged into black.
    value_->SetValueAt(0, std::make_unique<VDouble>(1.0, U("s")),
                       std::make_unique<VDouble>(0.2, U("s")));
    cursor->SetSelected(1);
    cursor->OnCommand(VVisualSingleValueCursor::kCommandShowStdev, 0);
    cursor->SetSelected(0);
    cursor->SetColour(0x00FF00);
    const plat::Rect band = Draw(cursor);
    EXPECT_EQ(band.left, 80);
    EXPECT_EQ(band.right, 121);
    const uint32_t stdev = VPreferences::Instance().stdev_colour & 0xFFFFFF;
    EXPECT_EQ(bitmap_->pixel(100, 50), background ? (stdev & background) : (stdev | background));
    cursor->AddRef();
    pane_->RemoveChild(cursor);
    cursor->Release();
  }
}

TEST_F(SingleValueCursorTest, Record_KeepsTheSettingsAndWarnsOfAMissingValue) {
  VVisualSingleValueCursor* cursor = AddCursor(kWhite);
  cursor->SetSelected(1);
  cursor->OnCommand(VVisualSingleValueCursor::kCommandAlignBottom, 0);
  cursor->OnCommand(VVisualSingleValueCursor::kCommandIncrease, 0);
  const std::string bytes = Bytes(cursor);
  auto* read = new VVisualSingleValueCursor;
  std::string messages;
  {
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    read->Load(stream);
    messages = stream.GetMessageText();
  }
  // The value is not in any report's tree here: the reader is told, the path kept.
  EXPECT_EQ(read->GetValue(), nullptr);
  EXPECT_EQ(read->GetPath(), cursor->GetPath());
  EXPECT_NE(messages.find("Could not find the node named"), std::string::npos);
  EXPECT_EQ(read->GetValueAlignment(), VVisualSingleValueCursor::kAlignBottom);
  EXPECT_EQ(read->GetSize(), 30);
  EXPECT_EQ(Bytes(read), bytes);
  read->Release();
}

}  // namespace
