/*
 * Builds the pickers' item lists and keeps a current item beside them, which need not be in the
 * list. Lookups go by position, value or text, and SelectCurrent joins the two by finding the
 * current value or appending it.
 */
#include "views/VComboBox.h"

#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"

VComboBox VComboBox::ColourList(uint32_t current) {
  static constexpr uint32_t kColours[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                          0xFF00FF, 0xFFFF00, 0x000080, 0x008000, 0x800000,
                                          0x008080, 0x800080, 0x808000};
  VComboBox list;
  list.AddItem(plat::res::load_string(resources::ids::kColourBlack), kColours[0]);
  // The string ids from kColourRed on must follow the order of the table: i = 1 loads kColourRed,
  // i = 12 loads kColourRed + 11.
  for (uint32_t i = 1; i < std::size(kColours); ++i)
    list.AddItem(plat::res::load_string(resources::ids::kColourRed + i - 1), kColours[i]);
  // This may repeat a fixed colour. FindValue then returns the fixed entry, which comes first.
  list.AddItem(plat::res::load_string(resources::ids::kColourCurrent), current);
  return list;
}

VComboBox VComboBox::PenStyleList() {
  VComboBox list;
  for (uint32_t style = 0; style < 5; ++style)
    list.AddItem(plat::res::load_string(resources::ids::kPenStyleSolid + style), style);
  return list;
}

SComboItem VComboBox::GetItem(int32_t index) const {
  if (items_.empty()) return {};
  if (index < 0 || index >= GetCount()) return items_.back();
  return items_[static_cast<size_t>(index)];
}

int32_t VComboBox::FindValue(uint32_t value) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].value == value) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t VComboBox::FindText(const std::string& text) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].text == text) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t VComboBox::SelectCurrent() {
  const int32_t found = FindValue(current_.value);
  if (found >= 0) return found;
  // Once added, the value is found by the next call, so repeated calls do not lengthen the list
  // again.
  items_.push_back(current_);
  return GetCount() - 1;
}

void VComboBox::SetItem(int32_t index, SComboItem item) {
  // The list gets its copy first, because the move below gives the item's text away.
  if (index >= 0 && index < GetCount()) items_[static_cast<size_t>(index)] = item;
  current_ = std::move(item);
}
