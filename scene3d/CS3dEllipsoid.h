#pragma once
// An ellipsoid centred on its origin with semi-axes a, b, c along x, y, z: a unit sphere of
// triangles scaled to the semi-axes. The subdivision level (0 to 4) sets the number of latitude
// bands R = 3 x 2^level and the largest ring C = 5 x 2^level; the rings between the poles grow
// by 5 vertices towards the equator up to C. Faces are wound so that (B - A) x (C - A) points
// into the solid, every edge shared by two faces that run it in opposite directions. White,
// Gouraud shaded.
//
// A level outside 0 to 4 is refused: the shape is made without vertices or faces and draws
// nothing.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dPolygonalShape.h"

class CS3dEllipsoid : public CS3dPolygonalShape {
 public:
  static constexpr int32_t kMaxLevel = 4;

  CS3dEllipsoid(double a, double b, double c, int32_t level);
  CS3dEllipsoid(const CS3dEllipsoid& source);
  ~CS3dEllipsoid() override;

  void InitTypeName() override;
  // Scales the unit sphere to the semi-axes.
  void SetSize(double a, double b, double c);
  double GetA() const { return a_; }
  double GetB() const { return b_; }
  double GetC() const { return c_; }
  int32_t GetLevel() const { return level_; }

  // The counts of a level (0 for a level that is refused).
  static int32_t VertexCountOf(int32_t level);
  static int32_t FaceCountOf(int32_t level);

 protected:
  void SetAttributes(double a, double b, double c, int32_t level);
  // Where an out-of-memory report of the builder says it happened.
  virtual const char* BuilderName() const { return "CS3dSphere::SetAttributes()"; }

 private:
  double a_ = 0.0;
  double b_ = 0.0;
  double c_ = 0.0;
  int32_t level_ = 0;
};
