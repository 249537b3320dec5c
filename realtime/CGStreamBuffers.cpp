/*
 * Moves packets between a socket and memory, and packs or unpacks their fields at a cursor.
 * Receive fetches the header, takes the payload's length from it and fetches the payload behind
 * it; surplus bytes wait in ahead_ for the next call, and field reads touch only bytes_. Writes
 * append to bytes_ until Send empties it. The section classes do their closing work in their
 * destructors, so an inner section must end before its outer one, and a written section before
 * Send.
 */
#include "realtime/CGStreamBuffers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "realtime/VSocketSimple.h"

namespace QuelmCGStream {
namespace {

// The wire is little-endian, as is every machine this system runs on; the copies below keep the
// byte order as it is.
static_assert(std::endian::native == std::endian::little, "the CG stream is little-endian");

}  // namespace

// --- reading ---

EReceiveResult VBufferReader::Receive() {
  cursor_ = 0;
  // The header stays in front of the payload because VSectionReader later reads the whole packet
  // as a section, magic and length included.
  bytes_.resize(kSectionHeaderSize);
  if (!ReceiveExactly(bytes_.data(), kSectionHeaderSize)) return EReceiveResult::kConnectionEnded;
  uint32_t length;
  std::memcpy(&length, bytes_.data() + 4, sizeof length);
  // Tested before the buffer grows. The payload is still unread on the connection then, so another
  // Receive would take its bytes for a header.
  if (length > kMaxPacketLength) return EReceiveResult::kTooLarge;
  bytes_.resize(kSectionHeaderSize + length);
  if (!ReceiveExactly(bytes_.data() + kSectionHeaderSize, length)) {
    return EReceiveResult::kConnectionEnded;
  }
  return EReceiveResult::kReceived;
}

// Uses up ahead_ before asking the socket, which keeps the bytes in order. If a packet of 108
// bytes and 50 of the next arrive together, the header call stores all 158 and takes 8, the
// payload call takes 100 without a receive, and 50 remain. With n zero it succeeds at once, as for
// an empty payload.
bool VBufferReader::ReceiveExactly(uint8_t* into, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    if (ahead_pos_ < ahead_.size()) {
      const size_t take = std::min<size_t>(n - done, ahead_.size() - ahead_pos_);
      std::memcpy(into + done, ahead_.data() + ahead_pos_, take);
      ahead_pos_ += take;
      done += static_cast<uint32_t>(take);
      continue;
    }
    // A large rest goes straight where it belongs; small ones come with what follows them, so
    // that a burst of small packets takes few calls.
    const uint32_t rest = n - done;
    if (rest >= kReadAhead) {
      const int received = socket_->Receive(into + done, rest, 0);
      if (received <= 0) return false;
      done += static_cast<uint32_t>(received);
      continue;
    }
    ahead_.resize(kReadAhead);
    const int received = socket_->Receive(ahead_.data(), kReadAhead, 0);
    if (received <= 0) {
      // The buffer was enlarged for the receive, so without this its filler bytes would count as
      // received data.
      ahead_.clear();
      ahead_pos_ = 0;
      return false;
    }
    // Cut to what arrived, since the size of ahead_ marks where valid data ends.
    ahead_.resize(static_cast<size_t>(received));
    ahead_pos_ = 0;
  }
  return true;
}

void VBufferReader::SetPacket(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  cursor_ = 0;
}

bool VBufferReader::ReadBytes(void* into, uint32_t n) {
  // Subtracting avoids the overflow that cursor_ + n could have, and the first test keeps the
  // subtraction from wrapping, as SetCursor accepts any value.
  if (cursor_ > bytes_.size() || n > bytes_.size() - cursor_) return false;
  std::memcpy(into, bytes_.data() + cursor_, n);
  cursor_ += n;
  return true;
}

bool VBufferReader::ReadUInt8(uint8_t& value) { return ReadBytes(&value, sizeof value); }
bool VBufferReader::ReadUInt32(uint32_t& value) { return ReadBytes(&value, sizeof value); }
bool VBufferReader::ReadInt64(int64_t& value) { return ReadBytes(&value, sizeof value); }
bool VBufferReader::ReadBlock8(std::array<uint8_t, 8>& value) { return ReadBytes(value.data(), 8); }
bool VBufferReader::ReadFloat64x3(std::array<double, 3>& value) {
  return ReadBytes(value.data(), 24);
}
bool VBufferReader::ReadFloat32x6(std::array<float, 6>& value) {
  return ReadBytes(value.data(), 24);
}
bool VBufferReader::ReadFloat64x9(std::array<double, 9>& value) {
  return ReadBytes(value.data(), 72);
}

bool VBufferReader::ReadString(std::string& value) {
  const uint32_t start = cursor_;
  uint32_t count;
  if (!ReadUInt32(count)) return false;
  if (count > GetRemaining()) {
    // Goes back over the count as well, so that a failed string read consumes nothing.
    cursor_ = start;
    return false;
  }
  value.assign(reinterpret_cast<const char*>(bytes_.data() + cursor_), count);
  cursor_ += count;
  return true;
}

// --- writing ---

void VBufferWriter::WriteBytes(const void* from, uint32_t n) {
  // No method moves the cursor back except Clear, so it stands at the end of bytes_ and each write
  // appends.
  if (cursor_ + n > bytes_.size()) bytes_.resize(cursor_ + n, 0);
  std::memcpy(bytes_.data() + cursor_, from, n);
  cursor_ += n;
}

void VBufferWriter::WriteUInt8(uint8_t value) { WriteBytes(&value, sizeof value); }
void VBufferWriter::WriteUInt32(uint32_t value) { WriteBytes(&value, sizeof value); }
void VBufferWriter::WriteInt64(int64_t value) { WriteBytes(&value, sizeof value); }
void VBufferWriter::WriteBlock8(const std::array<uint8_t, 8>& value) {
  WriteBytes(value.data(), 8);
}
void VBufferWriter::WriteFloat64x3(const std::array<double, 3>& value) {
  WriteBytes(value.data(), 24);
}
void VBufferWriter::WriteFloat32x6(const std::array<float, 6>& value) {
  WriteBytes(value.data(), 24);
}
void VBufferWriter::WriteFloat64x9(const std::array<double, 9>& value) {
  WriteBytes(value.data(), 72);
}

void VBufferWriter::WriteString(const std::string& value) {
  WriteUInt32(static_cast<uint32_t>(value.size()));
  WriteBytes(value.data(), static_cast<uint32_t>(value.size()));
}

void VBufferWriter::PatchUInt32(uint32_t offset, uint32_t value) {
  if (offset + sizeof value > bytes_.size()) return;
  std::memcpy(bytes_.data() + offset, &value, sizeof value);
}

bool VBufferWriter::Send() {
  bool ok = true;
  uint32_t done = 0;
  while (done < cursor_) {
    // A send may take only part: if 60 of 100 bytes go, the next call starts at offset 60.
    const int sent = socket_->Send(bytes_.data() + done, cursor_ - done, 0);
    if (sent <= 0) {
      ok = false;
      break;
    }
    done += static_cast<uint32_t>(sent);
  }
  // After a failure the peer may already hold part of a packet; the rest is dropped and can't be
  // resumed.
  Clear();
  return ok;
}

void VBufferWriter::Clear() {
  bytes_.clear();
  cursor_ = 0;
}

// --- sections ---

VSectionReader::VSectionReader(VBufferReader& reader) : reader_(reader) {
  const uint32_t at = reader.GetCursor();
  if (!reader.ReadUInt32(type_)) {
    type_ = 0;
    start_ = end_ = at;
    return;
  }
  uint32_t length;
  if (!reader.ReadUInt32(length)) {
    // The type was read and stays available, though the section counts as incomplete.
    start_ = end_ = reader.GetCursor();
    return;
  }
  start_ = reader.GetCursor();
  // A length past the end of the packet is cut there; the section is then incomplete.
  const uint64_t end = uint64_t{start_} + length;
  // The sum is 64 bits wide because a start of 16 and a length of 0xFFFFFFFF would wrap to 15 in
  // 32 bits and look complete.
  complete_ = end <= reader.GetSize();
  end_ = complete_ ? static_cast<uint32_t>(end) : reader.GetSize();
}

VSectionReader::~VSectionReader() {
  // A complete section with an empty body still sets the cursor; one whose header did not fit
  // leaves it alone.
  if (end_ > start_ || complete_) reader_.SetCursor(end_);
}

VSectionWriter::VSectionWriter(VBufferWriter& writer, uint32_t type) : writer_(writer) {
  writer.WriteUInt32(type);
  length_offset_ = writer.GetCursor();
  writer.WriteUInt32(0);
}

VSectionWriter::~VSectionWriter() {
  // The length counts the body only. With the type at 8 and the length at 12, the body starts at
  // 16, and a cursor at 24 gives 8. Headers of nested sections are part of the outer body.
  writer_.PatchUInt32(length_offset_, writer_.GetCursor() - (length_offset_ + 4));
}

}  // namespace QuelmCGStream
