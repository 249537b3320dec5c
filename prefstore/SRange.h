#pragma once
// A range of a variable as the preferences keep it: low and high limits in base units, the unit
// they are shown in, and a status (0 no value, 3 set). It travels in the object stream as the
// value record of a range (version 1, unit reference, status byte, minimum, maximum), the same
// bytes the data model's range value writes, so report records stay interchangeable.

#include <cstdint>

class VObjectStreamer;
class VUnit;

struct SRange {
  static constexpr uint8_t kNoValue = 0;
  static constexpr uint8_t kSet = 3;

  double minimum = 0.0;
  double maximum = 0.0;
  // Never null once made by one of the operations below; the unit manager owns it.
  const VUnit* unit = nullptr;
  uint8_t status = kNoValue;

  // A set range between two limits in base units, the smaller first.
  static SRange Between(double a, double b, const VUnit* unit);
  // A range with no value in the default unit.
  static SRange Empty();

  bool IsSet() const { return status != kNoValue; }

  void Write(VObjectStreamer& stream) const;
  // A version other than 1 fails with "Unknown version number %d found!".
  void Read(VObjectStreamer& stream);
};
