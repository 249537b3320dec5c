/*
 * Carries values between a model parameter and a segment's size or one position coordinate, and
 * stores and reads back the rules that do so. Apply multiplies the parameter by the factor and
 * puts the result into the target; Update divides the target's quantity by the same factor and
 * hands it to TakeBack, which changes the parameter. The position rules share one Apply and one
 * Update, and reach the target through three small overrides per class. A target that is null or
 * of another class fails the cast, and nothing changes.
 */
#include "subjectmodel/VParameterUpdate.h"

#include <cstring>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataSubjectMeasurement.h"

namespace {

// Both Update methods ask this, so the model's estimate does not replace a subject measurement.
// Apply does not ask, so measurements are still pushed into the model.
bool IsMeasurement(const VDataParameter& parameter) {
  return dynamic_cast<const VDataSubjectMeasurement*>(&parameter) != nullptr;
}

// The parameter as a scalar estimate in the unit, or false without a variance object.
bool ParameterGaussian(const VDataParameter& parameter, VUnit* unit, VDoubleGaussian& out) {
  const VDouble* variance = parameter.GetVariance();
  if (!variance) return false;
  out = VDoubleGaussian(parameter.GetValue(), variance->GetValue());
  out.SetUnit(unit);
  return true;
}

// The model's estimate becomes the parameter's (fused with it when asked); population 1.
void TakeBack(VDataParameter& parameter, const VDoubleGaussian& model, bool fuse) {
  VDoubleGaussian estimate;
  // The variance is needed even when the parameter is to be replaced and not fused; without it the
  // value and the population stay as they were.
  if (!ParameterGaussian(parameter, model.GetUnit(), estimate)) return;
  if (fuse) {
    // The model's estimate stands for its current mean, whatever it was pooled from before.
    VDoubleGaussian current(model.GetMean(), model.GetVariance());
    estimate.Combine(current);
  } else {
    estimate.AssignGaussian(model);
  }
  // A copy of a value is in the default unit: the estimate's unit goes with it.
  auto value = std::make_unique<VDoubleGaussian>(estimate);
  value->SetUnit(estimate.GetUnit());
  parameter.SetValueAt(0, std::move(value), nullptr);
  parameter.SetPopulation(1);
}

}  // namespace

void VParameterUpdate::Write(VObjectStreamer& stream) const {
  stream.WriteDouble(factor_);
  stream.WriteString(GetKindName());
  // The size rule has component -1 and writes none, so its record ends with the kind name.
  // ReadFrom must keep to the same order and the same exception.
  if (GetComponent() >= 0) stream.WriteUInt(static_cast<uint32_t>(GetComponent()));
}

std::unique_ptr<VParameterUpdate> VParameterUpdate::ReadFrom(VObjectStreamer& stream) {
  double factor = 1.0;
  std::string kind;
  stream.ReadDouble(factor);
  stream.ReadString(kind);
  if (kind == VSegmentSizeParameterUpdate::kKindName)
    return std::make_unique<VSegmentSizeParameterUpdate>(factor);
  const bool segment = kind == VSegmentPositionParameterUpdate::kKindName;
  const bool joint = kind == VJointPositionParameterUpdate::kKindName;
  const bool marker = kind == VMarkerPositionParameterUpdate::kKindName;
  // An unknown kind is given up before a component is read, which leaves the stream just after the
  // kind name.
  if (!segment && !joint && !marker) return nullptr;
  uint32_t component = 0;
  stream.ReadUInt(component);
  // Only x, y and z are coordinates.
  if (component > 2) return nullptr;
  const auto c = static_cast<int32_t>(component);
  if (segment) return std::make_unique<VSegmentPositionParameterUpdate>(c, factor);
  if (joint) return std::make_unique<VJointPositionParameterUpdate>(c, factor);
  return std::make_unique<VMarkerPositionParameterUpdate>(c, factor);
}

// ---------------------------------------------------------------- size

void VSegmentSizeParameterUpdate::Apply(VDataParameter& parameter, VData* target) {
  auto* segment = dynamic_cast<VDataSegment*>(target);
  // The set check must come before the next statement, which dereferences the variance.
  if (!segment || !parameter.HasSetValueAndVariance()) return;
  VDoubleGaussian size(parameter.GetValue(), parameter.GetVariance()->GetValue());
  size *= GetFactor();
  segment->SetSize(size, false);
}

void VSegmentSizeParameterUpdate::Update(VDataParameter& parameter, VData* target, bool fuse) {
  auto* segment = dynamic_cast<VDataSegment*>(target);
  if (IsMeasurement(parameter) || !segment) return;
  VDoubleGaussian size;
  segment->GetSize(size);
  // Undoes the multiplication in Apply, so the factor must not be zero.
  size /= GetFactor();
  TakeBack(parameter, size, fuse);
}

// ---------------------------------------------------------------- positions

VPositionParameterUpdate::VPositionParameterUpdate(int32_t component, double factor)
    : VParameterUpdate(factor), component_(component) {}

void VPositionParameterUpdate::Apply(VDataParameter& parameter, VData* target) {
  VVectorGaussian position;
  if (!parameter.HasSetValueAndVariance() || !CopyPosition(target, position)) return;
  C3Vector mean = position.GetMean();
  // Only the rule's own coordinate changes: with component 1, factor -1 and a parameter of 12, a
  // mean of (3, 5, 7) becomes (3, -12, 7).
  mean[component_] = parameter.GetValue() * GetFactor();
  position.SetMean(mean);
  C3Matrix covariance = position.GetCovariance();
  // The estimate is fused in twice with the same mean, first with kExactVariance for the
  // coordinate and then with the parameter's own variance. The other covariance entries are the
  // target's own both times, as read before the first fusion.
  covariance[component_][component_] = VDataParameter::kExactVariance;
  position.SetCovariance(covariance);
  // The estimate stands for its new mean.
  position.ResetSamples();
  FusePosition(target, position);
  covariance[component_][component_] = parameter.GetVariance()->GetValue();
  position.SetCovariance(covariance);
  FusePosition(target, position);
}

void VPositionParameterUpdate::Update(VDataParameter& parameter, VData* target, bool fuse) {
  VVectorGaussian position;
  if (IsMeasurement(parameter) || !GetPosition(target, position)) return;
  position /= GetFactor();
  C3Vector axis;
  axis[component_] = 1.0;
  // Projecting on the coordinate's axis leaves one mean and one variance. The scalar estimate is
  // built from these two bare numbers, so the position's unit has to be set on it separately.
  const VGaussianScalar<double> coordinate = position.Project(axis);
  VDoubleGaussian model(coordinate.GetMean(), coordinate.GetVariance());
  model.SetUnit(position.GetUnit());
  TakeBack(parameter, model, fuse);
}

bool VSegmentPositionParameterUpdate::GetPosition(VData* target, VVectorGaussian& out) const {
  auto* segment = dynamic_cast<VDataSegment*>(target);
  if (segment) segment->GetPosition(out);
  return segment != nullptr;
}

// Apply edits this copy and resets its samples; the segment itself changes only through
// FusePosition.
bool VSegmentPositionParameterUpdate::CopyPosition(VData* target, VVectorGaussian& out) const {
  auto* segment = dynamic_cast<VDataSegment*>(target);
  if (segment) out = segment->GetPositionRef();
  return segment != nullptr;
}

void VSegmentPositionParameterUpdate::FusePosition(VData* target,
                                                   const VVectorGaussian& position) const {
  // The cast is unchecked: Apply gets here only after CopyPosition has found the target to be a
  // segment.
  static_cast<VDataSegment*>(target)->SetPosition(position, true);
}

// On false the output is left untouched, and Update stops before using it.
bool VJointPositionParameterUpdate::GetPosition(VData* target, VVectorGaussian& out) const {
  auto* joint = dynamic_cast<VDataJoint*>(target);
  if (joint) joint->GetPosition(out);
  return joint != nullptr;
}

bool VJointPositionParameterUpdate::CopyPosition(VData* target, VVectorGaussian& out) const {
  auto* joint = dynamic_cast<VDataJoint*>(target);
  if (joint) out = joint->GetPositionRef();
  return joint != nullptr;
}

void VJointPositionParameterUpdate::FusePosition(VData* target,
                                                 const VVectorGaussian& position) const {
  // Relies on the joint check in CopyPosition, so a new caller must make that check first.
  static_cast<VDataJoint*>(target)->SetPosition(position, true);
}

bool VMarkerPositionParameterUpdate::GetPosition(VData* target, VVectorGaussian& out) const {
  auto* marker = dynamic_cast<VDataMarker*>(target);
  if (marker) marker->GetPosition(out);
  return marker != nullptr;
}

bool VMarkerPositionParameterUpdate::CopyPosition(VData* target, VVectorGaussian& out) const {
  auto* marker = dynamic_cast<VDataMarker*>(target);
  if (marker) out = marker->GetPositionRef();
  return marker != nullptr;
}

void VMarkerPositionParameterUpdate::FusePosition(VData* target,
                                                  const VVectorGaussian& position) const {
  // As with the other kinds, CopyPosition must have succeeded on this same target before the cast
  // is valid.
  static_cast<VDataMarker*>(target)->SetPosition(position, true);
}
