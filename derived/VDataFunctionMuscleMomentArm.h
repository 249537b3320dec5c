#pragma once
// Code "MA": the moment arm of a muscle (the trace's node) about one degree of freedom of a joint
// it spans: the moment about the joint's axis of a unit pull along the path where it crosses
// from the segments on the joint's proximal side to those on its distal side. Rotational
// degrees of freedom (axis index 0 to 2) give a length in "MA"; the translations of a free
// joint (3 to 5) the share of the pull along the parent segment's axis.
//
// The function observes the joint: its replacement by another joint is followed, its end
// leaves the function without joint. What it derives from the joint (the segment names on each
// side, the axes, the axis label) is rebuilt by Prepare.
//
// Record: version 3, the joint's reference, the axis index (u32), the base byte. Versions 1 and
// 2 name the joint through the subject's character: its reference, the joint's name, the axis
// index, the base byte.
//
// User-interface thread only.

#include <set>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"
#include "foundation/C3Matrix.h"

class VDataJoint;
class VDataSegment;

class VDataFunctionMuscleMomentArm : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 3;

  explicit VDataFunctionMuscleMomentArm(VDataJoint* joint = nullptr, int32_t axis_index = 0);
  ~VDataFunctionMuscleMomentArm() override;

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label, then "(" joint name, axis label, "Moment Arm" ")".
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override;
  // The joint of the same folder name under the tree node when there is one, else the same
  // joint; the same axis index.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  VEventContext* GetEventContext() const override;
  int Update(int code, VHint* hint) override;

  // Rebuilds the segment names, axes and axis label from the joint.
  void Prepare();

  VDataJoint* GetJoint() const;
  int32_t GetAxisIndex() const { return axis_index_; }
  const std::string& GetAxisLabel() const { return axis_label_; }
  const std::set<std::string>& GetProximalNames() const { return proximal_names_; }
  const std::set<std::string>& GetDistalNames() const { return distal_names_; }

 private:
  // The segment data of the joint's folder (child) and of the folder above it (parent); null
  // when either is missing.
  bool PoseSources(VDataSegment*& parent, VDataSegment*& child) const;

  VDataFunctionReference joint_;
  int32_t axis_index_;
  C3Matrix axes_;
  std::set<std::string> proximal_names_;
  std::set<std::string> distal_names_;
  VDouble result_;
  std::string axis_label_;
};
