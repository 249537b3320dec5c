/*
 * Keeps a menu as a tree: each menu holds its items in order, and a pop-up item owns the menu
 * below it. Items are built in one place and put in through a shared insertion step, whether they
 * come from a resource template or from a caller. Calls that change or query an item first resolve
 * it, either as a position in this menu or as a command id looked up through the whole tree, and
 * then work on the menu that holds it. Setting a default mark clears the others in that same menu
 * only.
 */
#include "platform/menu/Menu.h"

#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"

namespace plat::menu {

namespace {

// The flags an item keeps: its type and state, never how it was named.
uint32_t item_flags(uint32_t flags) { return flags & (kTypeMask | kStateMask | kPopup); }

// A separator gets id 0 and no text whatever the caller passed. With kPopup the item always ends
// up with a sub-menu, an empty one if popup is null; without kPopup a popup passed in is dropped.
MenuItem make_item(uint32_t flags, uint32_t id, std::string_view text,
                   std::unique_ptr<Menu> popup) {
  MenuItem item;
  item.flags = item_flags(flags);
  item.id = (flags & kSeparator) ? 0 : id;
  if (!(flags & kSeparator)) item.text = std::string(text);
  if (flags & kPopup) {
    item.sub_menu = popup ? std::move(popup) : std::make_unique<Menu>();
  }
  return item;
}

// Recurses into a pop-up's children before appending it, so each sub-menu is complete when its
// parent takes ownership. Plain items go through append, so template separators that follow one
// another also shrink to one.
void fill_from_template(Menu& menu, const std::vector<res::MenuTemplateItem>& items) {
  for (const res::MenuTemplateItem& t : items) {
    if (t.is_popup()) {
      auto sub = std::make_unique<Menu>();
      fill_from_template(*sub, t.children);
      menu.append_popup(t.flags, std::move(sub), t.text);
    } else {
      menu.append(t.flags, t.id, t.text);
    }
  }
}

}  // namespace

Menu::Menu() = default;
Menu::~Menu() = default;

// A deep copy: sub-menus are cloned recursively, as an item owns its sub-menu through a unique_ptr
// and cannot simply be copied. A field added to MenuItem must be added here and in snapshot too,
// or it is silently lost.
std::unique_ptr<Menu> Menu::clone() const {
  auto copy = std::make_unique<Menu>();
  copy->items_.reserve(items_.size());
  for (const MenuItem& item : items_) {
    MenuItem c;
    c.id = item.id;
    c.flags = item.flags;
    c.text = item.text;
    c.item_data = item.item_data;
    if (item.sub_menu) c.sub_menu = item.sub_menu->clone();
    copy->items_.push_back(std::move(c));
  }
  return copy;
}

std::unique_ptr<Menu> Menu::from_template(const res::MenuTemplate& menu_template) {
  auto menu = std::make_unique<Menu>();
  fill_from_template(*menu, menu_template.items());
  return menu;
}

// Gives null when no template has this id; otherwise each call builds a new menu that the caller
// owns.
std::unique_ptr<Menu> Menu::load(uint32_t menu_id) {
  const res::MenuTemplate* t = res::find_menu(menu_id);
  return t ? from_template(*t) : nullptr;
}

int Menu::count() const { return static_cast<int>(items_.size()); }

// The pointer goes into the items_ vector, so inserting or removing items in this menu can leave
// it dangling.
const MenuItem* Menu::item_at(int position) const {
  if (position < 0 || position >= count()) return nullptr;
  return &items_[static_cast<size_t>(position)];
}

// kNoItem stands both for a position out of range and for a pop-up; a separator gives its stored
// id, which make_item sets to 0.
uint32_t Menu::item_id(int position) const {
  const MenuItem* item = item_at(position);
  if (!item || item->is_popup()) return kNoItem;
  return item->id;
}

Menu* Menu::sub_menu(int position) {
  const MenuItem* item = item_at(position);
  return item ? item->sub_menu.get() : nullptr;
}

const Menu* Menu::sub_menu(int position) const {
  const MenuItem* item = item_at(position);
  return item ? item->sub_menu.get() : nullptr;
}

// A position counts in this menu alone, while a command id is searched for in the sub-menus too.
// An empty Location means not found, and callers test for it before using menu or position.
Menu::Location Menu::locate(uint32_t item, uint32_t flags) {
  if (flags & kByPosition) {
    if (item >= items_.size()) return {};
    return {this, static_cast<int>(item)};
  }
  return find(item);
}

// Depth first, in item order, so with duplicate ids the first one met wins, even if it lies in a
// sub-menu ahead of a match at this level. An item with a sub-menu is never matched by its own id.
Menu::Location Menu::find(uint32_t command) {
  for (size_t i = 0; i < items_.size(); ++i) {
    MenuItem& it = items_[i];
    if (it.sub_menu) {
      if (Location inner = it.sub_menu->find(command)) return inner;
    } else if (!it.is_separator() && it.id == command) {
      return {this, static_cast<int>(i)};
    }
  }
  return {};
}

// Unlike find, looks at this level only and gives -1 when the command is absent or sits in a
// sub-menu.
int Menu::position_of(uint32_t command) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& it = items_[i];
    if (!it.is_popup() && !it.is_separator() && it.id == command) return static_cast<int>(i);
  }
  return -1;
}

// With -1 no position matches, so every mark in this menu is cleared; sub-menus keep theirs.
void Menu::clear_default_except(int position) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (static_cast<int>(i) != position) items_[i].flags &= ~kDefault;
  }
}

// By position, anything at or past the end appends: in a menu of 3 items, 1 inserts before the
// second and 7 adds a fourth. By command, the new item goes before the one found, in whichever
// menu holds it, and an unknown command inserts nothing.
bool Menu::insert_item(uint32_t item, uint32_t flags, MenuItem new_item) {
  Menu* target = this;
  size_t position = items_.size();
  if (flags & kByPosition) {
    if (item < items_.size()) position = item;
  } else {
    Location where = find(item);
    if (!where) return false;
    target = where.menu;
    position = static_cast<size_t>(where.position);
  }
  // Read before the item is moved into the vector. The other marks are cleared only after the
  // insertion, when position is the new item's own index.
  const bool is_default = (new_item.flags & kDefault) != 0;
  target->items_.insert(target->items_.begin() + static_cast<std::ptrdiff_t>(position),
                        std::move(new_item));
  if (is_default) target->clear_default_except(static_cast<int>(position));
  return true;
}

bool Menu::append(uint32_t flags, uint32_t id, std::string_view text) {
  // Groups of items are parted by one separator: one after another shows as an empty band.
  if ((flags & kSeparator) != 0 && (flags & kPopup) == 0 && !items_.empty() &&
      items_.back().is_separator() && !items_.back().is_popup()) {
    return true;
  }
  // kNoItem taken as a position lies past the end, which insert_item treats as an append.
  return insert_item(kNoItem, kByPosition, make_item(flags, id, text, nullptr));
}

bool Menu::append_popup(uint32_t flags, std::unique_ptr<Menu> popup, std::string_view text) {
  return insert_item(kNoItem, kByPosition, make_item(flags | kPopup, 0, text, std::move(popup)));
}

bool Menu::insert(uint32_t item, uint32_t flags, uint32_t id, std::string_view text) {
  return insert_item(item, flags, make_item(flags, id, text, nullptr));
}

bool Menu::insert_popup(uint32_t item, uint32_t flags, std::unique_ptr<Menu> popup,
                        std::string_view text) {
  return insert_item(item, flags, make_item(flags | kPopup, 0, text, std::move(popup)));
}

// The item is rebuilt by make_item rather than patched, so its old type, state and item data do
// not carry over. A pop-up that stays one keeps its id and sub-menu, and the id argument is
// ignored; in the other cases the old sub-menu is destroyed.
bool Menu::modify(uint32_t item, uint32_t flags, uint32_t id, std::string_view text) {
  Location where = locate(item, flags);
  if (!where) return false;
  MenuItem& target = where.menu->items_[static_cast<size_t>(where.position)];
  if ((flags & kPopup) && target.sub_menu) {
    // Still a pop-up: keep the sub-menu it has.
    std::unique_ptr<Menu> keep = std::move(target.sub_menu);
    target = make_item(flags, target.id, text, std::move(keep));
  } else {
    target = make_item(flags, id, text, nullptr);
  }
  if (target.flags & kDefault) where.menu->clear_default_except(where.position);
  return true;
}

bool Menu::modify_popup(uint32_t item, uint32_t flags, std::unique_ptr<Menu> popup,
                        std::string_view text) {
  Location where = locate(item, flags);
  if (!where) return false;
  MenuItem& target = where.menu->items_[static_cast<size_t>(where.position)];
  target = make_item(flags | kPopup, 0, text, std::move(popup));
  if (target.flags & kDefault) where.menu->clear_default_except(where.position);
  return true;
}

// The taken item is a temporary here, so it is destroyed at once together with any sub-menu it
// owns.
bool Menu::remove(uint32_t item, uint32_t flags) { return take(item, flags).has_value(); }

std::optional<MenuItem> Menu::take(uint32_t item, uint32_t flags) {
  Location where = locate(item, flags);
  if (!where) return std::nullopt;
  auto it = where.menu->items_.begin() + where.position;
  // Moved out before the erase, so the caller receives the item with its sub-menu still alive and
  // now owns both.
  MenuItem taken = std::move(*it);
  where.menu->items_.erase(it);
  return taken;
}

void Menu::clear() { items_.clear(); }

// Returns the earlier kChecked bit (0 if it was unchecked), or -1 if there is no such item. Only
// that bit is taken from flags, so the other state stays as it was.
int32_t Menu::check(uint32_t item, uint32_t flags) {
  Location where = locate(item, flags);
  if (!where) return -1;
  MenuItem& target = where.menu->items_[static_cast<size_t>(where.position)];
  const int32_t previous = static_cast<int32_t>(target.flags & kChecked);
  target.flags = (target.flags & ~kChecked) | (flags & kChecked);
  return previous;
}

// Both bits are replaced together: flags with neither kGrayed nor kDisabled enable the item.
// Returns the earlier pair, or -1 if the item is not found.
int32_t Menu::enable(uint32_t item, uint32_t flags) {
  Location where = locate(item, flags);
  if (!where) return -1;
  MenuItem& target = where.menu->items_[static_cast<size_t>(where.position)];
  const int32_t previous = static_cast<int32_t>(target.flags & (kGrayed | kDisabled));
  target.flags = (target.flags & ~(kGrayed | kDisabled)) | (flags & (kGrayed | kDisabled));
  return previous;
}

// kNoItem removes the default. A command is looked for in this menu only, not in its sub-menus,
// and a failed lookup returns before any mark is cleared, so the old default stays.
bool Menu::set_default(uint32_t item, bool by_position) {
  if (item == kNoItem) {
    clear_default_except(-1);
    return true;
  }
  int position = -1;
  if (by_position) {
    if (item < items_.size()) position = static_cast<int>(item);
  } else {
    for (size_t i = 0; i < items_.size(); ++i) {
      const MenuItem& it = items_[i];
      if (!it.is_popup() && !it.is_separator() && it.id == item) {
        position = static_cast<int>(i);
        break;
      }
    }
  }
  if (position < 0) return false;
  clear_default_except(position);
  items_[static_cast<size_t>(position)].flags |= kDefault;
  return true;
}

// The first marked item decides: if it is grayed or disabled and kDefaultUseDisabled is absent,
// the answer is kNoItem. With kDefaultGoIntoPopups a default inside its sub-menu is preferred, and
// a position returned then counts in that sub-menu; if there is none inside, the pop-up item
// itself is the answer.
uint32_t Menu::default_item(bool by_position, uint32_t options) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& it = items_[i];
    if (!(it.flags & kDefault)) continue;
    if (!(options & kDefaultUseDisabled) && (it.flags & (kGrayed | kDisabled))) return kNoItem;
    if ((options & kDefaultGoIntoPopups) && it.sub_menu) {
      const uint32_t inner = it.sub_menu->default_item(by_position, options);
      if (inner != kNoItem) return inner;
    }
    return by_position ? static_cast<uint32_t>(i) : it.id;
  }
  return kNoItem;
}

uint32_t Menu::state(uint32_t item, uint32_t flags) const {
  // locate is not const because its Location carries a Menu that can be changed; the cast is sound
  // as long as this method only reads through it.
  Location where = const_cast<Menu*>(this)->locate(item, flags);
  if (!where) return kNoItem;
  const MenuItem& it = where.menu->items_[static_cast<size_t>(where.position)];
  if (it.sub_menu) {
    // A pop-up packs its item count into bits 8 to 15 above the low flag byte: 3 items add 0x300.
    // The count wraps at 256, so 260 items read as 4; use count() for the true number.
    return (static_cast<uint32_t>(it.sub_menu->count() & 0xFF) << 8) | (it.flags & 0xFF) | kPopup;
  }
  return it.flags;
}

std::optional<std::string> Menu::text(uint32_t item, uint32_t flags) const {
  Location where = const_cast<Menu*>(this)->locate(item, flags);
  if (!where) return std::nullopt;
  return where.menu->items_[static_cast<size_t>(where.position)].text;
}

bool Menu::set_item_data(uint32_t item, uint32_t flags, uint64_t data) {
  Location where = locate(item, flags);
  if (!where) return false;
  where.menu->items_[static_cast<size_t>(where.position)].item_data = data;
  return true;
}

// Copies the tree by value, with sub-menus as nested children, so the snapshot holds no pointer to
// a Menu and later changes do not reach it.
MenuSnapshot Menu::snapshot() const {
  MenuSnapshot s;
  s.items.reserve(items_.size());
  for (const MenuItem& it : items_) {
    MenuSnapshotItem copy;
    copy.id = it.id;
    copy.flags = it.flags;
    copy.text = it.text;
    copy.item_data = it.item_data;
    if (it.sub_menu) copy.children = it.sub_menu->snapshot().items;
    s.items.push_back(std::move(copy));
  }
  return s;
}

}  // namespace plat::menu
