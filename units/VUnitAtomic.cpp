#include "units/VUnitAtomic.h"

#include "platform/res/ResourceModule.h"

VUnitAtomic::VUnitAtomic(std::string name, std::string symbol, double scale, VUnit* larger,
                         uint32_t quantity_id)
    : VUnit(std::move(name), std::move(symbol), scale, larger),
      quantity_name_(quantity_id ? plat::res::load_string(quantity_id) : std::string()) {}

std::unique_ptr<VUnit> VUnitTime::Clone() const {
  auto clone = std::make_unique<VUnitTime>(GetName(), GetSymbol(), GetScale(), nullptr);
  clone->SetLarger(GetLarger());
  return clone;
}

std::unique_ptr<VUnit> VUnitGaitcycle::Clone() const {
  return std::make_unique<VUnitGaitcycle>(GetName(), GetSymbol());
}
