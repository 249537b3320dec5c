#pragma once
// Units of one quantity. The kinds differ only in their quantity (code, name, whether it is a
// time) and in which of them can be cloned into a custom unit: time and percent units only.

#include <cstdint>

#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"

class VUnitAtomic : public VUnit {
 public:
  bool IsAtomic() const override { return true; }
  bool IsCompound() const override { return false; }
  std::string GetQuantityName() const override { return quantity_name_; }
  bool IsQuantity(const std::string& text) const override { return text == quantity_name_; }

 protected:
  // quantity_id 0: no quantity name.
  VUnitAtomic(std::string name, std::string symbol, double scale, VUnit* larger,
              uint32_t quantity_id);
  // A unit of the same quantity as `same_quantity`, which gives its quantity name (a copy made
  // for a custom unit loads no text).
  VUnitAtomic(const VUnitAtomic& same_quantity, std::string name, std::string symbol, double scale,
              VUnit* larger);

 private:
  std::string quantity_name_;
};

template <int32_t Code, uint32_t QuantityId, bool Time = false>
class VUnitAtomicKind : public VUnitAtomic {
 public:
  int32_t GetQuantityCode() const override { return Code; }
  bool IsTime() const override { return Time; }

 protected:
  VUnitAtomicKind(std::string name, std::string symbol, double scale, VUnit* larger)
      : VUnitAtomic(std::move(name), std::move(symbol), scale, larger, QuantityId) {}
  VUnitAtomicKind(const VUnitAtomicKind& same_quantity, std::string name, std::string symbol,
                  double scale, VUnit* larger)
      : VUnitAtomic(same_quantity, std::move(name), std::move(symbol), scale, larger) {}
};

// The default unit "?", which stands for no unit.
class VUnitEmpty final : public VUnitAtomicKind<8, 0> {
 public:
  VUnitEmpty() : VUnitAtomicKind("?", "?", 1.0, nullptr) {}
};

class VUnitScalar final : public VUnitAtomicKind<10, resources::ids::kQuantityScalar> {
 public:
  VUnitScalar(std::string name, std::string symbol)
      : VUnitAtomicKind(std::move(name), std::move(symbol), 1.0, nullptr) {}
};

#define VUNIT_ATOMIC_KIND(Class, Code, QuantityId, Time)                                     \
  class Class final : public VUnitAtomicKind<Code, QuantityId, Time> {                       \
   public:                                                                                   \
    Class(std::string name, std::string symbol, double scale, VUnit* larger)                 \
        : VUnitAtomicKind<Code, QuantityId, Time>(std::move(name), std::move(symbol), scale, \
                                                  larger) {}                                 \
  }

VUNIT_ATOMIC_KIND(VUnitLength, 18, resources::ids::kQuantityLength, false);
VUNIT_ATOMIC_KIND(VUnitMomentArm, 56, resources::ids::kQuantityMomentArm, false);
VUNIT_ATOMIC_KIND(VUnitLongTime, 20, resources::ids::kQuantityLongTime, true);
VUNIT_ATOMIC_KIND(VUnitWeight, 21, resources::ids::kQuantityMass, false);
VUNIT_ATOMIC_KIND(VUnitCharge, 22, resources::ids::kQuantityCharge, false);
VUNIT_ATOMIC_KIND(VUnitAngle, 3, resources::ids::kQuantityAngle, false);

#undef VUNIT_ATOMIC_KIND

// Seconds and the units of its chain; clones into the custom time units of time series.
class VUnitTime final : public VUnitAtomicKind<19, resources::ids::kQuantityTime, true> {
 public:
  VUnitTime(std::string name, std::string symbol, double scale, VUnit* larger)
      : VUnitAtomicKind(std::move(name), std::move(symbol), scale, larger) {}
  // Same name, symbol, scale and larger unit, offset 0. The larger unit's own smaller link is
  // left alone: a custom unit never enters the standard chain it was copied from.
  std::unique_ptr<VUnit> Clone() const override;
  // A custom time unit with its own name, symbol and scale, in no chain (offset 0): what Clone
  // and a redefinition give, without copying this unit's name and symbol first.
  std::unique_ptr<VUnit> CloneNamed(std::string name, std::string symbol, double scale) const;

 private:
  VUnitTime(const VUnitTime& same_quantity, std::string name, std::string symbol, double scale)
      : VUnitAtomicKind(same_quantity, std::move(name), std::move(symbol), scale, nullptr) {}
};

// Percent of a gait cycle.
class VUnitGaitcycle final : public VUnitAtomicKind<25, resources::ids::kQuantityNormalized, true> {
 public:
  VUnitGaitcycle(std::string name, std::string symbol)
      : VUnitAtomicKind(std::move(name), std::move(symbol), 1.0, nullptr) {}
  std::unique_ptr<VUnit> Clone() const override;

 private:
  VUnitGaitcycle(const VUnitGaitcycle& same_quantity, std::string name, std::string symbol)
      : VUnitAtomicKind(same_quantity, std::move(name), std::move(symbol), 1.0, nullptr) {}
};
