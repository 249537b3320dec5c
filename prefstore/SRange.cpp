/*
 * Builds ranges and carries them through the object stream, filling in the unit manager's default
 * unit wherever no unit is given.
 */
#include "prefstore/SRange.h"

#include <algorithm>

#include "foundation/VObjectStreamer.h"
#include "units/VUnitManager.h"

namespace {
constexpr uint8_t kRangeRecordVersion = 1;
}

// The limits may come in either order: 30 and -10 give a range from -10 to 30.
SRange SRange::Between(double a, double b, const VUnit* unit) {
  SRange r;
  r.minimum = std::min(a, b);
  r.maximum = std::max(a, b);
  r.unit = unit ? unit : VUnitManager::GetDefaultUnit();
  r.status = kSet;
  return r;
}

SRange SRange::Empty() {
  SRange r;
  r.unit = VUnitManager::GetDefaultUnit();
  return r;
}

void SRange::Write(VObjectStreamer& stream) const {
  stream.WriteByte(kRangeRecordVersion);
  stream.WriteUnit(unit);
  stream.WriteByte(status);
  stream.WriteDouble(minimum);
  stream.WriteDouble(maximum);
}

// Takes the fields in exactly the order Write puts them, so the two must change together, along
// with the version number.
void SRange::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRangeRecordVersion) stream.FailUnknownVersion(version);
  VUnit* read_unit = nullptr;
  stream.ReadUnit(read_unit);
  unit = read_unit ? read_unit : VUnitManager::GetDefaultUnit();
  stream.ReadByte(status);
  stream.ReadDouble(minimum);
  stream.ReadDouble(maximum);
}
