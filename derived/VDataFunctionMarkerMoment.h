#pragma once
// Code "RM": one coordinate of the moment of a force plate's ground reaction force about a
// marker (the trace's node): r x F, r running from the marker to the point of force application.
// The force plate's sample is the one at the time of the marker's frame.
//
// The function observes the force plate: its end releases the binding, its replacement by
// another force plate is followed.
//
// Record: version 1, the component (i32), the force plate's reference, the base byte.
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VVector.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"

class VDataTimeForcePlate;

class VDataFunctionMarkerMoment : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // The force plate is bound only when it is a force plate; component 0 x, 1 y, 2 z.
  explicit VDataFunctionMarkerMoment(VData* force_plate = nullptr, int32_t component = 0);
  ~VDataFunctionMarkerMoment() override;

  // The coordinate in "Nm"; 0 when the marker is at the point of force application or there
  // is no force; no value without a force plate, or where the marker or the plate has none.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label, " Moment(", "x", "y" or "z", ")".
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // The force plate of the same name under the tree node and the component; null for a null
  // node.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  int Update(int code, VHint* hint) override;

  VDataTimeForcePlate* GetForcePlate() const;
  int32_t GetComponent() const { return component_; }

 private:
  VDouble result_;
  VVector moment_;
  VDataFunctionReference force_plate_;
  int32_t component_;
};
