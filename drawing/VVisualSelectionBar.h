#pragma once
// The strip of tabs along the top of a graph view, one tab per graph. It answers the class code
// of a plain area ("ARE"), and the visual registry makes one for that code: an area stored inside
// a container is read back as a selection bar. The view hides and shows it ("Hide Selection
// Bar"); a hidden bar takes no room and draws nothing, and showing another graph shows it again.
//
// Record: the area record; then, in streams of build 61 or later, version 1 and the hidden flag
// as a boolean. A stream of an earlier build ends after the area record and the bar is shown.
//
// User-interface thread only.

#include <cstdint>

#include "drawing/VVisualArea.h"

class VVisualSelectionBar : public VVisualArea {
 public:
  static constexpr uint8_t kBarRecordVersion = 1;
  static constexpr uint16_t kFirstBuildWithFlag = 61;
  static constexpr int32_t kPropertyGraphTitles = 26;
  static constexpr int32_t kPropertyGraphsShown = 27;

  VVisualSelectionBar();

  VVisual* CreateNew() const override { return new VVisualSelectionBar; }
  int32_t IsHidden() const { return hidden_; }
  void SetHidden(int32_t flag) { hidden_ = flag; }

  void SetProperty(int32_t code, const VType& value) override;
  void Measure(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualSelectionBar() override = default;

 private:
  int32_t hidden_ = 0;
};
