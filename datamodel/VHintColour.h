#pragma once
// A hint with the new colour (0x00BBGGRR) of an event context or a visual (code 32).

#include <cstdint>

#include "datamodel/VHint.h"

class VHintColour : public VHint {
 public:
  VHintColour(uint32_t colour, VObservationNode* sender) : VHint(sender), colour_(colour) {}

  uint32_t GetColour() const { return colour_; }

 private:
  uint32_t colour_;
};
