#include "views/VViewText.h"

#include "platform/ui/Window.h"

FW_DEFINE_CREATABLE(VViewText, plat::fw::View);

std::string VViewText::GetWindowTitle() const {
  return has_window() ? plat::ui::window_text(handle()) : std::string();
}

void VViewText::SetWindowTitle(const std::string& title) {
  if (has_window()) plat::ui::set_window_text(handle(), title);
}
