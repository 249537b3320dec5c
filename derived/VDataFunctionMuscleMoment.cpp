/*
 * Multiplies the muscle force by the moment arm, each computed by a part function that this one
 * owns. Evaluate asks both parts for the same node and frame, keeps copies of their answers and
 * sets a result only when both have one. Joint and axis index live in the moment-arm part alone,
 * so labels, cloning, event context and notifications go through it.
 */
#include "derived/VDataFunctionMuscleMoment.h"

#include "datamodel/VString.h"
#include "derived/FunctionUnits.h"
#include "derived/VDataFunctionMuscleForce.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataJoint.h"
#include "units/VUnitManager.h"

namespace {

using function_units::NewtonMetres;

}  // namespace

VDataFunctionMuscleMoment::VDataFunctionMuscleMoment(VDataJoint* joint, int32_t axis_index)
    : force_(std::make_unique<VDataFunctionMuscleForce>(0)),
      arm_(std::make_unique<VDataFunctionMuscleMomentArm>(joint, axis_index)) {}

// Defined here because the header only forward-declares the classes of the two parts.
VDataFunctionMuscleMoment::~VDataFunctionMuscleMoment() = default;

VDataJoint* VDataFunctionMuscleMoment::GetJoint() const { return arm_->GetJoint(); }
int32_t VDataFunctionMuscleMoment::GetAxisIndex() const { return arm_->GetAxisIndex(); }

const VType* VDataFunctionMuscleMoment::Evaluate(VData& data, int32_t frame, bool deviation) {
  result_ = VDouble();
  // Each part answers with a pointer to its own result, so the values are copied out. A force of
  // 500 and an arm of 0.04 give a moment of 20.
  force_value_ = VDouble(*force_->Evaluate(data, frame, deviation));
  arm_value_ = VDouble(*arm_->Evaluate(data, frame, deviation));
  if (!force_value_.IsSet() || !arm_value_.IsSet()) return &result_;
  result_ = VDouble(force_value_.GetValue() * arm_value_.GetValue(), NewtonMetres());
  return &result_;
}

std::string& VDataFunctionMuscleMoment::GetTypeCode(std::string& text) const {
  text = "MM";
  return text;
}

std::string VDataFunctionMuscleMoment::MakeLabel(const VString* label) const {
  VDataJoint* joint = GetJoint();
  const std::string name = joint ? joint->GetName(false) : std::string();
  return LabelText(label) + "(" + name + " " + arm_->GetAxisLabel() + " " +
         plat::res::load_string(resources::ids::kQuantityMoment) + ")";
}

std::string VDataFunctionMuscleMoment::MakeShortLabel(const VString* label) const {
  return ShortLabelWithIndex(label, GetAxisIndex() + 1);
}

VUnit* VDataFunctionMuscleMoment::GetUnit() const { return NewtonMetres(); }

void VDataFunctionMuscleMoment::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  // The parts come before the base record, and Load must read in this same order, since nothing in
  // the stream marks where one part ends.
  force_->Save(stream);
  arm_->Save(stream);
  VDataFunction::Save(stream);
}

void VDataFunctionMuscleMoment::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  force_->Load(stream);
  arm_->Load(stream);
  VDataFunction::Load(stream);
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleMoment::CloneFor(VTreeNode* tree) const {
  // The cloned arm serves only to find the matching joint under the new tree and is dropped
  // afterwards. The cast relies on the arm's CloneFor creating its own class.
  auto arm = arm_->CloneFor(tree);
  auto* joint = static_cast<VDataFunctionMuscleMomentArm*>(arm.get())->GetJoint();
  return std::make_unique<VDataFunctionMuscleMoment>(joint, GetAxisIndex());
}

VEventContext* VDataFunctionMuscleMoment::GetEventContext() const {
  return arm_->GetEventContext();
}

int VDataFunctionMuscleMoment::Update(int code, VHint* hint) {
  // The arm goes first, so its names, axes and label are already rebuilt when this node handles
  // the notification.
  arm_->Update(code, hint);
  return VObservationNode::Update(code, hint);
}
