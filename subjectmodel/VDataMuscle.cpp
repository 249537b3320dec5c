#include "subjectmodel/VDataMuscle.h"

#include "datamodel/VElementType.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VModelRecords.h"

VDataMuscle::VDataMuscle(bool real_time)
    : muscle_model_(*this, [](VData* data) { return dynamic_cast<VDataMuscleModel*>(data); }),
      real_time_(real_time) {
  SetElementType(element_type::kMuscles);
}

VMuscleParameters VDataMuscle::GetParameters() const {
  const SDefinition& d = definition_;
  return {d.maximum_force, d.optimal_fibre_length, d.tendon_slack_length, d.pennation_angle,
          d.maximum_velocity};
}

VDataMuscleModel* VDataMuscle::GetMuscleModel() const {
  return dynamic_cast<VDataMuscleModel*>(muscle_model_.Get());
}

void VDataMuscle::SetMuscleModel(VDataMuscleModel* model) { muscle_model_.Set(model); }

int VDataMuscle::Update(int code, VHint* hint) {
  muscle_model_.HandleUpdate(code, hint);
  return VDataTimeSeries::Update(code, hint);
}

VDataMuscle::~VDataMuscle() = default;

VRef<VDataBarElement> VDataMuscle::CreateInstance() const { return MakeRef<VDataMuscle>(false); }

void VDataMuscle::Write(VObjectStreamer& stream) {
  using model_records::WriteReference;
  const SDefinition& d = definition_;
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteBool(d.blend ? 1 : 0).WriteBool(d.normalise ? 1 : 0);
  stream.WriteUInt(d.low_colour).WriteUInt(d.high_colour);
  stream.WriteDouble(d.colour_minimum).WriteDouble(d.colour_maximum).WriteDouble(d.threshold);
  stream.WriteValue(d.origin_point);
  stream.WriteValue(d.insertion_point);
  stream.WriteUInt(d.diameter);
  stream.WriteDouble(d.maximum_force).WriteDouble(d.maximum_velocity);
  stream.WriteDouble(d.optimal_fibre_length).WriteDouble(d.pennation_angle);
  stream.WriteDouble(d.tendon_slack_length);
  WriteReference(stream, d.origin_segment);
  WriteReference(stream, d.insertion_segment);
  WriteReference(stream, d.emg_channel);
  stream.WriteUInt(static_cast<uint32_t>(d.wrap_objects.size()));
  for (const auto& wrap : d.wrap_objects) WriteReference(stream, wrap);
  WriteReference(stream, d.muscle_model);
}

void VDataMuscle::Read(VObjectStreamer& stream) {
  using model_records::ReadReference;
  SDefinition& d = definition_;
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  stream.ReadBool(d.blend);
  stream.ReadBool(d.normalise);
  stream.ReadUInt(d.low_colour).ReadUInt(d.high_colour);
  stream.ReadDouble(d.colour_minimum).ReadDouble(d.colour_maximum).ReadDouble(d.threshold);
  stream.ReadValue(d.origin_point);
  stream.ReadValue(d.insertion_point);
  stream.ReadUInt(d.diameter);
  stream.ReadDouble(d.maximum_force).ReadDouble(d.maximum_velocity);
  stream.ReadDouble(d.optimal_fibre_length).ReadDouble(d.pennation_angle);
  stream.ReadDouble(d.tendon_slack_length);
  d.origin_segment = ReadReference(stream);
  d.insertion_segment = ReadReference(stream);
  d.emg_channel = ReadReference(stream);
  uint32_t count = 0;
  stream.ReadUInt(count);
  d.wrap_objects.clear();
  for (uint32_t i = 0; i < count; ++i) d.wrap_objects.push_back(ReadReference(stream));
  d.muscle_model = ReadReference(stream);
  new_ = false;
}
