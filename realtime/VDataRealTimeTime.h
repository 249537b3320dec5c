#pragma once
// The live frame time in seconds. It stores nothing: its record is empty.
//
// User-interface thread only.

#include <cstdint>

#include "realtime/VDataRealTime.h"

class VDataRealTimeTime : public VDataRealTime {
 public:
  VDataRealTimeTime();

  // The value becomes the number divided by the divisor; the whole frame number is published.
  void SetComponent(double value, uint8_t component) override;
  // The time has one divisor, whatever the component named.
  void SetScale(uint8_t, double divisor) override { VDataRealTime::SetScale(0, divisor); }
  // The whole part of the last raw value, wrapped to 32 bits, read by the live traces.
  static int32_t GetLatestTime();
  // The time is drawn as a single value.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override {
    return VDataSingleValue::CreateVisual(view_kind, parent);
  }

  // The time offers no commands of its own.
  void BuildContextMenu(plat::menu::Menu&) override {}

  std::string GetClassName() const override { return "VDataRealTimeTime"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer&) override {}
  void Write(VObjectStreamer&) override {}

 protected:
  ~VDataRealTimeTime() override;
};
