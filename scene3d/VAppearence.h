#pragma once
// The drawable half of a 3-D visual: one scene node (a shape, or a shape with child shapes) that
// the visual hangs under its subject's node, with the normal colour and the highlight colour
// shown while the visual is selected (the preference "Picked Object Color" when the appearance
// is made). The visual restyles it (draw mode, highlight, visibility) and places it every frame.
// An appearance without a node takes every call and does nothing. The node is the appearance's:
// it leaves its parent node and dies with the appearance, so the visual that hangs it under a
// parent node lets its appearance go before that parent node goes.
//
// Colour rule for a shape built after construction: unless it already shows the highlight
// colour, it and its subtree take the normal colour.
//
// Lengths in metres; sizes from the preferences in millimetres are multiplied by 0.001.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"

class CS3dNode;
class CS3dPrimitive;
class CS3dSphere;
class VMassCentreShape;
class VMesh;
class VMuscleShape;
class VSnakeShape;
class VType;

class VAppearence {
 public:
  VAppearence();
  VAppearence(const VAppearence&) = delete;
  VAppearence& operator=(const VAppearence&) = delete;
  virtual ~VAppearence();

  // The node's draw mode, for the node only.
  virtual void SetDrawMode(int32_t mode);
  // The highlight colour when on, else the normal colour, for the node and its subtree.
  virtual void SetHighlight(bool on);
  // A new value of the visual's data; only the muscle takes one.
  virtual void Update(const VType& value);
  virtual void SetSize(double size);

  void SetVisible(bool on);
  // Replaces the node's frame transform.
  void SetTransform(const C3Matrix& matrix);
  // Keeps the normal colour; the node shows it unless it shows the highlight.
  void SetColour(uint32_t colour);

  CS3dNode* GetNode() const { return node_.get(); }
  uint32_t GetColour() const { return colour_; }
  uint32_t GetHighlightColour() const { return highlight_; }

 protected:
  // Takes the node, dropping the one held before.
  void SetNode(std::unique_ptr<CS3dNode> node);
  // The colour the node shows now (the normal colour without a node).
  uint32_t NodeColour() const;
  void ApplyColourRule();
  void StoreColour(uint32_t colour) { colour_ = colour; }

 private:
  std::unique_ptr<CS3dNode> node_;
  uint32_t colour_ = 0;
  uint32_t highlight_ = 0;
};

// The group node of a subject's visuals.
class VAppearenceNode : public VAppearence {
 public:
  VAppearenceNode();
};

// A ball at the marker's position: a sphere of level 1. It takes its first colour from
// SetHighlight.
class VAppearenceMarker : public VAppearence {
 public:
  VAppearenceMarker(uint32_t colour, double diameter);
  void SetPosition(double x, double y, double z);
  void SetDiameter(double diameter);
  CS3dSphere* GetSphere() const { return sphere_; }

 private:
  CS3dSphere* sphere_;
};

// A unit ellipsoid the owner stretches through its transform (the rows carry the semi-axes).
class VAppearenceEllipsoid : public VAppearence {
 public:
  VAppearenceEllipsoid(uint32_t colour, int32_t draw_mode, int32_t level);
};

// A cylinder of length 1 and radius 1 with 32 sides, stretched through the transform.
class VAppearenceCylinder : public VAppearence {
 public:
  VAppearenceCylinder(uint32_t colour, int32_t draw_mode);
};

// A tube along the muscle's path.
class VAppearenceMuscle : public VAppearence {
 public:
  VAppearenceMuscle(uint32_t colour, int32_t draw_mode, double radius, int32_t vertex_capacity,
                    int32_t face_count);
  // A muscle point array moves the tube; other values are ignored.
  void Update(const VType& value) override;
  // The tube's radius (2 % of it at the ends) from the next path on.
  void SetSize(double radius) override;
  VMuscleShape* GetShape() const { return shape_; }

 private:
  VMuscleShape* shape_;
  std::vector<C3Vector> path_;
};

// A box through the four corners of a force plate, the preference "Forceplate Thickness" thick,
// lying on the plate's side its normal points to.
class VAppearenceForcePlate : public VAppearence {
 public:
  VAppearenceForcePlate(uint32_t colour, const double corners[12]);
  void BuildPlate(const C3Vector& c1, const C3Vector& c2, const C3Vector& c3, const C3Vector& c4);
};

// A triangular plate through three points, `thickness` thick.
class VAppearenceTriad : public VAppearence {
 public:
  VAppearenceTriad(uint32_t colour, double thickness);
  void SetPoints(const C3Vector& p0, const C3Vector& p1, const C3Vector& p2);

 private:
  double thickness_;
};

// A four-sided tube of radius 2 mm along a trajectory; none for fewer than two points.
class VAppearenceTrajectory : public VAppearence {
 public:
  VAppearenceTrajectory(uint32_t colour, std::span<const C3Vector> points);
  VSnakeShape* GetShape() const { return shape_; }

 private:
  VSnakeShape* shape_ = nullptr;
};

// A band 2 mm thick between tip and base points, drawn as wireframe; none for fewer than two
// samples.
class VAppearenceButterfly : public VAppearence {
 public:
  VAppearenceButterfly(uint32_t colour, std::span<const C3Vector> tips,
                       std::span<const C3Vector> bases);
  void BuildRibbon(std::span<const C3Vector> tips, std::span<const C3Vector> bases);
};

// The centre-of-mass symbol: an octahedron of alternating colours.
class VAppearenceMassCentre : public VAppearence {
 public:
  VAppearenceMassCentre(uint32_t first_colour, uint32_t second_colour, double radius);
  void SetPosition(double x, double y, double z);
  // Both face sets.
  void SetDrawMode(int32_t mode) override;
  // On: the whole symbol in the highlight colour; off: the first colour, the black set the second.
  void SetHighlight(bool on) override;
  VMassCentreShape* GetShape() const { return shape_; }

 private:
  VMassCentreShape* shape_;
  uint32_t second_colour_;
};
