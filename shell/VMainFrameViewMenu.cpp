// The main frame's view menu: the menu bar's pop-up that the focused view fills with its own
// commands.

#include <memory>
#include <string>

#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/Window.h"
#include "resources/AuthoringMenus.h"
#include "resources/ViewMenus.h"
#include "resources/ViewerResources.h"
#include "shell/VMainFrame.h"

void VMainFrame::SetViewMenu(int32_t index) {
  namespace mf = plat::menu;
  if (index == view_menu_index_ || !has_window()) return;
  mf::Menu* bar = plat::ui::window_menu(handle());
  if (bar == nullptr) return;
  // The place is the pop-up before Help, on either program's bar; a maximised report frame puts
  // its own item at the left of the bar.
  const int position =
      (viewer_ ? resources::kViewerViewMenuPosition : resources::kAuthoringViewMenuPosition) +
      menu_offset();
  if (bar->count() != position + 2 || bar->sub_menu(position) == nullptr) return;
  if (view_menu_index_ < 0) {
    start_view_menu_title_ =
        bar->text(static_cast<uint32_t>(position), mf::kByPosition).value_or(std::string());
  }
  if (index < 0) {
    // No pane has the keyboard (no report is open): the pop-up stands empty under the title the
    // bar started with, so no pane's command is offered.
    bar->modify_popup(static_cast<uint32_t>(position), mf::kByPosition | mf::kPopup,
                      std::make_unique<mf::Menu>(), start_view_menu_title_);
    view_menu_index_ = -1;
    return;
  }
  const std::unique_ptr<mf::Menu> views = mf::Menu::load(resources::ids::kViewMenus);
  const mf::Menu* source = views ? views->sub_menu(index) : nullptr;
  if (source == nullptr) return;
  const std::string title =
      views->text(static_cast<uint32_t>(index), mf::kByPosition).value_or(std::string());
  bar->modify_popup(static_cast<uint32_t>(position), mf::kByPosition | mf::kPopup, source->clone(),
                    title);
  view_menu_index_ = index;
}
