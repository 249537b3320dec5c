#pragma once
// A typed value of the data model: a number, a text, a vector, a transform, a range, a box, a
// named point, an array of points or a Gaussian estimate. Every value carries
// - a unit, never null: a value given no unit takes the unit manager's default unit "?", which
//   stands for no unit; units belong to the unit manager and a value only points to one, except
//   a time series' own unit, of which the value holds a use;
// - a status: 0 no value, 3 value set (any non-zero status counts as set);
// - its contents, always in the base unit of its unit's quantity: a number shows in the unit as
//   (stored - offset) * scale and a number typed in the unit is stored as typed / scale + offset.
//
// Every kind converts to every other through the As... conversions (a new value, returned by
// value); a conversion a kind does not override gives the default result documented below, so
// conversions never fail. Assign takes the contents from a value of any kind through that
// kind's conversion.
//
// The value record (Write / Read) is version 1, the unit reference, the status byte and the
// kind's contents. It does not name its kind: an owner of values of varying kinds writes the
// type name before the record and recreates the value with VTypeRegistry::CreateByName.
//
// Plain objects with value semantics; user-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

class VObjectStreamer;
class VUnit;
class VBoundingBox;
class VDouble;
class VDoubleGaussian;
class VInteger;
class VMatrix;
class VMusclePointArray;
class VMusclePointType;
class VRange;
class VString;
class VVector;
class VVectorArray;
class VVectorGaussian;
class VVectorTriple;

class VType {
 public:
  static constexpr uint8_t kStatusUnset = 0;
  static constexpr uint8_t kStatusSet = 3;
  // The variance (and covariance diagonal) of an estimate about which nothing is known.
  static constexpr double kUnknownVariance = 1e20;

  virtual ~VType();

  virtual const std::string& GetTypeName() const = 0;
  // A new value of the same kind, made by the kind's copy constructor.
  virtual std::unique_ptr<VType> Clone() const = 0;

  // `component` matters only for a vector triple, whose three vectors have their own units.
  virtual VUnit* GetUnit(int component = 0) const;
  // The unit of a result of an operation on a and b: a's unit unless that is null or the default
  // unit, else b's. Stored and returned.
  virtual VUnit* SetUnitFrom(const VType& a, const VType& b);
  virtual void SetUnit(VUnit* unit, int component = 0);

  // Reads the contents from the front of the source text and removes what it read, so that
  // several values can be read from one text in turn. Kinds without a text form do nothing.
  virtual void Parse(VString& source);
  // Contents, unit and status of a value of the same kind (vectors, matrices, doubles and
  // muscle points only; the others do nothing).
  virtual void CopyValue(const VType& other);

  // --- conversions; the defaults are those of a value that converts to nothing
  virtual double AsDouble() const;                        // not-a-number
  virtual int32_t AsInt() const;                          // 0
  virtual VString AsVString(bool withUnitSymbol) const;   // empty text, status 0
  virtual VVector AsVVector() const;                      // (0,0,0), status 0
  virtual VMatrix AsVMatrix() const;                      // identity, status 0
  virtual VDouble AsVDouble() const;                      // status 0
  virtual VInteger AsVInteger() const;                    // status 0
  virtual VRange AsVRange() const;                        // status 0
  virtual VBoundingBox AsVBoundingBox() const;            // all six 0, status 0
  virtual VVectorTriple AsVVectorTriple() const;          // three default vectors, status 0
  virtual VVectorArray AsVVectorArray() const;            // empty, status 0
  virtual VMusclePointType AsVMusclePoint() const;        // (0,0,0), no name, status 0
  virtual VMusclePointArray AsVMusclePointArray() const;  // empty, status 0
  virtual VDoubleGaussian AsVDoubleGaussian() const;      // mean 0, unknown variance, status 3
  virtual VVectorGaussian AsVVectorGaussian() const;      // mean 0, unknown covariance, status 3

  // Takes the contents from a value of any kind, through this kind's conversion of it.
  virtual void Assign(const VType& other) = 0;
  // Contents, unit and status of a value of the named kind; implemented by that kind only,
  // every other kind ignores them.
  virtual VType& AssignBoundingBox(const VBoundingBox& box);
  virtual VType& AssignVectorTriple(const VVectorTriple& triple);
  virtual VType& AssignRange(const VRange& range);
  virtual VType& AssignString(const VString& text);
  virtual VType& AssignMatrix(const VMatrix& matrix);
  virtual VType& AssignVector(const VVector& vector);
  virtual VType& AssignInteger(const VInteger& integer);
  virtual VType& AssignDouble(const VDouble& value);

  virtual bool IsDouble() const { return false; }
  virtual bool IsVector() const { return false; }
  virtual bool IsMatrix() const { return false; }

  // The kind's contents of the value record, in base units.
  virtual void WriteValue(VObjectStreamer& stream) const = 0;
  virtual void ReadValue(VObjectStreamer& stream) = 0;

  // The whole value record. A version other than 1 stops the read with
  // "Unknown version number %d found!".
  void Write(VObjectStreamer& stream) const;
  void Read(VObjectStreamer& stream);

  uint8_t GetStatus() const { return status_; }
  bool IsSet() const { return status_ != kStatusUnset; }
  // A set status on a value without a unit also gives it the default unit.
  void SetStatus(uint8_t status);

 protected:
  // The default unit and status 0.
  VType();
  // The unit (null: the default unit) and the status.
  VType(VUnit* unit, uint8_t status);
  VType(const VType& other);
  VType& operator=(const VType& other);

  // The value's own unit, whatever the kind does with components.
  VUnit* OwnUnit() const { return unit_; }
  // True when the value has a real unit: not null and not the default unit "?".
  bool HasUnitSymbol() const;
  // " " and the unit's symbol when withUnitSymbol is set and the value has a real unit.
  std::string UnitSuffix(bool withUnitSymbol) const;
  // Takes unit and status from another value.
  void CopyHead(const VType& other);

 private:
  // Points at the unit, holding a use of a counted one.
  void HoldUnit(VUnit* unit);

  VUnit* unit_;
  uint8_t status_;
  // Whether the value holds a use of its unit (a counted one); other units are only pointed at,
  // never touched when the value goes.
  bool holds_use_ = false;
};
