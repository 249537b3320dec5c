/*
 * Stretches a unit shape between two points by writing one matrix for each pair of ends. The
 * constructors store the mode and the thickness first, because CreateShape reads them through
 * BuildThickness. The thickness lives in the node itself in absolute mode and in the matrix in
 * relative mode; SetThickness moves it from one to the other, and the matrix follows at the next
 * SetEnds.
 */
#include "scene3d/VAppearenceTwoEnded.h"

#include <cmath>
#include <memory>

#include "scene3d/CS3dCone.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dCylinder.h"
#include "scene3d/CS3dEllipsoid.h"
#include "scene3d/S3dVectorMath.h"

VAppearenceTwoEnded::VAppearenceTwoEnded(uint32_t colour, bool relative, double fraction,
                                         double thickness)
    : relative_(relative),
      fraction_(fraction),
      relative_thickness_(thickness),
      absolute_thickness_(thickness) {
  StoreColour(colour);
}

void VAppearenceTwoEnded::SetThickness(bool relative, double value) {
  // Written as a negated comparison so that NaN is refused too; the next change divides by this
  // value.
  if (!relative && !(value > 0.0)) return;
  CS3dNode* node = GetNode();
  // Scale factors multiply, so the old thickness is divided out first: going from 0.02 to 0.05
  // scales by 50 and then by 0.05. A node in relative mode already has a unit cross-section.
  if (!relative_ && node && absolute_thickness_ > 0.0)
    node->Scale(1.0 / absolute_thickness_, 1.0 / absolute_thickness_, 1.0, -1);
  relative_ = relative;
  if (relative) {
    relative_thickness_ = value;
    return;
  }
  absolute_thickness_ = value;
  if (node) node->Scale(value, value, 1.0, -1);
}

void VAppearenceTwoEnded::SetEnds(const C3Vector& p, const C3Vector& q) {
  using namespace s3d;
  // Kept before the node is checked, so GetStart and GetEnd answer without a node as well.
  start_ = p;
  end_ = q;
  CS3dNode* node = GetNode();
  if (!node) return;
  // Ends this close give no usable direction, and 1 / length could divide by zero; the zero matrix
  // shrinks the shape to nothing instead.
  if (std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6 && std::fabs(p.z - q.z) < 1e-6) {
    C3Matrix zero;
    zero.SetZero();
    node->SetTransform(zero);
    return;
  }
  const C3Vector d = Sub(q, p);
  const double length = Length(d);
  const C3Vector u = Mul(d, 1.0 / length);
  C3Vector a, b;
  if (u.y < 0.71) {
    a = Normalised(Cross({0.0, 1.0, 0.0}, u));
    b = Normalised(Cross(u, a));
  } else {
    // A cross product with the y axis shrinks to zero as u nears +y, so z helps here: u = (0, 1,
    // 0) gives b = (-1, 0, 0) and a = (0, 0, -1).
    b = Normalised(Cross({0.0, 0.0, 1.0}, u));
    a = Normalised(Cross(b, u));
  }
  const double f = fraction_ * length;
  const double g = relative_ ? relative_thickness_ * f : 1.0;
  // The origin skips half of the part left out: for p at 0, q at z = 2 and fraction 0.5, f is 1
  // and the shape runs from z = 0.5 to 1.5. A relative thickness of 0.1 then gives g = 0.1.
  node->SetTransform(
      C3Matrix(Mul(a, g), Mul(b, g), Mul(u, f), Add(p, Mul(d, (1.0 - fraction_) / 2))));
}

VAppearenceLine::VAppearenceLine(uint32_t colour, bool relative, double fraction, double thickness)
    : VAppearenceTwoEnded(colour, relative, fraction, thickness) {
  CreateShape();
}

void VAppearenceLine::CreateShape() {
  const double t = BuildThickness(), length = UnitLength();
  // The unit cube scaled by the node's own Scale, not the cuboid's size, so that SetThickness
  // scales the box by its factors alone (a cuboid's size would multiply into every later factor).
  auto box = std::make_unique<CS3dCuboid>(1.0, 1.0, 1.0);
  box->Scale(t, t, length, -1);
  box->SetDrawMode(0, -1);
  box->TranslateVertices(0.0, 0.0, length / 2);
  SetNode(std::move(box));
  ApplyColourRule();
}

VAppearenceRod::VAppearenceRod(uint32_t colour, bool relative, double fraction, double thickness)
    : VAppearenceTwoEnded(colour, relative, fraction, thickness) {
  CreateShape();
}

void VAppearenceRod::CreateShape() {
  const double length = UnitLength();
  auto rod = std::make_unique<CS3dCylinder>(length, BuildThickness() / 2, 6);
  rod->SetDrawMode(4, -1);
  rod->TranslateVertices(0.0, 0.0, length / 2);
  SetNode(std::move(rod));
  ApplyColourRule();
}

VAppearenceForceVector::VAppearenceForceVector(uint32_t colour, bool relative, double fraction,
                                               double thickness)
    : VAppearenceTwoEnded(colour, relative, fraction, thickness) {
  CreateShape();
}

void VAppearenceForceVector::CreateShape() {
  const double t = BuildThickness();
  auto shaft = std::make_unique<CS3dCylinder>(0.8, t / 2, 8);
  shaft->TranslateVertices(0.0, 0.0, 0.4);
  auto head = std::make_unique<CS3dCone>(0.2, t, 8);
  head->TranslateVertices(0.0, 0.0, 0.8);
  // The plain pointer is taken before release hands the head to the shaft; a rebuild replaces both
  // together.
  head_ = head.get();
  shaft->AppendChild(head.release());
  SetNode(std::move(shaft));
  ApplyColourRule();
}

void VAppearenceForceVector::SetDrawMode(int32_t mode) {
  if (head_) head_->SetDrawMode(mode, -1);
  if (GetNode()) GetNode()->SetDrawMode(mode, -1);
}

VAppearenceBlobbyStick::VAppearenceBlobbyStick(uint32_t colour, bool relative, double fraction,
                                               double thickness)
    : VAppearenceTwoEnded(colour, relative, fraction, thickness) {
  CreateShape();
}

void VAppearenceBlobbyStick::CreateShape() {
  const double t = BuildThickness(), length = UnitLength();
  auto blob = std::make_unique<CS3dEllipsoid>(1.0, 1.0, 1.0, 1);
  // The ellipsoid has semi-axes of 1, so half of each size gives the full thickness and length.
  blob->Scale(t / 2, t / 2, length / 2, -1);
  blob->TranslateVertices(0.0, 0.0, 0.5);
  SetNode(std::move(blob));
  ApplyColourRule();
}
