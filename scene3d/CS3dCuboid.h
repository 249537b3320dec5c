#pragma once
// A box centred on its origin: the unit cube scaled to its three sizes. Eight vertices, six
// quadrilateral faces wound so that (B - A) x (C - A) of each face points into the box; flat lit
// and white. A size of 0 in y takes x, a size of 0 in z takes the y given, so (s, 0, 0) is a flat
// square s by s. The floor's plates and the force plates are cuboids.
//
// User-interface thread only.

#include "foundation/C3Vector.h"
#include "scene3d/CS3dPolygonalShape.h"

class CS3dCuboid : public CS3dPolygonalShape {
 public:
  CS3dCuboid(double size_x, double size_y, double size_z);
  // The source's mesh and sizes.
  CS3dCuboid(const CS3dCuboid& source);
  ~CS3dCuboid() override;

  void InitTypeName() override;
  C3Vector GetSize() const { return {size_x_, size_y_, size_z_}; }
  // The unit cube scaled to the sizes as given.
  void SetSize(const C3Vector& size);

 private:
  void SetAttributes(double size_x, double size_y, double size_z);

  double size_x_ = 0.0;
  double size_y_ = 0.0;
  double size_z_ = 0.0;
};
