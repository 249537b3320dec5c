#include "subjectmodel/VDataSubjectMeasurement.h"

#include "datamodel/VDouble.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"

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
