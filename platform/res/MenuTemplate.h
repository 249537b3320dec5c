#pragma once
// Menu templates: the menus of a resource module, written as flat C++ tables. A pop-up entry
// opens a pop-up whose entries follow it up to the matching kTemplateEnd entry:
//
//   using namespace plat::menu;
//   constexpr MenuTemplateEntry kContext[] = {
//       {kPopup, 0, "Trace"},
//         {kString, 33038, "Appearance..."},
//         {kSeparator},
//       {kTemplateEnd},
//   };
//
// The flags are those of the menu model (platform/menu/MenuFlags.h). A table is checked once when
// it is added to a module; Menu::load builds live menus from the parsed form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/menu/MenuFlags.h"

namespace plat::res {

// Closes the innermost open pop-up of a table.
constexpr uint32_t kTemplateEnd = 0x40000000u;

struct MenuTemplateEntry {
  uint32_t flags = 0;
  uint32_t id = 0;
  const char* text = nullptr;
};

struct MenuResource {
  uint32_t id = 0;
  std::span<const MenuTemplateEntry> entries;
};

struct MenuTemplateItem {
  uint32_t flags = 0;  // type and state; kPopup when the item opens `children`
  uint32_t id = 0;
  std::string text;
  std::vector<MenuTemplateItem> children;

  bool is_popup() const { return (flags & menu::kPopup) != 0; }
};

class MenuTemplate {
 public:
  // Parses a table; nullopt with `error` set when pop-ups and ends do not balance.
  static std::optional<MenuTemplate> parse(std::span<const MenuTemplateEntry> entries,
                                           std::string* error = nullptr);

  const std::vector<MenuTemplateItem>& items() const { return items_; }

 private:
  std::vector<MenuTemplateItem> items_;
};

}  // namespace plat::res
