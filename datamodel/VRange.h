#pragma once
// A closed interval, minimum to maximum, in base units: time ranges, axis ranges, normal
// ranges. It maps itself onto a percent scale and back.

#include <string>

#include "datamodel/VType.h"

class VRange : public VType {
 public:
  static const std::string& TypeName();

  VRange() = default;
  // Minimum the smaller, maximum the larger of a and b.
  VRange(double a, double b, VUnit* unit = nullptr);
  VRange(const VRange&) = default;
  VRange& operator=(const VRange&) = default;
  // The other value's AsVRange.
  explicit VRange(const VType& other);

  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  // Minimum the smaller, maximum the larger; status 3.
  void Set(double a, double b);

  // Both set, the value of this range's quantity and within the limits (inclusive).
  bool Contains(const VType& value) const;
  bool ContainsRange(const VRange& other) const;
  // An unset range takes the other; disjoint ranges leave an empty unset range (0 to 0).
  void Intersect(const VRange& other);
  // An unset range takes the other; an unset other or one of another quantity changes nothing;
  // a zero-width range counts as empty and takes the other's limits.
  void Unite(const VRange& other);
  bool NormaliseTo(const VRange& range);
  // In percent only: maps the limits back onto the range and takes its unit and status.
  bool DenormaliseFrom(const VRange& range);

  // Limits and unit pointer (statuses are not compared).
  bool operator==(const VRange& other) const;
  bool operator!=(const VRange& other) const { return !(*this == other); }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // Two numbers in the range's unit, minimum first, not reordered. A lone "-" between them is
  // the separator of the range's own text and is skipped.
  void Parse(VString& source) override;
  // "%2.2f - %2.2f" in the range's unit, whatever the status, never with a symbol.
  VString AsVString(bool withUnitSymbol) const override;
  VRange AsVRange() const override;
  void Assign(const VType& other) override;
  VType& AssignRange(const VRange& range) override;
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  double minimum_ = 0.0;
  double maximum_ = 0.0;
};
