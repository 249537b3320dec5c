#pragma once
// Appearances stretched between two points: sticks (line, rod, blobby stick) and force vectors.
// Each builds a unit shape along its local z axis from 0 to 1; SetEnds maps it onto the middle
// fraction f of the segment from p to q.
//
// Thickness. In absolute mode the cross-section is the absolute thickness, built into the mesh,
// whatever the shown length. In relative mode the mesh has a unit cross-section and SetEnds
// stretches it by the relative thickness times the shown length, so a stick twice as long is
// twice as thick. This holds alike for an appearance constructed in relative mode and for one
// switched into it by SetThickness.
//
// User-interface thread only.

#include <cstdint>

#include "foundation/C3Vector.h"
#include "scene3d/VAppearence.h"

class CS3dCone;

class VAppearenceTwoEnded : public VAppearence {
 public:
  // The thickness is both the relative and the absolute thickness; the mode says which counts.
  VAppearenceTwoEnded(uint32_t colour, bool relative, double fraction, double thickness);

  virtual void CreateShape() = 0;
  // Into relative mode with the value as relative thickness, or into absolute mode with the value
  // as absolute thickness. A value of 0 or below for absolute mode is refused: nothing changes.
  virtual void SetThickness(bool relative, double value);

  void SetEnds(const C3Vector& p, const C3Vector& q);
  // Taken at the next SetEnds.
  void SetLengthFraction(double fraction) { fraction_ = fraction; }

  bool IsRelative() const { return relative_; }
  double GetLengthFraction() const { return fraction_; }
  double GetRelativeThickness() const { return relative_thickness_; }
  double GetAbsoluteThickness() const { return absolute_thickness_; }
  // The two points of the last SetEnds.
  const C3Vector& GetStart() const { return start_; }
  const C3Vector& GetEnd() const { return end_; }

 protected:
  // The cross-section the shape is built with: the absolute thickness, or 1 in relative mode.
  double BuildThickness() const { return relative_ ? 1.0 : absolute_thickness_; }
  double UnitLength() const { return unit_length_; }

 private:
  bool relative_;
  double fraction_;
  double relative_thickness_;
  double absolute_thickness_;
  double unit_length_ = 1.0;
  C3Vector start_;
  C3Vector end_;
};

// A thin wireframe box.
class VAppearenceLine : public VAppearenceTwoEnded {
 public:
  VAppearenceLine(uint32_t colour, bool relative, double fraction, double thickness);
  void CreateShape() override;
};

// A six-sided cylinder.
class VAppearenceRod : public VAppearenceTwoEnded {
 public:
  VAppearenceRod(uint32_t colour, bool relative, double fraction, double thickness);
  void CreateShape() override;
};

// An eight-sided shaft over the first 0.8 with a cone head over the last 0.2; the head is not
// scaled by the thickness, so it keeps its size.
class VAppearenceForceVector : public VAppearenceTwoEnded {
 public:
  VAppearenceForceVector(uint32_t colour, bool relative, double fraction, double thickness);
  void CreateShape() override;
  // The head and the shaft, each for itself.
  void SetDrawMode(int32_t mode) override;
  CS3dCone* GetHead() const { return head_; }

 private:
  CS3dCone* head_ = nullptr;  // owned by the shaft
};

// A stretched ellipsoid.
class VAppearenceBlobbyStick : public VAppearenceTwoEnded {
 public:
  VAppearenceBlobbyStick(uint32_t colour, bool relative, double fraction, double thickness);
  void CreateShape() override;
};
