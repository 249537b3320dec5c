#pragma once
// A live marker: a position in metres; component 3 is the presence flag (0 present).
//
// Record (version 1): version byte, the single-value record.
//
// User-interface thread only.

#include <array>

#include "realtime/VDataRealTime.h"

class VDataRealTimeMarker : public VDataRealTime {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeMarker();

  // 0, 1, 2: x, y, z (after z the value is set unless the vector is zero); 3: present when 0.
  void SetComponent(double value, uint8_t component) override;
  // A frame's reconstruction: x, y and z at once, present (components 0 to 3 with 3 at 0).
  void SetPresent(const std::array<double, 3>& position);
  // Missing until a frame says otherwise (component 3 at 1).
  void SetMissing();

  // Workspace (kind 1): a group holding a 3-D marker, when the unit is a length; graph (kind 2):
  // a scrolling trace.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // While a report is open: the components pop-up, then the show command for a length.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataRealTimeMarker"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeMarker() override;
};
