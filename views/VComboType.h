#pragma once
// The pictures of the colour and pen-style pickers' items: a colour swatch with the colour's
// name, or the pen style's name with a line drawn in that style. An item kind also says when two
// items are the same (their values are equal; the texts are not compared).
//
// User-interface thread only.

#include "views/VComboBox.h"

namespace plat::ctl {
struct DrawItemRequest;
}

class VComboType {
 public:
  virtual ~VComboType() = default;
  virtual void DrawItem(const plat::ctl::DrawItemRequest& request, const SComboItem& item) const;
  // The list keeps the height its resource gives.
  virtual void MeasureItem() const {}
  virtual bool Equals(const SComboItem& a, const SComboItem& b) const { return a.value == b.value; }
};

// A swatch (left + 2, top + 2) to (left + h - 2, bottom - 2) of the item's colour, the text after
// it; the focused item shows its text in white on its own colour.
class VComboTypeColour : public VComboType {
 public:
  void DrawItem(const plat::ctl::DrawItemRequest& request, const SComboItem& item) const override;
};

// The text, then a black line in the item's pen style from 5 pixels after the text to the right
// edge at the middle of the text's height; the focused item shows white text on black.
class VComboTypePenStyle : public VComboType {
 public:
  void DrawItem(const plat::ctl::DrawItemRequest& request, const SComboItem& item) const override;
};

// Draws an item of the picker's list, or its selection field (an item id of -1): the field shows
// the first item equal to the current one, which is added when none is.
void DrawComboItem(VComboBox& box, const VComboType& kind,
                   const plat::ctl::DrawItemRequest& request);
