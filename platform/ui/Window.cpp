/*
 * Keeps the windows of a thread as a tree of records and turns calls on handles into record
 * changes, messages and repaint areas. Children and top-level windows sit in lists ordered front
 * to back, which serve hit testing, activation and z-order alike. Once a window exists, its
 * rectangle changes through apply_rect, which stores it, sends kMove and kSize and invalidates
 * what was exposed. Handlers run inside these calls and may destroy the window, so many functions
 * look the handle up again after sending.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Registry.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/WindowIcon.h"
#include "platform/ui/WindowScroll.h"

namespace plat::ui {

using detail::WindowData;

namespace {

// The frame of the virtual display: classic metrics, in pixels.
constexpr int32_t kThinBorder = 1;
constexpr int32_t kDialogFrame = 3;
constexpr int32_t kSizingFrame = 4;
constexpr int32_t kCaptionHeight = 19;
constexpr int32_t kMenuBarHeight = 19;
constexpr int32_t kScrollBarSize = 17;
constexpr Rect kVirtualDesktop{0, 0, gfx::kScreenSize.cx, gfx::kScreenSize.cy};
constexpr Point kMinimizedPos{-32000, -32000};
constexpr Size kMinimizedSize{160, 31};

// The desktop the display gives (the virtual one without a display), shared by the threads.
struct Desktop {
  std::mutex lock;
  Rect screen = kVirtualDesktop;
  Rect work = kVirtualDesktop;
};

// The static is built on first use, and the language runs that initialisation once even when
// threads race for it. The mutex inside then guards both rectangles.
Desktop& desktop() {
  static Desktop d;
  return d;
}

// The list is chosen by w.parent, so a window must be unlinked before that field changes. A window
// whose parent is no longer found is treated as top-level.
std::vector<Handle>& siblings_of(detail::ThreadQueue& q, WindowData& w) {
  if (w.parent != kNullHandle) {
    if (WindowData* p = detail::find(w.parent)) return p->children;
  }
  return q.top_levels;
}

void unlink(detail::ThreadQueue& q, WindowData& w) {
  auto& list = siblings_of(q, w);
  list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

bool visible_self(const WindowData& w) { return (w.style & ws::kVisible) != 0; }

// Puts a window before its descendants, front child first. With A holding B and C, and B holding
// D, the result is A, B, D, C; destroy_window depends on parents coming before their children.
void collect_subtree(Handle h, std::vector<Handle>& out) {
  WindowData* w = detail::find(h);
  if (!w) return;
  out.push_back(h);
  for (Handle c : w->children) collect_subtree(c, out);
}

// The area is in the parent's client coordinates, the same ones w.rect uses for a child. A
// top-level window has no parent to repaint, so nothing happens for it.
void invalidate_parent_area(WindowData& w, const Rect& area_in_parent) {
  if (w.parent == kNullHandle) return;
  WindowData* p = detail::find(w.parent);
  if (!p) return;
  detail::invalidate_tree(*p, RectSet(area_in_parent), true, false);
}

// Sets the rectangle, announces it and repaints what the change exposed.
void apply_rect(WindowData& w, const Rect& rect, bool redraw) {
  Rect old = w.rect;
  // Taken before w.rect changes, because the client area is computed from it and the size
  // comparison below needs both the old and the new one.
  Rect old_client = detail::client_area_in_window(w);
  w.rect = rect;
  RectSet changed(old);
  changed.add(rect);
  detail::mark_placed(w, changed);
  detail::announce_geometry(w);
  // A hidden window has nothing to repaint. The test reads w.rect and not the argument, since a
  // kMove or kSize handler may have moved the window again.
  if (!visible_self(w) || w.rect == old) return;
  if (!redraw) {
    // The parent never painted what this window covered: the part it now leaves to be seen is
    // painted, redraw or not.
    WindowData* p = w.parent != kNullHandle ? detail::find(w.parent) : nullptr;
    if (p == nullptr || p->unfilled.is_empty()) return;
    RectSet uncovered = p->unfilled.intersected(old);
    uncovered.subtract(w.rect);
    if (!uncovered.is_empty()) detail::invalidate_tree(*p, uncovered, true, false);
    return;
  }
  Rect client = detail::client_area_in_window(w);
  bool resized = client.size() != old_client.size();
  uint32_t cls_style = w.cls ? w.cls->info.style : 0;
  if (resized && (cls_style & (cs::kHRedraw | cs::kVRedraw)) != 0) {
    invalidate_rect(w.handle, nullptr, true);
  } else if (resized) {
    // Only what the client area gained is repainted. Growing from 100x50 to 120x60 leaves a strip
    // 20 wide on the right and one 10 high at the bottom; shrinking leaves nothing.
    RectSet exposed(Rect{0, 0, client.width(), client.height()});
    exposed.subtract(Rect{0, 0, old_client.width(), old_client.height()});
    detail::invalidate_tree(w, exposed, true, true);
  }
  // What the window left behind belongs to the parent. A move from columns 0-99 to 30-129 uncovers
  // columns 0-29, and the overlap is not repainted there.
  RectSet uncovered(old);
  uncovered.subtract(w.rect);
  for (const Rect& r : uncovered.rects()) invalidate_parent_area(w, r);
}

// normal_rect is saved only when leaving the normal state, so going from maximised to minimised
// keeps the rectangle that restore() returns to. The flags are set before apply_rect because
// announce_geometry picks the kSize kind from them. A child fills its parent's client area, a
// top-level window the work area.
void maximize(WindowData& w) {
  if (!w.maximized && !w.minimized) w.normal_rect = w.rect;
  w.maximized = true;
  w.minimized = false;
  w.style = (w.style | ws::kMaximize) & ~ws::kMinimize;
  Rect area = work_area();
  if (w.parent != kNullHandle) area = client_rect(w.parent);
  apply_rect(w, area, true);
}

// The window is parked far outside the desktop at a fixed small size instead of being hidden, so
// kVisible keeps its value.
void minimize(WindowData& w) {
  if (!w.maximized && !w.minimized) w.normal_rect = w.rect;
  w.minimized = true;
  w.maximized = false;
  w.style = (w.style | ws::kMinimize) & ~ws::kMaximize;
  apply_rect(w, Rect::from_origin(kMinimizedPos, kMinimizedSize), true);
}

void restore(WindowData& w) {
  if (!w.maximized && !w.minimized) return;
  w.maximized = false;
  w.minimized = false;
  w.style &= ~(ws::kMaximize | ws::kMinimize);
  apply_rect(w, w.normal_rect, true);
}

// Takes the frontmost window that is visible, enabled and not being destroyed. Windows owned by
// the leaving one are passed over, as they are expected to go with it. With no candidate the
// answer is kNullHandle, and the callers then leave no window active.
Handle next_top_level_to_activate(detail::ThreadQueue& q, Handle leaving) {
  for (Handle h : q.top_levels) {
    if (h == leaving) continue;
    WindowData* w = detail::find(h);
    if (!w || w->destroying || !visible_self(*w) || (w->style & ws::kDisabled) != 0) continue;
    if (w->owner == leaving) continue;
    return h;
  }
  return kNullHandle;
}

// Focus leaves first, while the window still counts as visible. kVisible is cleared before
// activation moves on, so handlers that run from there already see the window as hidden.
void hide(detail::ThreadQueue& q, WindowData& w) {
  detail::focus_leaving(q, w);
  w.style &= ~ws::kVisible;
  if (w.parent != kNullHandle) invalidate_parent_area(w, w.rect);
  if (q.active == w.handle) set_active_window(next_top_level_to_activate(q, w.handle));
}

// Children are tried front to back, so the topmost of overlapping siblings wins. Hidden and
// disabled ones are passed over, which leaves the point to a sibling behind them or, failing that,
// to w itself.
Handle deepest_at(WindowData& w, Point screen) {
  for (Handle c : w.children) {
    WindowData* child = detail::find(c);
    if (!child || !visible_self(*child) || (child->style & ws::kDisabled) != 0) continue;
    if (!window_rect(c).contains(screen)) continue;
    // A child that is see-through to the mouse (a group box) leaves the point to those below.
    if (detail::send_local(c, msg::kNcHitTest, 0, make_lparam(screen.x, screen.y)) ==
        kHtTransparent) {
      continue;
    }
    return deepest_at(*child, screen);
  }
  return w.handle;
}

// Gives the longest length up to max_bytes that does not split a UTF-8 character. text[n] is the
// first byte dropped; while it is a continuation byte (10xxxxxx) the cut moves back. For the bytes
// 61 C3 A9 and a limit of 2, text[2] is A9, so the cut moves to 1 and only the first letter stays.
size_t utf8_cut(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

namespace detail {

// Gives the thickness of the frame on each side. Only one border applies, tested from thick to
// dialog to thin, while the edge styles add to it. A thick-framed window with caption, filled menu
// bar and kVScroll gets left 4, top 4 + 19 + 19 = 42, right 4 + 17 = 21 and bottom 4.
Rect frame_insets(const WindowData& w) {
  int32_t border = 0;
  if (w.style & ws::kThickFrame) {
    border = kSizingFrame;
  } else if ((w.style & ws::kDlgFrame) || (w.ex_style & ws::kExDlgModalFrame)) {
    border = kDialogFrame;
  } else if (w.style & ws::kBorder) {
    border = kThinBorder;
  }
  int32_t edge =
      ((w.ex_style & ws::kExClientEdge) ? 2 : 0) + ((w.ex_style & ws::kExStaticEdge) ? 1 : 0);
  int32_t side = border + edge;
  int32_t top = side;
  // All bits of kCaption must be set; a plain nonzero test would also accept a style that shares
  // just one of them.
  if ((w.style & ws::kCaption) == ws::kCaption) top += kCaptionHeight;
  if ((w.style & ws::kChild) == 0 && w.menu && !w.menu->empty()) top += kMenuBarHeight;
  int32_t right = side + ((w.style & ws::kVScroll) ? kScrollBarSize : 0);
  int32_t bottom = side + ((w.style & ws::kHScroll) ? kScrollBarSize : 0);
  return {side, top, right, bottom};
}

// A window smaller than its frame gets an empty client area, never a negative one, because right
// and bottom are held at or beyond left and top. A 200x100 window with thick frame and caption
// gives {4, 23, 196, 96}.
Rect client_area_in_window(const WindowData& w) {
  Rect in = frame_insets(w);
  int32_t width = w.rect.width();
  int32_t height = w.rect.height();
  int32_t right = std::max(in.left, width - in.right);
  int32_t bottom = std::max(in.top, height - in.bottom);
  return {in.left, in.top, right, bottom};
}

// This and client_origin_on_screen call each other up the parent chain, so the depth of the tree
// sets the depth of the recursion. A child at (10, 10) in a top-level window at (100, 100) with
// insets 4 and 23 lands at (114, 133).
Point window_origin_on_screen(const WindowData& w) {
  Point origin = w.rect.top_left();
  if (w.parent != kNullHandle) {
    if (WindowData* p = find(w.parent)) origin = origin + client_origin_on_screen(*p);
  }
  return origin;
}

Point client_origin_on_screen(const WindowData& w) {
  return window_origin_on_screen(w) + client_area_in_window(w).top_left();
}

// Sends kMove and kSize only for values that differ from the last ones announced, so it may be
// called after any change that could affect the frame. The remembered value is stored before
// sending, which keeps a nested call from a handler from announcing it twice. kMove carries the
// client origin, not the window's corner: adding a caption alone shifts it down by 19.
void announce_geometry(WindowData& w) {
  Handle h = w.handle;
  Rect client = client_area_in_window(w);
  Point origin = w.rect.top_left() + client.top_left();
  if (origin != w.last_origin) {
    w.last_origin = origin;
    send_local(h, msg::kMove, 0, make_lparam(origin.x, origin.y));
  }
  // The kMove handler may have destroyed the window, so the record is looked up again before it is
  // touched.
  WindowData* again = find(h);
  if (!again) return;
  if (client.size() != again->last_client) {
    again->last_client = client.size();
    WParam kind = again->minimized   ? kSizeMinimized
                  : again->maximized ? kSizeMaximized
                                     : kSizeRestored;
    send_local(h, msg::kSize, kind, make_lparam(client.width(), client.height()));
  }
}

}  // namespace detail

// --- creation and destruction ---

WindowSpec::WindowSpec() = default;
// These are defined where Menu.h is included: destroying the menu a spec still owns needs the
// complete Menu type.
WindowSpec::~WindowSpec() = default;
WindowSpec::WindowSpec(WindowSpec&&) noexcept = default;
WindowSpec& WindowSpec::operator=(WindowSpec&&) noexcept = default;

// Links the new record in front of its siblings, then lets the window accept or refuse through
// kNcCreate and kCreate. The result is kNullHandle for an unknown class, a parent that is missing
// or being destroyed, a child without a parent, or a window that a handler refused or destroyed.
Handle create_window(WindowSpec window_spec) {
  auto cls = detail::find_class_data(window_spec.class_name);
  if (!cls) return kNullHandle;
  detail::ThreadQueue& q = detail::queue();
  bool child = (window_spec.style & ws::kChild) != 0;
  WindowData* parent = nullptr;
  if (window_spec.parent != kNullHandle) {
    parent = detail::find(window_spec.parent);
    if (!parent || parent->destroying) return kNullHandle;
  }
  if (child && !parent) return kNullHandle;

  auto keep = detail::new_window(q.thread_id);
  WindowData& w = *keep;
  Handle h = w.handle;
  w.cls = cls;
  w.proc = cls->info.proc;
  w.text = window_spec.text;
  // Visible, maximised and minimised are held back and applied at the end through show_window or
  // maximize, which send messages the window can only take once created. The CreateStruct below
  // still reports the style as requested.
  w.style = window_spec.style & ~(ws::kVisible | ws::kMaximize | ws::kMinimize);
  w.ex_style = window_spec.ex_style;
  w.extra.assign(static_cast<size_t>(cls->info.extra_bytes), 0);
  w.rect = window_spec.rect.normalized();
  w.normal_rect = w.rect;
  if (child) {
    w.id = window_spec.id;
    w.parent = parent->handle;
    parent->children.insert(parent->children.begin(), h);
  } else {
    // For a window without kChild the parent argument names an owner, and the top-level window
    // above it is taken. Passing a button in a dialog makes the dialog the owner.
    w.owner = parent ? top_level_of(parent->handle) : kNullHandle;
    w.menu = std::move(window_spec.menu);
    q.top_levels.insert(q.top_levels.begin(), h);
  }
  // The caller learns the handle before the first message, so handlers that run during creation
  // can already use it.
  if (window_spec.on_handle) window_spec.on_handle(h);

  CreateStruct cs;
  cs.create_params = window_spec.create_params;
  cs.menu = w.menu.get();
  cs.parent = window_spec.parent;
  cs.x = w.rect.left;
  cs.y = w.rect.top;
  cs.cx = w.rect.width();
  cs.cy = w.rect.height();
  cs.style = window_spec.style;
  cs.ex_style = window_spec.ex_style;
  cs.name = window_spec.text.c_str();
  cs.class_name = window_spec.class_name.c_str();

  // kNcCreate refuses with 0, kCreate below with -1. If a handler has destroyed the window itself,
  // destroy_window no longer finds it and does nothing.
  if (detail::call(w, msg::kNcCreate, 0, reinterpret_cast<LParam>(&cs)) == 0 || !detail::find(h)) {
    destroy_window(h);
    return kNullHandle;
  }
  if (detail::call(w, msg::kCreate, 0, reinterpret_cast<LParam>(&cs)) == -1 || !detail::find(h)) {
    destroy_window(h);
    return kNullHandle;
  }
  detail::mark_placed(w, RectSet(w.rect));
  detail::announce_geometry(w);
  if (!detail::find(h)) return kNullHandle;
  if (window_spec.style & ws::kVisible) {
    int32_t command = (window_spec.style & ws::kMaximize)   ? sw::kShowMaximized
                      : (window_spec.style & ws::kMinimize) ? sw::kShowMinimized
                                                            : sw::kShow;
    show_window(h, command);
  } else if (window_spec.style & ws::kMaximize) {
    maximize(w);
  }
  return detail::find(h) ? h : kNullHandle;
}

// Returns false for an unknown handle or one already being destroyed, so a repeated call from a
// handler during the teardown has no effect. Otherwise owned windows go first, then activation and
// focus move away, and only then do the destroy messages go to the window and its descendants.
bool destroy_window(Handle h) {
  WindowData* w = detail::find(h);
  if (!w || w->destroying) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  detail::ThreadQueue& q = detail::queue();
  w->destroying = true;

  // Owned windows go first.
  std::vector<Handle> owned;
  // The owned windows are collected before any is destroyed, because each destroy_window call
  // edits q.top_levels.
  for (Handle t : q.top_levels) {
    if (WindowData* o = detail::find(t); o && o->owner == h) owned.push_back(t);
  }
  for (Handle o : owned) destroy_window(o);

  std::vector<Handle> subtree;
  collect_subtree(h, subtree);
  // Marking the descendants before the messages below makes create_window refuse them as parents
  // and makes destroy_window ignore calls on them from handlers.
  for (Handle s : subtree) {
    if (WindowData* d = detail::find(s)) d->destroying = true;
  }

  if (visible_self(*w)) {
    send_message(h, msg::kShowWindow, 0, 0);
    if ((w = detail::find(h)) == nullptr) return true;
    hide(q, *w);
  } else {
    detail::focus_leaving(q, *w);
  }
  // For a visible window hide() has already passed activation on; this covers one that was active
  // while hidden.
  if (q.active == h) set_active_window(next_top_level_to_activate(q, h));
  for (Handle s : subtree) detail::clipboard_owner_destroyed(s);

  // kDestroy from the top down, kNcDestroy from the bottom up.
  for (Handle s : subtree) detail::send_local(s, msg::kDestroy, 0, 0);
  // With a subtree A, B, D, C this runs C, D, B, A, so a parent gets kNcDestroy after its children
  // are gone. The record is unlinked and forgotten only after that message, which lets the handler
  // still look up its own window.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    WindowData* d = detail::find(*it);
    if (!d) continue;
    detail::on_window_destroyed(q, *d);
    detail::send_local(*it, msg::kNcDestroy, 0, 0);
    if ((d = detail::find(*it)) == nullptr) continue;
    unlink(q, *d);
    d->alive = false;
    detail::forget_window(*it);
  }
  return true;
}

bool is_window(Handle h) { return detail::find_any(h) != nullptr; }

uint32_t window_thread_id(Handle h) {
  auto w = detail::find_any(h);
  return w ? w->thread_id : 0;
}

size_t window_count() {
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  return r.windows.size();
}

// --- procedures ---

LResult call_window_proc(WindowProc proc, Handle h, uint32_t message, WParam wparam,
                         LParam lparam) {
  if (!proc) return 0;
  return proc(h, message, wparam, lparam);
}

// A null procedure stands for default_window_proc and is reported as such. The old value is
// therefore null only when the window does not exist, and a replacement can pass messages on to it
// through call_window_proc.
WindowProc set_window_proc(Handle h, WindowProc proc) {
  WindowData* w = detail::find(h);
  if (!w) return nullptr;
  WindowProc old = w->proc ? w->proc : &default_window_proc;
  w->proc = proc;
  return old;
}

WindowProc window_proc(Handle h) {
  WindowData* w = detail::find(h);
  if (!w) return nullptr;
  return w->proc ? w->proc : &default_window_proc;
}

std::string window_class_name(Handle h) {
  WindowData* w = detail::find(h);
  return w && w->cls ? w->cls->info.name : std::string();
}

namespace {

// A click on the menu bar drops the item's menu below it; the command chosen comes back to the
// window as kCommand, as from the keyboard.
void drop_menu_bar_item(Handle h, const MenuBarItem& item);

// Item rectangles are relative to the window's outer corner, not the client area, so the screen
// point is shifted by that corner. A point on the bar beyond the last item matches none and drops
// nothing.
void track_menu_bar(Handle h, Point screen) {
  if (!window_menu(h)) return;
  Point at = screen - window_rect(h).top_left();
  for (const MenuBarItem& item : menu_bar_items(h)) {
    if (item.rect.contains(at)) return drop_menu_bar_item(h, item);
  }
}

// The letter after a single '&' of a menu text, lower-cased; 0 when it has none.
uint32_t mnemonic_of(const std::string& text) {
  // A doubled '&' is a literal one and both characters are skipped: "A && &Bc" gives 'b'. The
  // bound i + 1 keeps a lone '&' at the end from reading past the text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(text[i + 1]);
    return c < 0x80 ? static_cast<uint32_t>(std::tolower(c)) : c;
  }
  return 0;
}

// Alt with a letter drops the menu of the bar item that letter marks (the top-level window's).
bool drop_menu_by_mnemonic(Handle h, uint32_t character) {
  Handle top = top_level_of(h);
  menu::Menu* bar = top ? window_menu(top) : nullptr;
  if (!bar || character == 0) return false;
  uint32_t wanted = character < 0x80
                        ? static_cast<uint32_t>(std::tolower(static_cast<int>(character)))
                        : character;
  // The first item with the letter ends the search, whether or not its menu can drop.
  for (const MenuBarItem& item : menu_bar_items(top)) {
    const menu::MenuItem* entry = bar->item_at(item.index);
    if (entry && mnemonic_of(entry->text) == wanted) {
      drop_menu_bar_item(top, item);
      return true;
    }
  }
  return false;
}

// Works for a mouse click and a mnemonic alike. A greyed or disabled item is ignored. One with a
// submenu runs the popup and waits for the command it returns, while one without gives its own id
// at once.
void drop_menu_bar_item(Handle h, const MenuBarItem& item) {
  menu::Menu* bar = window_menu(h);
  if (!bar) return;
  {
    const menu::MenuItem* entry = bar->item_at(item.index);
    if (!entry || (entry->flags & (menu::kGrayed | menu::kDisabled)) != 0) return;
    send_message(h, msg::kInitMenu, reinterpret_cast<WParam>(bar), 0);
    uint32_t command = 0;
    if (const menu::Menu* sub = bar->sub_menu(item.index)) {
      // The window's own menu: its update handlers may change the items before they show.
      auto* live = const_cast<menu::Menu*>(sub);
      send_message(h, msg::kInitMenuPopup, reinterpret_cast<WParam>(live), item.index);
      Point below = window_rect(h).top_left() + Point{item.rect.left, item.rect.bottom};
      command = prompt::track_popup_menu(*live, prompt::kPopupReturnCommand, below);
    } else {
      command = entry->id;
    }
    send_message(h, msg::kMenuSelect, make_wparam(0, 0xFFFF), 0);
    // Posting lets the command run from the message loop, after menu tracking has ended. Zero
    // means nothing was chosen, and the window may have been destroyed while the menu was open.
    if (command != 0 && is_window(h)) post_message(h, msg::kCommand, make_wparam(command, 0), 0);
  }
}

}  // namespace

// Gives the standard answers for messages that a window's own procedure passes on. Some cases only
// send the next message: a press on the close box becomes kSysCommand, then kClose, then
// destroy_window, so a procedure can step in at each stage and stop the closing.
LResult default_window_proc(Handle h, uint32_t message, WParam wparam, LParam lparam) {
  WindowData* w = detail::find(h);
  if (!w) return 0;
  switch (message) {
    case msg::kNcCreate:
    // kNcCreate must answer nonzero here, or create_window would give up on every window that
    // leaves the message to this procedure.
    case msg::kNcActivate:
      return 1;
    case msg::kClose:
      destroy_window(h);
      return 0;
    case msg::kSysCommand:
      if ((wparam & 0xFFF0) == kScClose) send_message(h, msg::kClose, 0, 0);
      return 0;
    case msg::kSetText:
      detail::mark_placed(*w, RectSet(w->rect));
      w->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
      return 1;
    case msg::kGetText: {
      char* buffer = reinterpret_cast<char*>(lparam);
      if (!buffer || wparam == 0) return 0;
      // wparam is the buffer size with the terminator, so 8 leaves room for 7 bytes, fewer if the
      // cut would split a character. The answer counts the bytes copied without the terminator.
      size_t n = utf8_cut(w->text, static_cast<size_t>(wparam) - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LResult>(n);
    }
    case msg::kGetTextLength:
      return static_cast<LResult>(w->text.size());
    case msg::kSetFont:
      w->font = wparam;
      if (lparam) invalidate_rect(h, nullptr, true);
      return 0;
    case msg::kGetFont:
      return static_cast<LResult>(w->font);
    case msg::kSetIcon: {
      // wparam 0 selects the small icon and any other value the big one. The previous handle is
      // returned to the sender.
      uintptr_t& slot = wparam == 0 ? w->small_icon : w->big_icon;
      uintptr_t old = slot;
      slot = static_cast<uintptr_t>(lparam);
      return static_cast<LResult>(old);
    }
    case msg::kGetIcon:
      return static_cast<LResult>(wparam == 0 ? w->small_icon : w->big_icon);
    case msg::kPaint: {
      PaintStruct ps = begin_paint(h);
      end_paint(h, ps);
      return 0;
    }
    case msg::kEraseBkgnd: {
      if (!w->cls || w->cls->info.background == kColorNone) return 0;
      auto* dc = reinterpret_cast<gfx::DeviceContext*>(wparam);
      if (dc) dc->fill_rect(client_rect(h), gfx::Brush::solid(w->cls->info.background));
      return 1;
    }
    case msg::kSetRedraw:
      // Locks nest: two calls with 0 need two with a nonzero value to undo. A surplus unlock is
      // ignored, so the count cannot fall below zero.
      if (wparam == 0) {
        ++w->redraw_locks;
      } else if (w->redraw_locks > 0) {
        --w->redraw_locks;
      }
      return 0;
    case msg::kActivate:
      // Focus already on this window or a descendant is left alone, so activation does not take it
      // from the control that has it. A minimised window does not take focus.
      if (low_word(wparam) != kWaInactive && !w->minimized) {
        Handle f = focus_window();
        if (f == kNullHandle || (f != h && !is_child(h, f))) set_focus(h);
      }
      return 0;
    case msg::kMouseActivate:
      // The parent is asked first and its nonzero answer stands, which lets an outer window decide
      // for its children.
      if (w->parent != kNullHandle) {
        LResult r = send_message(w->parent, message, wparam, lparam);
        if (r != 0) return r;
      }
      return kMaActivate;
    case msg::kSetCursor: {
      // The order sets the priority: a wait cursor beats everything, then a parent that answers
      // nonzero, and the class cursor comes last.
      if (wait_cursor_depth() > 0) {
        set_cursor(detail::wait_cursor_handle());
        return 1;
      }
      if (w->parent != kNullHandle && send_message(w->parent, message, wparam, lparam) != 0)
        return 1;
      // A window's class cursor shows over its own client area only: asked on behalf of a
      // child, it leaves the child its own.
      if (static_cast<int16_t>(low_word(static_cast<uintptr_t>(lparam))) == kHtClient &&
          static_cast<Handle>(wparam) == h && w->cls && w->cls->info.cursor != 0) {
        set_cursor(w->cls->info.cursor);
        return 1;
      }
      return 0;
    }
    case msg::kNcHitTest: {
      // Tests run from the inside out and the first match wins. The client area comes first, then
      // the close box, menu bar, caption and scroll bars; what remains of the window is border.
      Point p{x_of(lparam), y_of(lparam)};
      Rect wr = window_rect(h);
      if (!wr.contains(p)) return kHtNowhere;
      Rect client = client_to_screen(h, client_rect(h));
      if (client.contains(p)) return kHtClient;
      Rect in = detail::frame_insets(*w);
      Point at = p - wr.top_left();
      if (close_box_rect(h).contains(at)) return kHtClose;
      for (const MenuBarItem& item : menu_bar_items(h)) {
        // The whole row of the bar counts, including the empty part after the last item. in.left
        // is also used for the right edge, since in.right would include a vertical scroll bar's
        // width.
        if (item.rect.top <= at.y && at.y < item.rect.bottom && at.x >= in.left &&
            at.x < wr.width() - in.left)
          return kHtMenu;
      }
      // in.left equals the border thickness at the top, so the caption starts below it. in.top
      // also includes the menu bar, which is why the menu test has to come first. With a thick
      // frame and no menu the caption covers rows 4 to 22.
      if ((w->style & ws::kCaption) == ws::kCaption && p.y < wr.top + in.top &&
          p.y >= wr.top + in.left)
        return kHtCaption;
      int32_t bar_hit = kHtBorder;
      if (detail::scroll_bar_hit(*w, p - wr.top_left(), bar_hit)) return bar_hit;
      return kHtBorder;
    }
    case msg::kMouseMove:
    case msg::kLButtonUp:
    case msg::kCaptureChanged:
      detail::scroll_bar_drag(h, message, lparam);
      return 0;
    case msg::kNcLButtonDown:
    case msg::kNcLButtonDblClk:
      if (message == msg::kNcLButtonDown && static_cast<int32_t>(wparam) == kHtClose) {
        send_message(h, msg::kSysCommand, kScClose, lparam);
        return 0;
      }
      // A second press on the menu bar soon after the first arrives as a double click: it drops
      // the menu all the same, as a person clicking a menu again expects.
      if (static_cast<int32_t>(wparam) == kHtMenu) {
        track_menu_bar(h, point_of(lparam));
        return 0;
      }
      if (static_cast<int32_t>(wparam) == kHtVScroll ||
          static_cast<int32_t>(wparam) == kHtHScroll) {
        detail::scroll_bar_click(h, static_cast<int32_t>(wparam), point_of(lparam));
      }
      return 0;
    case msg::kRButtonUp: {
      // Releasing the right button asks for a context menu at the mouse's desktop position.
      Point p = client_to_screen(h, point_of(lparam));
      send_message(h, msg::kContextMenu, h, make_lparam(p.x, p.y));
      return 0;
    }
    case msg::kSysChar:
      drop_menu_by_mnemonic(h, static_cast<uint32_t>(wparam));
      return 0;
    case msg::kContextMenu:
    case msg::kMouseWheel:
      // Unhandled, these climb from parent to parent until a procedure deals with them or the
      // top-level window is reached.
      if (w->parent != kNullHandle) return send_message(w->parent, message, wparam, lparam);
      return 0;
    default:
      return 0;
  }
}

// --- the tree ---

Handle parent_of(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->parent : kNullHandle;
}

Handle owner_of(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->owner : kNullHandle;
}

// First and Last are the front and back of the z-order, Next goes towards the back and the
// remaining case towards the front. Stepping past either end gives kNullHandle. Child means the
// frontmost child.
Handle related_window(Handle h, Relation relation) {
  WindowData* w = detail::find(h);
  if (!w) return kNullHandle;
  detail::ThreadQueue& q = detail::queue();
  if (relation == Relation::Owner) return w->owner;
  if (relation == Relation::Child) return w->children.empty() ? kNullHandle : w->children.front();
  auto& list = siblings_of(q, *w);
  if (list.empty()) return kNullHandle;
  if (relation == Relation::First) return list.front();
  if (relation == Relation::Last) return list.back();
  auto it = std::find(list.begin(), list.end(), h);
  if (it == list.end()) return kNullHandle;
  if (relation == Relation::Next) return (it + 1) == list.end() ? kNullHandle : *(it + 1);
  return it == list.begin() ? kNullHandle : *(it - 1);
}

std::vector<Handle> children_of(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->children : std::vector<Handle>{};
}

// Searches direct children only, front to back, so when ids repeat the frontmost child is
// returned.
Handle child_by_id(Handle parent, uintptr_t id) {
  WindowData* w = detail::find(parent);
  if (!w) return kNullHandle;
  for (Handle c : w->children) {
    if (WindowData* d = detail::find(c); d && d->id == id) return c;
  }
  return kNullHandle;
}

uintptr_t window_id(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->id : 0;
}

// True at any depth below parent, but false for the window itself.
bool is_child(Handle parent, Handle h) {
  WindowData* w = detail::find(h);
  while (w && w->parent != kNullHandle) {
    if (w->parent == parent) return true;
    w = detail::find(w->parent);
  }
  return false;
}

// Follows parents and not owners, so an owned dialog is its own top-level window.
Handle top_level_of(Handle h) {
  WindowData* w = detail::find(h);
  while (w && w->parent != kNullHandle) {
    WindowData* p = detail::find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : kNullHandle;
}

std::vector<Handle> top_level_windows() { return detail::queue().top_levels; }

// Refuses to put a window under itself or one of its descendants, which would close the tree into
// a loop. kNullHandle is the answer for failure and also for a window that had no parent before.
// The rectangle is kept and from now on read relative to the new parent.
Handle set_parent(Handle h, Handle new_parent) {
  WindowData* w = detail::find(h);
  if (!w || h == new_parent || (new_parent != kNullHandle && is_child(h, new_parent)))
    return kNullHandle;
  WindowData* p = new_parent != kNullHandle ? detail::find(new_parent) : nullptr;
  if (new_parent != kNullHandle && !p) return kNullHandle;
  detail::ThreadQueue& q = detail::queue();
  detail::mark_screen_changed();
  Handle old = w->parent;
  // Both steps use the old w->parent: one to repaint the place being left, the other to find the
  // list to remove from. They must come before the field changes.
  if (visible_self(*w)) invalidate_parent_area(*w, w->rect);
  unlink(q, *w);
  if (p) {
    w->parent = new_parent;
    w->style |= ws::kChild;
    p->children.insert(p->children.begin(), h);
  } else {
    w->parent = kNullHandle;
    w->style &= ~ws::kChild;
    q.top_levels.insert(q.top_levels.begin(), h);
  }
  if (visible_self(*w)) invalidate_rect(h, nullptr, true);
  return old;
}

// --- styles and values ---

uint32_t window_style(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->style : 0;
}

uint32_t window_ex_style(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->ex_style : 0;
}

// An index that matches no named value is a byte offset into the class's extra bytes. With 16
// extra bytes and an 8-byte intptr_t, offsets 0 to 8 are accepted, while 9 would need a 17th byte
// and gives 0. The copy goes through memcpy because the offset need not be aligned.
intptr_t window_long(Handle h, int32_t index) {
  WindowData* w = detail::find(h);
  if (!w) return 0;
  switch (index) {
    case gwl::kWndProc:
      return reinterpret_cast<intptr_t>(window_proc(h));
    case gwl::kId:
      return static_cast<intptr_t>(w->id);
    case gwl::kStyle:
      return static_cast<intptr_t>(w->style);
    case gwl::kExStyle:
      return static_cast<intptr_t>(w->ex_style);
    case gwl::kUserData:
      return w->user_data;
    default:
      break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(intptr_t) > w->extra.size()) return 0;
  intptr_t value = 0;
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

// Returns the previous value, so 0 can mean failure or a value that was 0. An offset outside the
// extra bytes writes nothing.
intptr_t set_window_long(Handle h, int32_t index, intptr_t value) {
  WindowData* w = detail::find(h);
  if (!w) return 0;
  intptr_t old = window_long(h, index);
  switch (index) {
    case gwl::kWndProc:
      set_window_proc(h, reinterpret_cast<WindowProc>(value));
      return old;
    case gwl::kId:
      w->id = static_cast<uintptr_t>(value);
      return old;
    case gwl::kStyle: {
      uint32_t style = static_cast<uint32_t>(value);
      // Removing all bits and adding the new ones replaces the whole style, apart from the three
      // bits modify_style protects.
      modify_style(h, ~0u, style);
      return old;
    }
    case gwl::kExStyle:
      modify_ex_style(h, ~0u, static_cast<uint32_t>(value));
      return old;
    case gwl::kUserData:
      w->user_data = value;
      return old;
    default:
      break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(intptr_t) > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

bool modify_style(Handle h, uint32_t remove, uint32_t add) {
  WindowData* w = detail::find(h);
  if (!w) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  // Visibility, maximising and minimising change through show_window only.
  constexpr uint32_t kKept = ws::kVisible | ws::kMaximize | ws::kMinimize;
  uint32_t style = ((w->style & ~remove) | add);
  // Whatever the caller asked, the protected bits are taken from the current style. Adding
  // kVisible to a hidden window thus changes nothing and returns false.
  style = (style & ~kKept) | (w->style & kKept);
  if (style == w->style) return false;
  w->style = style;
  // Style bits decide the frame, so the client area may have changed: adding kVScroll narrows it
  // by 17 and sends kSize.
  detail::announce_geometry(*w);
  return true;
}

bool modify_ex_style(Handle h, uint32_t remove, uint32_t add) {
  WindowData* w = detail::find(h);
  if (!w) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  uint32_t ex = (w->ex_style & ~remove) | add;
  if (ex == w->ex_style) return false;
  w->ex_style = ex;
  detail::announce_geometry(*w);
  return true;
}

// --- text ---

bool set_window_text(Handle h, std::string_view text) {
  if (!detail::find(h)) return false;
  // A string_view need not end in a null byte, but the message carries a C string, so a terminated
  // copy is made. Text after an embedded null is lost on that way.
  std::string copy(text);
  return detail::send_local(h, msg::kSetText, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::string window_text(Handle h) {
  if (!detail::find(h)) return {};
  // Text is asked for by message, so a procedure that keeps its own text can answer. The buffer
  // has one extra byte for the terminator, and the reported count is clamped to the announced
  // length in case the two answers disagree.
  LResult length = detail::send_local(h, msg::kGetTextLength, 0, 0);
  if (length <= 0) return {};
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  LResult got =
      detail::send_local(h, msg::kGetText, buffer.size(), reinterpret_cast<LParam>(buffer.data()));
  buffer.resize(static_cast<size_t>(std::clamp<LResult>(got, 0, length)));
  return buffer;
}

// --- geometry ---

Rect desktop_rect() {
  std::lock_guard<std::mutex> hold(desktop().lock);
  return desktop().screen;
}

Rect work_area() {
  std::lock_guard<std::mutex> hold(desktop().lock);
  return desktop().work;
}

// An empty screen falls back to the virtual desktop, and the work area is clipped to the screen.
// For an 800x600 screen, a work area of 800x1000 becomes 800x600; one wholly outside becomes the
// full screen.
void set_desktop(const Rect& screen_in, const Rect& work_in) {
  Rect screen = screen_in.is_empty() ? kVirtualDesktop : screen_in;
  Rect work = work_in.intersected(screen);
  if (work.is_empty()) work = screen;
  {
    std::lock_guard<std::mutex> hold(desktop().lock);
    if (desktop().screen == screen && desktop().work == work) return;
    desktop().screen = screen;
    desktop().work = work;
  }
  // From here on the lock is released. Handlers run below and may call work_area() or
  // desktop_rect(), which take the same non-recursive mutex.
  gfx::set_screen_size(screen.size());
  detail::mark_screen_changed();
  // Windows of this thread follow: maximised ones take the new work area, and each top-level
  // window hears of the new screen.
  for (Handle h : detail::queue().top_levels) {
    WindowData* w = detail::find(h);
    if (!w || w->destroying) continue;
    if (w->maximized) apply_rect(*w, work, true);
  }
  // A copy is walked because a handler may create or destroy top-level windows, and each handle is
  // checked again before use.
  for (Handle h : std::vector<Handle>(detail::queue().top_levels)) {
    if (!detail::find(h)) continue;
    send_message(h, msg::kDisplayChange, 32, make_lparam(screen.width(), screen.height()));
  }
}

Rect window_rect(Handle h) {
  WindowData* w = detail::find(h);
  if (!w) return {};
  return Rect::from_origin(detail::window_origin_on_screen(*w), w->rect.size());
}

Rect client_rect(Handle h) {
  WindowData* w = detail::find(h);
  if (!w) return {};
  Rect c = detail::client_area_in_window(*w);
  return {0, 0, c.width(), c.height()};
}

Rect window_rect_in_parent(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->rect : Rect{};
}

// An unknown handle leaves the point unchanged, as if the window's client area began at the
// screen's corner.
Point client_to_screen(Handle h, Point p) {
  WindowData* w = detail::find(h);
  return w ? p + detail::client_origin_on_screen(*w) : p;
}

Point screen_to_client(Handle h, Point p) {
  WindowData* w = detail::find(h);
  return w ? p - detail::client_origin_on_screen(*w) : p;
}

Rect client_to_screen(Handle h, const Rect& r) {
  Point o = client_to_screen(h, Point{0, 0});
  return r.translated(o.x, o.y);
}

// Mapping (0, 0) gives the offset for the whole rectangle, so its size is kept. For a client
// origin at (100, 50) the offset is (-100, -50).
Rect screen_to_client(Handle h, const Rect& r) {
  Point o = screen_to_client(h, Point{0, 0});
  return r.translated(o.x, o.y);
}

// kNullHandle on either side means screen coordinates, and the mapping goes through the screen.
Point map_point(Handle from, Handle to, Point p) {
  Point screen = from != kNullHandle ? client_to_screen(from, p) : p;
  return to != kNullHandle ? screen_to_client(to, screen) : screen;
}

bool move_window(Handle h, const Rect& rect, bool repaint) {
  return set_window_pos(h, kNullHandle, rect,
                        swp::kNoZOrder | swp::kNoActivate | (repaint ? 0 : swp::kNoRedraw));
}

// Works in a fixed order: z-order, rectangle, showing or hiding, then activation. The answer is
// true once the window was found, even if a handler destroyed it on the way.
bool set_window_pos(Handle h, Handle insert_after, const Rect& rect, uint32_t flags) {
  WindowData* w = detail::find(h);
  if (!w) return false;
  detail::ThreadQueue& q = detail::queue();
  if ((flags & swp::kNoZOrder) == 0) {
    detail::mark_placed(*w, RectSet(w->rect));
    auto& list = siblings_of(q, *w);
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    if (insert_after == kInsertTop) {
      list.insert(list.begin(), h);
    } else if (insert_after == kInsertBottom) {
      list.push_back(h);
    } else {
      // The window goes directly behind insert_after. If that handle is not among the siblings,
      // the window goes to the front.
      auto it = std::find(list.begin(), list.end(), insert_after);
      list.insert(it == list.end() ? list.begin() : it + 1, h);
    }
  }
  // Each flag keeps its half of the current rectangle. With {10, 10, 110, 60}, a request of {50,
  // 50, 250, 150} and kNoMove, the target is {10, 10, 210, 110}.
  Rect target = w->rect;
  if ((flags & swp::kNoMove) == 0) target = Rect::from_origin(rect.top_left(), target.size());
  if ((flags & swp::kNoSize) == 0)
    target = Rect::from_origin(target.top_left(), rect.normalized().size());
  if (target != w->rect || (flags & swp::kFrameChanged))
    apply_rect(*w, target, (flags & swp::kNoRedraw) == 0);
  if ((w = detail::find(h)) == nullptr) return true;
  if (flags & swp::kShowWindow)
    show_window(h, (flags & swp::kNoActivate) ? sw::kShowNA : sw::kShow);
  if (flags & swp::kHideWindow) show_window(h, sw::kHide);
  // Only a visible top-level window is activated, and only when the call was also allowed to
  // change the z-order. move_window passes kNoZOrder and kNoActivate, so it does not activate.
  if ((w = detail::find(h)) != nullptr && w->parent == kNullHandle && visible_self(*w) &&
      (flags & (swp::kNoActivate | swp::kHideWindow)) == 0 && (flags & swp::kNoZOrder) == 0)
    set_active_window(h);
  return true;
}

// --- showing and enabling ---

bool show_window(Handle h, int32_t command) {
  WindowData* w = detail::find(h);
  if (!w) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  detail::ThreadQueue& q = detail::queue();
  // The return value tells whether the window was visible before, not whether the call succeeded.
  bool was = visible_self(*w);
  if (command == sw::kHide) {
    if (!was) return false;
    send_message(h, msg::kShowWindow, 0, 0);
    if ((w = detail::find(h)) != nullptr) hide(q, *w);
    return true;
  }
  // Size changes come before kVisible is set, so apply_rect skips repainting for a window still
  // hidden. The block after it then invalidates the whole client area once.
  switch (command) {
    case sw::kShowMaximized:
      maximize(*w);
      break;
    case sw::kShowMinimized:
    case sw::kMinimize:
    case sw::kShowMinNoActive:
      minimize(*w);
      break;
    case sw::kShowNormal:
    case sw::kRestore:
      restore(*w);
      break;
    default:
      break;
  }
  if ((w = detail::find(h)) == nullptr) return was;
  if (!was) {
    send_message(h, msg::kShowWindow, 1, 0);
    if ((w = detail::find(h)) == nullptr) return was;
    w->style |= ws::kVisible;
    detail::invalidate_tree(*w, RectSet(client_rect(h)), true, true);
  }
  // Children are shown without activation, and so are windows shown by these four commands.
  bool activate = command != sw::kShowNoActivate && command != sw::kShowNA &&
                  command != sw::kShowMinNoActive && command != sw::kMinimize;
  if (activate && w->parent == kNullHandle) set_active_window(h);
  return was;
}

// A window counts as visible only if its whole parent chain is: hiding a dialog makes its buttons
// invisible here though their own kVisible bit stays set.
bool is_window_visible(Handle h) {
  WindowData* w = detail::find(h);
  while (w) {
    if (!visible_self(*w)) return false;
    if (w->parent == kNullHandle) return true;
    w = detail::find(w->parent);
  }
  return false;
}

bool is_iconic(Handle h) {
  WindowData* w = detail::find(h);
  return w && w->minimized;
}

bool is_zoomed(Handle h) {
  WindowData* w = detail::find(h);
  return w && w->maximized;
}

bool enable_window(Handle h, bool enable) {
  WindowData* w = detail::find(h);
  if (!w) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  bool was_disabled = (w->style & ws::kDisabled) != 0;
  // Nothing to do when the state already matches, so kEnable is sent on real changes only. The
  // answer is the earlier disabled state, not success.
  if (was_disabled == !enable) return was_disabled;
  if (enable) {
    w->style &= ~ws::kDisabled;
  } else {
    w->style |= ws::kDisabled;
    // A disabled window may not keep the focus or the mouse capture, so both are taken away before
    // it hears kEnable.
    detail::focus_leaving(detail::queue(), *w);
    if (detail::queue().capture == h) release_capture();
  }
  detail::send_local(h, msg::kEnable, enable ? 1 : 0, 0);
  return was_disabled;
}

bool is_window_enabled(Handle h) {
  WindowData* w = detail::find(h);
  return w && (w->style & ws::kDisabled) == 0;
}

// --- menu bar ---

std::unique_ptr<menu::Menu> set_menu(Handle h, std::unique_ptr<menu::Menu> m) {
  detail::mark_screen_changed();
  WindowData* w = detail::find(h);
  // Ownership returns to the caller in both cases: the same menu when it is refused, the previous
  // one when it is taken.
  if (!w || (w->style & ws::kChild)) return m;
  std::unique_ptr<menu::Menu> old = std::move(w->menu);
  w->menu = std::move(m);
  // A bar with items adds 19 pixels to the top of the frame, so gaining or losing one moves and
  // resizes the client area.
  detail::announce_geometry(*w);
  return old;
}

menu::Menu* window_menu(Handle h) {
  WindowData* w = detail::find(h);
  return w ? w->menu.get() : nullptr;
}

// --- hit testing ---

Handle window_from_point(Point screen) {
  detail::ThreadQueue& q = detail::queue();
  for (Handle t : q.top_levels) {
    WindowData* w = detail::find(t);
    if (!w || !visible_self(*w)) continue;
    if (!window_rect(t).contains(screen)) continue;
    // A disabled top-level window still blocks those behind it, as a dialog's owner does. Disabled
    // children differ: deepest_at looks past them.
    if (w->style & ws::kDisabled) return kNullHandle;
    return deepest_at(*w, screen);
  }
  return kNullHandle;
}

// Looks one level down only and, unlike window_from_point, accepts disabled children and sends no
// hit test. The point is in the parent's client coordinates; outside them the answer is
// kNullHandle, between children the parent itself.
Handle child_window_from_point(Handle parent, Point client) {
  WindowData* w = detail::find(parent);
  if (!w || !client_rect(parent).contains(client)) return kNullHandle;
  for (Handle c : w->children) {
    WindowData* child = detail::find(c);
    if (child && visible_self(*child) && child->rect.contains(client)) return c;
  }
  return parent;
}

}  // namespace plat::ui
