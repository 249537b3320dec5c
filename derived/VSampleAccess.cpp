/*
 * Plain values pass straight through; for deviations, std::invalid_argument is caught and becomes
 * a reference to the type registry's no-value object.
 */
#include "derived/VSampleAccess.h"

#include <stdexcept>

#include "datamodel/VData.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"

const VType& SampleAt(const VData& data, int32_t frame, bool deviation) {
  if (!deviation) return data.GetValueAt(frame);
  try {
    return data.GetDeviationAt(frame);
  } catch (const std::invalid_argument&) {
    return VTypeRegistry::Instance().GetNoValue();
  }
}
