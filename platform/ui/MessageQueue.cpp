/*
 * Implements posting, sending, retrieving and dispatching over one ThreadQueue per thread. Other
 * threads add to its posted and sent lists under the mutex and then set wake; the owning thread
 * empties them through peek_message, which get_message repeats with wait_for_work in between.
 * Quit, paint and timer messages are not stored in the list but made from the queue's state when
 * nothing posted matches. The mutex is released before a window procedure or input handler runs,
 * so these can post and send in turn.
 */
#include "platform/ui/MessageQueue.h"

#include <cctype>

#include "platform/base/Clock.h"
#include "platform/sys/Waitable.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiState.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace detail {

// A null filter accepts everything, including thread messages, which have no window. Otherwise the
// filter window and its children match.
bool matches_filter(Handle h, Handle filter) {
  if (filter == kNullHandle) return true;
  return h == filter || is_child(filter, h);
}

// Takes one send at a time and runs it outside the lock. The loop goes on until the list is empty,
// so sends that arrive during a handler are handled in the same call.
void handle_incoming_sends(ThreadQueue& q) {
  for (;;) {
    std::shared_ptr<PendingSend> s;
    {
      std::lock_guard lock(q.mutex);
      if (q.sent.empty()) return;
      s = std::move(q.sent.front());
      q.sent.pop_front();
    }
    // The sender waits on done: release it however the handler leaves.
    struct Release {
      ThreadQueue& q;
      PendingSend& s;
      ~Release() {
        --q.sends_in_progress;
        s.done.set();
      }
    };
    // A count rather than a flag, because a handler can itself wait or peek and so run another
    // send inside this one.
    ++q.sends_in_progress;
    Release release{q, *s};
    s->result = send_local(s->window, s->message, s->wparam, s->lparam);
  }
}

namespace {

constexpr uint32_t kUnmovedClockStallMs = 10000;

bool in_range(uint32_t message, uint32_t first, uint32_t last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool push(ThreadQueue& q, const Message& m) {
  {
    std::lock_guard lock(q.mutex);
    if (q.closed) return false;
    QueuedItem item;
    item.m = m;
    // The sequence number identifies the item after the lock is released, when its index may no
    // longer hold.
    item.seq = q.next_seq++;
    q.posted.push_back(item);
  }
  q.wake.set();
  wake_display(q.thread_id);
  return true;
}

// Finds the item by number because others may have been put in front or removed since it was
// copied. False means it is already gone.
bool erase_seq(ThreadQueue& q, uint64_t seq) {
  std::lock_guard lock(q.mutex);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (it->seq == seq) {
      q.posted.erase(it);
      return true;
    }
  }
  return false;
}

// The first posted or input message that passes the filter. Input whose target is gone is
// dropped when removing.
bool take_posted(ThreadQueue& q, Message& out, Handle filter, uint32_t first, uint32_t last,
                 bool remove) {
  // Works on a copy of each item, since resolving and delivering input run without the lock. With
  // remove false nothing is delivered or erased, so a peek can report input that a later take
  // finds eaten.
  for (size_t i = 0;; ++i) {
    QueuedItem item;
    {
      std::lock_guard lock(q.mutex);
      if (i >= q.posted.size()) return false;
      item = q.posted[i];
    }
    if (item.input == InputKind::None) {
      if (!in_range(item.m.message, first, last) || !matches_filter(item.m.window, filter))
        continue;
      if (remove) erase_seq(q, item.seq);
      out = item.m;
      // Posted messages get the cursor position at the moment they are taken; post_message leaves
      // it empty.
      out.pt = q.cursor_pos;
      return true;
    }
    Message resolved;
    if (!resolve_input(q, item, resolved)) {
      // The next item has moved into this index, so step back before the loop's increment. At
      // index 0 the unsigned value wraps and the increment brings it back to 0.
      if (remove && erase_seq(q, item.seq)) --i;
      continue;
    }
    if (!in_range(resolved.message, first, last) || !matches_filter(resolved.window, filter))
      continue;
    if (!remove) {
      out = resolved;
      return true;
    }
    // Erased before delivery, so a handler that reads the queue does not meet the same input
    // again.
    erase_seq(q, item.seq);
    if (deliver_input(q, item, resolved)) {
      out = resolved;
      return true;
    }
    i = static_cast<size_t>(-1);  // eaten: look again from the start
  }
}

// The desktop's input goes before painting and timers, as on the desktops people know: a program
// busy drawing at every tick (playing a report) still hears the key or the click that stops it.
// Asked by every loop's get_message at most once a frame; a loop about to wait asks anyway.
bool take_desktop_input(ThreadQueue& q) {
  DisplayLink* link = display_link();
  if (link == nullptr) return false;
  const auto now = std::chrono::steady_clock::now();
  if (q.desktop_asked && now - q.desktop_asked_at < std::chrono::milliseconds(15)) return false;
  q.desktop_asked = true;
  q.desktop_asked_at = now;
  return link->pump();
}

// True means look again, not that a message is there; false makes get_message return -1. With a
// timer due at 5000 and a clock at 4980, the real-time wait lasts at most 20 ms.
bool wait_for_work(ThreadQueue& q) {
  uint64_t due = 0;
  bool has_timer = next_timer_due(q, &due);
  uint64_t now = now_ms();
  if (has_timer && due <= now) has_timer = false;  // due but filtered out: wait for a post
  if (q.virtual_time) {
    // Virtual time jumps to the timer instead of sleeping. Without a timer or a successful jump,
    // only a wake within the stall limit keeps the loop alive.
    if (has_timer && q.virtual_time->jump_to(due)) return true;
    return q.wake.wait(q.virtual_time->stall_ms()) == sys::WaitStatus::kSignalled;
  }
  if (dynamic_cast<const ManualClock*>(&plat::clock()) != nullptr) {
    // A manual clock that no VirtualTime moves never reaches a timer: waiting for one would
    // spin for ever, so only a post can wake the loop, and a bounded wait ends it.
    return q.wake.wait(kUnmovedClockStallMs) == sys::WaitStatus::kSignalled;
  }
  uint64_t wait = has_timer ? due - now : sys::kInfinite;
  // Keeps a very distant timer from turning into the value that means no timeout.
  if (wait >= sys::kInfinite) wait = sys::kInfinite - 1;
  uint32_t timeout = has_timer ? static_cast<uint32_t>(wait) : sys::kInfinite;
  if (DisplayLink* link = display_link()) {
    // The desktop's events are input like any other: once they are in, the loop looks again.
    if (link->pump()) return true;
    {
      // Catches work that came in before the display wait begins, so the thread does not sleep
      // with messages in hand.
      std::lock_guard lock(q.mutex);
      if (!q.posted.empty() || !q.sent.empty() || q.quit) return true;
    }
    link->wait(timeout);
    return true;
  }
  // The result does not matter: a timeout means that the timer is due, so the caller must look
  // again either way.
  q.wake.wait(timeout);
  return true;
}

}  // namespace
}  // namespace detail

bool post_message(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  Message m{window, message, wparam, lparam, tick_count(), {}};
  if (window == kNullHandle) return detail::push(detail::queue(), m);
  auto w = detail::find_any(window);
  if (!w) return false;
  auto q = detail::queue_of_thread(w->thread_id);
  return q && detail::push(*q, m);
}

bool post_thread_message(uint32_t thread_id, uint32_t message, WParam wparam, LParam lparam) {
  auto q = detail::queue_of_thread(thread_id);
  return q && detail::push(*q, Message{kNullHandle, message, wparam, lparam, tick_count(), {}});
}

LResult send_message(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  auto w = detail::find_any(window);
  if (!w) return 0;
  if (w->thread_id == detail::current_thread_id())
    return detail::send_local(window, message, wparam, lparam);
  auto target = detail::queue_of_thread(w->thread_id);
  if (!target) return 0;
  auto s = std::make_shared<detail::PendingSend>();
  s->window = window;
  s->message = message;
  s->wparam = wparam;
  s->lparam = lparam;
  {
    std::lock_guard lock(target->mutex);
    // Checked under the same lock as the push, so a closed queue never receives a send whose
    // sender would wait for ever.
    if (target->closed) return 0;
    target->sent.push_back(s);
  }
  target->wake.set();
  detail::wake_display(target->thread_id);
  detail::ThreadQueue* own = detail::queue_if_any();
  // A thread without a queue cannot be sent messages by others, so it can wait for the result
  // alone.
  if (!own) {
    s->done.wait(sys::kInfinite);
    return s->result;
  }
  bool rewake = false;
  for (;;) {
    sys::WaitResult r = sys::wait_any({&s->done, &own->wake}, sys::kInfinite);
    if (r.index == 0) break;
    detail::handle_incoming_sends(*own);
    // The wake may have meant posted messages too; the thread's loop must still see it.
    rewake = true;
  }
  if (rewake) own->wake.set();
  return s->result;
}

bool in_send_message() {
  detail::ThreadQueue* q = detail::queue_if_any();
  return q && q->sends_in_progress > 0;
}

bool peek_message(Message& out, Handle window, uint32_t first, uint32_t last, uint32_t remove) {
  detail::ThreadQueue& q = detail::queue();
  detail::bury_the_dead(q);
  detail::handle_incoming_sends(q);
  bool take = (remove & kPmRemove) != 0;
  bool found = detail::take_posted(q, out, window, first, last, take);
  if (!found) {
    // Quit ignores both the window and the number range, so a loop that filters for mouse messages
    // still ends. A peek without removal leaves the flag set.
    std::lock_guard lock(q.mutex);
    if (q.quit) {
      out = Message{kNullHandle, msg::kQuit,   static_cast<WParam>(q.quit_code),
                    0,           tick_count(), q.cursor_pos};
      if (take) q.quit = false;
      found = true;
    }
  }
  // Taking a paint message removes nothing: it is found again until the window's update region is
  // emptied, usually by begin_paint.
  if (!found && detail::in_range(msg::kPaint, first, last))
    found = detail::find_paint_message(q, window, out);
  if (!found && detail::in_range(msg::kTimer, first, last))
    found = detail::take_due_timer(q, window, out, take);
  if (found && take) {
    q.last_time = out.time;
    q.last_pos = out.pt;
  }
  return found;
}

int32_t get_message(Message& out, Handle window, uint32_t first, uint32_t last) {
  detail::ThreadQueue& q = detail::queue();
  detail::take_desktop_input(q);
  for (;;) {
    if (peek_message(out, window, first, last, kPmRemove)) return out.message == msg::kQuit ? 0 : 1;
    if (!detail::wait_for_work(q)) return -1;
  }
}

bool wait_message() {
  detail::ThreadQueue& q = detail::queue();
  Message m;
  for (;;) {
    if (peek_message(m, kNullHandle, 0, 0, kPmNoRemove)) return true;
    if (!detail::wait_for_work(q)) return false;
  }
}

namespace {

// Returns 0 for keys that type nothing. Control with C gives 67 - 65 + 1 = 3; Shift and Caps Lock
// cancel out, so both together give a small letter; Shift with 2 picks '@', since the table starts
// at digit 0.
uint32_t character_of(uint32_t key, bool shift, bool control, bool caps) {
  if (key >= 'A' && key <= 'Z') {
    if (control) return key - 'A' + 1;
    return (shift != caps) ? key : key + 32;
  }
  if (key >= '0' && key <= '9') {
    static constexpr char kShifted[] = ")!@#$%^&*(";
    return shift ? static_cast<uint32_t>(kShifted[key - '0']) : key;
  }
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) return '0' + (key - vk::kNumpad0);
  switch (key) {
    case vk::kSpace:
      return ' ';
    case vk::kReturn:
      return '\r';
    case vk::kBack:
      return 8;
    case vk::kTab:
      return 9;
    case vk::kEscape:
      return 27;
    case vk::kMultiply:
      return '*';
    case vk::kAdd:
      return '+';
    case vk::kSubtract:
      return '-';
    case vk::kDecimal:
      return '.';
    case vk::kDivide:
      return '/';
    default:
      return 0;
  }
}

}  // namespace

bool translate_message(const Message& m) {
  if (m.message != msg::kKeyDown) return false;
  detail::ThreadQueue& q = detail::queue();
  // Bit 0x80 says that a key is held, bit 0x01 that it is toggled on; Caps Lock counts by its
  // toggle.
  bool shift = (q.keys[vk::kShift] & 0x80) != 0;
  bool control = (q.keys[vk::kControl] & 0x80) != 0;
  bool caps = (q.keys[vk::kCapital] & 0x01) != 0;
  bool alt = (q.keys[vk::kMenu] & 0x80) != 0;
  uint32_t c = character_of(static_cast<uint32_t>(m.wparam), shift, control, caps);
  if (c == 0) return false;
  // Alt with a letter or digit is a menu's mnemonic, not typing.
  if (alt && !control && c < 0x80 && std::isalnum(static_cast<int>(c))) {
    detail::QueuedItem item;
    item.m =
        Message{m.window, msg::kSysChar, static_cast<WParam>(std::tolower(static_cast<int>(c))),
                m.lparam, m.time,        m.pt};
    std::lock_guard lock(q.mutex);
    item.seq = q.next_seq++;
    q.posted.push_front(item);
    return true;
  }
  // A desktop with an input method types the printable characters itself.
  if (c >= 0x20 && !control) {
    // Making the character here too would type it twice. Control codes such as Return (13) are
    // below 0x20 and are still made here.
    if (DisplayLink* link = display_link(); link && link->delivers_text()) return false;
  }
  detail::QueuedItem item;
  item.m = Message{m.window, msg::kChar, c, m.lparam, m.time, m.pt};
  {
    std::lock_guard lock(q.mutex);
    item.seq = q.next_seq++;
    // Goes to the front so that the character precedes anything already waiting, such as the key's
    // release or the next key.
    q.posted.push_front(item);
  }
  return true;
}

LResult dispatch_message(const Message& m) {
  detail::ThreadQueue& q = detail::queue();
  // If dispatch_timer does not take the timer, it goes on to the window's procedure like other
  // messages.
  if (m.message == msg::kTimer && detail::dispatch_timer(q, m)) return 0;
  if (m.window == kNullHandle) return 0;
  // The window may have been destroyed after the message was taken; the message is then dropped.
  detail::WindowData* w = detail::find(m.window);
  if (!w) return 0;
  if (m.message == msg::kPaint) detail::count_paint(m.window);
  return detail::call(*w, m.message, m.wparam, m.lparam);
}

void post_quit_message(int32_t code) {
  detail::ThreadQueue& q = detail::queue();
  {
    std::lock_guard lock(q.mutex);
    // A flag, not a queued item, which lets posted messages come out first. A second call before
    // it is taken replaces the code.
    q.quit = true;
    q.quit_code = code;
  }
  q.wake.set();
}

uint32_t message_time() { return detail::queue().last_time; }
Point message_pos() { return detail::queue().last_pos; }

}  // namespace plat::ui
