#include "platform/rm3d/Enclosure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "platform/rm3d/MeshBuilder.h"

namespace plat::rm3d {

namespace {

// Corners closer than this share of the mesh's largest extent are taken as one.
constexpr double kWeld = 1.0 / 1048576.0;
// A closed surface whose volume is below this share of the sum of its parts' magnitudes encloses
// nothing (its faces lie back to back), or too little to tell inside from outside.
constexpr double kFlat = 1e-6;

// Disjoint sets over the welded corners: one set per connected piece of the mesh.
class Pieces {
 public:
  explicit Pieces(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), uint32_t{0});
  }
  uint32_t find(uint32_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(uint32_t a, uint32_t b) { parent_[find(a)] = find(b); }

 private:
  std::vector<uint32_t> parent_;
};

// Each vertex's place as an id shared by the vertices at the same place; false when a vertex is
// not a finite point or the mesh has no extent.
bool weld(const std::vector<Vec3>& vertices, std::vector<uint32_t>& ids, size_t& count,
          std::array<double, 3>& centre) {
  std::array<double, 3> low{}, high{};
  for (int a = 0; a < 3; ++a) {
    low[a] = HUGE_VAL;
    high[a] = -HUGE_VAL;
  }
  for (const Vec3& v : vertices) {
    const double c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      if (!std::isfinite(c[a])) return false;
      low[a] = std::min(low[a], c[a]);
      high[a] = std::max(high[a], c[a]);
    }
  }
  double extent = 0.0;
  for (int a = 0; a < 3; ++a) {
    extent = std::max(extent, high[a] - low[a]);
    centre[a] = 0.5 * (low[a] + high[a]);
  }
  if (!(extent > 0.0)) return false;
  const double cell = extent * kWeld;
  std::vector<std::array<int64_t, 4>> keyed(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    keyed[i] = {std::llround((v.x - centre[0]) / cell), std::llround((v.y - centre[1]) / cell),
                std::llround((v.z - centre[2]) / cell), static_cast<int64_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());
  ids.assign(vertices.size(), 0);
  count = 0;
  for (size_t i = 0; i < keyed.size(); ++i) {
    const bool same = i > 0 && keyed[i][0] == keyed[i - 1][0] && keyed[i][1] == keyed[i - 1][1] &&
                      keyed[i][2] == keyed[i - 1][2];
    if (!same) ++count;
    ids[static_cast<size_t>(keyed[i][3])] = static_cast<uint32_t>(count - 1);
  }
  return true;
}

}  // namespace

std::vector<int8_t> outside_sides(const MeshBuilder& mesh) {
  const size_t face_count = static_cast<size_t>(mesh.face_count());
  std::vector<int8_t> sides(face_count, 0);
  const std::vector<Vec3>& vertices = mesh.vertices();
  std::vector<uint32_t> ids;
  size_t places = 0;
  std::array<double, 3> centre{};
  if (face_count == 0 || !weld(vertices, ids, places, centre)) return sides;

  // Each face as its run of places, a place repeated at once dropped; a face left with fewer
  // than three places is a point or a line and belongs to no surface. One that comes back to a
  // place it has left folds over itself: its piece cannot close.
  std::vector<std::vector<uint32_t>> runs(face_count);
  std::vector<bool> folded(face_count, false);
  Pieces pieces(places);
  std::vector<uint64_t> edges;
  for (size_t f = 0; f < face_count; ++f) {
    std::vector<uint32_t>& run = runs[f];
    for (const auto& corner : mesh.face(static_cast<int32_t>(f))->corners()) {
      const uint32_t id = ids[static_cast<size_t>(corner.vertex)];
      if (run.empty() || run.back() != id) run.push_back(id);
    }
    while (run.size() > 1 && run.back() == run.front()) run.pop_back();
    if (run.size() < 3) {
      run.clear();
      continue;
    }
    std::vector<uint32_t> sorted = run;
    std::sort(sorted.begin(), sorted.end());
    folded[f] = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    for (size_t i = 0; i < run.size(); ++i) {
      const uint32_t a = run[i], b = run[(i + 1) % run.size()];
      pieces.join(a, b);
      edges.push_back((static_cast<uint64_t>(a) << 32) | b);
    }
  }

  // A piece is open where an edge runs one way more than once, or not once each way.
  std::vector<bool> open(places, false);
  for (size_t f = 0; f < face_count; ++f) {
    if (folded[f]) open[pieces.find(runs[f].front())] = true;
  }
  std::sort(edges.begin(), edges.end());
  for (size_t i = 0; i < edges.size(); ++i) {
    const uint64_t e = edges[i];
    const uint64_t back = (e << 32) | (e >> 32);
    const bool twice = (i > 0 && edges[i - 1] == e) || (i + 1 < edges.size() && edges[i + 1] == e);
    const auto match = std::equal_range(edges.begin(), edges.end(), back);
    if (twice || match.second - match.first != 1) {
      open[pieces.find(static_cast<uint32_t>(e >> 32))] = true;
    }
  }

  // The volume each piece encloses, from the faces' fans about their first corners, with the
  // magnitudes of its parts: its sign tells on which side of the faces the outside is.
  std::vector<double> volume(places, 0.0), magnitude(places, 0.0);
  for (size_t f = 0; f < face_count; ++f) {
    if (runs[f].empty()) continue;
    const uint32_t piece = pieces.find(runs[f].front());
    if (open[piece]) continue;
    const auto& corners = mesh.face(static_cast<int32_t>(f))->corners();
    auto at = [&](size_t i) {
      const Vec3& v = vertices[static_cast<size_t>(corners[i].vertex)];
      return std::array<double, 3>{v.x - centre[0], v.y - centre[1], v.z - centre[2]};
    };
    const auto a = at(0);
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
      const auto b = at(i), c = at(i + 1);
      const double part = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                          a[2] * (b[0] * c[1] - b[1] * c[0]);
      volume[piece] += part;
      magnitude[piece] += std::fabs(part);
    }
  }
  for (size_t f = 0; f < face_count; ++f) {
    if (runs[f].empty()) continue;
    const uint32_t piece = pieces.find(runs[f].front());
    if (open[piece] || !(std::fabs(volume[piece]) > kFlat * magnitude[piece])) continue;
    sides[f] = volume[piece] > 0.0 ? 1 : -1;
  }
  return sides;
}

}  // namespace plat::rm3d
