#pragma once
// A wrap object: a rigid surface on a body segment that a muscle path may not cross (a via
// point, an infinite cylinder, a sphere or an ellipsoid). Given the start and end of a straight
// muscle line in global coordinates, Wrap decides whether the line bends around the surface
// and, if so, gives the contact points of the shortest route over it and the route's length.
//
// Pure geometry in double precision; lengths are in the unit of the positions handed in. The
// owning node sets the dimensions, pose, constraint point and active flag before every use. The
// winding memory (plane-set and long-way flags, winding normal or axis) carries over from one
// call to the next so that consecutive frames keep wrapping on the same side.
//
// Not shared between threads.

#include <vector>

#include "subjectmodel/VWrapVector.h"

// One contact point of a muscle path, global, with the id of the wrap object that made it.
struct VWrapPathPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  int id = 0;

  VWrapVector Position() const { return {x, y, z}; }
};

using VWrapPath = std::vector<VWrapPathPoint>;

// A rigid transform: global = R local + t (component i is row i of R times the point).
class VPose {
 public:
  VWrapVector LocalToGlobal(const VWrapVector& p) const;
  VWrapVector GlobalToLocal(const VWrapVector& g) const;
  // Rows of the rotation, then the translation.
  void Set(const VWrapVector rows[3], const VWrapVector& translation);
  const VWrapVector& Row(int i) const { return rows_[i]; }
  const VWrapVector& Translation() const { return translation_; }

 private:
  VWrapVector rows_[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  VWrapVector translation_;
};

class VWrapObject {
 public:
  // The double machine epsilon, the degenerate threshold, the base angle, the sampling step
  // (one contact point per step turned, plus one) and the tangency limit sin(0.25 degrees).
  static constexpr double kEps = 2.220446049250313e-16;
  static constexpr double kDegenerate = 1000 * kEps;
  static constexpr double kBaseAngle = 0.4529446137714827;
  static constexpr double kSamplingStep = 0.6114752285915016;
  static constexpr double kTangencyLimit = 0.004363309284746571;

  enum EKind { kPoint = 0, kCylinder = 1, kSphere = 2, kEllipsoid = 3 };

  virtual ~VWrapObject();
  VWrapObject(const VWrapObject&) = delete;
  VWrapObject& operator=(const VWrapObject&) = delete;

  virtual void SetDimensions(double d1, double d2, double d3) = 0;
  // A via point's global position (point wraps only): true when active.
  virtual bool GetPoint(const VWrapVector& start, const VWrapVector& end, VWrapPathPoint& point);
  // True when the object bends the line from start to end (global): the path holds the contact
  // points and length the whole route. False: the path is emptied and length is |end - start|,
  // except that an inactive object touches neither.
  virtual bool Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                    double& length) = 0;
  virtual bool IsPoint() const { return false; }
  // Negative inside, zero on the surface.
  virtual double Implicit(const VWrapVector& local) const = 0;
  double ImplicitGlobal(const VWrapVector& global) const { return Implicit(GlobalToLocal(global)); }
  // The nearest surface point to a local point, and the distance to it.
  virtual double ProjectToSurface(const VWrapVector& local, VWrapVector& on_surface) = 0;
  // The two cuts of the infinite line a + u (b - a) with the surface, entry first. False when
  // the line misses or touches.
  virtual bool IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                             VWrapVector& exit) const = 0;

  // rotation rows and translation: the surface's frame in global coordinates.
  void SetPose(const VWrapVector& translation, const VWrapVector rotation_rows[3]);
  // Stores the surface point nearest to a global point: which side muscles wrap on.
  void SetConstraintPoint(const VWrapVector& global);
  VWrapVector LocalToGlobal(const VWrapVector& p) const { return pose_.LocalToGlobal(p); }
  VWrapVector GlobalToLocal(const VWrapVector& g) const { return pose_.GlobalToLocal(g); }

  const VPose& GetPose() const { return pose_; }
  int GetId() const { return id_; }
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  bool IsWrapped() const { return wrapped_; }
  bool IsLongWay() const { return long_way_; }
  bool IsPlaneSet() const { return plane_set_; }
  const VWrapVector& GetConstraintPoint() const { return constraint_; }

 protected:
  VWrapObject();

  // The end of every Wrap that does not bend the line.
  static bool Straight(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                       double& length);
  // Appends the local point, carried to global coordinates, with this object's id.
  void Append(VWrapPath& path, const VWrapVector& local) const;

  VPose pose_;
  bool plane_set_ = false;
  bool wrapped_ = false;
  bool long_way_ = false;
  VWrapVector constraint_;

 private:
  int id_;
  bool active_ = true;
};
