#include "subjectmodel/VDataParameter.h"

#include "datamodel/VDouble.h"
#include "datamodel/VUnitManager.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VModelRecords.h"

VDataParameter::VDataParameter(const VDouble& value, const VDouble& variance) {
  if (value.IsSet()) {
    VDataSingleValue::SetValueAt(0, std::make_unique<VDouble>(value), nullptr);
  } else {
    auto zero = std::make_unique<VDouble>(0.0, VUnitManager::Instance().FindUnit("mm"));
    zero->SetStatus(VType::kStatusUnset);
    VDataSingleValue::SetValueAt(0, std::move(zero), nullptr);
  }
  if (variance.IsSet()) {
    std::unique_ptr<VType> mean = GetValueAt(0).Clone();
    VDataSingleValue::SetValueAt(0, std::move(mean), std::make_unique<VDouble>(variance));
  }
}

VDataParameter::~VDataParameter() = default;

VRef<VDataBarElement> VDataParameter::CreateInstance() const {
  return MakeRef<VDataParameter>(VDouble(), VDouble());
}

bool VDataParameter::IsPositionKind(const std::string& kind) {
  return kind == "SegmentPosition" || kind == "JointPosition" || kind == "MarkerPosition";
}

bool VDataParameter::IsKnownKind(const std::string& kind) {
  return kind == "SegmentSize" || IsPositionKind(kind);
}

void VDataParameter::WriteBody(VObjectStreamer& stream) {
  VDataSingleValue::Write(stream);
  stream.WriteUInt(static_cast<uint32_t>(bindings_.size()));
  for (const SBinding& binding : bindings_) {
    // A binding without a rule of a known kind is written as absent.
    if (!IsKnownKind(binding.kind)) {
      stream.WriteBool(0);
      continue;
    }
    stream.WriteBool(1);
    stream.WriteString(binding.target_path);
    stream.WriteDouble(binding.factor);
    stream.WriteString(binding.kind);
    if (IsPositionKind(binding.kind)) stream.WriteUInt(binding.component);
  }
}

void VDataParameter::ReadBody(VObjectStreamer& stream) {
  VDataSingleValue::Read(stream);
  uint32_t count = 0;
  stream.ReadUInt(count);
  bindings_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    bool present = false;
    stream.ReadBool(present);
    if (!present) continue;
    SBinding binding;
    stream.ReadString(binding.target_path);
    stream.ReadDouble(binding.factor);
    stream.ReadString(binding.kind);
    if (IsPositionKind(binding.kind)) stream.ReadUInt(binding.component);
    // A rule of an unknown kind binds nothing.
    if (IsKnownKind(binding.kind)) bindings_.push_back(std::move(binding));
  }
}

void VDataParameter::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  WriteBody(stream);
}

void VDataParameter::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  ReadBody(stream);
}

VDataSubjectMeasurement::VDataSubjectMeasurement(const VDouble& value)
    : VDataParameter(value, VDouble()) {}

VDataSubjectMeasurement::~VDataSubjectMeasurement() = default;

VRef<VDataBarElement> VDataSubjectMeasurement::CreateInstance() const {
  return MakeRef<VDataSubjectMeasurement>(VDouble());
}

void VDataSubjectMeasurement::Write(VObjectStreamer& stream) {
  stream.WriteByte(1);
  VDataParameter::Write(stream);
}

void VDataSubjectMeasurement::Read(VObjectStreamer& stream) {
  if (stream.GetBuildNumber() > kLastBuildWithOldRecord) {
    model_records::ReadVersion(stream, 1);
    VDataParameter::Read(stream);
    return;
  }
  VDataSingleValue::Read(stream);
  model_records::ReadVersion(stream, 1);
}
