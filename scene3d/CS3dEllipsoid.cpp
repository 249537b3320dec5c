/*
 * Generates a triangulated unit sphere and lets the vertex shape's scale stretch it to the
 * semi-axes. Rings lays out the vertex numbering from pole to pole, and SetAttributes places the
 * vertices by it, then walks the northern rings to emit faces and their counterparts in the south.
 * The static counts size the base class before the mesh exists, so they must agree with what Rings
 * and the face walk produce. Copies take the mesh from the base and are not rebuilt.
 */
#include "scene3d/CS3dEllipsoid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene3d/S3dMemory.h"
#include "scene3d/S3dReport.h"

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kTurn = 6.283185307;

bool LevelIsValid(int32_t level) { return level >= 0 && level <= CS3dEllipsoid::kMaxLevel; }

// The rings of a level: sizes n(0) .. n(R) and the index of each ring's first vertex.
struct Rings {
  // Level 0 gives ring sizes 1, 5, 5, 1 starting at 0, 1, 6, 11: 12 vertices. Level 1 gives 1, 5,
  // 10, 10, 10, 5, 1: 42. The poles are rings of one vertex.
  explicit Rings(int32_t level) {
    bands = 3 << level;
    const int32_t largest = 5 << level;
    size.assign(static_cast<size_t>(bands) + 1, 1);
    first.assign(static_cast<size_t>(bands) + 1, 0);
    for (int32_t k = 1; k < bands; ++k)
      size[static_cast<size_t>(k)] = std::min(largest, 5 * std::min(k, bands - k));
    for (int32_t k = 1; k <= bands; ++k)
      first[static_cast<size_t>(k)] = first[static_cast<size_t>(k - 1)] + n(k - 1);
  }
  int32_t n(int32_t k) const { return size[static_cast<size_t>(k)]; }
  int32_t First(int32_t k) const { return first[static_cast<size_t>(k)]; }
  int32_t Last(int32_t k) const { return First(k) + n(k) - 1; }
  int32_t VertexCount() const { return Last(bands) + 1; }
  // The vertex before v in ring k, cyclically.
  int32_t Back(int32_t k, int32_t v, int32_t steps) const {
    // The second modulo is needed because % keeps the sign of a negative dividend. One step back
    // from vertex 1 in a ring of 5 starting at 1: -1 becomes 4, so the result is vertex 5.
    const int32_t offset = ((v - First(k) - steps) % n(k) + n(k)) % n(k);
    return First(k) + offset;
  }

  int32_t bands = 0;
  std::vector<int32_t> size;
  std::vector<int32_t> first;
};

}  // namespace

int32_t CS3dEllipsoid::VertexCountOf(int32_t level) {
  return LevelIsValid(level) ? 10 * (1 << (2 * level)) + 2 : 0;
}

int32_t CS3dEllipsoid::FaceCountOf(int32_t level) {
  return LevelIsValid(level) ? 20 * (1 << (2 * level)) : 0;
}

CS3dEllipsoid::CS3dEllipsoid(double a, double b, double c, int32_t level)
    : CS3dPolygonalShape(VertexCountOf(level), FaceCountOf(level)) {
  SetAttributes(a, b, c, level);
}

CS3dEllipsoid::CS3dEllipsoid(const CS3dEllipsoid& source)
    : CS3dPolygonalShape(source),
      a_(source.a_),
      b_(source.b_),
      c_(source.c_),
      level_(source.level_) {
  InitTypeName();
}

CS3dEllipsoid::~CS3dEllipsoid() = default;

void CS3dEllipsoid::InitTypeName() { SetTypeName("CS3dEllipsoid"); }

void CS3dEllipsoid::SetSize(double a, double b, double c) {
  CS3dVertexShape::SetSize(a, b, c);
  a_ = a;
  b_ = b;
  c_ = c;
}

void CS3dEllipsoid::SetAttributes(double a, double b, double c, int32_t level) {
  InitTypeName();
  a_ = a;
  b_ = b;
  c_ = c;
  // Stored before the check, so the getters also answer for a refused level.
  level_ = level;
  if (!LevelIsValid(level)) return;
  const Rings rings(level);
  const int32_t bands = rings.bands;
  const int32_t vertex_count = rings.VertexCount();
  const int32_t face_count = FaceCountOf(level);

  std::vector<C3Vector> vertices;
  std::vector<int32_t> faces;
  // Both lists are obtained before the shape is touched, so a failure leaves its mesh as it was.
  if (!S3dAllocate(vertices, static_cast<size_t>(vertex_count)) ||
      !S3dAllocate(faces, static_cast<size_t>(face_count) * 4)) {
    S3dReportOutOfMemory(BuilderName());
    return;
  }

  // Poles and rings; each ring starts half a step further round than the one above it.
  vertices[0] = {0.0, 0.0, 1.0};
  double offset = 0.0;
  for (int32_t k = 1; k < bands; ++k) {
    const int32_t n = rings.n(k);
    offset += kPi / n;
    const double theta = kPi * (static_cast<double>(k) / bands);
    for (int32_t j = 0; j < n; ++j) {
      const double phi = offset + j * kTurn / n;
      vertices[static_cast<size_t>(rings.First(k) + j)] = {
          std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    }
  }
  vertices[static_cast<size_t>(vertex_count - 1)] = {0.0, 0.0, -1.0};

  // The northern runs from the front of the list, their mirror images from the back; on an even
  // band count the equator's run and its mirror share the middle places, the mirror written last.
  const int32_t mirror = vertex_count - 1;
  size_t front = 0;
  size_t back = faces.size();
  auto put = [&faces](size_t at, int32_t x, int32_t y, int32_t z) {
    faces[at] = x;
    faces[at + 1] = y;
    faces[at + 2] = z;
    faces[at + 3] = -1;
  };
  // At level 1 the runs hold 10, 20 and 20 faces: the front fills faces 0 to 49, the back 30 to
  // 79, and 30 to 49 are written twice.
  for (int32_t k = 1; k <= bands / 2; ++k) {
    const int32_t n = rings.n(k);
    const size_t run = static_cast<size_t>(2 * n) * 4;
    back -= run;
    size_t mirrored = back;
    int32_t v = rings.Last(k);
    int32_t p = rings.First(k - 1);
    int32_t q = rings.Last(k + 1);
    for (int32_t s = 0; s < n; ++s) {
      const int32_t w = v == rings.Last(k) ? rings.First(k) : v + 1;
      // The ring's edge v-w carries one triangle up to p in the ring above and one down to q in
      // the ring below. The first pair at level 0 is {1, 5, 0} and {5, 1, 10}.
      const int32_t triangles[2][3] = {{w, v, p}, {v, w, q}};
      for (const auto& t : triangles) {
        put(front, t[0], t[1], t[2]);
        front += 4;
        put(mirrored, mirror - t[0], mirror - t[1], mirror - t[2]);
        mirrored += 4;
      }
      // A larger ring below has five extra vertices, so q jumps two places once per fifth of the
      // turn to keep pace. On that same step p stands still, as the ring above is shorter by five
      // or is the pole.
      if (rings.n(k + 1) > n && (q - rings.First(k + 1) - 1) % (rings.n(k + 1) / 5) == 0) {
        q = rings.Back(k + 1, q, 2);
      } else {
        q = rings.Back(k + 1, q, 1);
        // When the ring above is shorter but the one below is not larger, p still has to pause at
        // the end of a fifth. With n = 10 it moves on even s and waits on odd s, five moves in
        // all.
        if (rings.n(k - 1) == n || (n - 1 - s) % (n / 5) != 0) p = rings.Back(k - 1, p, 1);
      }
      v = rings.Back(k, v, 1);
    }
  }
  SetVertices(0, vertex_count, vertices.data());
  SetFaces(face_count, faces);
  SetColour(0x00FFFFFF, -1);
  GenerateNormals();
  CS3dVertexShape::SetSize(a, b, c);
}
