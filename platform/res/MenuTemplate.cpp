/*
 * Turns a flat table of menu entries into a tree in one pass, with a stack of child lists in place
 * of recursion.
 */
#include "platform/res/MenuTemplate.h"

namespace plat::res {

std::optional<MenuTemplate> MenuTemplate::parse(std::span<const MenuTemplateEntry> entries,
                                                std::string* error) {
  MenuTemplate result;
  // The chain of open pop-ups; each level appends to the children of the one above.
  std::vector<std::vector<MenuTemplateItem>*> open{&result.items_};
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuTemplateEntry& e = entries[i];
    if (e.flags & kTemplateEnd) {
      if (open.size() == 1) {
        if (error) *error = "end without pop-up at entry " + std::to_string(i);
        return std::nullopt;
      }
      open.pop_back();
      continue;
    }
    MenuTemplateItem item;
    item.flags = e.flags;
    item.id = e.id;
    item.text = e.text ? e.text : "";
    open.back()->push_back(std::move(item));
    // The pointer stays valid because the parent list does not grow again until this level is
    // popped.
    if (e.flags & menu::kPopup) open.push_back(&open.back()->back().children);
  }
  // The root list is never popped, so the size less one counts the pop-ups still open.
  if (open.size() != 1) {
    if (error) *error = std::to_string(open.size() - 1) + " pop-up(s) not closed";
    return std::nullopt;
  }
  return result;
}

}  // namespace plat::res
