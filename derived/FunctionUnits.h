#pragma once
// The units the data functions give their results in.

#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace function_units {

inline VUnit* Degrees() { return VUnitManager::Instance().FindUnit("deg"); }
inline VUnit* NewtonMetres() { return VUnitManager::Instance().FindUnit("Nm"); }

}  // namespace function_units
