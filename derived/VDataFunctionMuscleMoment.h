#pragma once
// Code "MM": a muscle's force times its moment arm about one degree of freedom of a joint, in
// "Nm". It keeps a force function (not normalised) and a moment-arm function, one use of each,
// and passes every notification it receives on to the moment arm, whose joint and axis index
// are its own.
//
// Record: version 1, the force part's record, the moment-arm part's record (without codes), the
// base byte.
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionRef.h"

class VDataFunctionMuscleForce;
class VDataFunctionMuscleMomentArm;
class VDataJoint;

class VDataFunctionMuscleMoment : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataFunctionMuscleMoment(VDataJoint* joint = nullptr, int32_t axis_index = 0);
  ~VDataFunctionMuscleMoment() override;

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  // The label up to its first "(", then "(axis index + 1)".
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  VEventContext* GetEventContext() const override;
  int Update(int code, VHint* hint) override;

  VDataFunctionMuscleForce& GetForcePart() const { return *force_; }
  VDataFunctionMuscleMomentArm& GetMomentArmPart() const { return *arm_; }
  VDataJoint* GetJoint() const;
  int32_t GetAxisIndex() const;

 private:
  VDataFunctionRef<VDataFunctionMuscleForce> force_;
  VDataFunctionRef<VDataFunctionMuscleMomentArm> arm_;
  VDouble force_value_;
  VDouble arm_value_;
  VDouble result_;
};
