#pragma once
// The typed value as data records hold it: the value's type name, then its value record. The
// reader makes the value through the type registry.

#include <memory>

class VObjectStreamer;
class VType;

namespace data_records {

void WriteTypedValue(VObjectStreamer& stream, const VType& value);
// A new value of the stored type name after it has read its record. An unknown type name
// abandons the read with the message naming it.
std::unique_ptr<VType> ReadTypedValue(VObjectStreamer& stream);
// Reads into an existing value; the stored type name is not used.
void ReadTypedValueInto(VObjectStreamer& stream, VType& value);

}  // namespace data_records
