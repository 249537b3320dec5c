#pragma once
// A unit of measure. Values are held in base units (metres, kilograms, seconds, radians, years,
// coulombs and the compounds made from them); a base value b shows in a unit as
// (b - offset) * scale, and a number v typed in a unit is stored as v / scale + offset.
//
// A unit has a place in a display chain of larger and smaller units of its quantity (km above m,
// min above s). A unit built with a larger unit becomes that unit's smaller one; when several
// name the same larger unit, the last built wins. All units belong to the unit manager, except
// the time units a time series makes for itself with keep clear: those are counted. The series
// and every value, data object or visual that keeps one holds a use of it (VUnitHold), and the
// last use let go deletes it, so a report's own units go with the report.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"

class VUnitManager;

class VUnit {
 public:
  VUnit(std::string name, std::string symbol, double scale = 1.0, VUnit* larger = nullptr);
  virtual ~VUnit();
  VUnit(const VUnit&) = delete;
  VUnit& operator=(const VUnit&) = delete;

  // The unit of this unit times (or over) the other: a reference unit when one has the same
  // quantities (N times m gives J), else a generic compound unit kept by the manager. A product
  // with the default unit gives a new generic copy of this unit.
  virtual VUnit* Multiply(VUnit& other);
  virtual VUnit* Divide(VUnit& other);
  virtual bool IsAtomic() const = 0;
  virtual bool IsCompound() const = 0;
  // A value in base units written down the display chain by a pattern such as "hh:mm:ss": each
  // run of a unit's symbol letter takes that unit's whole count, zero-padded to the run's
  // length; "SYM" and "NAME" in the literal text become the unit's symbol and name.
  virtual std::string FormatComposite(double value, std::string pattern);
  // The data bar's element type under which data of this quantity is filed.
  virtual int32_t GetQuantityCode() const { return 8; }
  virtual std::string GetQuantityName() const { return {}; }
  // True when the text is this unit's quantity name exactly (case-sensitive).
  virtual bool IsQuantity(const std::string& text) const;
  virtual bool IsTime() const { return false; }
  // A copy to make a custom unit from; only time and percent units have one. The caller owns it.
  virtual std::unique_ptr<VUnit> Clone() const { return nullptr; }

  const std::string& GetName() const { return name_; }
  const std::string& GetSymbol() const { return symbol_; }
  double GetScale() const { return scale_; }
  double GetOffset() const { return offset_; }
  VUnit* GetLarger() const { return larger_; }
  VUnit* GetSmaller() const { return smaller_; }

  // The name ignoring case, or the symbol exactly.
  bool Matches(std::string_view text) const;

  // Units live in a pool of their own. Every time series read from a file makes a time unit for
  // itself: from the general heap these would leave small live blocks all through the memory
  // that each report frees, and every later allocation would search among them.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);
  // The units alive in the pool.
  static size_t CountLive();

  // A counted unit (see above) takes a use and answers true; any other unit, or null, answers
  // false and is only pointed at. Only a use taken is given back: the last deletes the unit.
  static bool AddUse(VUnit* unit) {
    if (!unit || unit->uses_ <= 0) return false;
    ++unit->uses_;
    return true;
  }
  static void ReleaseUse(VUnit* unit) {
    if (--unit->uses_ == 0) delete unit;
  }
  bool IsCounted() const { return uses_ > 0; }

  // A counted unit may be the own unit of several holders at once (the time series read from the
  // same unit record share one). Each such holder counts itself here; one that redefines its own
  // unit while another shares it copies the unit first, so that the others keep theirs as it was.
  static void AddSharer(VUnit* unit) {
    if (unit) ++unit->sharers_;
  }
  static void ReleaseSharer(VUnit* unit) {
    if (unit) --unit->sharers_;
  }
  bool IsShared() const { return sharers_ > 1; }

  double ToBase(double shown) const { return shown / scale_ + offset_; }
  double FromBase(double base) const { return (base - offset_) * scale_; }
  C3Vector ToBase(double x, double y, double z) const;
  C3Vector FromBase(double x, double y, double z) const;
  // The same rules on all twelve numbers of a transform, translation included.
  C3Matrix MatrixToBase(const C3Matrix& transform) const;
  C3Matrix MatrixFromBase(const C3Matrix& transform) const;
  // The shown value, snapped to the integer it lies within 0.0001 of.
  double FromBaseRounded(double base) const;

 protected:
  // One unit's part of FormatComposite: consumes its run and literal text from the pattern and
  // its whole count from the value, then hands the rest to the smaller unit.
  std::string FormatPart(double& value, std::string& pattern);
  void SetLarger(VUnit* larger) { larger_ = larger; }

 private:
  friend class VUnitManager;
  // The manager's custom-unit update: new name, symbol and numbers, out of any chain.
  void Redefine(std::string name, std::string symbol, double scale, double offset);

  std::string name_;
  std::string symbol_;
  double scale_;
  double offset_ = 0.0;
  VUnit* larger_ = nullptr;
  VUnit* smaller_ = nullptr;
  // The uses of a counted unit; 0 for a unit that is not counted.
  int32_t uses_ = 0;
  // The holders that have this unit as their own (see AddSharer).
  int32_t sharers_ = 0;
  // The counted unit the unit reader last made for a custom record, offered to the next record
  // of the same identity; forgotten here when that unit is deleted, so it is never a stale one.
  static VUnit* last_read_;

  friend class VUnitHold;
};

// One use of a unit: a counted unit lives at least as long as this holds it; any other unit is
// only pointed at. Copies hold a use each.
class VUnitHold {
 public:
  VUnitHold() = default;
  explicit VUnitHold(VUnit* unit) : unit_(unit), holds_(VUnit::AddUse(unit)) {}
  // Makes the unit (which nothing else owns or counts) counted, with this as its first use.
  static VUnitHold Adopt(std::unique_ptr<VUnit> unit);
  VUnitHold(const VUnitHold& other) : VUnitHold(other.unit_) {}
  VUnitHold(VUnitHold&& other) noexcept
      : unit_(std::exchange(other.unit_, nullptr)), holds_(std::exchange(other.holds_, false)) {}
  VUnitHold& operator=(const VUnitHold& other) {
    reset(other.unit_);
    return *this;
  }
  VUnitHold& operator=(VUnitHold&& other) noexcept {
    if (this != &other) {
      if (holds_) VUnit::ReleaseUse(unit_);
      unit_ = std::exchange(other.unit_, nullptr);
      holds_ = std::exchange(other.holds_, false);
    }
    return *this;
  }
  ~VUnitHold() {
    if (holds_) VUnit::ReleaseUse(unit_);
  }

  VUnit* get() const { return unit_; }
  explicit operator bool() const { return unit_ != nullptr; }
  // Holds another unit (or none); the use of the one held before is given back after.
  void reset(VUnit* unit = nullptr) {
    const bool holds = VUnit::AddUse(unit);
    if (holds_) VUnit::ReleaseUse(unit_);
    unit_ = unit;
    holds_ = holds;
  }

 private:
  VUnit* unit_ = nullptr;
  // Whether a use of the unit was taken: a unit that is not counted is never touched again, so
  // a hold may outlive the unit manager's units.
  bool holds_ = false;
};
