#pragma once
// The items of the colour and pen-style pickers: (text, value) pairs in the order of the list,
// and the current item. The colour list holds thirteen fixed colours and a last entry, "current
// color", that carries the colour a dialog was opened with; the pen-style list the five GDI pen
// styles.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

struct SComboItem {
  std::string text;
  uint32_t value = 0;
};

class VComboBox {
 public:
  VComboBox() = default;

  // The colour list, its last entry carrying the colour given.
  static VComboBox ColourList(uint32_t current);
  static VComboBox PenStyleList();

  void AddItem(std::string text, uint32_t value) { items_.push_back({std::move(text), value}); }
  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
  // The item at the index; the last item for an index outside the list, and an empty item (no
  // text, value 0) when the list is empty.
  SComboItem GetItem(int32_t index) const;
  // The first item whose value equals the value (texts are not compared); -1 for none.
  int32_t FindValue(uint32_t value) const;
  // The first item whose text equals the text; -1 for none.
  int32_t FindText(const std::string& text) const;
  const SComboItem& GetCurrent() const { return current_; }
  void SetCurrent(SComboItem item) { current_ = std::move(item); }
  // The item at a valid index takes the item's text and value; in any case the item becomes
  // the current one.
  void SetItem(int32_t index, SComboItem item);
  // Selects the first item equal to the current one, adding the current item when none is.
  int32_t SelectCurrent();

 private:
  std::vector<SComboItem> items_;
  SComboItem current_;
};
