/*
 * Converts the stream's items between their fields and their body bytes. The order of the calls in
 * a Read or Write is the wire layout, so the two methods of a kind must change together. Lists
 * mostly go through ReadList and WriteList, which put the count first. Reads are checked against
 * the end of the packet, not of the item; keeping to the item's length is left to the section
 * around it.
 */
#include "realtime/CGStreamItems.h"

#include <algorithm>

#include "realtime/CGStreamBuffers.h"

namespace QuelmCGStream {
namespace {

// Reads a count and sizes the list to the elements the rest of the packet can hold at
// element_size bytes or more each, reading them with read_one. False when the count promises
// more than that, after the elements that fit were read.
template <class T, class ReadOne>
bool ReadList(VBufferReader& reader, std::vector<T>& list, uint32_t element_size,
              ReadOne read_one) {
  // A reused object keeps no elements from an earlier read, and the resize below then makes
  // default ones.
  list.clear();
  uint32_t count;
  if (!reader.ReadUInt32(count)) return false;
  // With 300 bytes left and 116 per element, a count of 1,000,000 gives 2 elements. element_size
  // must not be zero or exceed the smallest encoding of an element, or valid lists would be
  // refused.
  const uint32_t fitting = std::min(count, reader.GetRemaining() / element_size);
  list.resize(fitting);
  for (T& element : list) {
    // The list keeps its size here, so the elements after the failed one hold their defaults.
    if (!read_one(element)) return false;
  }
  return fitting == count;
}

template <class T, class WriteOne>
void WriteList(VBufferWriter& writer, const std::vector<T>& list, WriteOne write_one) {
  writer.WriteUInt32(static_cast<uint32_t>(list.size()));
  for (const T& element : list) write_one(element);
}

}  // namespace

void WriteItem(VBufferWriter& writer, const VItem& item) {
  // The length is patched when section goes out of scope, after the body is written. A VFrameInfo
  // thus becomes 12 bytes: type 5, length 4 and the frame number.
  VSectionWriter section(writer, item.GetType());
  item.Write(writer);
}

bool VStreamInfo::Read(VBufferReader& reader) { return reader.ReadInt64(period); }
void VStreamInfo::Write(VBufferWriter& writer) const { writer.WriteInt64(period); }

bool VFrameInfo::Read(VBufferReader& reader) { return reader.ReadUInt32(frame_number); }
void VFrameInfo::Write(VBufferWriter& writer) const { writer.WriteUInt32(frame_number); }

bool VRequestFrame::Read(VBufferReader& reader) { return reader.ReadUInt8(value); }
void VRequestFrame::Write(VBufferWriter& writer) const { writer.WriteUInt8(value); }

bool VObjectEnums::Read(VBufferReader& reader) {
  types.clear();
  uint32_t count;
  if (!reader.ReadUInt32(count)) return false;
  // The count is not checked beforehand; a false one ends at the first read past the packet.
  // Repeated types merge, so the set can be smaller than the count.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type;
    if (!reader.ReadUInt32(type)) return false;
    types.insert(type);
  }
  return true;
}

void VObjectEnums::Write(VBufferWriter& writer) const {
  writer.WriteUInt32(static_cast<uint32_t>(types.size()));
  for (uint32_t type : types) writer.WriteUInt32(type);  // a set walks in ascending order
}

bool VSubjectInfo::Read(VBufferReader& reader) {
  if (!reader.ReadUInt32(subject_id) || !reader.ReadString(name)) return false;
  // The minimum size of 36 bytes stands for a segment with an empty name. Longer names can still
  // run out of data after the count was accepted, and then the element's own read fails.
  const bool segments_ok = ReadList(reader, segments, kSegmentInfoMinSize, [&](SSegmentInfo& s) {
    return reader.ReadUInt32(s.parent_id) && reader.ReadUInt32(s.segment_id) &&
           reader.ReadFloat32x6(s.bounds) && reader.ReadString(s.name);
  });
  if (!segments_ok) return false;
  const bool markers_ok = ReadList(reader, markers, kMarkerInfoMinSize, [&](SMarkerInfo& m) {
    return reader.ReadUInt32(m.marker_id) && reader.ReadString(m.name);
  });
  // Names vary in length, so the attachments can be found only after the markers were read in
  // full.
  if (!markers_ok) return false;
  return ReadList(reader, attachments, kMarkerAttachmentSize, [&](SMarkerAttachment& a) {
    return reader.ReadUInt32(a.marker_id) && reader.ReadUInt32(a.segment_id);
  });
}

void VSubjectInfo::Write(VBufferWriter& writer) const {
  writer.WriteUInt32(subject_id);
  writer.WriteString(name);
  WriteList(writer, segments, [&](const SSegmentInfo& s) {
    writer.WriteUInt32(s.parent_id);
    writer.WriteUInt32(s.segment_id);
    writer.WriteFloat32x6(s.bounds);
    writer.WriteString(s.name);
  });
  WriteList(writer, markers, [&](const SMarkerInfo& m) {
    writer.WriteUInt32(m.marker_id);
    writer.WriteString(m.name);
  });
  WriteList(writer, attachments, [&](const SMarkerAttachment& a) {
    writer.WriteUInt32(a.marker_id);
    writer.WriteUInt32(a.segment_id);
  });
}

bool VLabeledRecons::Read(VBufferReader& reader) {
  // The fields add up to the fixed element size: 4 + 4 + 8 + 24 + 72 + 4 = 116. A field added here
  // needs the constant changed too.
  return ReadList(reader, recons, kLabeledReconSize, [&](SLabeledRecon& r) {
    return reader.ReadUInt32(r.subject_id) && reader.ReadUInt32(r.marker_id) &&
           reader.ReadBlock8(r.reserved_a) && reader.ReadFloat64x3(r.position) &&
           reader.ReadFloat64x9(r.reserved_b) && reader.ReadUInt32(r.reserved_c);
  });
}

void VLabeledRecons::Write(VBufferWriter& writer) const {
  WriteList(writer, recons, [&](const SLabeledRecon& r) {
    writer.WriteUInt32(r.subject_id);
    writer.WriteUInt32(r.marker_id);
    // The reserved fields go out as they came in, so a record that is read and written again keeps
    // its bytes.
    writer.WriteBlock8(r.reserved_a);
    writer.WriteFloat64x3(r.position);
    writer.WriteFloat64x9(r.reserved_b);
    writer.WriteUInt32(r.reserved_c);
  });
}

bool VGlobalSegments::Read(VBufferReader& reader) {
  if (!reader.ReadUInt32(subject_id)) return false;
  // Here the element is 4 + 24 + 72 = 100 bytes, with no padding between the id and the doubles.
  return ReadList(reader, segments, kGlobalSegmentSize, [&](SGlobalSegment& s) {
    return reader.ReadUInt32(s.segment_id) && reader.ReadFloat64x3(s.origin) &&
           reader.ReadFloat64x9(s.rotation);
  });
}

void VGlobalSegments::Write(VBufferWriter& writer) const {
  // The subject is named once, ahead of the count, and holds for all segments of the item.
  writer.WriteUInt32(subject_id);
  WriteList(writer, segments, [&](const SGlobalSegment& s) {
    writer.WriteUInt32(s.segment_id);
    writer.WriteFloat64x3(s.origin);
    writer.WriteFloat64x9(s.rotation);
  });
}

}  // namespace QuelmCGStream
