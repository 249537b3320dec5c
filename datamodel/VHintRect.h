#pragma once
// A hint with a rectangle (a copy).

#include "datamodel/VHint.h"
#include "platform/base/Geometry.h"

class VHintRect : public VHint {
 public:
  VHintRect(const plat::Rect& rect, VObservationNode* sender) : VHint(sender), rect_(rect) {}

  const plat::Rect& GetRect() const { return rect_; }

 private:
  plat::Rect rect_;
};
