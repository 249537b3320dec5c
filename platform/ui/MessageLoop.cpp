/*
 * Drives a thread's message queue: each loop here takes messages one at a time, offers them to the
 * thread's current MessageLoop, then translates and dispatches them. The current loop is a pointer
 * in the thread's queue, so a modal loop started inside a handler still uses the outer loop's
 * filter and idle rules. Modal loops register a frame in the same queue, and end_modal_loop only
 * marks that frame; the loop leaves once control comes back to it.
 */
#include "platform/ui/MessageLoop.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

// A paint handler that never validates would keep the queue busy for ever; pump_pending stops
// after this many messages.
constexpr size_t kPumpLimit = 100000;

struct LoopScope {
  detail::ThreadQueue& q;
  MessageLoop* previous;
  LoopScope(detail::ThreadQueue& queue, MessageLoop* loop) : q(queue), previous(queue.loop) {
    q.loop = loop;
  }
  ~LoopScope() { q.loop = previous; }
};

bool default_is_idle_message(const Message& m) {
  switch (m.message) {
    case msg::kTimer:
    case msg::kMouseMove:
    case msg::kNcMouseMove:
    case msg::kPaint:
    case msg::kSysTimer:
      return false;
    default:
      return true;
  }
}

void handle(detail::ThreadQueue& q, Message& m) {
  if (q.loop && q.loop->pre_translate_message(m)) return;
  translate_message(m);
  dispatch_message(m);
}

bool restarts_idle(detail::ThreadQueue& q, const Message& m) {
  return q.loop ? q.loop->is_idle_message(m) : default_is_idle_message(m);
}

}  // namespace

bool MessageLoop::on_idle(int32_t) { return false; }
bool MessageLoop::is_idle_message(const Message& m) { return default_is_idle_message(m); }
bool MessageLoop::pre_translate_message(Message&) { return false; }

MessageLoop* MessageLoop::current() {
  detail::ThreadQueue* q = detail::queue_if_any();
  return q ? q->loop : nullptr;
}

bool MessageLoop::pump_message() {
  detail::ThreadQueue& q = detail::queue();
  // A loop already installed stays current, so pumping from inside its handlers keeps its
  // pre_translate_message in force.
  LoopScope scope(q, q.loop ? q.loop : this);
  Message m;
  int32_t r = get_message(m);
  if (r <= 0) {
    quit_code_ = r == 0 ? static_cast<int32_t>(m.wparam) : -1;
    return false;
  }
  handle(q, m);
  return true;
}

int32_t MessageLoop::run() {
  detail::ThreadQueue& q = detail::queue();
  LoopScope scope(q, this);
  bool idle = true;
  int32_t count = 0;
  Message m;
  for (;;) {
    // Peeking without removal keeps the message for get_message below. If on_idle answers true,
    // true, false, it sees 0, 1, 2, and then get_message waits until a message restarts idling.
    while (idle && !peek_message(m, kNullHandle, 0, 0, kPmNoRemove)) {
      if (!on_idle(count++)) idle = false;
    }
    do {
      int32_t r = get_message(m);
      if (r <= 0) return r == 0 ? static_cast<int32_t>(m.wparam) : -1;
      handle(q, m);
      if (is_idle_message(m)) {
        idle = true;
        count = 0;
      }
    } while (peek_message(m, kNullHandle, 0, 0, kPmNoRemove));
  }
}

int32_t run_modal_loop(Handle window) {
  detail::ThreadQueue& q = detail::queue();
  detail::ModalFrame frame;
  frame.window = window;
  // The queue holds a pointer to a frame on this stack, so Pop must take it out on every way out,
  // exceptions included.
  q.modal.push_back(&frame);
  struct Pop {
    detail::ThreadQueue& q;
    detail::ModalFrame* f;
    ~Pop() { q.modal.erase(std::remove(q.modal.begin(), q.modal.end(), f), q.modal.end()); }
  } pop{q, &frame};

  bool idle = true;
  int32_t count = 0;
  Message m;
  while (frame.running) {
    while (frame.running && idle && !peek_message(m, kNullHandle, 0, 0, kPmNoRemove)) {
      if (window == kNullHandle || !is_window(window) ||
          send_message(window, kKickIdle, 0, static_cast<LParam>(count++)) == 0)
        idle = false;
    }
    // The idle message may itself have ended the loop; going on to get_message could then wait for
    // a message nobody sends.
    if (!frame.running) break;
    int32_t r = get_message(m);
    if (r == 0) {
      post_quit_message(static_cast<int32_t>(m.wparam));
      return -1;
    }
    if (r < 0) return -1;
    handle(q, m);
    if (restarts_idle(q, m)) {
      idle = true;
      count = 0;
    }
  }
  return frame.result;
}

bool end_modal_loop(int32_t result, Handle window) {
  detail::ThreadQueue& q = detail::queue();
  // Searches from the innermost frame and skips those already ended, so two calls in one handler
  // end two nested loops, the inner one first.
  for (auto it = q.modal.rbegin(); it != q.modal.rend(); ++it) {
    detail::ModalFrame* f = *it;
    if (!f->running) continue;
    if (window != kNullHandle && f->window != window) continue;
    f->running = false;
    f->result = result;
    q.wake.set();
    return true;
  }
  return false;
}

size_t modal_loop_depth() { return detail::queue().modal.size(); }

size_t pump_pending() {
  detail::ThreadQueue& q = detail::queue();
  size_t n = 0;
  Message m;
  while (n < kPumpLimit && peek_message(m, kNullHandle, 0, 0, kPmRemove)) {
    if (m.message == msg::kQuit) {
      // Not ours to take: leave it for the loop that runs the thread.
      post_quit_message(static_cast<int32_t>(m.wparam));
      break;
    }
    // The quit message is not counted, since the break comes before this.
    ++n;
    handle(q, m);
  }
  return n;
}

}  // namespace plat::ui
