#pragma once
// Three vectors that travel together, each with its own unit and status. A force plate's
// triple holds the force (vector 0), the moment (1) and the origin (2).

#include <string>

#include "datamodel/VType.h"
#include "datamodel/VVector.h"

class VVectorTriple : public VType {
 public:
  static const std::string& TypeName();

  VVectorTriple() = default;
  // Each vector in the default unit, status 3.
  explicit VVectorTriple(const C3Vector (&vectors)[3]);
  // Each vector with its own unit and status.
  VVectorTriple(const VVector& v0, const VVector& v1, const VVector& v2);
  VVectorTriple(const VVectorTriple&) = default;
  VVectorTriple& operator=(const VVectorTriple&) = default;
  // The other value's AsVVectorTriple.
  explicit VVectorTriple(const VType& other);

  // Vector i for i = 0, 1, 2; vector 0 for any other i.
  VVector& GetAt(int i);
  const VVector& GetAt(int i) const;
  // The point of force application: origin + (moment.y / force.z, moment.x / force.z, 0), the
  // offsets 0 when force.z is 0; in the origin's unit, status 3.
  VVector GetForcePoint() const;

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The unit of vector 0, 1 or 2; null for any other component.
  VUnit* GetUnit(int component = 0) const override;
  // Sets the unit of vector 0, 1 or 2; any other component does nothing.
  void SetUnit(VUnit* unit, int component = 0) override;
  // Vectors 0 and 1, each in its own unit; vector 2 becomes (0,0,0) m; status 3.
  void Parse(VString& source) override;
  VVectorTriple AsVVectorTriple() const override;
  void Assign(const VType& other) override;
  VType& AssignVectorTriple(const VVectorTriple& triple) override;
  // Three complete value records, so each vector keeps its unit and status.
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  VVector vectors_[3];
};
