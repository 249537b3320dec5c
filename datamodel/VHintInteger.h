/*
 * Pairs one integer, fixed at construction, with the sender that the base keeps.
 */
#pragma once
// A hint with an integer.

#include <cstdint>

#include "datamodel/VHint.h"

class VHintInteger : public VHint {
 public:
  VHintInteger(int32_t value, VObservationNode* sender) : VHint(sender), value_(value) {}

  int32_t GetValue() const { return value_; }

 private:
  int32_t value_;
};
