#pragma once
// Appearances of segments: a shape along local z from 0 to 1 that the owner's transform maps
// onto the segment (box, bounding box, diamond, truncated cone), or a copy of an imported mesh.
// CreateShape rebuilds the shape (the segment's shape settings changed) and keeps the colour the
// old shape showed.
//
// User-interface thread only.

#include <cstdint>

#include "foundation/C3Vector.h"
#include "scene3d/VAppearence.h"

class VMesh;

class VAppearenceOrthogonal : public VAppearence {
 public:
  explicit VAppearenceOrthogonal(uint32_t colour);

  virtual void CreateShape() = 0;

  // The frame the owner placed last.
  int32_t GetFrameIndex() const { return frame_index_; }
  void SetFrameIndex(int32_t frame) { frame_index_ = frame; }

 protected:
  // The colour to keep: the old shape's, or the normal colour without one; the old shape goes.
  void DropShape();
  // Takes the new shape and gives it the kept colour by the colour rule.
  void TakeShape(std::unique_ptr<CS3dNode> shape);

 private:
  int32_t frame_index_ = -1;
};

// A copy of an imported mesh, placed by the owner's transform.
class VAppearenceOrthogonalMesh : public VAppearenceOrthogonal {
 public:
  VAppearenceOrthogonalMesh(uint32_t colour, const VMesh& mesh);
  void CreateShape() override {}
};

// A square box, the preference "Box Segment Thickness" wide.
class VAppearenceOrthogonalBox : public VAppearenceOrthogonal {
 public:
  explicit VAppearenceOrthogonalBox(uint32_t colour);
  void CreateShape() override;
};

// The box between two corners.
class VAppearenceOrthogonalBoundingBox : public VAppearenceOrthogonal {
 public:
  VAppearenceOrthogonalBoundingBox(double min_x, double min_y, double min_z, double max_x,
                                   double max_y, double max_z, uint32_t colour);
  void CreateShape() override;

 private:
  C3Vector maximum_;
  C3Vector minimum_;
};

// A double pyramid, the preference "Diamond Segment Thickness" wide, its equator at 0.7.
class VAppearenceOrthogonalDiamond : public VAppearenceOrthogonal {
 public:
  explicit VAppearenceOrthogonalDiamond(uint32_t colour);
  void CreateShape() override;
};

// A sixteen-sided truncated cone from z = 0.1 (radius 0.8 d) to z = 0.9 (radius 1.2 d), d the
// preference "Truncated Cone Diameter".
class VAppearenceOrthogonalTruncatedCone : public VAppearenceOrthogonal {
 public:
  explicit VAppearenceOrthogonalTruncatedCone(uint32_t colour);
  void CreateShape() override;
};
