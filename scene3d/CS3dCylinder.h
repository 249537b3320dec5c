#pragma once
// A cylinder centred on its origin along z: n sides, caps at z = +-length / 2. Vertex k of the
// +z ring and vertex n + k of the -z ring lie at angle k x 2pi / n. Faces: the +z cap, the -z cap,
// then the n sides, each wound so that (B - A) x (C - A) points into the solid. White, Gouraud.
//
// The truncated cone is the same mesh with a radius of its own at each end. Fewer than 3 sides
// are refused: the shape is made without vertices or faces and draws nothing.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dPolygonalShape.h"

class CS3dCylinder : public CS3dPolygonalShape {
 public:
  CS3dCylinder(double length, double radius, uint16_t sides);
  CS3dCylinder(const CS3dCylinder& source);
  ~CS3dCylinder() override;

  void InitTypeName() override;
  double GetLength() const { return length_; }
  double GetRadius() const { return radius_; }

  // 2n vertices and n + 2 faces; none for fewer than 3 sides.
  static int32_t VertexCountOf(uint16_t sides) { return sides < 3 ? 0 : 2 * sides; }
  static int32_t FaceCountOf(uint16_t sides) { return sides < 3 ? 0 : sides + 2; }

 private:
  double length_ = 0.0;
  double radius_ = 0.0;
};

class CS3dTruncatedCone : public CS3dPolygonalShape {
 public:
  CS3dTruncatedCone(double length, double radius_top, double radius_bottom, uint16_t sides);
  CS3dTruncatedCone(const CS3dTruncatedCone& source);
  ~CS3dTruncatedCone() override;

  void InitTypeName() override;
  double GetLength() const { return length_; }
  // At +z and at -z.
  double GetRadiusTop() const { return radius_top_; }
  double GetRadiusBottom() const { return radius_bottom_; }

 private:
  double length_ = 0.0;
  double radius_top_ = 0.0;
  double radius_bottom_ = 0.0;
};

// Builds the mesh of a cylinder or truncated cone into the shape (n = its vertex count / 2);
// the location names the builder in an out-of-memory report.
void S3dBuildTube(CS3dPolygonalShape& shape, double length, double radius_top, double radius_bottom,
                  const char* location);
