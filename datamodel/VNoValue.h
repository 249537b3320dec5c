#pragma once
// The value that never holds a value (status always 0): what a getter returns when there is
// none. Every conversion gives the default result of its kind; Assign and Parse do nothing.
// The one shared object is VTypeRegistry::Instance().GetNoValue().

#include <string>

#include "datamodel/VType.h"

class VNoValue : public VType {
 public:
  static const std::string& TypeName();

  VNoValue() = default;

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  void Assign(const VType&) override {}
  void WriteValue(VObjectStreamer&) const override {}
  // The record's head may say otherwise; the no-value stays unset.
  void ReadValue(VObjectStreamer&) override;
};
