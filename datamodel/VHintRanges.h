/*
 * Hands a receiver two ranges in the order the sender gave them; both are filled at construction
 * and can only be read afterwards.
 */
#pragma once
// A hint carrying two copied ranges.

#include "datamodel/VHint.h"
#include "datamodel/VRange.h"

class VHintRanges : public VHint {
 public:
  VHintRanges(const VRange& first, const VRange& second, VObservationNode* sender) : VHint(sender) {
    first_.AssignRange(first);
    second_.AssignRange(second);
  }

  const VRange& GetFirstRange() const { return first_; }
  const VRange& GetSecondRange() const { return second_; }

 private:
  VRange first_;
  VRange second_;
};
