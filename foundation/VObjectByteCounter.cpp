#include "foundation/VObjectByteCounter.h"

#include "foundation/VStreamServices.h"

VObjectByteCounter::VObjectByteCounter(IStreamDocument* document)
    : VObjectStreamer(document, 0), build_number_(VStreamServices::Get().GetAppBuildNumber()) {}

VObjectStreamer& VObjectByteCounter::WriteByte(uint8_t) { count_ += 1; return *this; }
VObjectStreamer& VObjectByteCounter::WriteChar(char) { count_ += 1; return *this; }
VObjectStreamer& VObjectByteCounter::WriteULong(uint32_t) { count_ += 4; return *this; }
VObjectStreamer& VObjectByteCounter::WriteLong(int32_t) { count_ += 4; return *this; }
VObjectStreamer& VObjectByteCounter::WriteUShort(uint16_t) { count_ += 2; return *this; }
VObjectStreamer& VObjectByteCounter::WriteFloat(float) { count_ += 4; return *this; }
VObjectStreamer& VObjectByteCounter::WriteShort(int16_t) { count_ += 2; return *this; }
VObjectStreamer& VObjectByteCounter::WriteUInt(uint32_t) { count_ += 4; return *this; }
VObjectStreamer& VObjectByteCounter::WriteInt(int32_t) { count_ += 4; return *this; }
VObjectStreamer& VObjectByteCounter::WriteUInt64(uint64_t) { count_ += 8; return *this; }
VObjectStreamer& VObjectByteCounter::WriteInt64(int64_t) { count_ += 8; return *this; }
VObjectStreamer& VObjectByteCounter::WriteDouble(double) { count_ += 8; return *this; }

std::ostream* VObjectByteCounter::WriteBytes(const void*, size_t count) {
  count_ += static_cast<uint32_t>(count);
  return nullptr;
}

VObjectStreamer& VObjectByteCounter::ReadBuffer(std::vector<uint8_t>&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadView(IStreamView*&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadObject(std::unique_ptr<IStreamPersistent>&) {
  return *this;
}
VObjectStreamer& VObjectByteCounter::ReadUnit(VUnit*&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadValue(VType&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadString(std::string&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadChars(std::vector<char>&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadByte(uint8_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadChar(char&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadULong(uint32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadLong(int32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadUShort(uint16_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadFloat(float&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadShort(int16_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadUInt(uint32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadInt(int32_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadUInt64(uint64_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadInt64(int64_t&) { return *this; }
VObjectStreamer& VObjectByteCounter::ReadDouble(double&) { return *this; }
void VObjectByteCounter::ReadBool(int32_t&) {}
void VObjectByteCounter::ReadBytes(void*, size_t) {}
