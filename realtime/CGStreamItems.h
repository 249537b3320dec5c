#pragma once
// The items of the CG stream that the client reads and writes; each reads its body from a
// VBufferReader and writes it to a VBufferWriter (the item's header is its section's).
//
// A read stops at the first field that would pass the end of the received packet and answers
// false; what was read so far stays in the object. Counts from the wire are never trusted for
// an allocation: a list grows only by the elements that the rest of the packet can hold.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace QuelmCGStream {

class VBufferReader;
class VBufferWriter;

enum EItemType : uint32_t {
  kStreamInfo = 1,
  kSubjectInfo = 2,
  kFrameInfo = 5,
  kLabeledRecons = 6,
  kGlobalSegments = 9,
  kObjectEnums = 100001,
  kRequestFrame = 100002,
};

class VItem {
 public:
  virtual uint32_t GetType() const = 0;
  virtual bool Read(VBufferReader& reader) = 0;
  virtual void Write(VBufferWriter& writer) const = 0;
  virtual ~VItem() = default;
};

// The stream's frame period in ticks of a 135,000,000 Hz clock.
class VStreamInfo : public VItem {
 public:
  uint32_t GetType() const override { return kStreamInfo; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  int64_t period = 0;
};

struct SSegmentInfo {
  uint32_t parent_id = 0;  // 0: the segment hangs from the subject's skeleton
  uint32_t segment_id = 0;
  std::array<float, 6> bounds{};  // minimum x, y, z then maximum x, y, z, in millimetres
  std::string name;
};
constexpr uint32_t kSegmentInfoMinSize = 4 + 4 + 24 + 4;

struct SMarkerInfo {
  uint32_t marker_id = 0;
  std::string name;
};
constexpr uint32_t kMarkerInfoMinSize = 4 + 4;

struct SMarkerAttachment {
  uint32_t marker_id = 0;
  uint32_t segment_id = 0;  // 0: the skeleton itself
};
constexpr uint32_t kMarkerAttachmentSize = 8;

// One subject's static description.
class VSubjectInfo : public VItem {
 public:
  uint32_t GetType() const override { return kSubjectInfo; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  uint32_t subject_id = 0;
  std::string name;
  std::vector<SSegmentInfo> segments;
  std::vector<SMarkerInfo> markers;
  std::vector<SMarkerAttachment> attachments;
};

class VFrameInfo : public VItem {
 public:
  uint32_t GetType() const override { return kFrameInfo; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  uint32_t frame_number = 0;
};

struct SLabeledRecon {
  uint32_t subject_id = 0;
  uint32_t marker_id = 0;
  std::array<uint8_t, 8> reserved_a{};  // carried, not interpreted
  std::array<double, 3> position{};     // millimetres
  std::array<double, 9> reserved_b{};   // carried, not interpreted
  uint32_t reserved_c = 0;              // carried, not interpreted
};
constexpr uint32_t kLabeledReconSize = 116;

class VLabeledRecons : public VItem {
 public:
  uint32_t GetType() const override { return kLabeledRecons; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  std::vector<SLabeledRecon> recons;
};

struct SGlobalSegment {
  uint32_t segment_id = 0;
  std::array<double, 3> origin{};    // millimetres
  std::array<double, 9> rotation{};  // row-major: row r, column c at 3r + c
};
constexpr uint32_t kGlobalSegmentSize = 100;

// The poses of one subject's segments.
class VGlobalSegments : public VItem {
 public:
  uint32_t GetType() const override { return kGlobalSegments; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  uint32_t subject_id = 0;
  std::vector<SGlobalSegment> segments;
};

// The item types offered by the server, or wanted by the client.
class VObjectEnums : public VItem {
 public:
  VObjectEnums() = default;
  VObjectEnums(std::initializer_list<uint32_t> types) : types(types) {}
  uint32_t GetType() const override { return kObjectEnums; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  std::set<uint32_t> types;
};

class VRequestFrame : public VItem {
 public:
  uint32_t GetType() const override { return kRequestFrame; }
  bool Read(VBufferReader& reader) override;
  void Write(VBufferWriter& writer) const override;

  uint8_t value = 0;
};

// Writes one item: its section header, then its body.
void WriteItem(VBufferWriter& writer, const VItem& item);

}  // namespace QuelmCGStream
