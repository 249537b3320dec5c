/*
 * Computes the moment of a plate's force about a marker from three inputs: the marker position at
 * the frame, the plate's sample matched to that frame, and the centre of pressure the plate
 * derives from that sample. Evaluation stops with a unit but no value as soon as one of them is
 * missing. The plate is held through an observing reference, which construction, loading and
 * cloning fill and Update keeps current.
 */
#include "derived/VDataFunctionMarkerMoment.h"

#include <cmath>

#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VString.h"
#include "datamodel/VVectorTriple.h"
#include "derived/FunctionUnits.h"
#include "derived/VDataFunctionDifference.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnitManager.h"

namespace {

using c3math::Cross;

using function_units::NewtonMetres;

}  // namespace

VDataFunctionMarkerMoment::VDataFunctionMarkerMoment(VData* force_plate, int32_t component)
    : moment_(0.0, 0.0, 0.0, NewtonMetres()),
      force_plate_(*this, &VDataFunctionReference::IsOfClass<VDataTimeForcePlate>),
      component_(component) {
  force_plate_.Bind(force_plate);
}

VDataFunctionMarkerMoment::~VDataFunctionMarkerMoment() { force_plate_.Unbind(); }

VDataTimeForcePlate* VDataFunctionMarkerMoment::GetForcePlate() const {
  return force_plate_.GetAs<VDataTimeForcePlate>();
}

const VType* VDataFunctionMarkerMoment::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  // Set before the early returns, so even a result without a value carries its unit.
  result_.SetUnit(NewtonMetres());
  VDataTimeForcePlate* plate = GetForcePlate();
  if (!plate) return &result_;

  // The plate's samples are addressed by their own index, so the marker's frame is translated
  // first and used directly only for the marker.
  const int32_t sample = VDataFunctionDifference::MatchingFrame(data, *plate, frame);
  const VVectorTriple triple = plate->GetValueAt(sample).AsVVectorTriple();
  const VVector marker(data.GetValueAt(frame));
  if (!triple.IsSet() || !marker.IsSet()) return &result_;
  const C3Vector force = triple.GetAt(0).GetVector();
  const VVector& centre_of_pressure = plate->ComputeCentreOfPressure(triple);
  if (!centre_of_pressure.IsSet()) return &result_;
  const C3Vector point = centre_of_pressure.GetVector();

  C3Vector moment(0.0, 0.0, 0.0);
  const C3Vector r(point.x - marker.x, point.y - marker.y, point.z - marker.z);
  const double force_length = force.Length();
  // Both lengths must be positive: a zero force has no direction to divide by, and a zero arm
  // leaves the moment at the zero it started with.
  if (r.Length() > 0.0 && force_length > 0.0) {
    const C3Vector unit(force.x / force_length, force.y / force_length, force.z / force_length);
    const double along = r.x * unit.x + r.y * unit.y + r.z * unit.z;
    const C3Vector across(r.x - along * unit.x, r.y - along * unit.y, r.z - along * unit.z);
    // Only the part of r at right angles to the force turns anything, and F x (-across) equals
    // across x F. With r = (0.5, 0, 0.25) and F = (0, 0, 100), along is 0.25, across is (0.5, 0,
    // 0) and the moment is (0, -50, 0), the same as r x F.
    moment = Cross(force, C3Vector(-across.x, -across.y, -across.z));
  }
  moment_ = VVector(moment, NewtonMetres());
  // Keeps the index within the three coordinates whatever number the record held: 0 is x, 1 is y,
  // everything else z.
  const int axis = component_ == 0 ? 0 : component_ == 1 ? 1 : 2;
  result_ = VDouble(moment[axis], NewtonMetres());
  return &result_;
}

std::string& VDataFunctionMarkerMoment::GetTypeCode(std::string& text) const {
  text = "RM";
  return text;
}

std::string VDataFunctionMarkerMoment::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionMarkerMoment::MakeLabel(const VString* label) const {
  static const char* const kAxes[] = {"x", "y", "z"};
  std::string text = LabelText(label) + " Moment(";
  if (component_ >= 0 && component_ <= 2) text += kAxes[component_];
  return text + ")";
}

// The base byte goes last here, after the reference, not straight after the version as in the "DC"
// record. Load depends on this exact order.
void VDataFunctionMarkerMoment::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteInt(component_);
  force_plate_.Write(stream);
  VDataFunction::Save(stream);
}

void VDataFunctionMarkerMoment::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  stream.ReadInt(component_);
  force_plate_.Read(stream);
  VDataFunction::Load(stream);
}

std::unique_ptr<VDataFunction> VDataFunctionMarkerMoment::CloneFor(VTreeNode* tree) const {
  if (!tree) return nullptr;
  // Starts without a plate and binds by name afterwards. The clone is returned even if no plate
  // gets bound, and then evaluates to no value.
  auto clone = std::make_unique<VDataFunctionMarkerMoment>(nullptr, component_);
  clone->force_plate_.BindSameNameUnder(force_plate_, tree);
  return clone;
}

int VDataFunctionMarkerMoment::Update(int code, VHint* hint) {
  // The reference sees the notification before the base class does, so the binding is already up
  // to date when the base handles it.
  force_plate_.OnNotify(code, hint);
  return VObservationNode::Update(code, hint);
}
