/*
 * Feeds a muscle's smoothed path length and its rate of change to the muscle's model and answers
 * the force. Evaluate has the base class fit its spline, reads derivatives 0 and 1 at the frame,
 * converts both to the model's units and passes the model's force through Normalise. A step that
 * fails returns early with force_ still unset. The answer points at that member, so the next call
 * overwrites it.
 */
#include "derived/VDataFunctionMuscleForce.h"

#include <cmath>

#include "datamodel/VString.h"
#include "derived/VTypePredicateMuscleLength.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// The value shown in a unit: the base value less the offset, times the scale.
double Shown(double value, const char* symbol) {
  // With an offset of 0 and a scale of 1000, a value of 0.25 becomes 250. A symbol without a unit
  // leaves the value as it is.
  const VUnit* unit = VUnitManager::Instance().FindUnit(symbol);
  return unit ? (value - unit->GetOffset()) * unit->GetScale() : value;
}

}  // namespace

VDataFunctionMuscleForce::VDataFunctionMuscleForce(int32_t normalised)
    : VDataFunctionMuscleSpline(normalised, "N", "F/F(max)"), activation_(1.0) {}

double VDataFunctionMuscleForce::GetNormaliser(const VDataMuscle& muscle) const {
  return muscle.GetParameters().maximum_force;
}

const VType* VDataFunctionMuscleForce::Evaluate(VData& data, int32_t frame, bool deviation) {
  force_ = VDouble();
  const VTypePredicateMuscleLength length;
  Precompute(data, &length, deviation);
  GetDerivative(length_, data, frame, 0, deviation);
  GetDerivative(velocity_, data, frame, 1, deviation);
  // The result of Precompute is not looked at, so this test is what keeps a missing or NaN
  // derivative from reaching the model.
  if (!length_.IsSet() || !velocity_.IsSet() || std::isnan(length_.GetValue()) ||
      std::isnan(velocity_.GetValue()))
    return &force_;
  auto* muscle = dynamic_cast<VDataMuscle*>(&data);
  VDataMuscleModel* model = muscle ? muscle->GetMuscleModel() : nullptr;
  if (!model) return &force_;
  const double length_mm = Shown(length_.GetValue(), "mm");
  const double velocity_mm = Shown(velocity_.GetValue(), "mm/s");
  double force = 0.0;
  if (!model->ComputeForce(muscle->GetParameters(), length_mm, velocity_mm, activation_.GetValue(),
                           force, force_model_flag_))
    return &force_;
  // The model's force is divided only here, after the model has run; a maximum force of 0 gives no
  // value.
  if (!Normalise(force)) return &force_;
  force_ = VDouble(force, GetUnit());
  return &force_;
}

std::string& VDataFunctionMuscleForce::GetTypeCode(std::string& text) const {
  text = "MF";
  return text;
}

std::string VDataFunctionMuscleForce::MakeLabel(const VString* label) const {
  return LabelText(label) + " (" + plat::res::load_string(resources::ids::kQuantityForce) + ")";
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleForce::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionMuscleForce>(IsNormalised());
}
