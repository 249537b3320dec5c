#pragma once
// A named point of a muscle path, in base units.
//
// A copy (copy constructor, Clone, AsVMusclePoint) takes the coordinates and the name only: it
// is unset and in the default unit. Assign likewise keeps this point's unit and status.

#include <string>

#include "datamodel/VType.h"
#include "foundation/C3Vector.h"

class VVector;

class VMusclePointType : public VType, public C3Vector {
 public:
  static const std::string& TypeName();

  VMusclePointType() = default;
  // The vector's unit and coordinates; status 3.
  VMusclePointType(const VVector& vector, std::string name);
  VMusclePointType(const C3Vector& point, std::string name, VUnit* unit = nullptr);
  VMusclePointType(double x, double y, double z, std::string name, VUnit* unit = nullptr);
  VMusclePointType(int x, int y, int z, std::string name, VUnit* unit = nullptr);
  // Coordinates and name; status 0, default unit.
  VMusclePointType(const VMusclePointType& other);
  VMusclePointType& operator=(const VMusclePointType&) = default;
  // Coordinates and name of the other value's AsVMusclePoint; status 0, default unit.
  explicit VMusclePointType(const VType& other);

  const C3Vector& GetVector() const { return *this; }
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Coordinates and name; unit and status stay.
  void CopyPoint(const VMusclePointType& other);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // x, y and z in the point's unit; status 3; the name stays.
  void Parse(VString& source) override;
  // Coordinates, name, unit and status.
  void CopyValue(const VType& other) override;
  // The vector text; "[?,?,?,?]" when unset.
  VString AsVString(bool withUnitSymbol) const override;
  // The point without its name, with this point's unit and status.
  VVector AsVVector() const override;
  VMusclePointType AsVMusclePoint() const override;
  void Assign(const VType& other) override;
  bool IsVector() const override { return true; }
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

  // The contents without unit and status: an element of a muscle-point array.
  void WritePoint(VObjectStreamer& stream) const;
  void ReadPoint(VObjectStreamer& stream);

 private:
  std::string name_;
};
