/*
 * Finds the model's units by symbol at each call and gives the factor between a segment's lengths
 * and metres; the cast turns a null pointer or data of another kind into the factor 1.
 */
#include "subjectmodel/VKinematicModelUnits.h"

#include <cmath>

#include "datamodel/VData.h"
#include "subjectmodel/VKinematicSegment.h"
#include "units/VUnitManager.h"

namespace kinematic_units {

VUnit* Metres() { return VUnitManager::Instance().FindUnit("m"); }
VUnit* Radians() { return VUnitManager::Instance().FindUnit("rad"); }
VUnit* Kilograms() { return VUnitManager::Instance().FindUnit("kg"); }

double SegmentLength(const VData* segment) {
  const auto* kinematic = dynamic_cast<const VKinematicSegment*>(segment);
  if (!kinematic) return 1.0;
  const double size = kinematic->GetSizeRef().GetMean();
  return size > 0.0 && std::isfinite(size) ? size : 1.0;
}

}  // namespace kinematic_units
