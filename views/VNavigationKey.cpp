#include "views/VNavigationKey.h"

#include "platform/ui/MessageQueue.h"

bool DispatchNavigationKey(const plat::ui::Message& message) {
  if (message.message != plat::ui::msg::kKeyDown) return false;
  switch (message.wparam) {
    case 13:  // Return
    case 32:  // Space
    case 33:  // Page Up
    case 34:  // Page Down
    case 37:  // Left
    case 38:  // Up
    case 39:  // Right
    case 40:  // Down
      break;
    default:
      return false;
  }
  plat::ui::translate_message(message);
  plat::ui::dispatch_message(message);
  return true;
}
