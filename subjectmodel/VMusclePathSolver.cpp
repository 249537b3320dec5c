/*
 * Finds the contact points of a muscle path by sweeping over the wrap objects in list order until
 * their summed lengths settle. The outer contact points of one object become the end of the object
 * before it and the start of the one after it: a new start is used in the same pass, a new end
 * only in the next.
 */
#include "subjectmodel/VMusclePathSolver.h"

#include <cmath>

VMusclePathSolver::VMusclePathSolver(const std::vector<VWrapObject*>& wrap_objects)
    : objects_(wrap_objects) {
  // The list may change after construction (the muscle rebuilds the solver when it does); the
  // flags describe it as it stands now.
  for (const VWrapObject* object : objects_) {
    if (object->IsPoint()) continue;
    all_points_ = false;
    ++surface_count_;
  }
}

bool VMusclePathSolver::Solve(const VWrapVector& start, const VWrapVector& end, VWrapPath& path) {
  path.clear();
  passes_ = 0;
  const size_t count = objects_.size();
  if (all_points_) {
    for (VWrapObject* object : objects_) {
      VWrapPathPoint point;
      if (object->GetPoint(start, end, point)) path.push_back(point);
    }
    return true;
  }

  std::vector<VWrapVector> starts(count, start);
  std::vector<VWrapVector> ends(count, end);
  std::vector<VWrapPath> sub_paths(count);
  std::vector<bool> skip(count, false);
  bool converged = false;
  double previous_total = 0.0;

  while (!converged && passes_ < kMaxPasses) {
    bool any_wrap = false;
    double total = 0.0;
    for (size_t i = 0; i < count; ++i) {
      VWrapObject& object = *objects_[i];
      if (!object.IsActive()) continue;
      VWrapPath& sub = sub_paths[i];
      double length = 0.0;
      // Wrap stands before the ||, so it runs for each active object even when an earlier one has
      // already bent the line.
      any_wrap = object.Wrap(starts[i], ends[i], sub, length) || any_wrap;
      total += length;

      // An object without contact hands its own end back and its own start on, so its neighbours
      // are wrapped past it.
      if (sub.empty()) {
        if (i > 0) ends[i - 1] = ends[i];
        if (i + 1 < count) starts[i + 1] = starts[i];
        continue;
      }
      if (i > 0) {
        size_t j = i - 1;
        while (j > 0 && skip[j]) --j;
        const VWrapObject& previous = *objects_[j];
        // A negative value means inside the neighbour; a via point returns 0 and so trims nothing.
        while (!sub.empty() && previous.ImplicitGlobal(sub.front().Position()) < 0)
          sub.erase(sub.begin());
        if (sub.empty()) {
          ends[i - 1] = ends[i];
          skip[i] = true;
        } else {
          ends[i - 1] = sub.front().Position();
          skip[i] = false;
        }
      }
      if (i + 1 < count) {
        size_t k = i + 1;
        while (k + 1 < count && skip[k]) ++k;
        const VWrapObject& next = *objects_[k];
        while (!sub.empty() && next.ImplicitGlobal(sub.back().Position()) < 0) sub.pop_back();
        if (sub.empty()) {
          starts[i + 1] = starts[i];
          skip[i] = true;
        } else {
          starts[i + 1] = sub.back().Position();
          skip[i] = false;
        }
      }
    }
    // The first pass compares with 0, so a total of 0.001 or more takes at least two passes.
    if (std::fabs(total - previous_total) < kLengthTolerance) converged = true;
    ++passes_;
    previous_total = total;
    if (!any_wrap) return true;
  }
  // When the passes run out before the length settles, the last pass's points are still the
  // result.
  for (const VWrapPath& sub : sub_paths) path.insert(path.end(), sub.begin(), sub.end());
  return true;
}
