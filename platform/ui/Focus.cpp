/*
 * Keeps the calling thread's focus, active window and capture in its ThreadQueue and tells the
 * windows concerned when one changes. Each change is stored before its messages go out, so a
 * handler that asks sees the new state. Handlers may move things again or destroy windows, so
 * handles are looked up again after a send. set_focus activates the top-level window first, and
 * set_active_window takes the focus out of the window it deactivates.
 */
#include "platform/ui/Focus.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

bool within(Handle root, Handle h) { return h != kNullHandle && (h == root || is_child(root, h)); }

void move_focus(detail::ThreadQueue& q, Handle to) {
  Handle old = q.focus;
  if (old == to) return;
  q.focus = to;
  if (old != kNullHandle && detail::find(old)) detail::send_local(old, msg::kKillFocus, to, 0);
  // The kKillFocus handler may have moved the focus elsewhere; then this kSetFocus would be stale
  // and is dropped.
  if (to != kNullHandle && q.focus == to && detail::find(to))
    detail::send_local(to, msg::kSetFocus, old, 0);
}

}  // namespace

namespace detail {

// Takes capture and focus away from a window and its descendants. The focus passes to the parent
// if that is enabled and not being destroyed, otherwise to nobody.
void focus_leaving(ThreadQueue& q, WindowData& w) {
  Handle h = w.handle;
  if (within(h, q.capture)) release_capture();
  if (!within(h, q.focus)) return;
  Handle to = kNullHandle;
  if (w.parent != kNullHandle) {
    WindowData* p = find(w.parent);
    if (p && !p->destroying && (p->style & ws::kDisabled) == 0) to = w.parent;
  }
  move_focus(q, to);
}

// Clears what the queue still holds about the window without sending it messages. A running modal
// frame on it is stopped with result -1.
void on_window_destroyed(ThreadQueue& q, WindowData& w) {
  Handle h = w.handle;
  release_timers_of(q, h);
  if (q.caret && q.caret->owner == h) q.caret.reset();
  if (q.focus == h) q.focus = kNullHandle;
  if (q.capture == h) q.capture = kNullHandle;
  if (q.active == h) q.active = kNullHandle;
  if (q.last_click_window == h) q.last_click_valid = false;
  for (ModalFrame* f : q.modal) {
    if (f->window == h && f->running) {
      f->running = false;
      f->result = -1;
    }
  }
}

}  // namespace detail

Handle set_focus(Handle h) {
  detail::ThreadQueue& q = detail::queue();
  if (h == kNullHandle) {
    Handle old = q.focus;
    move_focus(q, kNullHandle);
    return old;
  }
  detail::WindowData* w = detail::find(h);
  if (!w || w->destroying || (w->style & ws::kDisabled)) return kNullHandle;
  // Read before activation, which can itself move the focus, so the caller gets the focus from
  // before the call.
  Handle old = q.focus;
  Handle top = top_level_of(h);
  if (q.active != top) set_active_window(top);
  if (!detail::find(h)) return old;
  move_focus(q, h);
  return old;
}

Handle focus_window() { return detail::queue().focus; }

Handle set_active_window(Handle h, WParam how) {
  detail::mark_screen_changed();
  detail::ThreadQueue& q = detail::queue();
  Handle top = kNullHandle;
  if (h != kNullHandle) {
    detail::WindowData* w = detail::find(h);
    if (!w || w->destroying) return kNullHandle;
    top = top_level_of(h);
  }
  Handle old = q.active;
  if (old == top) return old;
  q.active = top;
  if (old != kNullHandle && detail::find(old)) {
    detail::send_local(old, msg::kNcActivate, 0, static_cast<LParam>(top));
    detail::send_local(old, msg::kActivate,
                       make_wparam(static_cast<uint32_t>(kWaInactive), is_iconic(old) ? 1 : 0),
                       static_cast<LParam>(top));
    if (within(old, q.focus)) move_focus(q, kNullHandle);
  }
  // Skipped if a handler of the old window activated another one or destroyed this one.
  if (top != kNullHandle && q.active == top && detail::find(top)) {
    auto& list = q.top_levels;
    list.erase(std::remove(list.begin(), list.end(), top), list.end());
    // The front of the list is the top. With D owned by top, the list A, top, D becomes top, A, D
    // here and D, top, A after the partition.
    list.insert(list.begin(), top);
    // The windows it owns stay over it (a tool dialog over its frame), in their own order.
    std::stable_partition(list.begin(), list.end(),
                          [top](Handle t) { return t != top && owner_of(t) == top; });
    detail::send_local(top, msg::kNcActivate, 1, static_cast<LParam>(old));
    detail::send_local(top, msg::kActivate,
                       make_wparam(static_cast<uint32_t>(how), is_iconic(top) ? 1 : 0),
                       static_cast<LParam>(old));
  }
  return old;
}

Handle active_window() { return detail::queue().active; }

Handle set_capture(Handle h) {
  detail::ThreadQueue& q = detail::queue();
  // A null or dead handle leaves the present capture as it is; release_capture is the way to clear
  // it.
  if (!detail::find(h)) return kNullHandle;
  Handle old = q.capture;
  q.capture = h;
  if (old != kNullHandle && old != h && detail::find(old))
    detail::send_local(old, msg::kCaptureChanged, 0, static_cast<LParam>(h));
  return old;
}

bool release_capture() {
  detail::ThreadQueue& q = detail::queue();
  Handle old = q.capture;
  q.capture = kNullHandle;
  if (old != kNullHandle && detail::find(old)) detail::send_local(old, msg::kCaptureChanged, 0, 0);
  return true;
}

Handle capture_window() { return detail::queue().capture; }

}  // namespace plat::ui
