#pragma once
// A ruler along the time axis: ticks and labels over the displayed time range. In the time bar
// it takes the clock's full range (property 9) as the range it shows and hands that on to its
// neighbours as the displayed time range (property 3), and answers property 3 with it.
//
// Four flags are given at construction; the first two are display switches (ticks, labels).
//
// Record: version 1, the area record, the four flags as bytes.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VRange.h"
#include "drawing/VVisualArea.h"

class VVisualRuler : public VVisualArea {
 public:
  static constexpr uint8_t kRulerRecordVersion = 1;
  static constexpr int32_t kPropertyTimeRange = 3;
  static constexpr int32_t kPropertyRange = 9;

  VVisualRuler() : VVisualRuler(0, 0, 0, 0) {}
  VVisualRuler(int32_t first, int32_t second, int32_t third, int32_t fourth);

  void SetDisplaySwitches(int32_t ticks, int32_t labels) {
    flags_[0] = ticks;
    flags_[1] = labels;
  }
  int32_t GetFlag(int32_t index) const { return flags_[index & 3]; }
  const VRange& GetRange() const { return range_; }
  // The step between labelled ticks: 1, 2 or 5 times a power of ten, so that about one label
  // fits in every 80 pixels.
  static double TickStep(double span, int32_t pixels);

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualRuler; }
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualRuler() override = default;

 private:
  int32_t flags_[4] = {0, 0, 0, 0};
  VRange range_;
};
