#pragma once
// Mouse cursors: the system's standard ones by id (arrow, wait, ...) and cursors of the current
// resource module. A cursor handle stays valid for the whole run, and loading the same cursor
// twice gives the same handle. The shown cursor, the show count and the wait cursor belong to
// the calling thread (the user-interface thread).
//
// Wait cursors nest: begin_wait_cursor shows the wait cursor; the cursor shown before the
// outermost begin returns with the matching end; while any is active the default procedure
// keeps the wait cursor on kSetCursor.

#include <cstdint>
#include <span>

#include "platform/base/Geometry.h"
#include "platform/ui/WindowClass.h"

namespace plat::ui {

namespace idc {
constexpr uint32_t kArrow = 32512;
constexpr uint32_t kIBeam = 32513;
constexpr uint32_t kWait = 32514;
constexpr uint32_t kCross = 32515;
constexpr uint32_t kUpArrow = 32516;
constexpr uint32_t kSizeNWSE = 32642;
constexpr uint32_t kSizeNESW = 32643;
constexpr uint32_t kSizeWE = 32644;
constexpr uint32_t kSizeNS = 32645;
constexpr uint32_t kSizeAll = 32646;
constexpr uint32_t kNo = 32648;
constexpr uint32_t kHand = 32649;
constexpr uint32_t kAppStarting = 32650;
}  // namespace idc

// A standard cursor by its idc:: id; 0 for an unknown id.
CursorHandle load_system_cursor(uint32_t id);
// A cursor of the current resource module; 0 when the module has none with that id.
CursorHandle load_cursor(uint32_t resource_id);
// The id a cursor was loaded by, and whether it is a standard one.
uint32_t cursor_id(CursorHandle cursor);
bool is_system_cursor(CursorHandle cursor);
// The cursor file (.cur) a resource cursor was loaded from, for a display to draw it; empty for a
// standard cursor.
std::span<const uint8_t> cursor_file(CursorHandle cursor);

// Shows the cursor and returns the one shown before.
CursorHandle set_cursor(CursorHandle cursor);
CursorHandle current_cursor();
// Raises or lowers the show count; the cursor is drawn while the count is >= 0.
int32_t show_cursor(bool show);

void begin_wait_cursor();
void end_wait_cursor();
// Shows the wait cursor again while one is active (after something changed the cursor).
void restore_wait_cursor();
int32_t wait_cursor_depth();

class WaitCursor {
 public:
  WaitCursor() { begin_wait_cursor(); }
  ~WaitCursor() { end_wait_cursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The mouse position on the desktop, as the last input left it.
Point cursor_pos();

}  // namespace plat::ui
