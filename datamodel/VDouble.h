#pragma once
// A number in base units: sample values, parameters, times, cursor readings and expression
// results. Its text shows an adaptive number of decimals after the preference "Floating Point
// Precision".

#include <string>

#include "datamodel/VType.h"

class VDouble : public VType {
 public:
  static const std::string& TypeName();

  VDouble() = default;
  // The number in base units.
  explicit VDouble(double value, VUnit* unit = nullptr);
  VDouble(const VDouble&) = default;
  VDouble& operator=(const VDouble&) = default;
  // The other value's AsVDouble.
  explicit VDouble(const VType& other);

  // The stored number, whatever the status.
  double GetValue() const { return value_; }
  // Stores the number (base units); an unset value becomes set.
  void SetValue(double value);

  // x shown with the adaptive number of decimals for the precision d: d - 1 for 0, d - 2 beyond
  // +-100, d - 1 beyond +-10, d + 2 within +-0.01, d + 1 within +-0.1, else d; clamped to 0..9.
  static std::string FormatAdaptive(double x, int precision);

  VDouble operator+(double other) const;
  VDouble operator-(double other) const;
  // A set value in this value's unit whose number is this number divided by the divisor (a
  // number in base units); a zero divisor gives the floating-point result.
  VDouble DividedBy(double divisor) const;
  // Adds (subtracts) the other's number when its unit is of this value's quantity; otherwise
  // nothing changes. The unit stays this value's.
  VDouble& operator+=(const VDouble& other);
  VDouble& operator-=(const VDouble& other);
  // The unit becomes the product (quotient) of the two units.
  VDouble& operator*=(const VDouble& other);
  VDouble& operator/=(const VDouble& other);
  // The stored numbers differ (units and statuses are not compared).
  bool operator!=(const VDouble& other) const { return value_ != other.value_; }

  // Maps a set value of the range's quantity into percent of the range; false, unchanged,
  // otherwise.
  bool NormaliseTo(const VRange& range);
  // Maps a set value in percent back onto the range, in the range's unit; false, unchanged,
  // otherwise.
  bool DenormaliseFrom(const VRange& range);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // One number in the value's unit; status 3.
  void Parse(VString& source) override;
  void CopyValue(const VType& other) override;
  // The number when set, not-a-number when not.
  double AsDouble() const override;
  // "?" when unset; else the adaptive text in the unit, then the symbol when asked for.
  VString AsVString(bool withUnitSymbol) const override;
  VDouble AsVDouble() const override;
  // The number as the mean of an estimate of unknown variance (the default one when unset).
  VDoubleGaussian AsVDoubleGaussian() const override;
  void Assign(const VType& other) override;
  VType& AssignDouble(const VDouble& value) override;
  bool IsDouble() const override { return true; }
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  double value_ = 0.0;
};
