/*
 * Builds units of a single quantity, taking the quantity's name from a string resource or from an
 * existing unit of that kind, and makes the time and percent copies that custom units start from.
 */
#include "units/VUnitAtomic.h"

#include "platform/res/ResourceModule.h"

VUnitAtomic::VUnitAtomic(std::string name, std::string symbol, double scale, VUnit* larger,
                         uint32_t quantity_id)
    : VUnit(std::move(name), std::move(symbol), scale, larger),
      quantity_name_(quantity_id ? plat::res::load_string(quantity_id) : std::string()) {}

VUnitAtomic::VUnitAtomic(const VUnitAtomic& same_quantity, std::string name, std::string symbol,
                         double scale, VUnit* larger)
    : VUnit(std::move(name), std::move(symbol), scale, larger),
      quantity_name_(same_quantity.quantity_name_) {}

std::unique_ptr<VUnit> VUnitTime::Clone() const {
  std::unique_ptr<VUnitTime> clone(new VUnitTime(*this, GetName(), GetSymbol(), GetScale()));
  // Set after construction, since a larger unit passed to the constructor would take this copy as
  // its smaller one, displacing the unit copied from.
  clone->SetLarger(GetLarger());
  return clone;
}

std::unique_ptr<VUnit> VUnitTime::CloneNamed(std::string name, std::string symbol,
                                             double scale) const {
  return std::unique_ptr<VUnit>(new VUnitTime(*this, std::move(name), std::move(symbol), scale));
}

std::unique_ptr<VUnit> VUnitGaitcycle::Clone() const {
  // Only the names carry over: scale starts at 1 and offset at 0.
  return std::unique_ptr<VUnit>(new VUnitGaitcycle(*this, GetName(), GetSymbol()));
}
