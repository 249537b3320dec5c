/*
 * Edits a platform menu in place: it finds items by text or command, adds or replaces popups, and
 * tidies separators just before the menu is shown. The look-ups return positions, and the editing
 * methods act on those positions at once, since an insertion or removal would shift them. Titles
 * from string resources and from menu resources are matched against item texts through the same
 * search.
 */
#include "views/VMenu.h"

#include <optional>
#include <string>

#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"

namespace {

using plat::menu::Menu;
using plat::menu::MenuItem;

// Item texts are compared as the menu reads them: at most 1024 characters.
constexpr size_t kMaxItemText = 1024;

std::string item_text(const MenuItem& item) {
  return item.text.size() > kMaxItemText ? item.text.substr(0, kMaxItemText) : item.text;
}

// A popup is excluded even if it is also flagged as a separator, so Tidy and AppendMenu never drop
// a submenu.
bool is_plain_separator(const MenuItem* item) {
  return item != nullptr && item->is_separator() && !item->is_popup();
}

}  // namespace

void VMenu::Tidy() {
  using namespace plat::menu;
  bool after_separator = false;
  for (int position = 0; position < menu_->count();) {
    const MenuItem* item = menu_->item_at(position);
    if (!item->is_popup() && item->id == kGreyedCommand && !item->is_separator()) {
      menu_->enable(static_cast<uint32_t>(position), kByPosition | kGrayed);
    }
    if (is_plain_separator(item)) {
      if (after_separator) {
        menu_->remove(static_cast<uint32_t>(position), kByPosition);
        // The position is not advanced, because the next item has just moved into it. With A,
        // separator, separator, B, the removal at 2 brings B to 2, and B is looked at next.
        continue;
      }
      after_separator = true;
    } else {
      after_separator = false;
    }
    ++position;
  }
  // The loop leaves at most one separator in a row, so removing a single item is enough to clear
  // the end. A separator at the top is kept.
  const int last = menu_->count() - 1;
  if (last >= 0 && is_plain_separator(menu_->item_at(last))) {
    menu_->remove(static_cast<uint32_t>(last), kByPosition);
  }
}

uint32_t VMenu::TrackPopupMenu(uint32_t flags, int32_t x, int32_t y) {
  Tidy();
  return plat::prompt::track_popup_menu(*menu_, flags, plat::Point{x, y});
}

bool VMenu::AppendMenu(uint32_t flags, uint32_t id, std::string_view text) {
  if ((flags & plat::menu::kSeparator) != 0 && !menu_->empty() &&
      is_plain_separator(menu_->item_at(menu_->count() - 1))) {
    // The menu already ends in a separator; this counts as success although nothing was added.
    return true;
  }
  return menu_->append(flags, id, text);
}

int VMenu::FindMenuItem(std::string_view text) const {
  for (int position = 0; position < menu_->count(); ++position) {
    // Only the item's side is cut, so a search text longer than 1024 characters matches nothing.
    if (item_text(*menu_->item_at(position)) == text) return position;
  }
  return -1;
}

// With by_command the value is a command id, and popups and separators are passed over. Otherwise
// it is the id of a string, whose text is searched for among all items, popups included. The first
// match wins; -1 means none, or no such string.
int VMenu::FindMenuItemPos(uint32_t value, bool by_command) const {
  if (by_command) {
    for (int position = 0; position < menu_->count(); ++position) {
      const MenuItem* item = menu_->item_at(position);
      if (!item->is_popup() && !item->is_separator() && item->id == value) return position;
    }
    return -1;
  }
  const auto title = plat::res::current_module().find_string(value);
  if (!title) return -1;
  return FindMenuItem(*title);
}

std::unique_ptr<VMenu> VMenu::AddSubMenu(uint32_t string_id) {
  using namespace plat::menu;
  const auto title = plat::res::current_module().find_string(string_id);
  if (!title) return nullptr;
  const int existing = FindMenuItem(*title);
  bool done = false;
  int position = existing;
  if (existing >= 0) {
    // An item that already has this title gets a new empty popup, so whatever submenu it had is
    // replaced and the caller fills it from the start.
    done = menu_->modify_popup(static_cast<uint32_t>(existing), kByPosition | kPopup,
                               std::make_unique<Menu>(), *title);
  } else {
    done = menu_->append_popup(kPopup, std::make_unique<Menu>(), *title);
    position = menu_->count() - 1;
  }
  if (!done) return nullptr;
  // The new popup was moved into the menu, so it has to be fetched from there by position.
  Menu* popup = menu_->sub_menu(position);
  return popup ? std::make_unique<VMenu>(*popup) : nullptr;
}

int VMenu::InsertSubMenuFromResource(uint32_t menu_id, int popup, int alternative, bool separator) {
  using namespace plat::menu;
  if (popup < 0) return kNothingDone;
  std::unique_ptr<Menu> resource = Menu::load(menu_id);
  if (!resource) return kNothingDone;
  // A negative alternative means the popup serves as its own alternative.
  if (alternative < 0) alternative = popup;
  const MenuItem* main_item = resource->item_at(popup);
  const MenuItem* alternative_item = resource->item_at(alternative);
  if (main_item == nullptr || !main_item->is_popup() || alternative_item == nullptr ||
      !alternative_item->is_popup()) {
    return kNothingDone;
  }
  const std::string title = item_text(*main_item);
  const std::string alternative_title = item_text(*alternative_item);

  // With main title A and alternative B: if neither is present, A is appended (kAdded); if A is a
  // plain item, it becomes popup A (kReplaced); if A is a popup, it becomes popup B (kAdded). A
  // further call then finds B without A and does nothing.
  const int found = FindMenuItem(title);
  if (found < 0) {
    if (FindMenuItem(alternative_title) >= 0) return kNothingDone;
    if (separator && !menu_->empty()) AppendMenu(kSeparator);
    // Cloned because the loaded resource menu is destroyed on return.
    std::unique_ptr<Menu> copy = resource->sub_menu(popup)->clone();
    return menu_->append_popup(kPopup, std::move(copy), title) ? kAdded : kNothingDone;
  }
  const bool holds_popup = menu_->item_at(found)->is_popup();
  const int source = holds_popup ? alternative : popup;
  const std::string& source_title = holds_popup ? alternative_title : title;
  std::unique_ptr<Menu> copy = resource->sub_menu(source)->clone();
  if (!menu_->modify_popup(static_cast<uint32_t>(found), kByPosition | kPopup, std::move(copy),
                           source_title)) {
    return kNothingDone;
  }
  return holds_popup ? kAdded : kReplaced;
}

uint32_t VMenu::SetDefaultItem(uint32_t command) {
  using namespace plat::menu;
  // Read before anything changes, as it is the answer on both paths. An unknown command leaves the
  // present default in place.
  const uint32_t previous = menu_->default_item(false, kDefaultUseDisabled);
  const int target = FindMenuItemPos(command, true);
  if (target < 0) return previous;
  // Clearing the default the way the menu does it: the old default item is put back afresh.
  menu_->set_default(kNoItem);
  menu_->set_default(static_cast<uint32_t>(target), true);
  return previous;
}
