#pragma once
// The packet buffers of the CG stream, the motion-capture server's live data on TCP port 801.
//
// Wire format: every field little-endian, back to back without padding. A packet is the magic
// 0x1A2B0001, a uint32 payload length and that many payload bytes; the payload is items back to
// back, each a uint32 type, a uint32 body length and the body. Strings are a uint32 byte count
// and the bytes; lists are a uint32 count and the elements.
//
// Bytes from the network are outside input: a packet longer than kMaxPacketLength is refused
// before anything is allocated for it, and every field read is checked against the end of the
// received packet.
//
// Threads: both buffers belong to the stream client's worker thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VSocketSimple;

namespace QuelmCGStream {

constexpr uint32_t kPacketMagic = 0x1A2B0001u;
// The largest payload accepted: far above any frame of hundreds of subjects and markers.
constexpr uint32_t kMaxPacketLength = 16u * 1024u * 1024u;
constexpr uint32_t kSectionHeaderSize = 8;

// How receiving a packet ended.
enum class EReceiveResult : uint8_t {
  kReceived,
  kConnectionEnded,  // the peer closed or the socket failed
  kTooLarge,         // the length field is beyond kMaxPacketLength
};

class VBufferReader {
 public:
  explicit VBufferReader(VSocketSimple* socket) : socket_(socket) {}

  // Receives one whole packet (header and payload) and puts the cursor at its start. The magic is
  // the caller's to test.
  bool ReceivePacket() { return Receive() == EReceiveResult::kReceived; }
  EReceiveResult Receive();

  // Field reads at the cursor: false, with nothing read, when the field would pass the end of
  // the packet; else the value is stored and the cursor moves past it.
  bool ReadUInt8(uint8_t& value);
  bool ReadUInt32(uint32_t& value);
  bool ReadInt64(int64_t& value);
  bool ReadBlock8(std::array<uint8_t, 8>& value);
  bool ReadFloat64x3(std::array<double, 3>& value);
  bool ReadFloat32x6(std::array<float, 6>& value);
  bool ReadFloat64x9(std::array<double, 9>& value);
  bool ReadString(std::string& value);

  // Bytes received from the socket beyond the packet, waiting for the next one.
  bool HasReceivedAhead() const { return ahead_pos_ < ahead_.size(); }

  uint32_t GetCursor() const { return cursor_; }
  void SetCursor(uint32_t cursor) { cursor_ = cursor; }
  uint32_t GetSize() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t GetRemaining() const { return GetSize() - cursor_; }

  // For tests and for packets that do not come from a socket: takes the bytes as the packet.
  void SetPacket(std::vector<uint8_t> bytes);

 private:
  bool ReceiveExactly(uint8_t* into, uint32_t n);
  bool ReadBytes(void* into, uint32_t n);

  // The most one receive asks for beyond what the packet needs.
  static constexpr uint32_t kReadAhead = 64u * 1024u;

  VSocketSimple* socket_;
  uint32_t cursor_ = 0;
  std::vector<uint8_t> bytes_;
  // What the latest receive brought beyond the packet it was for.
  std::vector<uint8_t> ahead_;
  size_t ahead_pos_ = 0;
};

class VBufferWriter {
 public:
  explicit VBufferWriter(VSocketSimple* socket) : socket_(socket) {}

  void WriteUInt8(uint8_t value);
  void WriteUInt32(uint32_t value);
  void WriteInt64(int64_t value);
  void WriteBlock8(const std::array<uint8_t, 8>& value);
  void WriteFloat64x3(const std::array<double, 3>& value);
  void WriteFloat32x6(const std::array<float, 6>& value);
  void WriteFloat64x9(const std::array<double, 9>& value);
  void WriteString(const std::string& value);
  // Overwrites four bytes already written.
  void PatchUInt32(uint32_t offset, uint32_t value);

  // Sends everything written; the buffer is empty afterwards whether or not the send worked.
  bool Send();

  uint32_t GetCursor() const { return cursor_; }
  const std::vector<uint8_t>& GetBytes() const { return bytes_; }
  void Clear();

 private:
  void WriteBytes(const void* from, uint32_t n);

  // The most one receive asks for beyond what the packet needs.
  static constexpr uint32_t kReadAhead = 64u * 1024u;

  VSocketSimple* socket_;
  uint32_t cursor_ = 0;
  std::vector<uint8_t> bytes_;
  // What the latest receive brought beyond the packet it was for.
  std::vector<uint8_t> ahead_;
  size_t ahead_pos_ = 0;
};

// A length-prefixed section being read: the header (type or magic, and length) at the cursor.
// Leaving the scope puts the cursor at the body's end, so a reader that took less than the body
// skips the rest and one that ran past it is brought back. A header that does not fit in the
// rest of the packet gives an empty, incomplete section (type 0 when not even the type fits).
class VSectionReader {
 public:
  explicit VSectionReader(VBufferReader& reader);
  ~VSectionReader();
  VSectionReader(const VSectionReader&) = delete;
  VSectionReader& operator=(const VSectionReader&) = delete;

  uint32_t GetType() const { return type_; }
  uint32_t GetStart() const { return start_; }
  uint32_t GetEnd() const { return end_; }
  // False when the header did not fit, or the length reaches past the end of the packet.
  bool IsComplete() const { return complete_; }

 private:
  VBufferReader& reader_;
  uint32_t type_ = 0;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  bool complete_ = false;
};

// A length-prefixed section being written: its type and a zero length, patched with the body's
// size when the scope ends.
class VSectionWriter {
 public:
  VSectionWriter(VBufferWriter& writer, uint32_t type);
  ~VSectionWriter();
  VSectionWriter(const VSectionWriter&) = delete;
  VSectionWriter& operator=(const VSectionWriter&) = delete;

 private:
  VBufferWriter& writer_;
  uint32_t length_offset_;
};

// How the walk of a received packet's items ended.
enum class EPacketResult : uint8_t {
  kOk,
  kBadMagic,   // the packet does not start with kPacketMagic
  kMalformed,  // an item's header or body reaches past the packet, or on_item refused one
};

// Walks the items of the received packet in order, calling on_item(type) with the cursor at the
// item's body; on_item answers false to fail the packet. Whatever on_item reads, the next item is
// read from where the previous one's length says it ends, so kinds that on_item does not read
// are skipped through their length.
template <class OnItem>
EPacketResult ForEachItem(VBufferReader& reader, OnItem on_item) {
  VSectionReader packet(reader);
  if (packet.GetType() != kPacketMagic) return EPacketResult::kBadMagic;
  if (!packet.IsComplete()) return EPacketResult::kMalformed;
  while (reader.GetCursor() >= packet.GetStart() && reader.GetCursor() < packet.GetEnd()) {
    VSectionReader item(reader);
    if (!item.IsComplete() || item.GetEnd() > packet.GetEnd()) return EPacketResult::kMalformed;
    if (!on_item(item.GetType())) return EPacketResult::kMalformed;
  }
  return EPacketResult::kOk;
}

}  // namespace QuelmCGStream
