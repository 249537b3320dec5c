#include "subjectmodel/VDataMarker.h"

#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"

VDataMarker::VDataMarker() { SetElementType(element_type::kModelMarker); }

VDataMarker::~VDataMarker() { SetRealTimeSource(nullptr); }

void VDataMarker::SetRealTimeSource(VData* source) {
  if (source == real_time_source_) return;
  if (real_time_source_) StopObserving(real_time_source_);
  real_time_source_ = source;
  if (real_time_source_) Observe(real_time_source_);
}

int VDataMarker::Update(int code, VHint* hint) {
  if (code == kCodeDestroyed && hint && real_time_source_ &&
      hint->GetSender() == real_time_source_) {
    StopObserving(real_time_source_);
    real_time_source_ = nullptr;
  }
  return VDataTimeSeries::Update(code, hint);
}

VRef<VDataBarElement> VDataMarker::CreateInstance() const { return MakeRef<VDataMarker>(); }

void VDataMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteValue(position_);
  stream.WriteDouble(radius_);
  stream.WriteValue(colour_);
  model_records::WriteReference(stream, source_path_);
}

void VDataMarker::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  stream.ReadValue(position_);
  stream.ReadDouble(radius_);
  stream.ReadValue(colour_);
  source_path_ = model_records::ReadReference(stream);
}
