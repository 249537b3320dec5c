#pragma once
// Units made of atomic quantities: a numerator and a denominator list of atomic units (owned by
// the manager, not by the compound). A product or quotient of units is worked out on a generic
// compound, then resolved to the reference unit of the same quantities when there is one.

#include <cstdint>
#include <vector>

#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"

class VUnitCompound : public VUnit {
 public:
  using UnitList = std::vector<VUnit*>;

  bool IsAtomic() const override { return false; }
  bool IsCompound() const override { return true; }
  std::string GetQuantityName() const override { return quantity_name_; }
  bool IsQuantity(const std::string& text) const override { return text == quantity_name_; }

  const UnitList& GetNumerator() const { return numerator_; }
  const UnitList& GetDenominator() const { return denominator_; }
  // The manager's per-kilogram units gain kg here after they are built.
  void AppendDenominator(VUnit* unit) { denominator_.push_back(unit); }

  // Same length, and each unit of `a` pairs with a distinct unit of `b` of its quantity.
  static bool SameQuantities(const UnitList& a, const UnitList& b);

  // The steps of Multiply and Divide on a generic compound; each answers Resolve, or null when
  // the other unit is the default unit.
  VUnit* MultiplyBy(VUnit& unit);
  VUnit* DivideBy(VUnit& unit);
  // One numerator unit alone: that unit; nothing left: the default unit; else the first
  // reference unit, then the first kept generic unit, of the same quantities; else null.
  VUnit* Resolve() const;

 protected:
  VUnitCompound(std::string name, std::string symbol, uint32_t quantity_id, UnitList numerator,
                UnitList denominator, double scale, VUnit* larger);

 private:
  void Cancel(UnitList& against, UnitList& append_to, VUnit& unit);

  std::string quantity_name_;
  UnitList numerator_;
  UnitList denominator_;
};

// The unit of a product or quotient that no reference unit matches: no name, no symbol, no
// quantity name, scale 1.
class VUnitCompoundGeneric final : public VUnitCompound {
 public:
  // An atomic source becomes the only numerator entry; a compound source's lists are copied.
  explicit VUnitCompoundGeneric(VUnit& source);
  VUnitCompoundGeneric(UnitList numerator, UnitList denominator);
  bool IsQuantity(const std::string&) const override { return false; }
};

template <int32_t Code, uint32_t QuantityId>
class VUnitCompoundKind : public VUnitCompound {
 public:
  int32_t GetQuantityCode() const override { return Code; }

 protected:
  VUnitCompoundKind(std::string name, std::string symbol, UnitList numerator, UnitList denominator,
                    double scale, VUnit* larger)
      : VUnitCompound(std::move(name), std::move(symbol), QuantityId, std::move(numerator),
                      std::move(denominator), scale, larger) {}
};

// Kinds built from length, mass and time: force, power, moment and work.
#define VUNIT_MECHANICAL_KIND(Class, Code, QuantityId, Num, Den)                                   \
  class Class final : public VUnitCompoundKind<Code, QuantityId> {                                 \
   public:                                                                                         \
    Class(std::string name, std::string symbol, VUnit* length, VUnit* mass, VUnit* time,           \
          double scale, VUnit* larger)                                                             \
        : VUnitCompoundKind(std::move(name), std::move(symbol), UnitList Num, UnitList Den, scale, \
                            larger) {}                                                             \
  }

VUNIT_MECHANICAL_KIND(VUnitForce, 4, resources::ids::kQuantityForce, ({length, mass}),
                      ({time, time}));
VUNIT_MECHANICAL_KIND(VUnitPower, 6, resources::ids::kQuantityPower, ({length, length, mass}),
                      ({time, time, time}));
VUNIT_MECHANICAL_KIND(VUnitMoment, 2, resources::ids::kQuantityMoment, ({length, length, mass}),
                      ({time, time}));
VUNIT_MECHANICAL_KIND(VUnitWork, 24, resources::ids::kQuantityWork, ({length, length, mass}),
                      ({time, time}));

#undef VUNIT_MECHANICAL_KIND

// Kinds built from one quantity over time: speed and acceleration (length), angular velocity and
// acceleration (angle).
#define VUNIT_RATE_KIND(Class, Code, QuantityId, Den)                                             \
  class Class final : public VUnitCompoundKind<Code, QuantityId> {                                \
   public:                                                                                        \
    Class(std::string name, std::string symbol, VUnit* quantity, VUnit* time, double scale,       \
          VUnit* larger)                                                                          \
        : VUnitCompoundKind(std::move(name), std::move(symbol), UnitList{quantity}, UnitList Den, \
                            scale, larger) {}                                                     \
  }

VUNIT_RATE_KIND(VUnitSpeed, 23, resources::ids::kQuantitySpeed, ({time}));
VUNIT_RATE_KIND(VUnitAcceleration, 35, resources::ids::kQuantityAcceleration, ({time, time}));
VUNIT_RATE_KIND(VUnitAngVelocity, 37, resources::ids::kQuantityAngularVelocity, ({time}));
VUNIT_RATE_KIND(VUnitAngAcc, 38, resources::ids::kQuantityAngularAcceleration, ({time, time}));

#undef VUNIT_RATE_KIND

class VUnitElectricPotential final
    : public VUnitCompoundKind<26, resources::ids::kQuantityElectricalPotential> {
 public:
  VUnitElectricPotential(std::string name, std::string symbol, VUnit* length, VUnit* mass,
                         VUnit* time, VUnit* charge, double scale, VUnit* larger)
      : VUnitCompoundKind(std::move(name), std::move(symbol), UnitList{length, length, mass},
                          UnitList{time, time, charge}, scale, larger) {}
};

// Per-second units (Hz, cadences); no chain.
class VUnitPerSecond final : public VUnitCompoundKind<8, resources::ids::kQuantityInverseTime> {
 public:
  VUnitPerSecond(std::string name, std::string symbol, VUnit* time, double scale)
      : VUnitCompoundKind(std::move(name), std::move(symbol), UnitList{}, UnitList{time}, scale,
                          nullptr) {}
};
