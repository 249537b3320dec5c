#pragma once
// A hint carrying a copied number with its unit and status: the new playback speed, or the time
// of a moved event. Later changes to the source value do not reach the hint.

#include "datamodel/VDouble.h"
#include "datamodel/VHint.h"

class VHintDouble : public VHint {
 public:
  VHintDouble(const VDouble& value, VObservationNode* sender) : VHint(sender) {
    value_.AssignDouble(value);
  }

  const VDouble& GetValue() const { return value_; }

 private:
  VDouble value_;
};
