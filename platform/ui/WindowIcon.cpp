/*
 * Sets and reads a window's icons by sending it messages, so the answer comes from its window
 * procedure; icon pointers travel cast to and from integers.
 */
#include "platform/ui/WindowIcon.h"

#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"

namespace plat::ui {

const gfx::Icon* set_window_icon(Handle window, const gfx::Icon* icon, bool big) {
  return reinterpret_cast<const gfx::Icon*>(
      send_message(window, msg::kSetIcon, big ? 1 : 0, reinterpret_cast<LParam>(icon)));
}

const gfx::Icon* window_icon(Handle window, bool big) {
  return reinterpret_cast<const gfx::Icon*>(send_message(window, msg::kGetIcon, big ? 1 : 0, 0));
}

}  // namespace plat::ui
