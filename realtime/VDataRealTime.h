#pragma once
// The base of the live data objects that the motion-capture stream writes into, frame by frame:
// a single value whose components are set one at a time, each divided by its own divisor (1000
// turns the stream's millimetres into metres).
//
// User-interface thread only: the stream's frames are applied there.

#include <string>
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

  // True when the object's unit measures a length (its quantity is "Length").
  bool MeasuresLength() const;

 protected:
  explicit VDataRealTime(size_t component_count);
  ~VDataRealTime() override;
  double Scaled(double value, uint8_t component) const;
  // A pose's component: 0, 1, 2 the position (the value), 3, 4, 5 the orientation (the
  // deviation); others are ignored.
  void SetPoseComponent(double value, uint8_t component);
  // The workspace group of a live object: a 3-D group named after the path of the object's
  // folder, holding the given visual, added to the parent visual; the group is answered.
  VVisual* AddWorkspaceGroup(VVisual* shown, VVisual* parent);
  // "Show Objects" when the menu has the show command, else "Show Object" appended as default.
  static void AddShowObjectCommand(plat::menu::Menu& menu);

 private:
  VBoundingBox bounds_;
  std::vector<double> divisors_;
};
