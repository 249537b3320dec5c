#pragma once
// A live segment (element type 48): its position in metres is the value and its orientation (a
// rotation vector in radians) is held where single values keep their deviation.
//
// Record (version 1): version byte, the single-value record.
//
// User-interface thread only.

#include "realtime/VDataRealTime.h"

class VDataRealTimeSegment : public VDataRealTime {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataRealTimeSegment();

  // 0, 1, 2: position; 3, 4, 5: orientation.
  void SetComponent(double value, uint8_t component) override;

  std::string GetClassName() const override { return "VDataRealTimeSegment"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRealTimeSegment() override;
};
