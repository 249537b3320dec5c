#pragma once
// Internal to the window module: the state behind the calls of its headers. Not for other
// modules.
//
// Locking: the registry's mutex guards the window table, the classes, the registered names and
// the table of thread queues; a queue's mutex guards what other threads hand it (posted and
// sent messages, the quit request). Everything else in a window or a queue is touched only by
// the owning thread, without locks.

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/menu/Menu.h"
#include "platform/sys/Event.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Message.h"
#include "platform/ui/RectSet.h"
#include "platform/ui/ScrollRange.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowClass.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::ui {
class MessageLoop;
class VirtualTime;
}  // namespace plat::ui

namespace plat::ui::detail {

struct ClassData {
  WindowClass info;
  uint16_t atom = 0;
};

struct WindowData {
  Handle handle = kNullHandle;
  uint32_t thread_id = 0;
  std::shared_ptr<const ClassData> cls;
  WindowProc proc = nullptr;
  std::string text;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  uintptr_t id = 0;
  Handle parent = kNullHandle;
  Handle owner = kNullHandle;
  std::vector<Handle> children;  // topmost first
  Rect rect;                     // in the parent's client coordinates, or on the desktop
  Rect normal_rect;              // the rectangle to restore after maximising or minimising
  std::unique_ptr<menu::Menu> menu;
  intptr_t user_data = 0;
  std::vector<uint8_t> extra;
  uintptr_t font = 0;
  uintptr_t small_icon = 0;
  uintptr_t big_icon = 0;

  Size last_client{-1, -1};                 // the client size last announced with kSize
  Point last_origin{INT32_MIN, INT32_MIN};  // the position last announced with kMove
  bool maximized = false;
  bool minimized = false;
  bool destroying = false;
  std::atomic<bool> alive{true};

  RectSet update;
  std::shared_ptr<gfx::Bitmap> surface;  // the client area's pixels, made when first drawn
  // Parts of the surface that hold nothing of the window's (left unfilled and unkept while
  // children covered them): filled with the window colour once nothing covers them.
  RectSet unfilled;
  // A top-level window's: the parts of its picture (window coordinates) that painting and drawing
  // in its windows' client areas changed since the presenter last took them.
  RectSet drawn;
  bool erase_pending = false;
  int32_t redraw_locks = 0;
  uint32_t paints = 0;
  bool in_paint = false;

  // The scroll bars of the ws::kHScroll and ws::kVScroll styles (sb::kHorz, sb::kVert).
  ScrollRange scroll[2];
  uint32_t scroll_arrows[2] = {0, 0};  // esb:: arrows disabled
  int32_t scroll_drag = -1;            // the bar whose thumb is being dragged, -1 none
  int32_t scroll_grab = 0;             // where the thumb was grabbed, from its start
  int32_t scroll_track = 0;            // the position the dragged thumb shows
};

struct PendingSend {
  Handle window = kNullHandle;
  uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  LResult result = 0;
  sys::Event done{sys::Event::kManualReset, false};
};

enum class InputKind : uint8_t { None, Mouse, Wheel, Key, Char };

struct QueuedItem {
  Message m;
  InputKind input = InputKind::None;
  uint32_t key = 0;  // virtual key, button (0 left, 1 right, 2 middle), or character
  int32_t wheel = 0;
  uint64_t seq = 0;  // identifies the item while the owning thread looks at it unlocked
};

struct TimerEntry {
  Handle window = kNullHandle;
  uintptr_t id = 0;
  uint32_t period = 0;
  uint64_t due = 0;
  TimerProc callback = nullptr;
};

struct ModalFrame {
  Handle window = kNullHandle;
  bool running = true;
  int32_t result = 0;
};

struct ThreadQueue {
  explicit ThreadQueue(uint32_t tid) : thread_id(tid) {}

  const uint32_t thread_id;
  std::mutex mutex;
  std::deque<QueuedItem> posted;
  uint64_t next_seq = 1;
  std::deque<std::shared_ptr<PendingSend>> sent;
  bool quit = false;
  int32_t quit_code = 0;
  bool closed = false;
  sys::Event wake{sys::Event::kAutoReset, false};

  // The owning thread's own state.
  std::vector<TimerEntry> timers;
  uintptr_t next_thread_timer = 0x7FF0;
  std::vector<Handle> top_levels;  // topmost first
  Handle focus = kNullHandle;
  Handle active = kNullHandle;
  Handle capture = kNullHandle;
  std::optional<CaretInfo> caret;
  uint8_t keys[256] = {};        // bit 0x80 down, 0x01 toggled, as of the last input taken
  uint8_t async_keys[256] = {};  // as of the last input injected
  Point cursor_pos;
  uint32_t last_time = 0;
  Point last_pos;
  int32_t sends_in_progress = 0;
  // Double clicks.
  Handle last_click_window = kNullHandle;
  uint32_t last_click_message = 0;
  uint32_t last_click_time = 0;
  Point last_click_pos;
  bool last_click_valid = false;
  // Cursor.
  CursorHandle cursor = 0;
  int32_t show_cursor_count = 0;
  int32_t wait_cursor_depth = 0;
  CursorHandle cursor_before_wait = 0;

  // Windows destroyed while a procedure runs stay allocated until the thread is back in its
  // loop, so that callers up the stack still holding them touch memory that is theirs.
  std::vector<std::shared_ptr<WindowData>> graveyard;
  int32_t call_depth = 0;

  // When the loop last asked the desktop for input while it had other work (real time).
  bool desktop_asked = false;
  std::chrono::steady_clock::time_point desktop_asked_at;

  MessageLoop* loop = nullptr;
  std::vector<ModalFrame*> modal;
  VirtualTime* virtual_time = nullptr;
};

// The calling thread's queue, made on first use.
ThreadQueue& queue();
// The calling thread's queue when it has one.
ThreadQueue* queue_if_any();
// Any thread's queue (shared so that it outlives the lookup).
std::shared_ptr<ThreadQueue> queue_of_thread(uint32_t thread_id);

// A live window of any thread (shared so that it outlives the lookup).
std::shared_ptr<WindowData> find_any(Handle h);
// A live window of the calling thread, or null.
WindowData* find(Handle h);

std::shared_ptr<WindowData> new_window(uint32_t thread_id);
void forget_window(Handle h);
// Frees the windows destroyed meanwhile when no procedure is running on the thread.
void bury_the_dead(ThreadQueue& q);

uint32_t current_thread_id();
uint64_t now_ms();

// Calls the window's procedure (the caller has checked the thread).
LResult call(WindowData& w, uint32_t message, WParam wparam, LParam lparam);
LResult send_local(Handle h, uint32_t message, WParam wparam, LParam lparam);

// Helpers shared by the module's parts.
Rect frame_insets(const WindowData& w);           // left, top, right, bottom thickness
Rect client_area_in_window(const WindowData& w);  // client rectangle in window coordinates
Point client_origin_on_screen(const WindowData& w);
bool paintable(const WindowData& w);  // visible and not locked, with its ancestors
void invalidate_tree(WindowData& w, const RectSet& client_area, bool erase, bool children);
void on_window_destroyed(ThreadQueue& q, WindowData& w);  // focus, capture, caret, timers
void clipboard_owner_destroyed(Handle h);
void focus_leaving(ThreadQueue& q, WindowData& w);  // before a window is hidden or destroyed
Point window_origin_on_screen(const WindowData& w);
void announce_geometry(WindowData& w);  // kMove and kSize when position or size changed
void release_timers_of(ThreadQueue& q, Handle h);
bool next_timer_due(ThreadQueue& q, uint64_t* due);
CursorHandle wait_cursor_handle();
// Wakes the display link's wait when the thread is the one the link belongs to (DisplayLink.h).
void wake_display(uint32_t thread_id);
// Counts a change to what some window shows (screen_changes()) that is not only painting or
// drawing in a client area: the windows' pictures are composed whole (arrangement_changes()).
void mark_screen_changed();
// Counts painting or drawing in the part of the window's client area (client coordinates), and
// adds the part to its top-level window's drawn parts; before anything is drawn there.
void mark_drawn(WindowData& w, const RectSet& part);
// Counts a change of a child window's place, frame, look or visibility that shows only within the
// area (its parent's client coordinates: where it was and where it is); a top-level window's
// changes count as mark_screen_changed().
void mark_placed(WindowData& w, const RectSet& area);

// Parts of taking a message from the queue.
bool matches_filter(Handle h, Handle filter);
// Where an input item goes and what it says; false when no window takes it.
bool resolve_input(ThreadQueue& q, const QueuedItem& item, Message& out);
// What taking the item out does (key state, cursor, activation, double clicks); false when the
// input was eaten on the way.
bool deliver_input(ThreadQueue& q, const QueuedItem& item, Message& out);
bool find_paint_message(ThreadQueue& q, Handle filter, Message& out);
bool take_due_timer(ThreadQueue& q, Handle filter, Message& out, bool remove);
// Calls the callback of the message's timer; false when the timer has none.
bool dispatch_timer(ThreadQueue& q, const Message& m);
void handle_incoming_sends(ThreadQueue& q);
void count_paint(Handle h);
// No surface or picture side grows beyond this: a window sized by a runaway layout keeps its
// pixels to a bounded amount of memory; drawing past the edge is clipped.
constexpr int32_t kMaxSurfaceSide = 8192;
// The part of a client area (at `client` in a picture) that a window's surface covers: the
// client area's size within the bounds every surface keeps.
Rect surface_cover(const Rect& client);
// The part of a picture a window drawn at `at` covers whatever its contents: its whole rectangle
// when it has a frame, else the part of its client area its surface covers.
Rect drawn_cover(const WindowData& w, Point at);
// The part of an area of the window's client area that its visible children leave to be seen,
// when windows skip what their children cover (they do); else the whole area.
RectSet shown_part(const WindowData& w, RectSet area);
// Whether a window paints, fills, keeps and composes only what its children leave to be seen
// (on), or its whole client area: the pictures are the same pixels either way.
void set_skip_covered_parts(bool on);
// The pixels a picture of this size keeps room for when it grows: twice its own, up to the
// screen's (never less than its own), so that a window growing step by step moves once.
size_t picture_room(Size size);
// The window's surface, made or resized to the client area (content kept where it overlaps).
std::shared_ptr<gfx::Bitmap> ensure_surface(WindowData& w);

}  // namespace plat::ui::detail
