#pragma once
// Windows: created from a registered class, bound to 32-bit handles, arranged in a tree of
// parents and children (children in z-order, topmost first), with a window rectangle and a
// client rectangle inside a simple non-client frame (border, caption, menu bar, scroll bars).
//
// A window belongs to the thread that created it: only that thread may create children for it,
// change it, or ask about it, and its procedure runs there. Calls from another thread fail (they
// return 0, false or an empty value). Exceptions, usable from any thread: is_window,
// window_thread_id, and the messages of MessageQueue.h.
//
// Top-level windows stand on the desktop (desktop_rect()): the display's screen once one is
// attached (platform/present), a virtual 1920x1080 screen without one. Every window draws into its
// own surface (Paint.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::menu {
class Menu;
}

namespace plat::ui {

// What kNcCreate and kCreate carry as their second parameter (a pointer to this).
struct CreateStruct {
  void* create_params = nullptr;
  menu::Menu* menu = nullptr;
  Handle parent = kNullHandle;
  int32_t cy = 0;
  int32_t cx = 0;
  int32_t y = 0;
  int32_t x = 0;
  uint32_t style = 0;
  const char* name = "";
  const char* class_name = "";
  uint32_t ex_style = 0;
};

struct WindowSpec {
  WindowSpec();
  ~WindowSpec();
  WindowSpec(WindowSpec&&) noexcept;
  WindowSpec& operator=(WindowSpec&&) noexcept;

  std::string class_name;
  std::string text;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  // The window rectangle: in the parent's client coordinates for a child, on the desktop for a
  // top-level window.
  Rect rect;
  // The parent of a child; the owner of a top-level window (its top-level ancestor is taken).
  Handle parent = kNullHandle;
  uintptr_t id = 0;                  // a child's id (dialog control id)
  std::unique_ptr<menu::Menu> menu;  // a top-level window's menu bar, owned by the window
  void* create_params = nullptr;
  // Called once the handle exists and before the window's first message, so that a caller can
  // tie its own object to the handle before kNcCreate arrives.
  std::function<void(Handle)> on_handle;
};

// Creates the window: kNcCreate (0 fails the creation), kCreate (-1 fails it), kSize and kMove,
// then shows it when kVisible is set. Returns 0 on failure (unknown class, a child without a
// valid parent of this thread, a refusal), after destroying whatever was made.
Handle create_window(WindowSpec window_spec);
// Destroys the window, its owned windows and its children: focus, activation and capture leave
// it; a clipboard owner renders its delayed formats (kRenderAllFormats); kDestroy goes to the
// window and then to its children; kNcDestroy to the children and then to the window; its
// timers and caret go with it.
bool destroy_window(Handle window);

bool is_window(Handle window);             // any thread
uint32_t window_thread_id(Handle window);  // any thread; 0 when not a window
size_t window_count();                     // live windows of all threads

LResult default_window_proc(Handle window, uint32_t message, WParam wparam, LParam lparam);
LResult call_window_proc(WindowProc proc, Handle window, uint32_t message, WParam wparam,
                         LParam lparam);
// Replaces the procedure (subclassing); returns the previous one.
WindowProc set_window_proc(Handle window, WindowProc proc);
WindowProc window_proc(Handle window);
std::string window_class_name(Handle window);

// --- the tree ---
enum class Relation : uint32_t {
  First = 0,
  Last = 1,
  Next = 2,
  Previous = 3,
  Owner = 4,
  Child = 5
};
Handle parent_of(Handle window);  // a child's parent, else 0
Handle owner_of(Handle window);   // a top-level window's owner, else 0
Handle related_window(Handle window, Relation relation);
std::vector<Handle> children_of(Handle window);  // topmost first
Handle child_by_id(Handle parent, uintptr_t id);
uintptr_t window_id(Handle window);
bool is_child(Handle parent, Handle window);  // any depth
Handle top_level_of(Handle window);
// The current thread's top-level windows, topmost first.
std::vector<Handle> top_level_windows();
// Moves a child under another parent (0: makes it top-level); returns the old parent.
Handle set_parent(Handle window, Handle new_parent);

// --- styles and values ---
uint32_t window_style(Handle window);
uint32_t window_ex_style(Handle window);
// Indices of window_long: the system's numbers; offsets >= 0 reach the class's extra bytes.
namespace gwl {
constexpr int32_t kWndProc = -4;
constexpr int32_t kId = -12;
constexpr int32_t kStyle = -16;
constexpr int32_t kExStyle = -20;
constexpr int32_t kUserData = -21;
}  // namespace gwl
intptr_t window_long(Handle window, int32_t index);
// Sets the value and returns the previous one; 0 for a bad index (and nothing changes).
intptr_t set_window_long(Handle window, int32_t index, intptr_t value);
// Changes style bits; the client area follows the new frame. True when anything changed.
bool modify_style(Handle window, uint32_t remove, uint32_t add);
bool modify_ex_style(Handle window, uint32_t remove, uint32_t add);

// --- text (kSetText and kGetText, UTF-8) ---
bool set_window_text(Handle window, std::string_view text);
std::string window_text(Handle window);

// --- geometry ---
// The whole screen, and the part of it that windows may use (without the desktop's panels);
// maximised top-level windows take the work area. Any thread may ask.
Rect desktop_rect();
Rect work_area();
// The display's screen and work area (the work area is cut to the screen; an empty one is the
// whole screen). When they change, the calling thread's maximised top-level windows take the new
// work area and its top-level windows receive kDisplayChange. An empty screen puts back the
// virtual one.
void set_desktop(const Rect& screen, const Rect& work);
Rect window_rect(Handle window);  // on the desktop
Rect client_rect(Handle window);  // (0, 0, width, height)
// The window rectangle in its parent's client coordinates (desktop for top-level windows).
Rect window_rect_in_parent(Handle window);
Point client_to_screen(Handle window, Point p);
Point screen_to_client(Handle window, Point p);
Rect client_to_screen(Handle window, const Rect& r);
Rect screen_to_client(Handle window, const Rect& r);
// From one window's client coordinates to another's (0: the desktop).
Point map_point(Handle from, Handle to, Point p);
bool move_window(Handle window, const Rect& rect, bool repaint = true);

namespace swp {
constexpr uint32_t kNoSize = 0x0001;
constexpr uint32_t kNoMove = 0x0002;
constexpr uint32_t kNoZOrder = 0x0004;
constexpr uint32_t kNoRedraw = 0x0008;
constexpr uint32_t kNoActivate = 0x0010;
constexpr uint32_t kFrameChanged = 0x0020;
constexpr uint32_t kShowWindow = 0x0040;
constexpr uint32_t kHideWindow = 0x0080;
}  // namespace swp
constexpr Handle kInsertTop = 0;
constexpr Handle kInsertBottom = 1;
// Moves, sizes and restacks; kMove and kSize follow a change of position or size.
bool set_window_pos(Handle window, Handle insert_after, const Rect& rect, uint32_t flags);

// --- showing and enabling ---
namespace sw {
constexpr int32_t kHide = 0;
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimized = 2;
constexpr int32_t kShowMaximized = 3;
constexpr int32_t kShowNoActivate = 4;
constexpr int32_t kShow = 5;
constexpr int32_t kMinimize = 6;
constexpr int32_t kShowMinNoActive = 7;
constexpr int32_t kShowNA = 8;
constexpr int32_t kRestore = 9;
}  // namespace sw
// Returns whether the window was visible before.
bool show_window(Handle window, int32_t command);
bool is_window_visible(Handle window);  // the window and all its ancestors
bool is_iconic(Handle window);
bool is_zoomed(Handle window);
// Returns whether the window was disabled before. Disabling takes the focus from the window
// and its children.
bool enable_window(Handle window, bool enable);
bool is_window_enabled(Handle window);

// --- menu bar ---
// Gives the window a menu bar (null: none) and hands back the previous one.
std::unique_ptr<menu::Menu> set_menu(Handle window, std::unique_ptr<menu::Menu> menu);
menu::Menu* window_menu(Handle window);

// --- hit testing ---
// The deepest visible window of the current thread under a desktop point, 0 when none.
Handle window_from_point(Point screen);
// The visible child of the parent under a point of its client area, the parent itself when no
// child is there, 0 when the point is outside.
Handle child_window_from_point(Handle parent, Point client);

}  // namespace plat::ui
