// The main frame's view menu: the menu bar's pop-up that the focused view fills with its own
// commands.

#include <memory>
#include <optional>
#include <string>

#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/Window.h"
#include "resources/ViewMenus.h"
#include "shell/VMainFrame.h"

void VMainFrame::SetViewMenu(int32_t index) {
  namespace mf = plat::menu;
  if (index == view_menu_index_ || !has_window()) return;
  mf::Menu* bar = plat::ui::window_menu(handle());
  if (bar == nullptr) return;
  const std::unique_ptr<mf::Menu> views = mf::Menu::load(resources::ids::kViewMenus);
  if (!views || index < 0 || index >= views->count()) return;
  const mf::Menu* source = views->sub_menu(index);
  const std::optional<std::string> title =
      views->text(static_cast<uint32_t>(index), mf::kByPosition);
  if (source == nullptr || !title) return;
  // A maximised report frame puts its own item at the left of the bar.
  const int position = bar->count() > 7 ? 6 : 5;
  if (position >= bar->count()) return;

  auto popup = std::make_unique<mf::Menu>();
  for (int i = 0; i < source->count(); ++i) {
    const std::optional<std::string> text = source->text(static_cast<uint32_t>(i), mf::kByPosition);
    if (const mf::Menu* sub = source->sub_menu(i)) {
      popup->append_popup(mf::kString, sub->clone(), text.value_or(std::string()));
    } else if (!text || text->empty()) {
      popup->append(mf::kSeparator);
    } else {
      popup->append(mf::kString, source->item_id(i), *text);
    }
  }
  bar->modify_popup(static_cast<uint32_t>(position), mf::kByPosition | mf::kString,
                    std::move(popup), *title);
  view_menu_index_ = index;
}
