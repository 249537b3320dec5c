// The progress status bar: showing and hiding the progress with its text, the remembered
// position, the layout within the bar, and the wait cursor.

#include "platform/ctl/ProgressBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/tests/ShellTest.h"
#include "views/VProgressStatusBar.h"

namespace shell::test {
namespace {

// Drives the status bar of a started application and checks each change against the child controls
// themselves, reached by window handle. Each test starts from a freshly fetched bar whose progress
// is hidden. BeginProgress shows the controls and adds one wait cursor, the setters then change
// position and text, and EndProgress undoes both. The position lives in two places, the bar's
// remembered value and the control, and the tests read them separately because they can differ.
class ProgressStatusBarTest : public ShellTest {
 protected:
  // The application must be started before the bar is fetched through its main frame. If the bar
  // is null, the fatal assertion keeps GoogleTest from running the test body, so tests use bar_
  // unchecked.
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    bar_ = app_->GetMainFrame()->GetStatusBar();
    ASSERT_NE(bar_, nullptr);
  }

  // Asks the control by message, so it can differ from GetLastPosition().
  int32_t position() const {
    return static_cast<int32_t>(
        plat::ui::send_message(bar_->GetProgressControl(), plat::ctl::pbm::kGetPos, 0, 0));
  }
  bool shown(plat::Handle control) const { return plat::ui::is_window_visible(control); }

  // Borrowed from the main frame; the fixture never deletes it.
  VProgressStatusBar* bar_ = nullptr;
};

TEST_F(ProgressStatusBarTest, ControlsStartHiddenWithTheProgressAsControl0xFFFF) {
  EXPECT_FALSE(bar_->IsProgressShown());
  EXPECT_FALSE(shown(bar_->GetProgressControl()));
  EXPECT_FALSE(shown(bar_->GetTextControl()));
  EXPECT_EQ(plat::ui::window_id(bar_->GetProgressControl()), 0xFFFFu);
  EXPECT_EQ(bar_->GetProgressWidth(), 160);
}

TEST_F(ProgressStatusBarTest, BeginShowsTheTextAndProgressAndEndHidesThem) {
  // The depth is compared with this starting count, so the test does not depend on it being zero.
  const int32_t waits = plat::ui::wait_cursor_depth();
  bar_->BeginProgress("Reading report...");
  EXPECT_TRUE(bar_->IsProgressShown());
  EXPECT_TRUE(shown(bar_->GetProgressControl()));
  EXPECT_TRUE(shown(bar_->GetTextControl()));
  EXPECT_EQ(plat::ui::window_text(bar_->GetTextControl()), "Reading report...");
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(plat::ui::wait_cursor_depth(), waits + 1);

  bar_->SetProgress(35);
  EXPECT_EQ(position(), 35);
  bar_->SetProgressText("Reading layout...");
  EXPECT_EQ(plat::ui::window_text(bar_->GetTextControl()), "Reading layout...");

  bar_->EndProgress();
  EXPECT_FALSE(bar_->IsProgressShown());
  EXPECT_FALSE(shown(bar_->GetProgressControl()));
  EXPECT_FALSE(shown(bar_->GetTextControl()));
  EXPECT_EQ(plat::ui::wait_cursor_depth(), waits);
}

TEST_F(ProgressStatusBarTest, APercentageSetWhileHiddenIsRememberedButNotShown) {
  bar_->SetProgress(40);
  EXPECT_EQ(bar_->GetLastPosition(), 40);
  EXPECT_EQ(position(), 0);
  bar_->BeginProgress("Saving");
  // The begin resets the control, not the remembered value: the same 40 changes nothing.
  bar_->SetProgress(40);
  EXPECT_EQ(position(), 0);
  // 41 differs from the remembered 40, so this one reaches the control.
  bar_->SetProgress(41);
  EXPECT_EQ(position(), 41);
  bar_->EndProgress();
}

TEST_F(ProgressStatusBarTest, EndWithoutBeginOnlyHidesAndEndsAWaitCursor) {
  plat::ui::begin_wait_cursor();
  // Counted after the test's own begin. The final zero holds only if no other wait cursor was
  // active: 1, then 0, then still 0.
  const int32_t waits = plat::ui::wait_cursor_depth();
  bar_->EndProgress();
  EXPECT_EQ(plat::ui::wait_cursor_depth(), waits - 1);
  EXPECT_FALSE(shown(bar_->GetProgressControl()));
  bar_->EndProgress();  // no wait cursor left: nothing more to end
  EXPECT_EQ(plat::ui::wait_cursor_depth(), 0);
}

TEST_F(ProgressStatusBarTest, LayoutPlacesTheProgressAndTheTextWithinTheBar) {
  bar_->BeginProgress("Exporting");
  const plat::Rect bar = bar_->client_rect();
  const plat::Rect progress = plat::ui::window_rect_in_parent(bar_->GetProgressControl());
  const plat::Rect text = plat::ui::window_rect_in_parent(bar_->GetTextControl());
  // The 160-wide progress starts 5 in and ends at 165; another gap of 5 puts the text at 170.
  EXPECT_EQ(progress, plat::Rect(bar.left + 5, bar.top + 2, bar.left + 165, bar.bottom - 2));
  EXPECT_EQ(text, plat::Rect(bar.left + 170, bar.top, bar.right - 5, bar.bottom));
  bar_->EndProgress();
}

}  // namespace
}  // namespace shell::test
