/*
 * Answers the first derivative of the spline fitted to the muscle's path length, so a lengthening
 * muscle has a positive velocity. Evaluate fits through Precompute, reads the derivative and
 * normalises it, returning the unset velocity_ if a step yields nothing.
 */
#include "derived/VDataFunctionMuscleVelocity.h"

#include <cmath>

#include "datamodel/VString.h"
#include "derived/VTypePredicateMuscleLength.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataMuscle.h"

VDataFunctionMuscleVelocity::VDataFunctionMuscleVelocity(int32_t normalised)
    : VDataFunctionMuscleSpline(normalised, "m/s", "V/V(max)") {}

double VDataFunctionMuscleVelocity::GetNormaliser(const VDataMuscle& muscle) const {
  const VMuscleParameters p = muscle.GetParameters();
  // The maximum velocity counts in fibre lengths, so it is multiplied by one: 10 * 80 * 0.001 =
  // 0.8, and a velocity of 0.2 becomes 0.25.
  return p.maximum_velocity * p.optimal_fibre_length * 0.001;
}

const VType* VDataFunctionMuscleVelocity::Evaluate(VData& data, int32_t frame, bool deviation) {
  velocity_ = VDouble();
  const VTypePredicateMuscleLength length;
  Precompute(data, &length, deviation);
  VDouble v;
  GetDerivative(v, data, frame, 1, deviation);
  if (!v.IsSet() || std::isnan(v.GetValue())) return &velocity_;
  double value = v.GetValue();
  if (!Normalise(value)) return &velocity_;
  velocity_ = VDouble(value, GetUnit());
  return &velocity_;
}

std::string& VDataFunctionMuscleVelocity::GetTypeCode(std::string& text) const {
  text = "MV";
  return text;
}

std::string VDataFunctionMuscleVelocity::MakeLabel(const VString* label) const {
  return LabelText(label) + " (" + plat::res::load_string(resources::ids::kQuantitySpeed) + ")";
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleVelocity::CloneFor(VTreeNode*) const {
  // Only the flag is handed over; the clone makes its own fit.
  return std::make_unique<VDataFunctionMuscleVelocity>(IsNormalised());
}
