#pragma once
// A hint with one 32-bit value.

#include <cstdint>

#include "datamodel/VHint.h"

class VHintDoubleArray : public VHint {
 public:
  VHintDoubleArray(uint32_t value, VObservationNode* sender) : VHint(sender), value_(value) {}

  uint32_t GetValue() const { return value_; }

 private:
  uint32_t value_;
};
