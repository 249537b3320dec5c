/*
 * Adds an optional normalisation to the spline base class for the muscle functions derived from
 * it. Precompute fetches the divisor through GetNormaliser before the fit, Normalise applies it to
 * a finished value, and InvalidateCache drops divisor and tables together.
 */
#include "derived/VDataFunctionMuscleSpline.h"

#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataMuscle.h"
#include "units/VUnitManager.h"

// Both symbols are kept as pointers, so they must outlive the function, as string literals do.
VDataFunctionMuscleSpline::VDataFunctionMuscleSpline(int32_t normalised, const char* unit,
                                                     const char* normalised_unit)
    : VDataFunctionWithDifferential(3, 2, 1, 20.0), unit_(unit), normalised_unit_(normalised_unit) {
  SetNormalised(normalised);
}

void VDataFunctionMuscleSpline::SetNormalised(int32_t normalised) {
  // Only the value 1 means normalised; any other keeps the plain unit.
  normalised_ = normalised;
  result_unit_ = VUnitManager::Instance().FindUnit(normalised == 1 ? normalised_unit_ : unit_);
}

bool VDataFunctionMuscleSpline::Precompute(VData& data, const VTypePredicate* converter,
                                           bool deviation) {
  // Read only while nothing is computed, so changed muscle parameters take effect after the next
  // InvalidateCache.
  if (!IsComputed() && normalised_ == 1) {
    if (auto* muscle = dynamic_cast<VDataMuscle*>(&data)) normaliser_ = GetNormaliser(*muscle);
  }
  return VDataFunctionWithDifferential::Precompute(data, converter, deviation);
}

bool VDataFunctionMuscleSpline::Normalise(double& value) const {
  if (normalised_ != 1) return true;
  // On false the value is untouched. Otherwise 600 with a normaliser of 1500 becomes 0.4.
  if (normaliser_ == 0.0) return false;
  value /= normaliser_;
  return true;
}

std::string VDataFunctionMuscleSpline::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

void VDataFunctionMuscleSpline::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kOwnRecordVersion);
  VDataFunctionWithDifferential::Save(stream);
  stream.WriteUInt(static_cast<uint32_t>(normalised_));
}

void VDataFunctionMuscleSpline::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, 1, kOwnRecordVersion);
  VDataFunctionWithDifferential::Load(stream);
  uint32_t normalised = 0;
  if (version >= 2) stream.ReadUInt(normalised);
  SetNormalised(static_cast<int32_t>(normalised));
  InvalidateCache();
}

void VDataFunctionMuscleSpline::InvalidateCache() {
  normaliser_ = 1.0;
  FreeCache();
}
