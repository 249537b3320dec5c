#pragma once
// A stream that writes nothing and counts the bytes a save would write, head included. The
// count becomes the byte total of the file head and tells the free-space test how much room
// the files need. Its build number is the program's, so classes that write differently for
// older builds count what the file writer will write. Reads do nothing.
//
// Counting goes first in a save, so a text too long to be stored fails the save here, before
// any file is touched.

#include <cstdint>

#include "foundation/VObjectStreamer.h"

class VObjectByteCounter : public VObjectStreamer {
 public:
  explicit VObjectByteCounter(IStreamDocument* document);

  // Bytes counted so far, 6 at construction (the file head), as the head's u32 total holds it:
  // a count beyond that is given as the largest total.
  uint32_t GetCount() const {
    return count_ > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count_);
  }
  void SetCount(uint32_t count) { count_ = count; }
  // The whole count, for the free-space test: a save beyond 4 GiB must not look small.
  uint64_t GetByteCount() const { return count_; }

  uint16_t GetBuildNumber() const override { return build_number_; }
  bool IsByteCounter() const override { return true; }

  VObjectStreamer& DoWriteByte(uint8_t value) override;
  VObjectStreamer& DoWriteChar(char value) override;
  VObjectStreamer& DoWriteULong(uint32_t value) override;
  VObjectStreamer& DoWriteLong(int32_t value) override;
  VObjectStreamer& DoWriteUShort(uint16_t value) override;
  VObjectStreamer& DoWriteFloat(float value) override;
  VObjectStreamer& DoWriteShort(int16_t value) override;
  VObjectStreamer& DoWriteUInt(uint32_t value) override;
  VObjectStreamer& DoWriteInt(int32_t value) override;
  VObjectStreamer& DoWriteUInt64(uint64_t value) override;
  VObjectStreamer& DoWriteInt64(int64_t value) override;
  VObjectStreamer& DoWriteDouble(double value) override;
  std::ostream* WriteBytes(const void* data, size_t count) override;

  VObjectStreamer& ReadBuffer(std::vector<uint8_t>& buffer) override;
  VObjectStreamer& ReadView(IStreamView*& view) override;
  VObjectStreamer& ReadObject(std::unique_ptr<IStreamPersistent>& object) override;
  VObjectStreamer& ReadUnit(VUnit*& unit) override;
  VObjectStreamer& ReadValue(VType& value) override;
  VObjectStreamer& DoReadString(std::string& text) override;
  VObjectStreamer& ReadChars(std::vector<char>& buffer) override;
  VObjectStreamer& DoReadByte(uint8_t& value) override;
  VObjectStreamer& DoReadChar(char& value) override;
  VObjectStreamer& DoReadULong(uint32_t& value) override;
  VObjectStreamer& DoReadLong(int32_t& value) override;
  VObjectStreamer& DoReadUShort(uint16_t& value) override;
  VObjectStreamer& DoReadFloat(float& value) override;
  VObjectStreamer& DoReadShort(int16_t& value) override;
  VObjectStreamer& DoReadUInt(uint32_t& value) override;
  VObjectStreamer& DoReadInt(int32_t& value) override;
  VObjectStreamer& DoReadUInt64(uint64_t& value) override;
  VObjectStreamer& DoReadInt64(int64_t& value) override;
  VObjectStreamer& DoReadDouble(double& value) override;
  void DoReadBool(int32_t& flag) override;
  void ReadBytes(void* data, size_t count) override;

 private:
  uint16_t build_number_;
  uint64_t count_ = 6;
};
