#include "datamodel/VValuePreferences.h"

#include "prefs/store/VPreferences.h"

int GetFloatingPointPrecision() { return VPreferences::Instance().floating_point_precision; }
