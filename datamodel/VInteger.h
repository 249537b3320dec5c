#pragma once
// A whole number. The unit is only a label: the number is held as it is, never converted by it.

#include <cstdint>

#include "datamodel/VType.h"

class VInteger : public VType {
 public:
  static const std::string& TypeName();

  VInteger() = default;
  explicit VInteger(int32_t value, VUnit* unit = nullptr);
  VInteger(const VInteger&) = default;
  VInteger& operator=(const VInteger&) = default;
  // The other value's AsVInteger.
  explicit VInteger(const VType& other);

  int32_t GetValue() const { return value_; }
  // Stores the number; an unset value becomes set.
  void SetValue(int32_t value);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The leading integer of the source, unconverted; status 3.
  void Parse(VString& source) override;
  // The number itself; an unset integer has none (not-a-number).
  double AsDouble() const override;
  int32_t AsInt() const override { return value_; }
  // "%d" whatever the status, then the unit's symbol when asked for.
  VString AsVString(bool withUnitSymbol) const override;
  // The number, in the default unit, with this value's status.
  VDouble AsVDouble() const override;
  VInteger AsVInteger() const override;
  // The number as the mean of an estimate of unknown variance (the default one when unset).
  VDoubleGaussian AsVDoubleGaussian() const override;
  void Assign(const VType& other) override;
  VType& AssignInteger(const VInteger& integer) override;
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  int32_t value_ = 0;
};
