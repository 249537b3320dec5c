#pragma once
// A live joint (element type 51): like a live segment, its position in metres is the value and
// its orientation (a rotation vector in radians) is held where single values keep their
// deviation; it carries the joint's model data, not yet typed.
//
// Record (version 1): version byte, the single-value record.
//
// User-interface thread only.

#include "realtime/VDataRealTime.h"
#include "subjectmodel/VKinematicJoint.h"

class VDataRealTimeJoint : public VDataRealTime, public VKinematicJoint {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeJoint();

  // 0, 1, 2: position; 3, 4, 5: orientation.
  void SetComponent(double value, uint8_t component) override;

  std::string GetClassName() const override { return "VDataRealTimeJoint"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeJoint() override;
};
