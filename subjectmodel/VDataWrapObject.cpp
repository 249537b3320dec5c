#include "subjectmodel/VDataWrapObject.h"

#include "datamodel/VElementType.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"

VDataWrapObject::VDataWrapObject(bool kinematic) : kinematic_(kinematic) {
  SetElementType(element_type::kWrapObjects);
}

VDataWrapObject::~VDataWrapObject() = default;

VRef<VDataBarElement> VDataWrapObject::CreateInstance() const {
  return MakeRef<VDataWrapObject>(false);
}

void VDataWrapObject::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteInt(kind_);
  stream.WriteValue(local_matrix_);
  stream.WriteValue(constraint_point_);
  model_records::WriteReference(stream, segment_path_);
  stream.WriteUInt(static_cast<uint32_t>(active_ranges_.size()));
  for (const SActiveRange& range : active_ranges_) {
    stream.WriteBool(1);
    stream.WriteString(range.data_path);
    stream.WriteInt(range.component);
    stream.WriteValue(range.range);
  }
  VDataTimeSeries::Write(stream);
}

void VDataWrapObject::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kOwnRecordVersion) stream.FailUnknownVersion(version);
  stream.ReadInt(kind_);
  stream.ReadValue(local_matrix_);
  local_matrix_.SetStatus(VType::kStatusSet);
  stream.ReadValue(constraint_point_);
  segment_path_ = model_records::ReadReference(stream);
  active_ranges_.clear();
  if (version >= 2) {
    uint32_t count = 0;
    stream.ReadUInt(count);
    for (uint32_t i = 0; i < count; ++i) {
      bool has_data = false;
      stream.ReadBool(has_data);
      if (!has_data) continue;
      SActiveRange range;
      stream.ReadString(range.data_path);
      stream.ReadInt(range.component);
      stream.ReadValue(range.range);
      active_ranges_.push_back(std::move(range));
    }
  }
  VDataTimeSeries::Read(stream);
  new_ = false;
}
