#pragma once
// The consumers of the hardware unit's packets: a field processor takes one committed record of
// the record buffer, an analogue processor the record's analogue field (kind 1). Each answers
// false to end the connection.
//
// Threads: called on the connection's receiver thread.

#include <cstdint>

class VRtField;

class VRtFieldProcessor {
 public:
  virtual bool ProcessRecord(const VRtField& record) = 0;

 protected:
  ~VRtFieldProcessor() = default;
};

class VAnalogueProcessor {
 public:
  // The field starts at its 8-byte header (size, kind) and lies whole inside its record.
  virtual bool ProcessAnalogue(const uint8_t* field) = 0;

 protected:
  ~VAnalogueProcessor() = default;
};
