#pragma once
// A live stick between two live markers, with a colour. The ends are not the stick's: it keeps
// each end alive while it refers to it, and an end that cannot be found is left empty.
//
// Record (version 1): version byte, the references to end A and end B (each: version byte 1, a
// present flag and the end's key path in the stream's path style), the colour (u32). Reading
// keeps an end whose path is unchanged and otherwise looks the path up in the application's data
// (then the active report's); a path that names no live object leaves that end empty and adds
// message 51815 with the readable path to the stream's messages.
//
// User-interface thread only.

#include <string>

#include "realtime/VDataRealTimeMarker.h"

class VDataRealTimeStick : public VDataRealTimeMarker {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeStick() = default;

  void SetEnds(VDataRealTime* a, VDataRealTime* b);
  VDataRealTime* GetEndA() const { return end_a_.get(); }
  VDataRealTime* GetEndB() const { return end_b_.get(); }
  uint32_t GetColour() const { return colour_; }
  void SetColour(uint32_t colour) { colour_ = colour; }

  // Workspace only (kind 1): a group holding a 3-D stick between the ends, in the stick's colour
  // and style 2, when both ends are there and measure a length.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // While a report is open: the show command, when both ends are there and measure a length.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataRealTimeStick"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeStick() override = default;

 private:
  bool HasLengthEnds() const;

  VRef<VDataRealTime> end_a_;
  VRef<VDataRealTime> end_b_;
  uint32_t colour_ = 0;
};
