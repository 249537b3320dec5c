#pragma once
// The value that is zero in every kind it converts to (status always 3): a neutral zero, an
// ignored deviation. Arrays and Gaussians keep their defaults. Assign and Parse do nothing.
// The one shared object is VTypeRegistry::Instance().GetZeroValue().

#include <string>

#include "datamodel/VType.h"

class VZeroValue : public VType {
 public:
  static const std::string& TypeName();

  VZeroValue();

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  double AsDouble() const override { return 0.0; }
  int32_t AsInt() const override { return 0; }
  VString AsVString(bool withUnitSymbol) const override;
  VVector AsVVector() const override;
  VMatrix AsVMatrix() const override;
  VDouble AsVDouble() const override;
  VInteger AsVInteger() const override;
  VRange AsVRange() const override;
  VBoundingBox AsVBoundingBox() const override;
  VVectorTriple AsVVectorTriple() const override;
  void Assign(const VType&) override {}
  void WriteValue(VObjectStreamer&) const override {}
  // The record's head may say otherwise; the zero value stays set.
  void ReadValue(VObjectStreamer&) override;
};
