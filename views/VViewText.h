#pragma once
// The rich-text view of a report: the view a new report frame shows first, and the view class of
// the report document's template. For now an empty view; its text comes with the rich-text
// control.
//
// User-interface thread only.

#include "platform/fw/View.h"

class VViewText : public plat::fw::View {
  FW_DECLARE_CLASS()

 public:
  VViewText() = default;
  ~VViewText() override = default;
};
