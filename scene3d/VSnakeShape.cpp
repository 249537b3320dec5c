/*
 * Sweeps a ring of N points along a path and joins neighbouring rings with quads. SetPath copies
 * the path, sets up a frame at its start, then turns that same frame from point to point and
 * writes a ring at each, so a ring depends on the frame left by the one before. Vertices and
 * normals then go to the base shape on each call, while the faces are built once. The two concrete
 * shapes supply just the sizes and the contours.
 */
#include "scene3d/VSnakeShape.h"

#include <algorithm>
#include <cmath>

#include "scene3d/S3dMemory.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dVectorMath.h"

namespace {

constexpr double kTiny = 1.1920929e-7;

// The vector turned by the angle about the unit axis (right-handed).
C3Vector Turned(const C3Vector& x, const C3Vector& axis, double angle) {
  // The part along the axis is kept and the rest turned, which holds only for a unit axis: (1, 0,
  // 0) about (0, 0, 1) by a quarter turn gives (0, 1, 0).
  const double c = std::cos(angle), s = std::sin(angle);
  return s3d::Add(s3d::Add(s3d::Mul(x, c), s3d::Mul(s3d::Cross(axis, x), s)),
                  s3d::Mul(axis, s3d::Dot(axis, x) * (1.0 - c)));
}

}  // namespace

template <int N>
VTubeShape<N>::VTubeShape(int32_t vertex_count, int32_t face_count)
    : CS3dPolygonalShape(vertex_count, face_count) {
  InitTypeName();
  const int32_t rings = GetVertexCount() / N;
  // If one buffer fails, the vertices are emptied, and SetPath takes empty vertices as its sign to
  // refuse.
  if (!S3dAllocate(vertices_, static_cast<size_t>(GetVertexCount())) ||
      !S3dAllocate(normals_, static_cast<size_t>(GetVertexCount())) ||
      !S3dAllocate(path_, static_cast<size_t>(std::max(rings, 0)))) {
    vertices_.clear();
    normals_.clear();
    S3dReportOutOfMemory(N == 6 ? "VMuscleShape::VMuscleShape()" : "VSnakeShape::VSnakeShape()");
  }
}

template <int N>
VTubeShape<N>::~VTubeShape() = default;

template <int N>
void VTubeShape<N>::InitTypeName() {
  SetTypeName("CS3dCylinder");
}

template <int N>
void VTubeShape<N>::StartFrame(const C3Vector& p0, const C3Vector& p1) {
  C3Vector u = s3d::Normalised(s3d::Sub(p1, p0));
  if (s3d::Dot(u, u) == 0.0) u = {0.0, 0.0, 1.0};
  C3Vector e = u.x > u.y && u.x > u.z ? C3Vector(1.0, 0.0, 0.0)
               : u.y > u.z            ? C3Vector(0.0, 1.0, 0.0)
                                      : C3Vector(0.0, 0.0, 1.0);
  C3Vector v = s3d::Cross(u, e);
  if (s3d::Dot(v, v) < kTiny) {
    // Along an axis: any axis across the direction serves.
    const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    // The smallest component by size marks the axis furthest from the direction: u = (0, 0, 1)
    // first picks itself and crosses to zero, then picks (1, 0, 0) here and gives v = (0, 1, 0).
    e = ax <= ay && ax <= az ? C3Vector(1.0, 0.0, 0.0)
        : ay <= az           ? C3Vector(0.0, 1.0, 0.0)
                             : C3Vector(0.0, 0.0, 1.0);
    v = s3d::Cross(u, e);
  }
  v = s3d::Normalised(v);
  frame_[0] = u;
  frame_[1] = v;
  frame_[2] = s3d::Normalised(s3d::Cross(u, v));
  frame_[3] = p0;
}

template <int N>
void VTubeShape<N>::TurnFrameTo(const C3Vector& direction) {
  const C3Vector u = frame_[0];
  C3Vector axis = s3d::Cross(u, direction);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  const double angle = std::acos(std::clamp(s3d::Dot(u, direction), -1.0, 1.0));
  // Without a usable axis the frame stays as it is, also for an exact reversal. A tiny turn is not
  // lost, as the next one is measured from the frame's own direction.
  if (!(angle > kTiny) || !(s3d::Dot(axis, axis) > kTiny)) return;
  axis = s3d::Normalised(axis);
  for (int row = 0; row < 3; ++row) frame_[row] = Turned(frame_[row], axis, angle);
}

template <int N>
void VTubeShape<N>::PutRing(int32_t ring, const VSnakeContour<N>& contour) {
  contour.Transform(frame_, ring_points_, ring_normals_);
  for (int k = 0; k < N; ++k) {
    vertices_[static_cast<size_t>(N * ring + k)] = ring_points_[static_cast<size_t>(k)];
    normals_[static_cast<size_t>(N * ring + k)] = ring_normals_[static_cast<size_t>(k)];
  }
}

template <int N>
bool VTubeShape<N>::BuildFaces() {
  const int32_t faces = GetFaceCount();
  const int32_t last = GetVertexCount() - 1;
  std::vector<int32_t> list;
  if (!S3dAllocate(list, static_cast<size_t>(faces) * 5)) {
    S3dReportOutOfMemory(N == 6 ? "VMuscleShape::SetPath()" : "VSnakeShape::SetPath()");
    return false;
  }
  for (int32_t f = 0; f < faces; ++f) {
    const int32_t r = f / N, j = f % N;
    // The remainder closes the ring: with N = 4, face 3 joins 3, 0, 4 and 7.
    const int32_t quad[4] = {N * r + j, N * r + (j + 1) % N, N * (r + 1) + (j + 1) % N,
                             N * (r + 1) + j};
    for (int i = 0; i < 4; ++i) list[static_cast<size_t>(5 * f + i)] = std::min(quad[i], last);
    list[static_cast<size_t>(5 * f + 4)] = -1;
  }
  SetFaces(faces, list);
  return true;
}

template <int N>
bool VTubeShape<N>::SetPath(std::span<const C3Vector> points) {
  const int32_t rings = GetRingCount();
  if (points.size() < 2 || rings < 2 || vertices_.empty()) return false;
  // More points than rings: the first ones, then the last.
  const size_t count = std::min(points.size(), static_cast<size_t>(rings));
  // With 4 rings and 10 points this keeps points 0, 1 and 2, and the next line adds point 9.
  path_.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count - 1));
  path_.push_back(points.back());
  const size_t n = path_.size();

  StartFrame(path_[0], path_[1]);
  PutRing(0, EndContour());
  for (size_t k = 1; k + 1 < n; ++k) {
    TurnFrameTo(s3d::Normalised(s3d::Sub(path_[k + 1], path_[k - 1])));
    frame_[3] = path_[k];
    PutRing(static_cast<int32_t>(k), BodyContour());
  }
  const C3Vector d = s3d::Sub(path_[n - 1], path_[n - 2]);
  // If the last two points coincide there is no direction, and the end ring keeps the frame of the
  // ring before.
  if (s3d::Dot(d, d) > kTiny) TurnFrameTo(s3d::Normalised(d));
  frame_[3] = path_[n - 1];
  PutRing(static_cast<int32_t>(n - 1), EndContour());
  // The faces stay fixed, so vertices left from a longer path must be drawn in: with 6 sides, 5
  // rings and 3 points, vertices 18 to 29 take the place of vertex 17.
  for (size_t i = N * n; i < vertices_.size(); ++i) {
    vertices_[i] = vertices_[N * n - 1];
    normals_[i] = normals_[N * n - 1];
  }
  const int32_t vertex_count = static_cast<int32_t>(vertices_.size());
  SetVertices(0, vertex_count, vertices_.data());
  SetNormals(0, vertex_count, normals_.data());
  // The flag stays false when memory runs out, so the next path tries again.
  if (!faces_built_) faces_built_ = BuildFaces();
  return true;
}

template class VTubeShape<6>;
template class VTubeShape<4>;

VMuscleShape::VMuscleShape(double radius, int32_t vertex_capacity, int32_t face_count)
    : VTubeShape<6>(vertex_capacity, face_count),
      radius_(radius),
      end_(radius * 0.02),
      body_(radius) {}

VMuscleShape::~VMuscleShape() = default;

void VMuscleShape::SetRadius(double radius) {
  radius_ = radius;
  body_.SetRadius(radius);
  end_.SetRadius(radius * 0.02);
}

// Three points make 12 vertices and 8 quads; fewer than two make an empty shape, for which SetPath
// returns false.
VSnakeShape::VSnakeShape(double radius, int32_t point_count)
    : VTubeShape<4>(point_count < 2 ? 0 : 4 * point_count,
                    point_count < 2 ? 0 : 4 * point_count - 4),
      radius_(radius),
      contour_(radius) {}

VSnakeShape::~VSnakeShape() = default;
