#pragma once
// The menu model: menu bars, context menus and their pop-ups as plain objects. An item has a
// command id, a text, a type (string, separator, owner-drawn) and a state (greyed, checked,
// default); a pop-up item owns its sub-menu. Data objects, visuals and views build their context
// menus on this, from templates of the resource module or item by item, and hand them to
// plat::prompt::track_popup_menu.
//
// Calls that name an item take the item and a flags word: with kByPosition the item is a 0-based
// position in this menu; otherwise (kByCommand) it is a command id, looked for in this menu and
// then, depth first, in its sub-menus, and the call acts on the menu that holds it. A command id
// names a command item only: pop-ups and separators are reached by position.
//
// Menus belong to the user-interface thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu/MenuFlags.h"
#include "platform/menu/MenuSnapshot.h"

namespace plat::res {
class MenuTemplate;
struct MenuTemplateItem;
}  // namespace plat::res

namespace plat::menu {

struct MenuItem;

class Menu {
 public:
  Menu();
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // A deep copy: items, states and sub-menus.
  std::unique_ptr<Menu> clone() const;
  static std::unique_ptr<Menu> from_template(const res::MenuTemplate& menu_template);
  // The menu of that id in the current resource module; null when it has none.
  static std::unique_ptr<Menu> load(uint32_t menu_id);

  int count() const;
  bool empty() const { return count() == 0; }
  // The item at a position, null outside the menu.
  const MenuItem* item_at(int position) const;
  // The command id at a position; kNoItem for a pop-up or outside the menu, 0 for a separator.
  uint32_t item_id(int position) const;
  // The sub-menu of the pop-up at a position; null when the item is no pop-up.
  Menu* sub_menu(int position);
  const Menu* sub_menu(int position) const;

  // Adds an item at the end. With kPopup and no sub-menu given, the item opens an empty one.
  // kDefault makes it the menu's only default item. A separator right after a separator is not
  // added (and that counts as success); a separator into an empty menu is.
  bool append(uint32_t flags, uint32_t id = 0, std::string_view text = {});
  bool append_popup(uint32_t flags, std::unique_ptr<Menu> popup, std::string_view text);
  // Adds an item before the named one. By position, kNoItem or a position past the end appends.
  bool insert(uint32_t item, uint32_t flags, uint32_t id = 0, std::string_view text = {});
  bool insert_popup(uint32_t item, uint32_t flags, std::unique_ptr<Menu> popup,
                    std::string_view text);
  // Replaces the named item's id, text, type and state by the given ones (a state not given is
  // cleared). A pop-up replaced by a plain item loses its sub-menu.
  bool modify(uint32_t item, uint32_t flags, uint32_t id, std::string_view text);
  bool modify_popup(uint32_t item, uint32_t flags, std::unique_ptr<Menu> popup,
                    std::string_view text);
  // Deletes the named item, with its sub-menu.
  bool remove(uint32_t item, uint32_t flags);
  // Takes the named item out of the menu and hands it over, sub-menu included.
  std::optional<MenuItem> take(uint32_t item, uint32_t flags);
  void clear();

  // Sets the check mark (kChecked or kUnchecked in flags); the previous one, or -1 when there is
  // no such item.
  int32_t check(uint32_t item, uint32_t flags);
  // Sets kEnabled, kGrayed or kDisabled; the previous kGrayed|kDisabled bits, or -1.
  int32_t enable(uint32_t item, uint32_t flags);
  // Makes the item of this menu (not its sub-menus) the only default item; kNoItem clears the
  // default. False when there is no such item.
  bool set_default(uint32_t item, bool by_position = false);
  // The default item's id (or position); kNoItem when none. Without kDefaultUseDisabled a greyed
  // default counts as none; with kDefaultGoIntoPopups a default pop-up answers its own default
  // item when it has one. A default pop-up answers its own id (0 unless given one).
  uint32_t default_item(bool by_position = false, uint32_t options = 0) const;
  // The item's type and state flags; for a pop-up, its item count in bits 8-15 with kPopup and
  // the low byte of its flags. kNoItem when there is no such item.
  uint32_t state(uint32_t item, uint32_t flags) const;
  std::optional<std::string> text(uint32_t item, uint32_t flags) const;
  // The value an owner-drawn item carries to its drawing code.
  bool set_item_data(uint32_t item, uint32_t flags, uint64_t data);

  struct Location {
    Menu* menu = nullptr;
    int position = -1;
    explicit operator bool() const { return menu != nullptr; }
  };
  // Where the command id is, in this menu or its sub-menus (depth first).
  Location find(uint32_t command);
  // The position of the command in this menu alone; -1 when absent.
  int position_of(uint32_t command) const;

  MenuSnapshot snapshot() const;

 private:
  Location locate(uint32_t item, uint32_t flags);
  bool insert_item(uint32_t item, uint32_t flags, MenuItem new_item);
  void clear_default_except(int position);

  std::vector<MenuItem> items_;
};

struct MenuItem {
  uint32_t id = 0;
  uint32_t flags = 0;  // type and state; kPopup when sub_menu is set
  std::string text;
  uint64_t item_data = 0;
  std::unique_ptr<Menu> sub_menu;

  bool is_popup() const { return sub_menu != nullptr; }
  bool is_separator() const { return (flags & kSeparator) != 0; }
};

}  // namespace plat::menu
