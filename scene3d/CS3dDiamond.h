#pragma once
// The small double pyramid that marks the camera's target: its lower tip at the origin, its upper
// tip at height 1 on the z axis and an equilateral triangle between them at height
// 1 / (shape + 1), then sized by `size` on every axis. White, flat lit.
//
// User-interface thread only.

#include "scene3d/CS3dPolygonalShape.h"

class CS3dDiamond : public CS3dPolygonalShape {
 public:
  CS3dDiamond(double shape, double size);
  CS3dDiamond(const CS3dDiamond& source);
  ~CS3dDiamond() override;

  void InitTypeName() override;
  void SetSize(double size);
  double GetShape() const { return shape_; }
  double GetSize() const { return size_; }

 private:
  void Build(double shape, double size);

  double shape_ = 0.0;
  double size_ = 0.0;
};
