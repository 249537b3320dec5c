#pragma once
// A window's icons: the small one (captions, report frames) and the big one (the desktop's
// task switcher and window list). Each is a picture the window does not own: whoever sets it
// keeps it alive while the window shows it. The presenter gives a top-level window's big icon
// (its small one when it has no big one) to the desktop window.

#include <cstdint>

#include "platform/base/HandleTable.h"

namespace plat::gfx {
struct Icon;
}

namespace plat::ui {

namespace msg {
// wparam: 0 small, 1 big; lparam of kSetIcon: const gfx::Icon* (null: none). Both answer the
// icon that was set.
constexpr uint32_t kGetIcon = 0x007F;
}  // namespace msg

// The previous icon of that kind.
const gfx::Icon* set_window_icon(Handle window, const gfx::Icon* icon, bool big);
const gfx::Icon* window_icon(Handle window, bool big);

}  // namespace plat::ui
