// The playback bar of the main frame: the time and rate displays, the speed, and which of its
// commands a report's clock allows.

#include <memory>
#include <string>

#include "datamodel/VRange.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DialogBar.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/tests/ShellTest.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

class TimeBarTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
  }

  VMainFrame& frame() { return *app_->GetMainFrame(); }
  VTimeDialogBar& bar() { return *frame().GetTimeDialogBar(); }

  VPanedWndFrame* open_frame(VValdrinViewerDoc& document) {
    auto* child =
        static_cast<VPanedWndFrame*>(frame().add_child(std::make_unique<VPanedWndFrame>()));
    plat::fw::CreateContext context{&document, &VViewText::kClass, nullptr};
    EXPECT_TRUE(child->load_child(frame(), 0, &context));
    child->SetDocument(&document);
    return child;
  }

  bool enabled(uint32_t id) { return frame().query_state(id).enabled(); }

  // The bar's button for the command clicked with the mouse; false when the bar has none.
  bool press(uint32_t id) {
    const plat::Handle button = plat::ui::child_by_id(bar().handle(), id);
    if (button == plat::kNullHandle) return false;
    for (plat::Handle w = button; w != plat::kNullHandle; w = plat::ui::parent_of(w))
      plat::ui::show_window(w, plat::ui::sw::kShow);
    frame().on_idle_update();
    input().click(button, plat::ui::client_rect(button).center());
    return true;
  }
};

TEST_F(TimeBarTest, TheTimeShowsAsHoursMinutesSecondsAndHundredths) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "00:00:00.00"},
      {3725.678, "01:02:05.67"},
      {59.999, "00:00:59.99"},
      {-3.0, "00:00:00.00"},
  };
  for (const auto& [time, text] : cases) {
    bar().UpdateTimeDisplay(time);
    EXPECT_EQ(bar().GetTimeText(), text) << time;
  }
}

TEST_F(TimeBarTest, CommandsFollowTheActiveReportsClock) {
  const uint32_t all[] = {
      VTimeDialogBar::kCommandPlayForward, VTimeDialogBar::kCommandPlayBackward,
      VTimeDialogBar::kCommandStepForward, VTimeDialogBar::kCommandStepBackward,
      VTimeDialogBar::kCommandNextEvent,   VTimeDialogBar::kCommandPreviousEvent,
      VTimeDialogBar::kCommandTimeDisplay, VTimeDialogBar::kCommandFaster};
  // Without a report nothing of the bar works.
  for (uint32_t id : all) EXPECT_FALSE(enabled(id)) << id;

  // An idle clock (nothing has asked for time yet): only the display and the speed.
  VValdrinViewerDoc report;
  VPanedWndFrame* child = open_frame(report);
  ASSERT_EQ(bar().GetClock(), report.GetTimeManager());
  EXPECT_TRUE(enabled(VTimeDialogBar::kCommandTimeDisplay));
  EXPECT_TRUE(enabled(VTimeDialogBar::kCommandFaster));
  EXPECT_FALSE(enabled(VTimeDialogBar::kCommandPlayForward));
  EXPECT_FALSE(enabled(VTimeDialogBar::kCommandStepForward));

  // A stopped clock with time: everything; while playing forward only its own button.
  VValdrinTimeManager& clock = *report.GetTimeManager();
  clock.AddTimeAllocation(VRange(0.0, 10.0, VUnitManager::Instance().FindUnit("s")), this);
  ASSERT_EQ(clock.GetState(), VValdrinTimeManager::kStopped);
  for (uint32_t id : all) EXPECT_TRUE(enabled(id)) << id;
  ASSERT_TRUE(press(VTimeDialogBar::kCommandPlayForward));
  EXPECT_TRUE(clock.IsPlayingForward());
  EXPECT_TRUE(enabled(VTimeDialogBar::kCommandPlayForward));
  EXPECT_FALSE(enabled(VTimeDialogBar::kCommandPlayBackward));
  EXPECT_FALSE(enabled(VTimeDialogBar::kCommandStepForward));
  EXPECT_FALSE(enabled(VTimeDialogBar::kCommandNextEvent));

  // Playing moves the display with the clock; the same button stops it.
  time().advance(1000);
  clock.OnTimer();
  EXPECT_EQ(bar().GetTimeText(), "00:00:01.00");
  ASSERT_TRUE(press(VTimeDialogBar::kCommandPlayForward));
  EXPECT_EQ(clock.GetState(), VValdrinTimeManager::kStopped);

  // Next event without events goes to the end, previous to the start.
  ASSERT_TRUE(press(VTimeDialogBar::kCommandNextEvent));
  EXPECT_DOUBLE_EQ(clock.GetCurrentTime().AsDouble(), 10.0);
  ASSERT_TRUE(press(VTimeDialogBar::kCommandPreviousEvent));
  EXPECT_DOUBLE_EQ(clock.GetCurrentTime().AsDouble(), 0.0);

  // Closing the report leaves the bar without a clock.
  clock.RemoveTimeAllocations(this);
  frame().destroy_child(child);
  EXPECT_EQ(bar().GetClock(), nullptr);
}

// The arrows work the time bar through the program's keys, as the viewer's do: Up plays and
// stops, Right and Left step a frame; while the data bar has the keyboard they move there.
TEST_F(TimeBarTest, TheArrowKeysPlayAndStepTheClockUnlessTheDataBarHasTheKeyboard) {
  VValdrinViewerDoc report;
  VPanedWndFrame* child = open_frame(report);
  VValdrinTimeManager& clock = *report.GetTimeManager();
  clock.AddTimeAllocation(VRange(0.0, 10.0, VUnitManager::Instance().FindUnit("s")), this);
  auto press = [&](plat::Handle window, plat::ui::WParam key) {
    plat::ui::Message m{window, plat::ui::msg::kKeyDown, key, 0, 0, {}};
    return app_->pre_translate_message(m);
  };
  constexpr plat::ui::WParam kLeft = 0x25, kUp = 0x26, kRight = 0x27;
  const plat::Handle pane = child->handle();

  ASSERT_TRUE(press(pane, kRight));
  const double stepped = clock.GetCurrentTime().AsDouble();
  EXPECT_GT(stepped, 0.0) << "Right steps forward";
  ASSERT_TRUE(press(pane, kRight));
  EXPECT_GT(clock.GetCurrentTime().AsDouble(), stepped);
  ASSERT_TRUE(press(pane, kLeft));
  EXPECT_DOUBLE_EQ(clock.GetCurrentTime().AsDouble(), stepped) << "Left steps back";

  ASSERT_TRUE(press(pane, kUp));
  EXPECT_TRUE(clock.IsPlayingForward());
  ASSERT_TRUE(press(pane, kUp));
  EXPECT_EQ(clock.GetState(), VValdrinTimeManager::kStopped);

  // In the data bar the arrow is the bar's own: the clock stays.
  const plat::Handle data_bar = frame().GetDataBar()->handle();
  ASSERT_NE(data_bar, plat::kNullHandle);
  press(data_bar, kRight);
  EXPECT_DOUBLE_EQ(clock.GetCurrentTime().AsDouble(), stepped);

  clock.RemoveTimeAllocations(this);
  frame().destroy_child(child);
}

TEST_F(TimeBarTest, TheSpeedFollowsTheSliderByTenths) {
  VValdrinViewerDoc report;
  VPanedWndFrame* child = open_frame(report);
  VValdrinTimeManager& clock = *report.GetTimeManager();
  ASSERT_EQ(bar().GetSliderPosition(), 10);
  // Ctrl+Left, the key for slower.
  input().chord(plat::ui::vk::kControl, plat::ui::vk::kLeft);
  EXPECT_DOUBLE_EQ(clock.GetSpeed(), 0.9);
  EXPECT_EQ(bar().GetSpeedText(), "0.9");
  EXPECT_EQ(bar().GetSliderPosition(), 9);
  // At the slider's minimum, slower still asks for 0.0; the slider stays at 1.
  clock.SetSpeed(0.1);
  ASSERT_EQ(bar().GetSliderPosition(), 1);
  input().chord(plat::ui::vk::kControl, plat::ui::vk::kLeft);
  EXPECT_DOUBLE_EQ(clock.GetSpeed(), 0.0);
  EXPECT_EQ(bar().GetSpeedText(), "0.0");
  EXPECT_EQ(bar().GetSliderPosition(), 1);
  frame().destroy_child(child);
}

TEST_F(TimeBarTest, TheRateModeCountsRedrawsWhilePlaying) {
  VValdrinViewerDoc report;
  VPanedWndFrame* child = open_frame(report);
  VValdrinTimeManager& clock = *report.GetTimeManager();
  clock.AddTimeAllocation(VRange(0.0, 100.0, VUnitManager::Instance().FindUnit("s")), this);
  ASSERT_TRUE(press(VTimeDialogBar::kCommandTimeDisplay));
  ASSERT_TRUE(bar().IsRateMode());
  // Stopped: no rate yet.
  EXPECT_EQ(bar().GetTimeText(), "?? f/s");
  // The clock ticks here alone, every 20 ms, each tick redrawing the display once.
  plat::ui::kill_timer(frame().handle(), VMainFrame::kPlaybackTimerId);
  clock.PlayForward();
  clock.OnTimer();
  EXPECT_EQ(bar().GetTimeText(), "?? f/s");
  for (int i = 0; i < 12; ++i) {
    time().advance(20);
    clock.OnTimer();
  }
  EXPECT_EQ(bar().GetTimeText(), "50 f/s");
  clock.Stop();
  ASSERT_TRUE(press(VTimeDialogBar::kCommandTimeDisplay));
  EXPECT_EQ(bar().GetTimeText().size(), std::string("00:00:00.00").size());
  clock.RemoveTimeAllocations(this);
  frame().destroy_child(child);
}

}  // namespace
}  // namespace shell::test
