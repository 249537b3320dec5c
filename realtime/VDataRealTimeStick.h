#pragma once
// A live stick between two live markers, with a colour.
//
// Record (version 1): version byte, the references to end A and end B (each: version byte 1, a
// present flag and the end's path), the colour (u32). Paths are kept until the live tree binds
// them.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "realtime/VDataRealTimeMarker.h"

class VDataRealTimeStick : public VDataRealTimeMarker {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeStick() = default;

  void SetEnds(VDataRealTime* a, VDataRealTime* b);
  const std::optional<std::string>& GetPathA() const { return path_a_; }
  const std::optional<std::string>& GetPathB() const { return path_b_; }
  uint32_t GetColour() const { return colour_; }
  void SetColour(uint32_t colour) { colour_ = colour; }

  // A stick is drawn only in the workspace.
  VVisual* CreateVisual(uint32_t, VVisual*) override { return nullptr; }

  std::string GetClassName() const override { return "VDataRealTimeStick"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeStick() override = default;

 private:
  std::optional<std::string> path_a_;
  std::optional<std::string> path_b_;
  uint32_t colour_ = 0;
};
