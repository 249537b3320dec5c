#pragma once
// The items of a list box or a combo box's list: text, item data, selection and height, with
// the shared rules for adding (sorted or not), finding by prefix or whole text without regard to
// case, and asking the owner to measure, draw and compare owner-drawn items.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::ctl {

struct ListItem {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;
  int32_t height = 0;
};

// Where the tab characters of an item's text lead, in pixels from the text's left edge: to the
// first of `at` past the text before the tab, and past the last of them to the next multiple of
// `every`.
struct TabStops {
  std::vector<int32_t> at;
  int32_t every = 0;
};

struct ListOwnerDraw {
  uint32_t control_type = 0;  // odt::kListBox or odt::kComboBox
  Handle control = kNullHandle;
  bool owner_draw = false;
  bool variable = false;
  bool has_strings = true;
  bool sorted = false;
};

class ListItems {
 public:
  // Adds at the sorted place (or the end); returns the index.
  int32_t add(const ListOwnerDraw& od, std::string_view text, uintptr_t data);
  // -1 appends; returns the index or -1 when the index is out of range.
  int32_t insert(const ListOwnerDraw& od, int32_t index, std::string_view text, uintptr_t data);
  bool erase(int32_t index);
  // From start + 1 round to start; -1 when none.
  int32_t find(std::string_view text, int32_t start, bool exact) const;
  // The same for a list without strings: the item whose data equals the value.
  int32_t find_data(uintptr_t data, int32_t start) const;
  bool valid(int32_t index) const { return index >= 0 && index < count(); }
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  ListItem& operator[](int32_t index) { return items_[static_cast<size_t>(index)]; }
  const ListItem& operator[](int32_t index) const { return items_[static_cast<size_t>(index)]; }
  void clear() { items_.clear(); }

  // The answers list boxes and combo boxes give alike; -1 for an index out of range. A list
  // without strings answers with, and is searched by, the items' data.
  // Copies an item's text (with its terminator) or, without strings, its data to `out`.
  ui::LResult copy_text(const ListOwnerDraw& od, int32_t index, ui::LParam out) const;
  ui::LResult text_length(const ListOwnerDraw& od, int32_t index) const;
  ui::LResult item_data(int32_t index) const;
  ui::LResult set_item_data(int32_t index, uintptr_t data);
  // `key` is the text (a pointer) or, without strings, the data to look for.
  int32_t find_item(const ListOwnerDraw& od, ui::LParam key, int32_t start, bool exact) const;

  // Asks the owner for the height of an item (-1: the selection field); 0 when it says nothing.
  static int32_t measure(const ListOwnerDraw& od, uint32_t item_id, uintptr_t data,
                         int32_t default_height);
  // Draws one item: by the owner when owner-drawn, else the text on the highlight when selected;
  // with tab stops, each tab character leads the text after it to the next stop.
  void draw(const ListOwnerDraw& od, gfx::DeviceContext& dc, int32_t index, const Rect& r,
            uint32_t state, bool enabled, const TabStops* tabs = nullptr) const;

 private:
  std::vector<ListItem> items_;
};

}  // namespace plat::ctl
