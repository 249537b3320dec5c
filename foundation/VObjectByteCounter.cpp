/*
 * Adds the encoded width of each value to one running total and stores nothing. The base class's
 * window is left shut here, so the inline writes reach these slots, and strings, bools and buffers
 * are counted through the smaller writes the base class splits them into. The widths must
 * therefore stay equal to those the record format uses, or the total will not match the saved
 * data.
 */
#include "foundation/VObjectByteCounter.h"

#include "foundation/VStreamServices.h"

VObjectByteCounter::VObjectByteCounter(IStreamDocument* document)
    : VObjectStreamer(document, 0), build_number_(VStreamServices::Get().GetAppBuildNumber()) {}

VObjectStreamer& VObjectByteCounter::DoWriteByte(uint8_t) {
  count_ += 1;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteChar(char) {
  count_ += 1;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteULong(uint32_t) {
  count_ += 4;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteLong(int32_t) {
  count_ += 4;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteUShort(uint16_t) {
  count_ += 2;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteFloat(float) {
  count_ += 4;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteShort(int16_t) {
  count_ += 2;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteUInt(uint32_t) {
  count_ += 4;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteInt(int32_t) {
  count_ += 4;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteUInt64(uint64_t) {
  count_ += 8;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteInt64(int64_t) {
  count_ += 8;
  return *this;
}
VObjectStreamer& VObjectByteCounter::DoWriteDouble(double) {
  count_ += 8;
  return *this;
}

// Texts and buffers arrive here after their count has gone through a typed write: "abc" adds 2 for
// its count and 3 here. Null says that no byte stream lies underneath.
std::ostream* VObjectByteCounter::WriteBytes(const void*, size_t count) {
  count_ += count;
  return nullptr;
}

VObjectStreamer& VObjectByteCounter::ReadBuffer(std::vector<uint8_t>&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadView(IStreamView*&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadObject(std::unique_ptr<IStreamPersistent>&) {
  return *this;
}
VObjectStreamer& VObjectByteCounter::ReadUnit(VUnit*&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadValue(VType&) { return *this; }
// The base version would go on with a length left at 0 and so empty the caller's text; this one
// leaves it as it was.
VObjectStreamer& VObjectByteCounter::DoReadString(std::string&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadChars(std::vector<char>&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadByte(uint8_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadChar(char&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadULong(uint32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadLong(int32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadUShort(uint16_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadFloat(float&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadShort(int16_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadUInt(uint32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadInt(int32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadUInt64(uint64_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadInt64(int64_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::DoReadDouble(double&) { return *this; }
// The override is needed because the base version would find its character still 0, neither 'T'
// nor 'F', and raise the format error.
void VObjectByteCounter::DoReadBool(int32_t&) {}
void VObjectByteCounter::ReadBytes(void*, size_t) {}
