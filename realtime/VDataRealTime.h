#pragma once
// The base of the live data objects that the motion-capture stream writes into, frame by frame:
// a single value whose components are set one at a time, each divided by its own divisor (1000
// turns the stream's millimetres into metres).
//
// User-interface thread only: the stream's frames are applied there.

#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataSingleValue.h"

class VDataRealTime : public VDataSingleValue {
 public:
  // Stores one component of the current value, divided by its divisor.
  virtual void SetComponent(double value, uint8_t component) = 0;
  // The divisor of a component (1 until set).
  virtual void SetScale(uint8_t component, double divisor);

  const VBoundingBox& GetBounds() const override { return bounds_; }
  // A graph (kind 2) gets a scrolling trace through the attached function.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  int32_t GetSubKind() const override { return 1; }

 protected:
  explicit VDataRealTime(size_t component_count);
  ~VDataRealTime() override;
  double Scaled(double value, uint8_t component) const;

 private:
  VBoundingBox bounds_;
  std::vector<double> divisors_;
};
