#include "derived/VDataFunctionMuscleVelocity.h"

#include <cmath>

#include "datamodel/VString.h"
#include "derived/VTypePredicateMuscleLength.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataMuscle.h"
#include "units/VUnitManager.h"

VDataFunctionMuscleVelocity::VDataFunctionMuscleVelocity(int32_t normalised)
    : VDataFunctionWithDifferential(3, 2, 1, 20.0) {
  SetNormalised(normalised);
}

void VDataFunctionMuscleVelocity::SetNormalised(int32_t normalised) {
  normalised_ = normalised;
  result_unit_ = VUnitManager::Instance().FindUnit(normalised == 1 ? "V/V(max)" : "m/s");
}

bool VDataFunctionMuscleVelocity::Precompute(VData& data, const VTypePredicate* converter,
                                             bool deviation) {
  if (!IsComputed() && normalised_ == 1) {
    if (auto* muscle = dynamic_cast<VDataMuscle*>(&data)) {
      const VMuscleParameters p = muscle->GetParameters();
      normaliser_ = p.maximum_velocity * p.optimal_fibre_length * 0.001;
    }
  }
  return VDataFunctionWithDifferential::Precompute(data, converter, deviation);
}

const VType* VDataFunctionMuscleVelocity::Evaluate(VData& data, int32_t frame, bool deviation) {
  velocity_ = VDouble();
  const VTypePredicateMuscleLength length;
  Precompute(data, &length, deviation);
  VDouble v;
  GetDerivative(v, data, frame, 1, deviation);
  if (!v.IsSet() || std::isnan(v.GetValue())) return &velocity_;
  double value = v.GetValue();
  if (normalised_ == 1) {
    if (normaliser_ == 0.0) return &velocity_;
    value /= normaliser_;
  }
  velocity_ = VDouble(value, result_unit_);
  return &velocity_;
}

std::string& VDataFunctionMuscleVelocity::GetTypeCode(std::string& text) const {
  text = "MV";
  return text;
}

std::string VDataFunctionMuscleVelocity::MakeLabel(const VString* label) const {
  return LabelText(label) + " (" + plat::res::load_string(resources::ids::kQuantitySpeed) + ")";
}

std::string VDataFunctionMuscleVelocity::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

void VDataFunctionMuscleVelocity::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kOwnRecordVersion);
  VDataFunctionWithDifferential::Save(stream);
  stream.WriteUInt(static_cast<uint32_t>(normalised_));
}

void VDataFunctionMuscleVelocity::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, 1, kOwnRecordVersion);
  VDataFunctionWithDifferential::Load(stream);
  uint32_t normalised = 0;
  if (version >= 2) stream.ReadUInt(normalised);
  SetNormalised(static_cast<int32_t>(normalised));
  InvalidateCache();
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleVelocity::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionMuscleVelocity>(normalised_);
}

void VDataFunctionMuscleVelocity::InvalidateCache() {
  normaliser_ = 1.0;
  FreeCache();
}
