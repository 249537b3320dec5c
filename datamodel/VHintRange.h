#pragma once
// A hint carrying a copied range with its unit and status: the range a view selected.

#include "datamodel/VHint.h"
#include "datamodel/VRange.h"

class VHintRange : public VHint {
 public:
  VHintRange(const VRange& range, VObservationNode* sender) : VHint(sender) {
    range_.AssignRange(range);
  }

  const VRange& GetRange() const { return range_; }

 private:
  VRange range_;
};
