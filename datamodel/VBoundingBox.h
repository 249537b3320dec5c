#pragma once
// An axis-aligned box, minimum and maximum corners in base units: scene extents.

#include <string>

#include "datamodel/VType.h"
#include "foundation/C3Vector.h"

class VVector;

class VBoundingBox : public VType {
 public:
  static const std::string& TypeName();

  // All six coordinates 0, unset.
  VBoundingBox() = default;
  // The first vector's unit, then Set with the two.
  VBoundingBox(const VVector& first, const VVector& second);
  VBoundingBox(const C3Vector& first, const C3Vector& second, VUnit* unit);
  VBoundingBox(const VBoundingBox&) = default;
  VBoundingBox& operator=(const VBoundingBox&) = default;
  // The other value's AsVBoundingBox.
  explicit VBoundingBox(const VType& other);

  // The box spanned by two vectors of the same unit object; false and unchanged otherwise.
  bool Set(const VVector& first, const VVector& second);
  // Grows the box to hold the vector; a vector with a coordinate that is not finite is ignored.
  // An unset box becomes the point.
  void Extend(const VVector& vector);
  // A set box extended by the other's corners (when the other is set); an unset box gives the
  // other.
  VBoundingBox Union(const VBoundingBox& other) const;
  // Per axis the larger minimum and the smaller maximum; an empty overlap is not detected.
  VBoundingBox Intersection(const VBoundingBox& other) const;
  // The corners in the box's unit, status 3.
  VVector GetMinimum() const;
  VVector GetMaximum() const;
  // Set, of the same quantity and within the corners (inclusive).
  bool Contains(const VVector& vector) const;
  bool ContainsBox(const VBoundingBox& other) const;

  const C3Vector& Minimum() const { return minimum_; }
  const C3Vector& Maximum() const { return maximum_; }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  VBoundingBox AsVBoundingBox() const override;
  void Assign(const VType& other) override;
  VType& AssignBoundingBox(const VBoundingBox& box) override;
  // The minimum corner, then the maximum corner.
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  C3Vector maximum_;
  C3Vector minimum_;
};
