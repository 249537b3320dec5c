#pragma once
// Tubes laid along a path of points: a contour is carried along the path by a frame that turns
// by the smallest rotation from one path direction to the next (at an inner point towards the
// central difference), and consecutive rings are joined by quads. Vertex count and face count are
// fixed at construction; the faces are made at the first path, later paths move the vertices.
//
// VMuscleShape: six sides, tapering to 2 % of its radius at both ends (the muscle's origin and
// insertion). VSnakeShape: four sides of constant radius along a marker trajectory, n points
// making 4n vertices and 4n - 4 quads.
//
// A path needs two points at least; a shorter one is refused and the shape keeps its vertices.
// A path with more points than the shape has rings is laid through its first points and ends at
// its last one; vertices beyond the last ring and faces beyond the last pair of rings fall onto
// the last ring's last point, so no index ever leaves the mesh.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/C3Matrix.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/VSnakeContour.h"

template <int N>
class VTubeShape : public CS3dPolygonalShape {
 public:
  VTubeShape(int32_t vertex_count, int32_t face_count);
  ~VTubeShape() override;

  void InitTypeName() override;
  // Lays the tube along the points; false (nothing changed) for fewer than two.
  bool SetPath(std::span<const C3Vector> points);
  int32_t GetRingCount() const { return GetVertexCount() / N; }
  const C3Matrix& GetFrame() const { return frame_; }

 protected:
  // The contours of the first and last rings and of the rings between.
  virtual const VSnakeContour<N>& EndContour() const = 0;
  virtual const VSnakeContour<N>& BodyContour() const = 0;

 private:
  void StartFrame(const C3Vector& p0, const C3Vector& p1);
  void TurnFrameTo(const C3Vector& direction);
  void PutRing(int32_t ring, const VSnakeContour<N>& contour);
  bool BuildFaces();

  bool faces_built_ = false;
  C3Matrix frame_;
  std::vector<C3Vector> path_;
  std::vector<C3Vector> vertices_;
  std::vector<C3Vector> normals_;
  std::array<C3Vector, N> ring_points_{};
  std::array<C3Vector, N> ring_normals_{};
};

class VMuscleShape : public VTubeShape<6> {
 public:
  VMuscleShape(double radius, int32_t vertex_capacity, int32_t face_count);
  ~VMuscleShape() override;

  // The body's radius and 2 % of it at the ends; the rings take it at the next path.
  void SetRadius(double radius);
  double GetRadius() const { return radius_; }

 protected:
  const VSnakeContour<6>& EndContour() const override { return end_; }
  const VSnakeContour<6>& BodyContour() const override { return body_; }

 private:
  double radius_;
  VSnakeContourCircle<6> end_;
  VSnakeContourCircle<6> body_;
};

class VSnakeShape : public VTubeShape<4> {
 public:
  VSnakeShape(double radius, int32_t point_count);
  ~VSnakeShape() override;

  double GetRadius() const { return radius_; }

 protected:
  const VSnakeContour<4>& EndContour() const override { return contour_; }
  const VSnakeContour<4>& BodyContour() const override { return contour_; }

 private:
  double radius_;
  VSnakeContourCircle<4> contour_;
};
