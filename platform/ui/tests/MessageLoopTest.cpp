// The loop's conformance suite: threads, idle processing, timers, painting, capture, delayed
// clipboard rendering and modal loops, all on the manual clock.

#include <atomic>
#include <string>
#include <vector>

#include "platform/sys/Thread.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Timer.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

// Runs the message loop against a clock moved by hand, and checks what arrives, in which order and
// at what time. time().advance moves the clock and delivers the timers that fall due,
// clock().advance only moves it, and a waiting loop moves it to the next timer itself, up to a
// limit. Window messages go through handler and into the counts, while worker threads post or send
// from outside. A test that runs a loop needs something that posts a quit, or else expects the
// loop to give up with -1.
constexpr uint32_t kNumbered = msg::kAppFirst + 0x3FF2;  // the event hand-off message
constexpr uint32_t kAsk = msg::kAppFirst + 1;
constexpr uint32_t kDone = msg::kAppFirst + 2;

class MessageLoopTest : public UiTest {};

TEST_F(MessageLoopTest, WorkerPostsArriveInOrderAndSendGetsTheUiThreadsResult) {
  Handle w = make_top();
  uint32_t ui_thread = sys::Thread::current_id();
  std::vector<WParam> numbers;
  std::atomic<uint32_t> send_thread{0};
  handler = [&](Handle, uint32_t m, WParam wp, LParam) -> std::optional<LResult> {
    if (m == kNumbered) numbers.push_back(wp);
    if (m == kAsk) {
      send_thread = sys::Thread::current_id();
      return static_cast<LResult>(wp * 2);
    }
    if (m == kDone) post_quit_message(5);
    return std::nullopt;
  };
  std::atomic<LResult> answer{0};
  sys::Thread worker("poster");
  ASSERT_TRUE(worker.start([&] {
    for (WParam i = 0; i < 500; ++i) post_message(w, kNumbered, i, 0);
    answer = send_message(w, kAsk, 21, 0);
    // kDone goes out after the send has its answer, so the loop is still running while the worker
    // waits in send_message.
    post_message(w, kDone, 0, 0);
  }));
  MessageLoop loop;
  EXPECT_EQ(loop.run(), 5);
  ASSERT_TRUE(worker.join(10000));
  ASSERT_EQ(numbers.size(), 500u);
  for (WParam i = 0; i < 500; ++i) ASSERT_EQ(numbers[i], i);
  // 21 was doubled by the handler; the thread id below shows that it ran on the UI thread although
  // the worker asked.
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(send_thread.load(), ui_thread);
}

TEST_F(MessageLoopTest, SendsBetweenTwoLoopingThreadsDoNotDeadlock) {
  // The worker's window answers by sending back to the UI thread's window while the UI thread
  // waits for it: the UI thread handles that send while it waits.
  Handle ui_window = make_top();
  handler = [&](Handle, uint32_t m, WParam wp, LParam) -> std::optional<LResult> {
    if (m == kAsk) return static_cast<LResult>(wp + 1);
    return std::nullopt;
  };
  std::atomic<Handle> worker_window{kNullHandle};
  sys::Thread worker("answerer");
  ASSERT_TRUE(worker.start([&] {
    WindowClass c;
    c.name = "WorkerEcho";
    c.proc = [](Handle h, uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == kAsk) return send_message(static_cast<Handle>(lp), kAsk, wp * 10, 0);
      if (m == kDone) post_quit_message(0);
      return default_window_proc(h, m, wp, lp);
    };
    register_class(c);
    WindowSpec window_spec;
    window_spec.class_name = "WorkerEcho";
    Handle h = create_window(std::move(window_spec));
    // If the window cannot be made, 1 is stored instead, so the waiting loop in the main thread
    // ends rather than spinning for ever.
    worker_window = h != kNullHandle ? h : Handle{1};
    Message m;
    while (get_message(m) > 0) dispatch_message(m);
    destroy_window(h);
    unregister_class("WorkerEcho");
  }));
  while (worker_window.load() == kNullHandle) sys::Thread::sleep(1);
  // The worker multiplies 4 by 10 and sends 40 back, the UI handler adds 1, and 41 returns through
  // both sends.
  EXPECT_EQ(send_message(worker_window, kAsk, 4, static_cast<LParam>(ui_window)), 41);
  post_message(worker_window, kDone, 0, 0);
  ASSERT_TRUE(worker.join(10000));
  EXPECT_FALSE(is_window(worker_window));
}

TEST_F(MessageLoopTest, AThreadsWindowsEndWithItAndLaterMessagesFindNobody) {
  std::atomic<Handle> left{kNullHandle};
  sys::Thread worker("short-lived");
  ASSERT_TRUE(worker.start([&] {
    WindowSpec window_spec;
    window_spec.class_name = kClassName;
    // The worker ends without destroying its window, and the end of the thread has to do that.
    left = create_window(std::move(window_spec));
  }));
  ASSERT_TRUE(worker.join(10000));
  ASSERT_NE(left.load(), kNullHandle);
  EXPECT_FALSE(is_window(left));
  EXPECT_FALSE(post_message(left, kAsk, 0, 0));
  EXPECT_EQ(send_message(left, kAsk, 0, 0), 0);
  EXPECT_FALSE(post_thread_message(worker.id(), kAsk, 0, 0));
}

TEST_F(MessageLoopTest, ALoopThatCouldNeverBeWokenFailsInsteadOfHanging) {
  Handle w = make_top();
  pump_pending();
  // No timer and nobody to post: the wait fails after the stall time of real waiting.
  VirtualTime short_stall(clock(), 100, 20);
  MessageLoop idle_loop;
  EXPECT_EQ(idle_loop.run(), -1);
  // A timer that nothing stops: the loop may move the clock only within its jump limit.
  set_timer(w, 1, 20);
  MessageLoop timer_loop;
  EXPECT_EQ(timer_loop.run(), -1);
  // Five firings at 20 ms use up the 100 ms that short_stall allows; then the wait fails like the
  // one before.
  EXPECT_EQ(count(w, msg::kTimer), 5u);
  kill_timer(w, 1);
}

TEST_F(MessageLoopTest, WithoutVirtualTimeAManualClockNeverFiresTimersButPostsStillWake) {
  Handle w = make_top();
  pump_pending();
  handler = [&](Handle, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == kDone) post_quit_message(3);
    return std::nullopt;
  };
  set_timer(w, 1, 20);
  sys::Thread poster("late poster");
  // From here a waiting loop does not move the clock, so the 20 ms timer never falls due, and the
  // post from the other thread is what wakes the loop.
  suspend_virtual_time();
  ASSERT_TRUE(poster.start([w] { post_message(w, kDone, 0, 0); }));
  MessageLoop loop;
  EXPECT_EQ(loop.run(), 3);
  ASSERT_TRUE(poster.join(10000));
  EXPECT_EQ(count(w, msg::kTimer), 0u);
  kill_timer(w, 1);
}

class IdleRecorder : public MessageLoop {
 public:
  std::string* trace = nullptr;
  // Returns true for counts 0 and 1 and false for 2, so one idle round writes i0 i1 i2. trace must
  // point to a string before the loop runs.
  bool on_idle(int32_t count) override {
    *trace += "i" + std::to_string(count) + " ";
    return count < 2;
  }
};

TEST_F(MessageLoopTest, IdleCountsUpUntilFalseAndOnlyNonTimerMessagesRestartIt) {
  Handle w = make_top();
  pump_pending();  // creation's paint
  std::string trace;
  int timers = 0;
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == msg::kTimer) {
      trace += "T ";
      ++timers;
      if (timers == 2) post_message(h, msg::kCommand, 33010, 0);
      if (timers == 3) post_quit_message(0);
    }
    if (m == msg::kCommand) trace += "C ";
    if (m == msg::kMouseMove) trace += "M ";
    return std::nullopt;
  };
  set_timer(w, 1, 20);
  inject_mouse_move(client_to_screen(w, Point{5, 5}));
  IdleRecorder loop;
  loop.trace = &trace;
  EXPECT_EQ(loop.run(), 0);
  // The mouse move is handled and one idle round follows. Two timer messages start no new round,
  // but the command posted by the second does. The third timer posts the quit, so nothing follows
  // it.
  EXPECT_EQ(trace, "M i0 i1 i2 T T C i0 i1 i2 T ");
  kill_timer(w, 1);
}

TEST_F(MessageLoopTest, TwentyMillisecondTimerFiresThreeTimesInSixtyMilliseconds) {
  Handle w = make_top();
  set_timer(w, 1, 20);
  time().advance(60);
  EXPECT_EQ(count(w, msg::kTimer), 3u);
  time().advance(19);
  EXPECT_EQ(count(w, msg::kTimer), 3u);
  time().advance(1);
  EXPECT_EQ(count(w, msg::kTimer), 4u);
  EXPECT_TRUE(kill_timer(w, 1));
  EXPECT_FALSE(kill_timer(w, 1));
}

TEST_F(MessageLoopTest, KillingATimerInsideItsOwnHandlerStopsIt) {
  Handle w = make_top();
  handler = [&](Handle h, uint32_t m, WParam id, LParam) -> std::optional<LResult> {
    if (m == msg::kTimer) kill_timer(h, id);
    return std::nullopt;
  };
  set_timer(w, 7, 20);
  // Ten periods pass, but the handler removes the timer at the first, so one message is counted.
  time().advance(200);
  EXPECT_EQ(count(w, msg::kTimer), 1u);
  EXPECT_EQ(timer_count(), 0u);
}

TEST_F(MessageLoopTest, ALateLoopSeesOneTimerMessageNotABurst) {
  Handle w = make_top();
  set_timer(w, 1, 20);
  // Fifty periods of 20 ms go by unseen. They leave one message, and the next comes a full period
  // after it.
  clock().advance(1000);  // time passes without the loop looking
  pump_pending();
  EXPECT_EQ(count(w, msg::kTimer), 1u);
  time().advance(20);
  EXPECT_EQ(count(w, msg::kTimer), 2u);
  kill_timer(w, 1);
}

std::vector<std::string> g_callback_log;
// The callback is a plain function without captures, so it writes to a global log, which the test
// clears first. An entry is the message number and the timer id, such as 275:1.
void record_callback(Handle, uint32_t message, uintptr_t id, uint32_t) {
  g_callback_log.push_back(std::to_string(message) + ":" + std::to_string(id));
}

TEST_F(MessageLoopTest, TimerWithCallbackCallsItInsteadOfTheWindow) {
  g_callback_log.clear();
  Handle w = make_top();
  set_timer(w, 1, 20, &record_callback);
  // Without a window the timer gets its id from set_timer, and the test needs that id later to
  // recognise and to kill it.
  uintptr_t thread_timer = set_timer(kNullHandle, 0, 50, &record_callback);
  EXPECT_NE(thread_timer, 0u);
  time().advance(100);
  EXPECT_EQ(count(w, msg::kTimer), 0u);
  size_t window_fires = 0, thread_fires = 0;
  for (const std::string& s : g_callback_log) {
    if (s == "275:1") ++window_fires;
    if (s == "275:" + std::to_string(thread_timer)) ++thread_fires;
  }
  // In 100 ms the 20 ms timer fires at 20, 40, 60, 80 and 100, and the 50 ms timer at 50 and 100.
  EXPECT_EQ(window_fires, 5u);
  EXPECT_EQ(thread_fires, 2u);
  // A kTimer posted by someone never reaches a callback by its parameters.
  post_message(w, msg::kTimer, 99, reinterpret_cast<LParam>(&record_callback));
  pump_pending();
  EXPECT_EQ(count(w, msg::kTimer), 1u);
  kill_timer(w, 1);
  kill_timer(kNullHandle, thread_timer);
}

TEST_F(MessageLoopTest, TimersEndWithTheirWindow) {
  Handle w = make_top();
  set_timer(w, 1, 20);
  set_timer(w, 2, 30);
  EXPECT_EQ(timer_count(), 2u);
  destroy_window(w);
  EXPECT_EQ(timer_count(), 0u);
}

TEST_F(MessageLoopTest, TwoInvalidatedRectanglesGiveOnePaintOfTheirUnion) {
  Handle w = make_top();
  pump_pending();
  std::vector<PaintStruct> paints;
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    paints.push_back(begin_paint(h));
    end_paint(h, paints.back());
    return 0;
  };
  Rect a{10, 10, 20, 20}, b{50, 40, 60, 70};
  invalidate_rect(w, &a, false);
  invalidate_rect(w, &b, true);
  pump_pending();
  ASSERT_EQ(paints.size(), 1u);
  RectSet expected(a);
  expected.add(b);
  // region keeps the two rectangles apart, while paint is the box around both: from 10, 10 to 60,
  // 70.
  EXPECT_EQ(paints[0].region, expected);
  EXPECT_EQ(paints[0].paint, (Rect{10, 10, 60, 70}));
  EXPECT_EQ(count(w, msg::kEraseBkgnd), 2u);  // at creation and for the erasing invalidation
  EXPECT_FALSE(get_update_rect(w, nullptr, false));
}

TEST_F(MessageLoopTest, SetRedrawLocksNestAndPaintingWaitsForTheOutermostUnlock) {
  Handle w = make_top();
  Handle child = make_child(w, {10, 10, 50, 50});
  pump_pending();
  // Paints so far for both windows together. The checks at the end take half of base for each, so
  // they rely on both having painted equally often before.
  size_t base = count(w, msg::kPaint) + count(child, msg::kPaint);
  send_message(w, msg::kSetRedraw, 0, 0);
  send_message(w, msg::kSetRedraw, 0, 0);
  invalidate_rect(w, nullptr, true);
  pump_pending();
  // Even a direct update_window must not paint while the two locks are held.
  update_window(w);
  EXPECT_EQ(count(w, msg::kPaint) + count(child, msg::kPaint), base);
  send_message(w, msg::kSetRedraw, 1, 0);
  pump_pending();
  EXPECT_EQ(count(w, msg::kPaint) + count(child, msg::kPaint), base);
  send_message(w, msg::kSetRedraw, 1, 0);
  EXPECT_EQ(redraw_lock_count(w), 0);
  pump_pending();
  // The area invalidated under the lock was kept, so the last unlock brings one more paint to the
  // window and one to its child; with a base of 2 each count goes from 1 to 2.
  EXPECT_EQ(count(w, msg::kPaint), base / 2 + 1);
  EXPECT_EQ(count(child, msg::kPaint), base / 2 + 1);
}

TEST_F(MessageLoopTest, CaptureKeepsDeliveringMovesOutsideTheWindow) {
  Handle a = make_top({100, 100, 300, 300});
  Handle b = make_top({400, 100, 600, 300});
  pump_pending();
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == msg::kLButtonDown) set_capture(h);
    if (m == msg::kLButtonUp) release_capture();
    return std::nullopt;
  };
  log.clear();
  Point start = client_to_screen(a, Point{20, 20});
  // The drag ends over b, so without the capture taken on the press its later moves would go
  // there.
  Point end = client_to_screen(b, Point{30, 40});
  inject_drag(MouseButton::Left, start, end, 4);
  pump_pending();
  auto moves = messages_of(a, msg::kMouseMove);
  ASSERT_EQ(moves.size(), 4u);
  Point last = point_of(moves.back().lparam);
  EXPECT_EQ(last, screen_to_client(a, end));
  EXPECT_GT(last.x, client_rect(a).right);  // outside the capturing window
  EXPECT_EQ(moves.back().wparam & mk::kLButton, mk::kLButton);
  EXPECT_EQ(count(b, msg::kMouseMove), 0u);
  EXPECT_EQ(count(a, msg::kLButtonUp), 1u);
  EXPECT_EQ(count(a, msg::kCaptureChanged), 1u);
  EXPECT_EQ(capture_window(), kNullHandle);
  // Without the capture, the next move goes to the window under the mouse.
  inject_mouse_move(end);
  pump_pending();
  EXPECT_EQ(count(b, msg::kMouseMove), 1u);
  EXPECT_EQ(key_state(0x01) & 0x8000, 0);
}

TEST_F(MessageLoopTest, DelayedRenderingRendersOnFirstRequestAndOwnerLearnsWhenEmptied) {
  Handle owner = make_top();
  Handle other = make_top({600, 100, 700, 200});
  uint32_t format = register_clipboard_format("ValdrinClipboard");
  ASSERT_GE(format, 0xC000u);
  // Names match without regard to case, and the number keeps the spelling of the first
  // registration.
  EXPECT_EQ(register_clipboard_format("valdrinclipboard"), format);
  EXPECT_EQ(clipboard_format_name(format), "ValdrinClipboard");
  handler = [&](Handle, uint32_t m, WParam wp, LParam) -> std::optional<LResult> {
    if (m == msg::kRenderFormat)
      set_clipboard_data(static_cast<uint32_t>(wp), std::vector<uint8_t>{1, 2, 3});
    return std::nullopt;
  };
  ASSERT_TRUE(open_clipboard(owner));
  ASSERT_TRUE(empty_clipboard());
  ASSERT_TRUE(set_clipboard_data(format, std::monostate{}));
  ASSERT_TRUE(close_clipboard());
  EXPECT_EQ(clipboard_owner(), owner);
  EXPECT_TRUE(is_clipboard_format_available(format));
  EXPECT_EQ(count(owner, msg::kRenderFormat), 0u);

  ASSERT_TRUE(open_clipboard(other));
  EXPECT_FALSE(open_clipboard(owner));  // busy
  ClipboardData first = get_clipboard_data(format);
  // The first request makes the owner fill the promise; the second finds the bytes in place, so
  // kRenderFormat is sent once.
  ClipboardData second = get_clipboard_data(format);
  EXPECT_EQ(count(owner, msg::kRenderFormat), 1u);
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(first));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(first), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(second), (std::vector<uint8_t>{1, 2, 3}));

  EXPECT_EQ(count(owner, msg::kDestroyClipboard), 0u);
  // Emptying tells the old owner and makes the window that has the clipboard open the new one.
  ASSERT_TRUE(empty_clipboard());
  EXPECT_EQ(count(owner, msg::kDestroyClipboard), 1u);
  EXPECT_EQ(clipboard_owner(), other);
  EXPECT_FALSE(is_clipboard_format_available(format));
  ASSERT_TRUE(close_clipboard());
  ASSERT_TRUE(open_clipboard(owner));
  ASSERT_TRUE(close_clipboard());
}

TEST_F(MessageLoopTest, DestroyedOwnerRendersAllAndUnrenderedFormatsAreDropped) {
  Handle owner = make_top();
  uint32_t kept = register_clipboard_format("Rendered at exit");
  uint32_t lost = register_clipboard_format("Never rendered");
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == msg::kRenderAllFormats) {
      // Unlike kRenderFormat above, kRenderAllFormats comes here while nobody has the clipboard
      // open, so the handler opens and closes it itself.
      open_clipboard(h);
      set_clipboard_data(kept, std::vector<uint8_t>{9});
      close_clipboard();
    }
    return std::nullopt;
  };
  ASSERT_TRUE(open_clipboard(owner));
  ASSERT_TRUE(empty_clipboard());
  set_clipboard_data(kept, std::monostate{});
  set_clipboard_data(lost, std::monostate{});
  close_clipboard();
  destroy_window(owner);
  EXPECT_EQ(clipboard_owner(), kNullHandle);
  EXPECT_TRUE(is_clipboard_format_available(kept));
  // No window is left to fill this promise, so the format is removed, while the rendered one
  // outlives its owner.
  EXPECT_FALSE(is_clipboard_format_available(lost));
  ASSERT_TRUE(open_clipboard(kNullHandle));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(get_clipboard_data(kept)), std::vector<uint8_t>{9});
  empty_clipboard();
  close_clipboard();
}

TEST_F(MessageLoopTest, ModalLoopInsideAHandlerKeepsTimersAndPostsFlowingAndReturnsItsResult) {
  Handle w = make_top();
  pump_pending();
  int modal_timers = 0;
  bool posted_seen_inside = false;
  int32_t modal_result = 0;
  size_t depth_inside = 0;
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    switch (m) {
      case kAsk:
        set_timer(h, 3, 20);
        // Posted before the modal loop starts but handled inside it, which the depth of 1 shows.
        post_message(h, kNumbered, 0, 0);
        // This call returns when kDone ends the modal loop with 7. The handler's remaining lines
        // then run, and the quit ends the outer loop.
        modal_result = run_modal_loop();
        kill_timer(h, 3);
        post_quit_message(0);
        return 0;
      case kNumbered:
        posted_seen_inside = modal_loop_depth() == 1;
        return 0;
      case msg::kTimer:
        depth_inside = modal_loop_depth();
        if (++modal_timers == 3) post_message(h, kDone, 0, 0);
        return 0;
      case kDone:
        end_modal_loop(7);
        return 0;
      default:
        return std::nullopt;
    }
  };
  uint64_t start = clock().now_ms();
  post_message(w, kAsk, 0, 0);
  MessageLoop loop;
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(modal_result, 7);
  EXPECT_EQ(modal_timers, 3);
  EXPECT_TRUE(posted_seen_inside);
  EXPECT_EQ(depth_inside, 1u);
  // Three firings at 20 ms; the waiting loop moved the clock there itself.
  EXPECT_EQ(clock().now_ms() - start, 60u);
  EXPECT_EQ(modal_loop_depth(), 0u);
}

class ModalStarter : public MessageLoop {
 public:
  std::vector<int32_t> results;
  // A thread message kAsk or kDone starts a modal loop from the message's handling.
  bool pre_translate_message(Message& m) override {
    if (m.window != kNullHandle || (m.message != kAsk && m.message != kDone)) return false;
    // The call blocks here while the modal loop runs, and a second thread message handled in that
    // loop enters this method again. Results are therefore stored in the order in which the loops
    // end, the innermost first.
    results.push_back(run_modal_loop());
    return true;
  }
};

TEST_F(MessageLoopTest, NestedModalLoopsEndInnermostFirstAndQuitEndsThemAll) {
  // Both starting messages are queued before the first firing at 10 ms, so that one finds depth 2
  // and ends the inner loop with 2. The firing at 20 ms finds depth 1 and posts the quit with 9.
  uintptr_t t = set_timer(kNullHandle, 0, 10, [](Handle, uint32_t, uintptr_t, uint32_t) {
    if (modal_loop_depth() == 2)
      end_modal_loop(2);
    else if (modal_loop_depth() == 1)
      post_quit_message(9);
  });
  post_message(kNullHandle, kAsk, 0, 0);
  post_message(kNullHandle, kDone, 0, 0);
  ModalStarter loop;
  EXPECT_EQ(loop.run(), 9);
  // The inner loop ended with its result; the quit ended the outer one with -1 and then the
  // thread's loop with the quit's code.
  EXPECT_EQ(loop.results, (std::vector<int32_t>{2, -1}));
  kill_timer(kNullHandle, t);
}

}  // namespace
}  // namespace plat::ui::test
