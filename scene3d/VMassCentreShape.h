#pragma once
// The centre-of-mass symbol: an octahedron of the radius whose eight faces alternate between two
// colours. VWhiteFaces and VBlackFaces each hold the six corners and four of the faces; faces that
// share an edge always belong to different halves. VMassCentreShape is the white half with the
// black half as its first child.
//
// User-interface thread only.

#include <cstdint>
#include <span>

#include "scene3d/CS3dPolygonalShape.h"

class VOctahedronHalf : public CS3dPolygonalShape {
 public:
  void InitTypeName() override;
  double GetRadius() const { return radius_; }

 protected:
  VOctahedronHalf(uint32_t colour, double radius, std::span<const int32_t> faces);
  ~VOctahedronHalf() override;

 private:
  double radius_;
  uint32_t colour_;
};

class VWhiteFaces : public VOctahedronHalf {
 public:
  VWhiteFaces(uint32_t colour, double radius);
  ~VWhiteFaces() override;
};

class VBlackFaces : public VOctahedronHalf {
 public:
  VBlackFaces(uint32_t colour, double radius);
  ~VBlackFaces() override;
};

class VMassCentreShape : public VWhiteFaces {
 public:
  VMassCentreShape(uint32_t first_colour, uint32_t second_colour, double radius);
  ~VMassCentreShape() override;

  // The white half's colour goes to the whole symbol (the black half too); the black half's to
  // the black half alone.
  void SetHalfColour(bool black, uint32_t colour);
  VBlackFaces* GetBlackFaces() const { return black_; }

 private:
  VBlackFaces* black_ = nullptr;  // owned as the first child
};
