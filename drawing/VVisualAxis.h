#pragma once
// An axis line with an arrow head at its far end: along the top of its rectangle for a
// horizontal axis (arrow to the right), along the left side for a vertical one (arrow upwards).
//
// Record: version 1, the area record.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualArea.h"

class VVisualAxis : public VVisualArea {
 public:
  static constexpr uint8_t kAxisRecordVersion = 1;
  static constexpr int32_t kPropertyAxisColour = 46;

  VVisualAxis() = default;
  explicit VVisualAxis(int32_t vertical);

  VVisual* CreateNew() const override { return new VVisualAxis; }
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void Measure(plat::gfx::DeviceContext& dc) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualAxis() override = default;

 private:
  // Draws the line and the arrow over the rectangle in the colour; answers what it covers.
  plat::Rect DrawArrow(plat::gfx::DeviceContext& dc, const plat::Rect& rect, uint32_t colour);
};
