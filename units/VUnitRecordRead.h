#pragma once
// The unit manager's reads of a unit reference record that its callers take in place: nearly
// every record of a file is the one the manager expects there (the records come in the same
// order object after object), and each value of a file reads one. Included by the classes whose
// records hold such values, and by the manager itself.

#include <cstdint>
#include <cstring>

#include "foundation/VObjectStreamer.h"
#include "units/VUnitManager.h"

inline VUnitManager::RecentRecord* VUnitManager::TakeExpectedRecord(VObjectStreamer& stream) {
  RecentRecord* expected = expected_next_;
  if (!expected) return nullptr;
  const char* bytes = stream.PeekBuffered(kMostRecordBytes);
  if (!bytes) return nullptr;
  uint64_t head;
  std::memcpy(&head, bytes, sizeof head);
  if (!expected->Matches(bytes, head)) return nullptr;
  stream.ConsumeBuffered(expected->size);
  before_previous_record_ = previous_record_;
  last_record_ = previous_record_ = expected;
  ExpectNext();
  return expected;
}

inline VUnit* VUnitManager::ReadKeptUnit(VObjectStreamer& stream) {
  RecentRecord* expected = TakeExpectedRecord(stream);
  // The unit answered for the record before: a standard, generic or kept custom unit.
  if (expected && expected->has_unit && expected->unit) [[likely]]
    return expected->unit;
  return ReadKeptUnitAfter(stream, expected);
}
