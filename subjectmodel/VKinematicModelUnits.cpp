#include "subjectmodel/VKinematicModelUnits.h"

#include "units/VUnitManager.h"

namespace kinematic_units {

VUnit* Metres() { return VUnitManager::Instance().FindUnit("m"); }
VUnit* Radians() { return VUnitManager::Instance().FindUnit("rad"); }
VUnit* Kilograms() { return VUnitManager::Instance().FindUnit("kg"); }

}  // namespace kinematic_units
