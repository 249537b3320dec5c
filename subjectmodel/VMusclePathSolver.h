#pragma once
// The path of a muscle that runs past two or more wrap objects: each object is wrapped in turn
// between the contact points of its neighbours, contact points that lie inside a neighbour are
// trimmed, and the passes repeat until the total length changes by less than 0.001 (in the
// unit of the positions) or 25 passes are made. Via points alone need no passes: the active
// points are the path.
//
// Any number of wrap objects is taken. The solver refers to the muscle's list of wrap objects
// and keeps no state between calls but the flags its constructor sets; the wrap objects keep
// their winding memory.
//
// Not shared between threads.

#include <vector>

#include "subjectmodel/VWrapObject.h"

class VMusclePathSolver {
 public:
  static constexpr int kMaxPasses = 25;
  static constexpr double kLengthTolerance = 0.001;

  // The list stays the caller's and must outlive the solver.
  explicit VMusclePathSolver(const std::vector<VWrapObject*>& wrap_objects);

  // The contact points of all objects in list order between the global start and end; the path
  // is emptied first and stays empty when no object bends the line. Always true.
  bool Solve(const VWrapVector& start, const VWrapVector& end, VWrapPath& path);

  bool AllPoints() const { return all_points_; }
  int GetSurfaceCount() const { return surface_count_; }
  // The passes of the last Solve.
  int GetPassCount() const { return passes_; }

 private:
  const std::vector<VWrapObject*>& objects_;
  bool all_points_ = true;
  int surface_count_ = 0;
  int passes_ = 0;
};
