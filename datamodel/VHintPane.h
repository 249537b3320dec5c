#pragma once
// A hint with a pane number.

#include <cstdint>

#include "datamodel/VHint.h"

class VHintPane : public VHint {
 public:
  VHintPane(VObservationNode* sender, int32_t pane) : VHint(sender), pane_(pane) {}

  int32_t GetPane() const { return pane_; }

 private:
  int32_t pane_;
};
