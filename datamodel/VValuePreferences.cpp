#include "datamodel/VValuePreferences.h"

namespace {
constexpr int kDefaultFloatingPointPrecision = 2;
}  // namespace

int GetFloatingPointPrecision() { return kDefaultFloatingPointPrecision; }
