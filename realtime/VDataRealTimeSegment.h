#pragma once
// A live segment (element type 48): its position in metres is the value and its orientation (a
// rotation vector in radians) is held where single values keep their deviation.
//
// Record (version 1): version byte, the single-value record.
//
// User-interface thread only.

#include <array>

#include "realtime/VDataRealTime.h"
#include "subjectmodel/VKinematicSegment.h"

class VDataRealTimeSegment : public VDataRealTime, public VKinematicSegment {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeSegment();

  // 0, 1, 2: position; 3, 4, 5: orientation.
  void SetComponent(double value, uint8_t component) override;
  // A frame's pose at once: the position (components 0 to 2) and the rotation vector (3 to 5).
  void SetPose(const std::array<double, 3>& position, const std::array<double, 3>& rotation);

  // Workspace (kind 1), when the unit is a length: a 3-D segment named after its folder, in the
  // display set of its subject (found among the parent's children by the subject's name, or made
  // and added); nothing when the folder has no subject above it. Graph (kind 2): a trace.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // While a report is open: the show command, for a length.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataRealTimeSegment"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeSegment() override;
};
