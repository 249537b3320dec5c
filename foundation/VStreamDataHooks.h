#pragma once
// How the object stream writes and reads units and values, which belong to the data model above
// it. The unit manager installs the unit hooks when it is created and removes them when it is
// released; the value types install theirs the same way. Without hooks, unit and value records
// cannot be written or read, and the stream fails with its format error.

class VObjectStreamer;
class VUnit;
class VType;

class IUnitStreaming {
 public:
  virtual ~IUnitStreaming() = default;
  // Writes the unit reference record (null: a record without a unit).
  virtual void WriteUnit(VObjectStreamer& stream, const VUnit* unit) = 0;
  // Reads a unit reference record; custom units are kept by the manager. Null when the record
  // names no unit.
  virtual VUnit* ReadUnit(VObjectStreamer& stream) = 0;
};

class IValueStreaming {
 public:
  virtual ~IValueStreaming() = default;
  virtual void WriteValue(VObjectStreamer& stream, const VType& value) = 0;
  virtual void ReadValue(VObjectStreamer& stream, VType& value) = 0;
};

IUnitStreaming* GetUnitStreaming();
void SetUnitStreaming(IUnitStreaming* hooks);
IValueStreaming* GetValueStreaming();
void SetValueStreaming(IValueStreaming* hooks);
