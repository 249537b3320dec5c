#pragma once
// The header at the start of every record of the real-time record buffer, followed by the
// record's payload (one packet of the hardware unit) and its slack (free bytes up to the next
// record). Once the record is committed, the header knows where the packet's typed fields of
// kinds 0, 1 (the analogue samples) and 2 lie.
//
// A payload is a sequence of fields, each a uint32 size (of the whole field, header included), a
// uint32 kind and size minus 8 bytes of data. The field pointers point at a field's header, and
// always at whole fields inside the payload.

#include <cstdint>

class IVRtField {
 public:
  // Each stores the field's address (null when absent) and answers whether there is one.
  virtual bool GetType0Field(const uint8_t*& field) const = 0;
  virtual bool GetType2Field(const uint8_t*& field) const = 0;
  virtual bool GetAnalogueField(const uint8_t*& field) const = 0;

 protected:
  ~IVRtField() = default;
};

class VRtField : public IVRtField {
 public:
  VRtField(uint32_t payload_length, uint32_t slack)
      : payload_length_(payload_length), slack_(slack) {}

  bool GetType0Field(const uint8_t*& field) const override { return Give(type0_, field); }
  bool GetType2Field(const uint8_t*& field) const override { return Give(type2_, field); }
  bool GetAnalogueField(const uint8_t*& field) const override { return Give(type1_, field); }

  // Scans the payload for the fields of kinds 0, 1 and 2 (a later one of a kind replaces an
  // earlier one). The scan ends at a field whose size is below its own 8-byte header or beyond
  // the rest of the payload. Always true.
  bool Parse();
  bool IsParsed() const { return parsed_; }

  uint8_t* GetPayload() { return reinterpret_cast<uint8_t*>(this) + sizeof(VRtField); }
  const uint8_t* GetPayload() const {
    return reinterpret_cast<const uint8_t*>(this) + sizeof(VRtField);
  }
  uint32_t GetPayloadLength() const { return payload_length_; }
  uint32_t GetSlack() const { return slack_; }
  // Header, payload and slack.
  uint64_t GetTotalSize() const { return uint64_t{sizeof(VRtField)} + payload_length_ + slack_; }

 private:
  friend class VRtFieldMemoryManager;

  static bool Give(const uint8_t* mine, const uint8_t*& field) {
    field = mine;
    return mine != nullptr;
  }

  uint32_t payload_length_;
  uint32_t slack_;
  bool parsed_ = false;
  const uint8_t* type0_ = nullptr;
  const uint8_t* type2_ = nullptr;
  const uint8_t* type1_ = nullptr;
};
