/*
 * Multiplies and divides units by editing two lists of atomic units, then looks for a known unit
 * with the same lists. MultiplyBy and DivideBy change the compound they are called on: matching
 * quantities cancel across the fraction, the remainder joins a list, and Resolve turns the outcome
 * into a unit. Matching goes by quantity name, so scale and symbol play no part.
 */
#include "units/VUnitCompound.h"

#include <algorithm>

#include "platform/res/ResourceModule.h"
#include "units/VUnitManager.h"

VUnitCompound::VUnitCompound(std::string name, std::string symbol, uint32_t quantity_id,
                             UnitList numerator, UnitList denominator, double scale, VUnit* larger)
    : VUnit(std::move(name), std::move(symbol), scale, larger),
      quantity_name_(quantity_id ? plat::res::load_string(quantity_id) : std::string()),
      numerator_(std::move(numerator)),
      denominator_(std::move(denominator)) {}

namespace {
VUnitCompound::UnitList NumeratorOf(VUnit& source) {
  if (auto* compound = dynamic_cast<VUnitCompound*>(&source)) return compound->GetNumerator();
  return {&source};
}
VUnitCompound::UnitList DenominatorOf(VUnit& source) {
  if (auto* compound = dynamic_cast<VUnitCompound*>(&source)) return compound->GetDenominator();
  return {};
}
}  // namespace

VUnitCompoundGeneric::VUnitCompoundGeneric(VUnit& source)
    : VUnitCompound({}, {}, 0, NumeratorOf(source), DenominatorOf(source), 1.0, nullptr) {}

VUnitCompoundGeneric::VUnitCompoundGeneric(UnitList numerator, UnitList denominator)
    : VUnitCompound({}, {}, 0, std::move(numerator), std::move(denominator), 1.0, nullptr) {}

bool VUnitCompound::SameQuantities(const UnitList& a, const UnitList& b) {
  if (a.size() != b.size()) return false;
  // Partners are struck off this copy so that none serves twice: {length, length} against {length,
  // mass} fails at the second length, while {length, mass} against {mass, length} passes.
  UnitList rest = b;
  for (VUnit* unit : a) {
    auto partner = std::find_if(rest.begin(), rest.end(), [unit](VUnit* other) {
      return unit->IsQuantity(other->GetQuantityName());
    });
    if (partner == rest.end()) return false;
    rest.erase(partner);
  }
  return true;
}

// A unit of the quantity in `against` cancels with it; otherwise it joins `append_to`.
void VUnitCompound::Cancel(UnitList& against, UnitList& append_to, VUnit& unit) {
  auto same = std::find_if(against.begin(), against.end(), [&unit](VUnit* other) {
    return unit.IsQuantity(other->GetQuantityName());
  });
  if (same != against.end()) {
    // One entry goes per call, so a time multiplied into a denominator of {time, time} leaves
    // {time}.
    against.erase(same);
  } else {
    append_to.push_back(&unit);
  }
}

VUnit* VUnitCompound::MultiplyBy(VUnit& unit) {
  if (&unit == VUnitManager::GetDefaultUnit()) return nullptr;
  if (auto* compound = dynamic_cast<VUnitCompound*>(&unit)) {
    // Copies, because `unit` may be this very compound and Cancel changes the lists while the
    // loops run.
    const UnitList numerator = compound->GetNumerator();
    const UnitList denominator = compound->GetDenominator();
    for (VUnit* n : numerator) Cancel(denominator_, numerator_, *n);
    for (VUnit* d : denominator) Cancel(numerator_, denominator_, *d);
  } else {
    Cancel(denominator_, numerator_, unit);
  }
  return Resolve();
}

VUnit* VUnitCompound::DivideBy(VUnit& unit) {
  if (&unit == VUnitManager::GetDefaultUnit()) return nullptr;
  if (auto* compound = dynamic_cast<VUnitCompound*>(&unit)) {
    const UnitList numerator = compound->GetNumerator();
    const UnitList denominator = compound->GetDenominator();
    // Dividing swaps the roles. {length, length, mass} over {time, time} divided by {length, mass}
    // over {time, time} leaves {length} over nothing, and Resolve answers that one length unit.
    for (VUnit* n : numerator) Cancel(numerator_, denominator_, *n);
    for (VUnit* d : denominator) Cancel(denominator_, numerator_, *d);
  } else {
    Cancel(numerator_, denominator_, unit);
  }
  return Resolve();
}

VUnit* VUnitCompound::Resolve() const {
  if (numerator_.size() == 1 && denominator_.empty()) return numerator_.front();
  if (numerator_.empty() && denominator_.empty()) return VUnitManager::GetDefaultUnit();
  const VUnitManager& manager = VUnitManager::Instance();
  const auto same = [this](VUnit* unit) {
    auto* compound = dynamic_cast<VUnitCompound*>(unit);
    return compound && SameQuantities(numerator_, compound->GetNumerator()) &&
           SameQuantities(denominator_, compound->GetDenominator());
  };
  // The first match in table order wins: work and moment have equal lists, so a product with them
  // resolves to J, which is built before Nm.
  for (VUnit* unit : manager.GetReferenceUnits()) {
    if (same(unit)) return unit;
  }
  for (VUnit* unit : manager.GetGenericUnits()) {
    if (same(unit)) return unit;
  }
  return nullptr;
}
