// A program asked to end by a signal (SIGTERM, SIGINT) ends through its main frame's close in its
// own message loop: a question to save is answered No, a dialog that is open is cancelled first,
// and the loop ends with code 0.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/present/EndOnSignal.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {
namespace {

constexpr const char* kFrameClass = "EndOnSignalTestFrame";
constexpr const char* kDialogClass = "EndOnSignalTestDialog";
constexpr uint32_t kOpenDialog = 0x8001;  // a private message: the frame runs its dialog
constexpr int32_t kGaveUp = 99;

// What the frame saw: the answer to its question to save, and the dialog's end.
struct Seen {
  int save_answer = 0;
  int32_t dialog_result = 0;
  bool dialog_ran = false;
};
Seen g_seen;

// A main frame with a modified report: its close asks whether to save, as the programs' does.
ui::LResult frame_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message == ui::msg::kClose) {
    g_seen.save_answer = prompt::message_box("Save changes to walk01?", prompt::kYesNoCancel,
                                             prompt::kIconWarning, "Korvath");
    if (g_seen.save_answer == prompt::kAnswerCancel) return 0;
    ui::destroy_window(h);
    ui::post_quit_message(0);
    return 0;
  }
  if (message == kOpenDialog) {
    // A modal dialog over the frame, in a loop of its own.
    ui::WindowSpec window_spec;
    window_spec.class_name = kDialogClass;
    window_spec.style = ui::ws::kPopup | ui::ws::kCaption | ui::ws::kVisible;
    window_spec.parent = h;
    Handle dialog = ui::create_window(std::move(window_spec));
    ui::enable_window(h, false);
    g_seen.dialog_ran = true;
    g_seen.dialog_result = ui::run_modal_loop(dialog);
    ui::enable_window(h, true);
    if (ui::is_window(dialog)) ui::destroy_window(dialog);
    return 0;
  }
  return ui::default_window_proc(h, message, wparam, lparam);
}

// The dialog's close box is its Cancel.
ui::LResult dialog_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message == ui::msg::kClose) {
    ui::end_modal_loop(prompt::kAnswerCancel, h);
    return 0;
  }
  return ui::default_window_proc(h, message, wparam, lparam);
}

void give_up(Handle, uint32_t, uintptr_t, uint32_t) { ui::post_quit_message(kGaveUp); }

class EndOnSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      ui::WindowClass frame;
      frame.name = kFrameClass;
      frame.proc = &frame_proc;
      ui::register_class(frame);
      ui::WindowClass dialog;
      dialog.name = kDialogClass;
      dialog.proc = &dialog_proc;
      ui::register_class(dialog);
      return true;
    }();
    (void)registered;
    g_seen = {};
    ui::WindowSpec window_spec;
    window_spec.class_name = kFrameClass;
    window_spec.text = "Korvath";
    window_spec.style = ui::ws::kOverlappedWindow | ui::ws::kVisible;
    window_spec.rect = {0, 0, 400, 300};
    frame_ = ui::create_window(std::move(window_spec));
    ASSERT_NE(frame_, kNullHandle);
  }
  void TearDown() override {
    if (ui::is_window(frame_)) ui::destroy_window(frame_);
  }

  // Runs the program's loop until it ends; kGaveUp when it did not end in time.
  int32_t run_loop() {
    uintptr_t timer = ui::set_timer(kNullHandle, 0, 20'000, &give_up);
    ui::MessageLoop loop;
    int32_t code = loop.run();
    ui::kill_timer(kNullHandle, timer);
    return code;
  }

  Handle frame_ = kNullHandle;
};

// Past half a minute, a program still ending is judged by its work, not by the clock: a slow one
// on a busy machine goes on, a deaf one (idle, or spinning) ends.
TEST(EndingPatience, AProgramStillWorkingOnItsEndingGetsMoreTime) {
  using std::chrono::milliseconds;
  using std::chrono::minutes;
  using std::chrono::seconds;
  struct Case {
    const char* what;
    std::chrono::nanoseconds waited, used, used_lately;
    bool more;
  } cases[] = {
      {"slow on a busy machine", seconds(40), seconds(4), milliseconds(900), true},
      {"waiting for something that never comes", seconds(30), seconds(1), milliseconds(0), false},
      {"stopped working a while ago", seconds(45), seconds(6), milliseconds(150), false},
      {"spinning in a loop", seconds(35), seconds(30), seconds(5), false},
      {"working for ten minutes", minutes(10), seconds(20), seconds(1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gets_more_time(c.waited, c.used, c.used_lately), c.more) << c.what;
}

TEST_F(EndOnSignalTest, TheFrameClosesWithoutSavingAndTheLoopEndsWithZero) {
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number == SIGTERM ? "SIGTERM" : "SIGINT");
    if (!ui::is_window(frame_)) SetUp();
    EndOnSignal end("test");
    end.watch(frame_);
    ASSERT_EQ(::raise(number), 0);
    EXPECT_EQ(run_loop(), 0);
    EXPECT_TRUE(end.ending());
    EXPECT_EQ(g_seen.save_answer, prompt::kAnswerNo);
    EXPECT_FALSE(ui::is_window(frame_));
  }
}

TEST_F(EndOnSignalTest, AnOpenDialogIsCancelledBeforeTheFrameCloses) {
  EndOnSignal end("test");
  end.watch(frame_);
  // The signal comes while the dialog is open.
  ui::post_message(frame_, kOpenDialog, 0, 0);
  ui::set_timer(kNullHandle, 0, 50, [](Handle, uint32_t, uintptr_t id, uint32_t) {
    ui::kill_timer(kNullHandle, id);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(run_loop(), 0);
  EXPECT_TRUE(g_seen.dialog_ran);
  EXPECT_EQ(g_seen.dialog_result, prompt::kAnswerCancel);
  EXPECT_EQ(g_seen.save_answer, prompt::kAnswerNo);
  EXPECT_FALSE(ui::is_window(frame_));
}

}  // namespace
}  // namespace plat::present::test
