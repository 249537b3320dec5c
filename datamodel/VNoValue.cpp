/*
 * Implements a value that stays unset: clones start fresh, and reading consumes nothing from the
 * stream.
 */
#include "datamodel/VNoValue.h"

const std::string& VNoValue::TypeName() {
  static const std::string name = "novalue";
  return name;
}

std::unique_ptr<VType> VNoValue::Clone() const { return std::make_unique<VNoValue>(); }

void VNoValue::ReadValue(VObjectStreamer&) { SetStatus(kStatusUnset); }
