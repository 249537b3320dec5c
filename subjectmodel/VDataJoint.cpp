#include "subjectmodel/VDataJoint.h"

#include "datamodel/VElementType.h"
#include "foundation/VObjectStreamer.h"

VDataJoint::VDataJoint() {
  SetElementType(element_type::kJoint);
  SetType(kUntyped);
}

VDataJoint::VDataJoint(const VDataJoint& source)
    : VDataTimeSeries(0, 0),
      type_(source.type_),
      bounded_(source.bounded_),
      position_(source.position_),
      orientation_(source.orientation_),
      euler_order_(source.euler_order_),
      lower_bounds_(source.lower_bounds_),
      upper_bounds_(source.upper_bounds_),
      mean_(source.mean_),
      covariance_(source.covariance_),
      t_values_(source.t_values_),
      t_given_(source.t_given_),
      labels_(source.labels_),
      signs_(source.signs_),
      source_path_(source.source_path_),
      axes_(source.axes_) {
  SetElementType(element_type::kJoint);
  SetName(source.GetDisplayName());
}

VDataJoint::~VDataJoint() = default;

VRef<VDataBarElement> VDataJoint::CreateInstance() const {
  return VRef<VDataBarElement>(new VDataJoint(*this));
}

int32_t VDataJoint::GetDegreesOfFreedom() const {
  switch (type_) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 6;
    default: return 1;
  }
}

void VDataJoint::SetType(int32_t type) {
  type_ = type;
  const size_t n = static_cast<size_t>(GetDegreesOfFreedom());
  mean_.assign(n, 0.0);
  covariance_.rows = covariance_.columns = static_cast<uint32_t>(n);
  covariance_.entries.assign(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) covariance_.entries[i * n + i] = 1e10;
  t_values_.assign(n, 0.0);
  t_given_.assign(n, false);
  labels_.assign(n, std::string());
  signs_.assign(n, false);
  euler_order_ = 2;
}

void VDataJoint::Write(VObjectStreamer& stream) {
  using namespace model_records;
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteInt(type_);
  stream.WriteBool(bounded_ ? 1 : 0);
  stream.WriteValue(position_);
  stream.WriteValue(orientation_);
  stream.WriteUInt(euler_order_);
  WriteDoubles(stream, lower_bounds_);
  WriteDoubles(stream, upper_bounds_);
  WriteDoubles(stream, mean_);
  WriteMatrix(stream, covariance_);
  WriteDoubles(stream, t_values_);
  WriteBits(stream, t_given_);
  WriteStrings(stream, labels_);
  WriteBits(stream, signs_);
  WriteReference(stream, source_path_);
  for (const C3Vector& axis : axes_) stream.WriteDouble(axis.x).WriteDouble(axis.y).WriteDouble(axis.z);
}

void VDataJoint::Read(VObjectStreamer& stream) {
  using namespace model_records;
  ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  int32_t type = kUntyped;
  stream.ReadInt(type);
  // The type sizes the per-parameter fields before the stored ones replace them.
  SetType(type);
  stream.ReadBool(bounded_);
  stream.ReadValue(position_);
  stream.ReadValue(orientation_);
  stream.ReadUInt(euler_order_);
  lower_bounds_ = ReadDoubles(stream);
  upper_bounds_ = ReadDoubles(stream);
  mean_ = ReadDoubles(stream);
  covariance_ = ReadMatrix(stream);
  t_values_ = ReadDoubles(stream);
  t_given_ = ReadBits(stream);
  labels_ = ReadStrings(stream);
  signs_ = ReadBits(stream);
  source_path_ = ReadReference(stream);
  for (C3Vector& axis : axes_) stream.ReadDouble(axis.x).ReadDouble(axis.y).ReadDouble(axis.z);
}
